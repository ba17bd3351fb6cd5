#pragma once

// The slot guard lives with the data layer, whose own timers need it too.
#include "data/SlotGuard.h"
