/*
 * Wraps a hosted list-view ActiveX control loaded from the program folder. Create makes the
 * control with its initial properties and, only on success, routes its events through OnEvent into
 * whichever callbacks are set. Setters and queries reach the control by fixed dispatch identifiers
 * through Call, or Put for the one property. A failed query falls back to -1, "-1" or 0 instead of
 * reporting an error.
 */
#include "dialogs/common/HostedListView.h"

#include <ole2.h>
#include <olectl.h>

#include <cwchar>

#include "common/com/Dispatch.h"
#include "common/com/Picture.h"

namespace tavrin::dialogs {

using com::Variant;

namespace {

// Dispatch identifiers of TavrinListView's type library.
enum : DISPID {
    // These values must match the control's type library; a wrong one calls another member or
    // fails.
    kAddItem = 0x60030050,
    kGetItemData = 0x60030053,
    // This one is a property, set with Put, not a method.
    kTypeToolBar = 0x68030001,
    kDisplay = 0x60030055,
    kSetHeader = 0x60030056,
    kSetToolBar = 0x60030057,
    kGetItemCount = 0x60030058,
    kDeleteAll = 0x6003005C,
    kSetTitle = 0x6003005D,
    kChangeStyle = 0x6003005E,
    kSetCellSize = 0x6003005F,
    kGetSelectItem = 0x60030060,
    kSetBarBackHotHeigt = 0x60030066,
    kSetBitIco = 0x60030067,
    kSetTipVisible = 0x60030069,
    kStart = 0x6003006A,
};
// Its events.
enum : DISPID { kEvClick = 1, kEvKeyDown = 2, kEvMouseDown = 7, kEvDblClick = 8, kEvToolBarUp = 9 };

// Gives the bitmap file as a picture or, if it cannot be loaded, a blank white 24 x 24 bitmap, so
// SetBitIco still has something to send. The result is null only if even the blank picture cannot
// be made.
ComPtr<IPictureDisp> BitmapPicture(const std::wstring& file) {
    ComPtr<IPictureDisp> out;
    if (ComPtr<IPicture> pic = com::LoadPictureFile(file)) pic->QueryInterface(IID_IPictureDisp, out.PutVoid());
    if (out) return out;
    // A blank 24 x 24 stands in for a missing file.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 24, 24);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT rc{0, 0, 24, 24};
    FillRect(mem, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The bitmap is selected out before the memory DC is deleted, so it is free to hand to the
    // picture.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    PICTDESC pd{};
    pd.cbSizeofstruct = sizeof(pd);
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = bmp;
    // TRUE hands ownership of the bitmap to the picture, which frees it; the bitmap is deleted
    // here only if creation fails.
    if (FAILED(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, out.PutVoid()))) DeleteObject(bmp);
    return out;
}

}  // namespace

bool HostedListView::Create(const std::wstring& appPath, bool toolBar) {
    const bool ok = CreateControl(appPath + L"TavrinListCtl.ocx",
                                  {{L"m_ynTypeToolBar", Variant(toolBar)}, {L"lHwnd", Variant(0L)}});
    // The handler captures this, so the object must outlive the control's events.
    if (ok) Event = [this](const std::wstring&, DISPID id, DISPPARAMS* args) { OnEvent(id, args); };
    return ok;
}

void HostedListView::OnEvent(DISPID id, DISPPARAMS* params) {
    // Each callback fires only when it is set and every argument it needs reads as the expected
    // type; otherwise the event is dropped.
    com::DispArgs a(params, nullptr);
    long item = -1;
    short button = 0, shift = 0, index = 0;
    std::wstring x, y;
    // A coordinate can arrive as any numeric variant and is narrowed to float. A missing argument
    // is read as an empty VARIANT.
    auto f = [&](UINT i) {
        Variant v(a.At(i) ? *a.At(i) : VARIANT{});
        return static_cast<float>(v.ToDouble());
    };
    switch (id) {
        case kEvClick:
            if (Click && SUCCEEDED(a.I4(0, item))) Click(item);
            break;
        case kEvKeyDown:
            if (KeyDown && SUCCEEDED(a.I2(0, button)) && SUCCEEDED(a.I2(1, shift))) KeyDown(button, shift);
            break;
        case kEvDblClick:
            if (DblClick && SUCCEEDED(a.I4(0, item))) DblClick(item);
            break;
        case kEvMouseDown:
            // Button and shift are at positions 0 and 1, x and y at 2 and 3, and the item at 4.
            if (MouseDown && SUCCEEDED(a.I2(0, button)) && SUCCEEDED(a.I2(1, shift)) && SUCCEEDED(a.I4(4, item)))
                MouseDown(button, shift, f(2), f(3), item);
            break;
        case kEvToolBarUp:
            // The button index is at position 0 and the coordinates are at 1 and 2.
            if (ToolBarUp && SUCCEEDED(a.I2(0, index))) ToolBarUp(index, f(1), f(2));
            break;
        default:
            break;
    }
}

void HostedListView::SetHeader(const std::wstring& title, bool visible) { Call(kSetHeader, {Variant(title), Variant(visible)}); }
void HostedListView::SetTipVisible(bool visible) { Call(kSetTipVisible, {Variant(visible)}); }
void HostedListView::SetBarBackHotHeigt(int16_t h) { Call(kSetBarBackHotHeigt, {Variant(short(h))}); }
void HostedListView::SetTitle(const std::wstring& caption, int16_t width) {
    Call(kSetTitle, {Variant(caption), Variant(short(width))});
}
void HostedListView::SetCellSize(int16_t cellW, int16_t cellH, int16_t icoW, int16_t icoH) {
    Call(kSetCellSize, {Variant(short(cellW)), Variant(short(cellH)), Variant(short(icoW)), Variant(short(icoH))});
}
void HostedListView::ChangeStyle(int16_t style) { Call(kChangeStyle, {Variant(short(style))}); }
void HostedListView::TypeToolBar(bool on) { Put(kTypeToolBar, Variant(on)); }
void HostedListView::SetToolBar(int16_t index, bool value) { Call(kSetToolBar, {Variant(short(index)), Variant(value)}); }

void HostedListView::SetBitIco(const std::wstring& bmpFile) {
    ComPtr<IPictureDisp> pic = BitmapPicture(bmpFile);
    // Nothing is sent if no picture could be made, not even the blank one.
    if (pic) Call(kSetBitIco, {Variant(static_cast<IDispatch*>(pic.Get()))});
}

long HostedListView::AddItem(const std::wstring& text, const std::wstring& pic0, const std::wstring& pic1) {
    Variant r;
    // The control's answer is the new item's id. A failed call or an answer that cannot be read as
    // a number gives -1.
    if (FAILED(Call(kAddItem, {Variant(text), Variant(pic0), Variant(pic1)}, r.put()))) return -1;
    return r.ToLong(-1);
}

std::wstring HostedListView::GetItemData(long id) {
    Variant r;
    // A failed call or an unreadable answer gives the text "-1".
    if (FAILED(Call(kGetItemData, {Variant(id), Variant(short(1))}, r.put()))) return L"-1";
    return r.ToString(L"-1");
}

long HostedListView::GetItemCount() {
    Variant r;
    if (FAILED(Call(kGetItemCount, {}, r.put()))) return 0;
    return r.ToLong(0);
}

long HostedListView::SelectedItem() {
    Variant r;
    if (FAILED(Call(kGetSelectItem, {}, r.put()))) return -1;
    const VARIANT* v = r.get();
    // Only an array of strings is read; any other answer means no selection.
    if (V_VT(v) != (VT_ARRAY | VT_BSTR) || !V_ARRAY(v)) return -1;
    // The count first, then the positions in the order they were selected; the select-all
    // mode answers "1", "SelectAll".
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(V_ARRAY(v), 1, &lower);
    SafeArrayGetUBound(V_ARRAY(v), 1, &upper);
    // At least two elements are needed, the count and one position. An empty array or the count
    // alone gives -1.
    if (upper <= lower) return -1;
    BSTR last = nullptr;
    // The last element is the most recently selected position: {"3","4","9","2"} gives 2. In
    // select-all mode the last element is "SelectAll", which fails the number check and gives -1.
    if (FAILED(SafeArrayGetElement(V_ARRAY(v), &upper, &last))) return -1;
    wchar_t* end = nullptr;
    const long pos = last ? std::wcstol(last, &end, 10) : -1;
    // The text must be non-empty and all digits to the end, so "12x" gives -1.
    const bool number = last && end != last && *end == 0;
    // SafeArrayGetElement hands back a copy of the string, which is freed here.
    SysFreeString(last);
    return number ? pos : -1;
}

void HostedListView::DeleteAll() { Call(kDeleteAll); }
void HostedListView::Start() { Call(kStart); }
void HostedListView::Display() { Call(kDisplay); }

}  // namespace tavrin::dialogs
