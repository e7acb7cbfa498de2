/*
 * Turns the Win32 helper's region marks into a NumberFormat, decimal first, then group.
 */
#include "core/RegionFormat.h"

#include "common/win/Win32.h"

namespace tavrin::core {

NumberFormat UserNumberFormat() {
    const win::NumberMarks marks = win::UserNumberMarks();
    return {marks.decimal, marks.group};
}

}  // namespace tavrin::core
