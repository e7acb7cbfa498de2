#pragma once
// Paints the strip into its persistent surface: background, frame lines and corners,
// the bar with its tabs (bodies, captions, icons, close buttons) and the navigation
// strip. Thin: the positions come from core/Layout and core/TabPaint; this side only
// hands them to pcMemDC, GDI and the PNG decoder.
#include <windows.h>

#include <string>
#include <vector>

#include "common/gdi/GdiHandles.h"
#include "common/memdc/MemDC.h"
#include "frametab/KeptIcons.h"
#include "frametab/core/Layout.h"
#include "frametab/core/Properties.h"
#include "frametab/core/Skin.h"
#include "frametab/core/TabModel.h"
#include "frametab/core/TabPaint.h"

namespace tavrin::frametab {

// What the painter needs of the control around it.
class PaintSite {
public:
    virtual ~PaintSite() = default;
    virtual HWND PaintWindow() const = 0;
    // The control's top-left corner on its container, in pixels.
    virtual POINT ContainerOffset() const = 0;
};

// A GDI font handle that deletes itself.
using FontHandle = gdi::Font;

class StripPainter {
public:
    StripPainter(const TabModel& model, const FrameTabProperties& props, SkinData& skin, const LayoutState& layout,
                 PaintSite& site)
        : model_(model), props_(props), skin_(skin), layout_(layout), site_(site) {}
    StripPainter(const StripPainter&) = delete;
    StripPainter& operator=(const StripPainter&) = delete;

    pcMemDC& Surface() { return surface_; }
    pcMemDC& SkinDC() { return skinDC_; }
    pcMemDC& PictureDC() { return pictureDC_; }

    // The caption font of horizontal bars (the control's Font).
    void SetFont(const LOGFONTW& lf);
    void SetTwipsPerPixel(double x, double y) {
        twipsX_ = x;
        twipsY_ = y;
    }

    // The full repaint, once the layout holds the control's W x H.
    void Rebuild(int32_t W, int32_t H);
    void DrawFrameLines();
    void DrawFrameCorners();
    void RedrawBar();
    void PaintTab(int16_t index, uint8_t state);
    // One visible tab again, body and all, in its current look, shown at once.
    void RepaintTab(int16_t index);
    void PaintTabIcon(int16_t index, uint8_t state);
    void DrawCloseButton(int16_t index, uint8_t state, uint8_t look);
    void DrawNavStrip();
    void DrawNavButton(NavButton b, uint8_t style);

    // Kept icon images: all of them, or only the close button's.
    void ReleaseIconBitmaps();
    void ReleaseDeleteIconBitmaps();

private:
    void PaintTabCaption(int16_t index, uint8_t state);
    // Decodes a skin PNG over what the surface holds at (x, y) and draws it there;
    // answers the bitmap the decoder built, or none.
    gdi::Bitmap DrawPngIcon(const std::wstring& path, int32_t x, int32_t y, uint8_t style, int16_t direction);
    void CopyKept(HBITMAP bmp, int32_t x, int32_t y);
    void CopyPicture(int32_t x, int32_t y, int32_t w, int32_t h);
    void Invalidate(const RECT* r);
    int RelativeSlot(int16_t index) const;
    uint8_t PaintedState(int16_t index) const;
    void ReadPngSize(const std::wstring& path);
    HFONT CaptionFont(bool bold);

    const TabModel& model_;
    const FrameTabProperties& props_;
    SkinData& skin_;
    const LayoutState& layout_;
    PaintSite& site_;
    pcMemDC surface_, skinDC_, pictureDC_;
    // The surface as it was before the navigation strip was drawn: each button is drawn
    // over this, not over its own earlier look.
    pcMemDC underNav_;
    LOGFONTW font_{};
    bool haveFont_ = false;
    FontHandle regular_, bold_;
    double twipsX_ = 15, twipsY_ = 15;
    // Visual state each tab's body was last painted in: the close button is blended over it.
    std::vector<uint8_t> painted_;
    KeptIcons kept_;
};

// Text in the system's ANSI code page (the strip's captions are measured in its bytes).

}  // namespace tavrin::frametab
