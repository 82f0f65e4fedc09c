#pragma once
#include "app/core.h"
