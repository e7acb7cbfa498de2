#pragma once
// The GDI owners the list view keeps: the shared ones, under the names its code uses.
#include "common/gdi/GdiHandles.h"

namespace tavrin::listview {

using namespace tavrin::gdi;
using Selected = SelectScope;
// The control's drawing surface, readable pixel by pixel.
using DibSurface = DibSection;

}  // namespace tavrin::listview
