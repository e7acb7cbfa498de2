#pragma once
// The GDI owners the list view keeps, under the names its code uses.
#include "gdi/GdiHandles.h"

namespace tavrin::listview {

using gdi::Bitmap;
using gdi::Brush;
using gdi::Font;
using gdi::GdiObject;
using gdi::PaintScope;
using gdi::Pen;
using gdi::WindowDC;
using Selected = gdi::SelectScope;
// The control's drawing surface, readable pixel by pixel.
using DibSurface = gdi::DibSection;

}  // namespace tavrin::listview
