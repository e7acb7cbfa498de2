#pragma once
// The number format of the user's region, read as it is now: the marks a
// count the user types is read with (core::ReadCount), the same marks the
// text boxes take from the region.
#include "core/Numbers.h"

namespace tavrin::core {

NumberFormat UserNumberFormat();

}  // namespace tavrin::core
