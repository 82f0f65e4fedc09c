#include <QWidget>

#include "app/core.h"
#include "other/thing.h"
#include "platform/clock.h"
