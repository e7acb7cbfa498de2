#pragma once
// The list view on a window: paints ListModel's state into its drawing surface from the
// library's bitmaps, owns the scrollbars, the find box, the in-place editor and the
// column splitter, turns window messages into the model's input and the host's events.
#include <windows.h>
#include <ocidl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/memdc/MemDC.h"
#include "common/subclass/Subclass.h"
#include "listview/core/ListModel.h"
#include "listview/win/Gdi.h"
#include "listview/win/ScrollbarWindow.h"
#include "listview/win/TextBox.h"

namespace tavrin::listview {

// What the host hears. Mouse buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
class ListEvents {
public:
    virtual ~ListEvents() = default;
    virtual void OnClick(int32_t id) = 0;
    virtual void OnDblClick(int32_t id) = 0;
    virtual void OnMouseDown(int16_t button, int16_t shift, float x, float y, int32_t id) = 0;
    virtual void OnMouseMove(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void OnMouseUp(int16_t button, int16_t shift, float x, float y) = 0;
    virtual void OnKeyDown(int16_t keyCode, int16_t shift) = 0;
    virtual void OnKeyPress(int16_t& keyAscii) = 0;
    virtual void OnKeyUp(int16_t keyCode, int16_t shift) = 0;
    virtual void OnToolBarUp(int16_t index, float x, float y) = 0;
};

class ListViewWindow final : public ListUi, public subclass::SubclassOwner {
public:
    static constexpr int32_t kMinSize = 100;

    explicit ListViewWindow(ListEvents* events);
    ~ListViewWindow() override;
    ListViewWindow(const ListViewWindow&) = delete;
    ListViewWindow& operator=(const ListViewWindow&) = delete;

    // The control's window: children and drawing surface are made here.
    bool Attach(HWND hwnd);
    void Detach();
    HWND hwnd() const { return hwnd_; }
    // Window messages of the control's window; handled keeps them from the default procedure.
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled);
    // Run mode: the wheel reaches the list through the subclassing engine.
    void EnableWheel();

    ListModel& Model() { return model_; }
    void SetEvents(ListEvents* e) { events_ = e; }

    // Item pictures: image 0 is the library's own.
    void SetBitIco(IPicture* pic);
    void DelBitIco();
    int32_t ImageCount() const { return static_cast<int32_t>(images_.size()); }

    // Read-outs for tests and screenshots.
    const DibSurface& Surface() const { return surface_; }
    ScrollbarWindow& ScrollWindow(Bar b) { return b == Bar::Left ? *left_ : *bottom_; }
    TextBox& TextBoxOf(Box b) { return b == Box::Find ? find_ : edit_; }
    HWND SplitterWindow() const { return splitter_; }
    HFONT FontHandle() const { return font_.get(); }

    // ListUi
    void Repaint() override;
    void DrawCell(int32_t pos, int32_t row0, int32_t col0) override;
    void DrawTip(int32_t pos) override;
    void PaintToolbar() override;
    void DrawButtonFrame(int button, bool pressed) override;
    void RestoreButton(int button) override;
    void DrawBorderLines() override;
    void ClearSurface() override;
    bool ScrollVisible(Bar b) const override;
    void SetScrollVisible(Bar b, bool v) override;
    void PlaceScroll(Bar b, int32_t l, int32_t t, int32_t w, int32_t h) override;
    void SetMarquee(bool visible, PointF from, PointF to) override;
    bool BoxVisible(Box b) const override;
    void ShowBox(Box b, int32_t l, int32_t t, int32_t w, int32_t h) override;
    void HideBox(Box b) override;
    std::wstring BoxText(Box b) const override;
    void SetBoxText(Box b, const std::wstring& s) override;
    void ShowSplitter(int32_t x, int32_t top, int32_t h) override;
    void HideSplitter() override;
    void FireToolBarUp(int16_t index, float x, float y) override;

    void zSubclass_Proc(bool bBefore, bool& bHandled, LRESULT& lReturn, HWND& hWnd, UINT& uMsg, WPARAM& wParam,
                        LPARAM& lParam) override;

private:
    struct Picture {
        std::unique_ptr<pcMemDC> surface;
        int32_t w = 0, h = 0;
    };
    void Resize(int32_t w, int32_t h);
    bool EnforceMinimum(int32_t w, int32_t h);
    void Invalidate(int32_t l, int32_t t, int32_t r, int32_t b);
    void InvalidateAll();
    void DrawPicture(const std::wstring& picText, int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawText(const std::wstring& s, int32_t l, int32_t t, int32_t r, int32_t b, UINT align);
    void DrawMasked(int32_t x, int32_t y, pcMemDC& picture, pcMemDC& mask);
    void DrawTitle();
    void DrawIconCell(int32_t p, int32_t row, int32_t col);
    void DrawListCell(int32_t p, int32_t row, int32_t col);
    void DrawDetailsRow(int32_t p, int32_t row);
    void DrawDetailsHeader();
    void DrawColumnSeparators();
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, COLORREF c);
    void FillSolid(int32_t l, int32_t t, int32_t r, int32_t b, COLORREF c);
    void OnMouse(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK SplitterProc(HWND, UINT, WPARAM, LPARAM);

    ListEvents* events_;
    // The model first: the scrollbar windows refer to its scrollbars and go before it.
    ListModel model_;
    subclass::SubclassEngine engine_{*this};
    HWND hwnd_ = nullptr;
    // The fonts before the surfaces that use them: the surfaces give them back first.
    Font font_;
    Font boxFont_;
    DibSurface surface_;
    DibSurface measure_;  // a DC for text widths before the window exists
    std::unique_ptr<ScrollbarWindow> left_, bottom_;
    bool visible_[2] = {false, false};
    TextBox find_, edit_;
    HWND splitter_ = nullptr;
    HCURSOR splitterCursor_ = nullptr;
    bool splitterCursorOwned_ = false;
    int32_t splitterGrab_ = 0;
    bool marquee_ = false;
    RECT marqueeRect_{};
    bool suppressClick_ = false;

    pcMemDC toolbar_, hotToolbar_, select_, barBack_;
    std::array<pcMemDC, 15> buttons_;  // LISTBAR0..2, NEW0..2, EDIT0..2, DEL0..2, SEARCH0..2
    std::vector<Picture> images_;
    pcMemDC filePicture_;  // the one shared surface for pictures loaded from files
};

}  // namespace tavrin::listview
