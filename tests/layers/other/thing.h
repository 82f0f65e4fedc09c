#pragma once
#include "platform/ring.h"
