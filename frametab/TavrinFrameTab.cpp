// The tab-strip control object: the handlers of its dual interface, events,
// persistence and the window side of the tab model.
#include "frametab/TavrinFrameTab.h"

#include <olectl.h>
#include <oleauto.h>

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "frametab/SkinIO.h"
#include "frametab/StripPainter.h"
#include "frametab/TavrinFrmTab_h.h"
#include "common/com/ComPtr.h"
#include "common/com/ContainedControls.h"
#include "common/com/Dispatch.h"
#include "common/com/DualDispatch.h"
#include "common/com/Picture.h"
#include "common/com/OleControl.h"
#include "common/com/PropertyBag.h"
#include "common/com/Variant.h"
#include "frametab/core/Input.h"
#include "frametab/core/Layout.h"
#include "frametab/core/Properties.h"
#include "frametab/core/Skin.h"
#include "frametab/core/TabModel.h"
#include "frametab/core/TabPaint.h"
#include "frametab/FrameTabMembers.h"
#include "common/memdc/MemDC.h"
#include "frametab/resource.h"
#include "common/subclass/Subclass.h"
#include "common/win/Win32.h"

namespace tavrin::frametab {
namespace {

using tavrin::ComPtr;
using com::Call;
using com::Variant;

// The mouse-wheel message number (WM_MOUSEWHEEL). The subclass engine is registered for it, and
// zSubclass_Proc filters on it.
constexpr UINT kWheel = 522;


// The contained controls as the container's extenders report them.
class ExtenderList final : public ContainedControls {
public:
    // Rebuilt on each Controls() call. Only items whose dispatch interface knows a Left member are
    // listed, so an index in Name, Left or SetLeft refers to such an item. A failing call leaves
    // the list empty or shorter instead of failing the caller.
    void Reset(IOleClientSite* site) {
        items_.clear();
        if (!site) return;
        ComPtr<com::IContainedControls> cc;
        if (FAILED(site->QueryInterface(com::IID_IContainedControls, cc.PutVoid())) || !cc) return;
        long n = 0;
        if (FAILED(cc->GetCount(&n))) return;
        for (long i = 0; i < n; ++i) {
            ComPtr<IDispatch> d;
            DISPID left;
            // Something without a horizontal position (a drawn line) takes no part in paging.
            if (SUCCEEDED(cc->GetItem(i, d.Put())) && d && SUCCEEDED(com::IdOfName(d.Get(), L"Left", &left)))
                items_.push_back(d);
        }
    }
    int Count() override { return static_cast<int>(items_.size()); }
    std::wstring Name(int i) override { return Get(i, L"Name").ToString(); }
    double Left(int i) override { return Get(i, L"Left").ToDouble(); }
    // Looks the member up again on each write. A failed lookup leaves the contained control where
    // it was.
    void SetLeft(int i, double left) override {
        DISPID id;
        if (FAILED(com::IdOfName(items_[static_cast<size_t>(i)].Get(), L"Left", &id))) return;
        com::PutProperty(items_[static_cast<size_t>(i)].Get(), id, *Variant(left).get());
    }

private:
    // A missing member or a failed get returns an empty Variant, which Name and Left then convert.
    Variant Get(int i, const wchar_t* name) {
        Variant v;
        DISPID id;
        IDispatch* d = items_[static_cast<size_t>(i)].Get();
        if (SUCCEEDED(com::IdOfName(d, name, &id))) com::GetProperty(d, id, v.put());
        return v;
    }
    std::vector<ComPtr<IDispatch>> items_;
};

bool SameFont(IFontDisp* a, IFontDisp* b) {
    // Two nulls count as the same font and one null as different. Fonts that do not give IFont
    // compare as different.
    if (!a || !b) return a == b;
    ComPtr<IFont> fa, fb;
    a->QueryInterface(IID_IFont, fa.PutVoid());
    b->QueryInterface(IID_IFont, fb.PutVoid());
    if (!fa || !fb) return false;
    return fa->IsEqual(fb.Get()) == S_OK;
}

// Returns a new font object copied from f, so later changes to the control's font do not reach the
// font it was copied from. Null or any failure gives an empty pointer.
ComPtr<IFontDisp> CloneFont(IFontDisp* f) {
    ComPtr<IFontDisp> out;
    ComPtr<IFont> font;
    if (f && SUCCEEDED(f->QueryInterface(IID_IFont, font.PutVoid()))) {
        ComPtr<IFont> copy;
        if (SUCCEEDED(font->Clone(copy.Put()))) copy->QueryInterface(IID_IFontDisp, out.PutVoid());
    }
    return out;
}

ComPtr<IFontDisp> DefaultFont() {
    // The fallback font, at 90000 ten-thousandths of a point, which is 9 points. A failed creation
    // leaves the pointer empty.
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"宋体"), {90000, 0}, FW_NORMAL, GB2312_CHARSET, FALSE, FALSE,
                FALSE};
    ComPtr<IFontDisp> out;
    OleCreateFontIndirect(&fd, IID_IFontDisp, out.PutVoid());
    return out;
}

// The control's Font as a GDI font description, for the captions of horizontal bars.
LOGFONTW LogFontOf(IFontDisp* f) {
    // These defaults stand when f is null or gives no IFont: 12 pixels tall, normal weight,
    // default character set.
    LOGFONTW lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    ComPtr<IFont> font;
    if (!f || FAILED(f->QueryInterface(IID_IFont, font.PutVoid()))) return lf;
    BSTR name = nullptr;
    if (SUCCEEDED(font->get_Name(&name)) && name) lstrcpynW(lf.lfFaceName, name, LF_FACESIZE);
    SysFreeString(name);
    CY size{};
    if (SUCCEEDED(font->get_Size(&size))) {
        const gdi::WindowDC screen(nullptr);
        const int dpi = screen.get() ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
        // Points (in ten-thousandths) to a character height in pixels.
        lf.lfHeight = -static_cast<LONG>((size.int64 * dpi + 72 * 10000 / 2) / (72 * 10000));
    }
    SHORT weight = FW_NORMAL;
    if (SUCCEEDED(font->get_Weight(&weight))) lf.lfWeight = weight;
    BOOL b = FALSE;
    // Bold only raises the weight to FW_BOLD; it never lowers a heavier weight.
    if (SUCCEEDED(font->get_Bold(&b)) && b && lf.lfWeight < FW_BOLD) lf.lfWeight = FW_BOLD;
    if (SUCCEEDED(font->get_Italic(&b))) lf.lfItalic = b ? TRUE : FALSE;
    if (SUCCEEDED(font->get_Underline(&b))) lf.lfUnderline = b ? TRUE : FALSE;
    if (SUCCEEDED(font->get_Strikethrough(&b))) lf.lfStrikeOut = b ? TRUE : FALSE;
    SHORT charset = DEFAULT_CHARSET;
    if (SUCCEEDED(font->get_Charset(&charset))) lf.lfCharSet = static_cast<BYTE>(charset);
    return lf;
}

ComPtr<IPictureDisp> EmptyPicture() {
    // A picture of type PICTYPE_NONE. PictureHasImage reports it as holding nothing.
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_NONE, {}};
    ComPtr<IPictureDisp> out;
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, FALSE, out.PutVoid());
    return out;
}

bool PictureHasImage(IPictureDisp* p) {
    ComPtr<IPicture> pic;
    if (!p || FAILED(p->QueryInterface(IID_IPicture, pic.PutVoid()))) return false;
    OLE_HANDLE h = 0;
    // A picture with a zero handle counts as empty, and OnSave does not write it.
    return SUCCEEDED(pic->get_Handle(&h)) && h != 0;
}

ComPtr<IPicture> LoadPictureFile(SkinFiles& files, const std::wstring& path) {
    const auto bytes = files.ReadFile(path);
    // An unreadable file gives an empty pointer, which ReadSkin treats as no bitmap.
    return bytes ? com::LoadPicture(bytes->data(), bytes->size()) : ComPtr<IPicture>();
}

const com::OleControlInfo kInfo{CLSID_TavrinFrameTab, DIID___TavrinFrameTab, L"TavrinFrameTabWnd", kFrameTabMiscStatus};

class FrameTab final : public com::OleControlBase,
                       public com::DualInterface<FrameTab, kFrameTabMembers>,
                       public TabModelHost,
                       public StripInputHost,
                       public PaintSite,
                       public subclass::SubclassOwner {
public:
    // Members are built in declaration order, so model_, props_, skin_ and layout_ exist before
    // painter_ and input_ take references to them.
    FrameTab()
        : com::OleControlBase(kInfo),
          DualInterface(Identity(), IID__TavrinFrameTab, L"TavrinFrameTabProject.TavrinFrameTab"),
          model_(*this),
          painter_(model_, props_, skin_, layout_, *this),
          input_(model_, *this, layout_, props_, skin_),
          engine_(*this) {
        {
            // Twips per pixel from the screen DPI, kept here and handed to the painter. Both
            // values are 15 until this point.
            const win::Dpi dpi = win::ScreenDpi();
            twipsX_ = win::ExactTwipsPerPixel(dpi.x);
            twipsY_ = win::ExactTwipsPerPixel(dpi.y);
        }
        painter_.SetTwipsPerPixel(twipsX_, twipsY_);
        // Until OnInitNew or OnLoad sets a font, captions use the fallback description from
        // LogFontOf(nullptr).
        painter_.SetFont(LogFontOf(nullptr));
    }
    // Subclassing is removed here as well as in OnWindowDestroying.
    ~FrameTab() override { engine_.UnsubclassAll(); }

    // IUnknown: one identity for every interface.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        // IDispatch and the default interface both answer with the dual interface pointer and add
        // a reference. Every other interface goes to the OLE control base.
        if (iid == IID_IDispatch || iid == IID__TavrinFrameTab) {
            *out = DualInterfacePointer();
            AddRef();
            return S_OK;
        }
        return QueryOle(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    // The handlers of the default interface, one per member of kFrameTabMembers.
    static constexpr Bindings MakeBindings() {
        // One binding per member: a get handler and, for writable members, a put handler. To
        // forwards to a model or control method. Read answers a field, Stored writes a field and
        // then applies an Effect, and Held wraps an object property. The count and default-caption
        // puts report a model refusal as E_OUTOFMEMORY through Within.
        return {{
            {kSubclassProc, [](FrameTab& t, Call& c) { return t.CallSubclassProc(c); }},
            {kTabCount, To<&TabModel::TabCount>(),
             [](FrameTab& t, Call& c) { return Within(t.model_.PutTabCount(c.I2(c.ValueIndex()))); }},
            {kActiveTab, To<&TabModel::ActiveTab>(), To<&TabModel::PutActiveTab>()},
            Held<&FrameTab::picture_, &FrameTab::PutPicture>(kPicture),
            Stored<&FrameTabProperties::TabBarPos, kRebuild>(kTabBarPos),
            Stored<&FrameTabProperties::TabPos, kNewLook>(kTabPos),
            Stored<&FrameTabProperties::BarWidth, kRebuild>(kBarWidth),
            Stored<&FrameTabProperties::TabBarPosXJust, kRebuild>(kTabBarPosXJust),
            Stored<&FrameTabProperties::TabBarPosYJust, kRebuild>(kTabBarPosYJust),
            Stored<&TabModel::TabOffSet, kNone>(kTabOffSet),
            {kDefaultCaption, Read<&TabModel::DefaultCaption>(),
             [](FrameTab& t, Call& c) { return Within(t.model_.PutDefaultCaption(c.Str(c.ValueIndex()))); }},
            Held<&FrameTab::font_, &FrameTab::PutFont>(kFont),
            Stored<&FrameTabProperties::CaptionPos, kRedraw>(kCaptionPos),
            Stored<&FrameTabProperties::CaptionColor0, kRedraw>(kCaptionColor0),
            Stored<&FrameTabProperties::CaptionColor1, kRedraw>(kCaptionColor1),
            Stored<&FrameTabProperties::CaptionXjust, kRedraw>(kCaptionXjust),
            Stored<&FrameTabProperties::CaptionYjust, kRedraw>(kCaptionYjust),
            Stored<&FrameTabProperties::IcoXjust, kRedraw>(kIcoXjust),
            Stored<&FrameTabProperties::IcoYjust, kRedraw>(kIcoYjust),
            Stored<&FrameTabProperties::DelButton, kRedraw>(kDelButton),
            Stored<&FrameTabProperties::DelBtnXJust, kCloseButton>(kDelBtnXJust),
            Stored<&FrameTabProperties::DelBtnYJust, kCloseButton>(kDelBtnYJust),
            Stored<&FrameTabProperties::NavBtnYjust, kRebuild>(kNavBtnYjust),
            Stored<&FrameTabProperties::NavBtnXjust, kRebuild>(kNavBtnXjust),
            Stored<&TabModel::FixOcxList, kNone>(kFixOcxList),
            Stored<&FrameTabProperties::TabToTab, kFrameLines>(kTabToTab),
            Stored<&FrameTabProperties::TabBorder, kNewLook>(kTabBorder),
            {kInsertTab,
             [](FrameTab& t, Call& c) {
                 // A blank caption comes back as the one generated for the new tab.
                 std::wstring caption = c.Str(1);
                 // The caption as passed is kept, so it is written back only when the model
                 // changed it and the caller supplied the argument.
                 const std::wstring before = caption;
                 if (!t.model_.InsertTab(c.I2(0), caption)) return Within(false);
                 if (c.Has(1) && caption != before) c.WriteBack(1, Variant(caption));
                 return S_OK;
             }},
            {kRemoveTab, To<&TabModel::RemoveTab>()},
            {kSetBarIco, To<&TabModel::SetBarIco>()},
            {kSetBarCaption, To<&TabModel::SetBarCaption>()},
            {kSetBarEnable, To<&TabModel::SetBarEnable>()},
            Stored<&FrameTabProperties::FrameDist, kNone>(kFrameDist),
            {kGetTabCaption, To<&TabModel::GetTabCaption>()},
            {kGetTabEnable, To<&TabModel::GetTabEnable>()},
            {kGetTabIco, To<&TabModel::GetTabIco>()},
            {kSkinFile, Read<&FrameTabProperties::SkinFile>(), To<&FrameTab::PutSkinFile>()},
            {kAbout, To<&FrameTab::About>()},
            {kSkinPath, Read<&FrameTabProperties::SkinPath>(), To<&FrameTab::PutSkinPath>()},
        }};
    }

    // For com::Forward: the object a member function runs on.
    template <class C, class F>
    static C& Target(FrameTab& t, F C::*) {
        // Member functions of TabModel run on model_; all others run on the control itself.
        if constexpr (std::is_same_v<C, TabModel>) return t.model_;
        else return t;
    }

    // SubclassOwner: the mouse wheel steps the active tab, after the window's own procedure.
    void zSubclass_Proc(bool, bool&, LRESULT&, HWND&, UINT& uMsg, WPARAM& wParam, LPARAM&) override {
        // Only the wheel message acts; every other message passes through untouched.
        if (uMsg != kWheel) return;
        com::KeepAlive alive(this);
        // The delta is the signed high word of the low 32 bits, whatever the width of WPARAM.
        input_.Wheel(static_cast<int16_t>(HIWORD(static_cast<DWORD>(wParam))));
    }

    // TabModelHost and StripInputHost
    void ReportChange(const wchar_t* property) override { NotifyChanged(com::IdOfMember(kFrameTabMembers, property)); }
    void Rebuild() override;
    void RedrawBar() override { painter_.RedrawBar(); }
    // A new icon or enabled flag: the whole tab is painted again, so the icon is blended
    // over the tab's body and not over the icon drawn there before (its kept image would
    // hold the old one for good).
    void PaintTabIcon(int index) override { painter_.RepaintTab(static_cast<int16_t>(index)); }
    void FireTabMove(int16_t& index) override { FireIndexEvent(kEvTabMove, index); }
    void FireTabClose(int16_t& index) override { FireIndexEvent(kEvTabClose, index); }
    void FirePreTabDown(int16_t& first) override { FireIndexEvent(kEvPreTabDown, first); }
    void FireNextTabDown(int16_t& first) override { FireIndexEvent(kEvNextTabDown, first); }
    void FireDownBarDown() override { FireEvent(kEvDownBarDown, nullptr, 0); }
    void FireTabDown(int16_t& index, int16_t& button) override {
        // Both arguments are passed by reference, so event handlers can change index and button
        // and the caller sees the new values.
        VARIANT args[2];
        V_VT(&args[0]) = VT_I2 | VT_BYREF;
        V_I2REF(&args[0]) = &index;
        V_VT(&args[1]) = VT_I2 | VT_BYREF;
        V_I2REF(&args[1]) = &button;
        FireEvent(kEvTabDown, args, 2);
    }
    void PaintCloseButton(int16_t index, uint8_t state, uint8_t look) override {
        painter_.DrawCloseButton(index, state, look);
    }
    void DrawNavButton(NavButton b, uint8_t style) override { painter_.DrawNavButton(b, style); }
    void DrawNavStrip() override { painter_.DrawNavStrip(); }
    void ReleaseMouseCapture() override {
        // Capture is released only when this window holds it, so another window's capture is left
        // alone.
        if (Window() && GetCapture() == Window()) ReleaseCapture();
    }

    // PaintSite
    HWND PaintWindow() const override { return Window(); }
    POINT ContainerOffset() const override {
        POINT p{0, 0};
        // Maps the window's origin into its parent's client coordinates. Without a window the
        // offset is (0, 0).
        if (HWND w = Window()) MapWindowPoints(w, GetParent(w), &p, 1);
        return p;
    }
    void LockDrawing(bool lock) override {
        if (lock) {
            // locked_ records whether the lock was taken, so the unlock below runs only for a lock
            // this control made. LockWindowUpdate(nullptr) would clear whichever window is locked.
            locked_ = Window() && LockWindowUpdate(Window());
        } else if (locked_) {
            LockWindowUpdate(nullptr);
            locked_ = false;
        }
    }
    ContainedControls* Controls() override {
        // The list is refreshed from the container on each call, so callers see the contained
        // controls as they are now.
        extenders_.Reset(Site());
        return &extenders_;
    }

protected:
    HRESULT OnInitNew() override;
    HRESULT OnLoad(IPropertyBag* bag) override;
    HRESULT OnSave(IPropertyBag* bag) override;
    void OnWindowCreated() override;
    void OnWindowDestroying() override { engine_.UnsubclassAll(); }
    void OnSized() override { Rebuild(); }
    void OnDraw(HDC hdc, const RECT& bounds) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

private:
    // What a Stored put does after storing the value. The choices are: nothing, a full rebuild, a
    // bar redraw, or a bar redraw with fresh close-button images. The last two are frame lines
    // plus the bar, and all icon images dropped plus a rebuild.
    enum Effect { kNone, kRebuild, kRedraw, kCloseButton, kFrameLines, kNewLook };

    // The field behind a plain property: the tab model's or the painter's settings.
    template <class C, class T>
    T& Of(T C::*field) {
        // Fields of TabModel live in model_; every other field is taken as one of props_.
        if constexpr (std::is_same_v<C, TabModel>) return model_.*field;
        else return props_.*field;
    }
    // A property kept in a field: the get answers it; the put stores the value, reports
    // the change and then takes the property's effect.
    template <auto Field>
    static constexpr Binding::Handler Read() {
        return [](FrameTab& t, Call& c) {
            c.Return(t.Of(Field));
            return S_OK;
        };
    }
    // An object property: the get answers the object held, the put hands the new one
    // (by value or by reference) to its setter.
    template <class I>
    static void PutObject(FrameTab& t, void (FrameTab::*put)(I*), const Call& c) {
        (t.*put)(c.Object<I>(c.ValueIndex()).Get());
    }
    template <auto Object, auto Put>
    static constexpr Binding Held(DISPID id) {
        return {id,
                [](FrameTab& t, Call& c) {
                    c.Return(static_cast<IDispatch*>((t.*Object).Get()));
                    return S_OK;
                },
                [](FrameTab& t, Call& c) {
                    PutObject(t, Put, c);
                    return S_OK;
                }};
    }
    // The put has no range check. The value converted by As is stored as given, and the change is
    // reported with the call's own DISPID. The effect is applied only after that, so it sees the
    // new value.
    template <auto Field, Effect E>
    static constexpr Binding Stored(DISPID id) {
        return {id, Read<Field>(), [](FrameTab& t, Call& c) {
                    auto& field = t.Of(Field);
                    field = c.As<std::remove_reference_t<decltype(field)>>(c.ValueIndex());
                    t.NotifyChanged(c.Id());
                    t.Apply(E);
                    return S_OK;
                }};
    }
    // A put the tab model refused leaves the strip as it was: what it asked would take
    // more memory than a strip may.
    static HRESULT Within(bool accepted) { return accepted ? S_OK : E_OUTOFMEMORY; }
    HRESULT CallSubclassProc(Call& c) {
        // Argument order: 0 before flag, 1 handled, 2 return value, 3 window, 4 message, 5 wParam,
        // 6 lParam. Arguments 1 to 6 are each written back after the call, whether or not they
        // changed, with the window handle and wParam as 32-bit numbers.
        bool handled = c.Bool(1);
        LRESULT ret = c.I4(2);
        HWND h = reinterpret_cast<HWND>(static_cast<LONG_PTR>(c.I4(3)));
        UINT m = static_cast<UINT>(c.I4(4));
        // The value goes through ULONG so that a negative I4 becomes its unsigned 32-bit pattern
        // before widening.
        WPARAM w = static_cast<WPARAM>(static_cast<ULONG>(c.I4(5)));
        LPARAM l = c.I4(6);
        zSubclass_Proc(c.Bool(0), handled, ret, h, m, w, l);
        c.WriteBack(1, Variant(handled));
        c.WriteBack(2, Variant(static_cast<long>(ret)));
        c.WriteBack(3, Variant(static_cast<long>(reinterpret_cast<LONG_PTR>(h))));
        c.WriteBack(4, Variant(static_cast<long>(m)));
        c.WriteBack(5, Variant(static_cast<long>(w)));
        c.WriteBack(6, Variant(static_cast<long>(l)));
        return S_OK;
    }
    void About() {
        // pic owns the bitmap handle, which is deleted when About returns.
        gdi::Bitmap pic(static_cast<HBITMAP>(
            LoadImageW(win::ThisModule(), MAKEINTRESOURCEW(IDB_ABOUT), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        com::ShowAboutBox(Window(), pic.get(), L"TavrinFrameTab");
    }
    void Apply(Effect e) {
        switch (e) {
            case kRebuild: Rebuild(); break;
            case kRedraw: RedrawBar(); break;
            // Close-button images depend on the button's offsets, so they are dropped before the
            // bar is redrawn.
            case kCloseButton: painter_.ReleaseDeleteIconBitmaps(); RedrawBar(); break;
            // Frame lines are drawn over the current surface without clearing it, and then the bar
            // is redrawn.
            case kFrameLines: painter_.DrawFrameLines(); RedrawBar(); break;
            case kNewLook:
                // The kept icon images hold the tab bodies they were blended over; a
                // new bar side or border style draws different bodies.
                painter_.ReleaseIconBitmaps();
                Rebuild();
                break;
            case kNone: break;
        }
    }

    void PutPicture(IPictureDisp* v) {
        // The picture is stored and its surface rebuilt, and only then is the change reported. No
        // rebuild of the strip follows here.
        picture_ = ComPtr<IPictureDisp>(v);
        TakePicture();
        NotifyChanged(kPicture);
    }
    // A new picture replaces the old one whole: what lay beyond a smaller one must go.
    void TakePicture() {
        // pDestroy empties pictureDC_ first. With no picture, or one without IPicture, it stays
        // empty and CopyPicture falls back to the background.
        painter_.PictureDC().pDestroy();
        if (auto pic = picture_.As<IPicture>()) painter_.PictureDC().CreateFromPicture(pic.Get());
    }
    void PutFont(IFontDisp* v) {
        font_ = ComPtr<IFontDisp>(v);
        // The painter gets a GDI description of the new font and recreates its cached handles at
        // the next caption.
        painter_.SetFont(LogFontOf(font_.Get()));
        NotifyChanged(kFont);
        RedrawBar();
    }
    void FireIndexEvent(DISPID id, int16_t& value) {
        VARIANT arg;
        V_VT(&arg) = VT_I2 | VT_BYREF;
        V_I2REF(&arg) = &value;
        FireEvent(id, &arg, 1);
    }
    void PutSkinFile(const std::wstring& s);
    void PutSkinPath(const std::wstring& s);
    void ReadSkin();
    // Returns zero by zero when there is no window.
    SIZE ClientSize() const {
        RECT r{};
        if (Window()) GetClientRect(Window(), &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    void TrackLeave() {
        // One TrackMouseEvent request per entry: tracking_ stays set until WM_MOUSELEAVE clears
        // it.
        if (tracking_ || !Window()) return;
        TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, Window(), 0};
        tracking_ = TrackMouseEvent(&t) != FALSE;
    }

    TabModel model_;
    FrameTabProperties props_;
    ComPtr<IPictureDisp> picture_;
    ComPtr<IFontDisp> font_;
    SkinData skin_;
    LayoutState layout_;
    StripPainter painter_;
    StripInput input_;
    subclass::SubclassEngine engine_;
    ExtenderList extenders_;
    double twipsX_ = 15, twipsY_ = 15;
    bool locked_ = false;
    // Set in OnLoad from the ambient user mode. OnWindowCreated reads it when the window is
    // created after the load.
    bool wantWheel_ = false;
    bool loaded_ = false;
    bool tracking_ = false;
};

// --- persistence ---

HRESULT FrameTab::OnInitNew() {
    // Resets the strip: the model resets tabs and the active index, and TabOffSet is 10000 as in
    // OnLoad and OnSave. Kept images and skin tables are cleared and the properties return to
    // their defaults. The picture becomes empty and the container's font is copied, or the
    // fallback font is used.
    model_.InitNew();
    model_.TabOffSet = 10000;
    // Fresh texts swapped in, not assigned: a refused design's long texts give their
    // memory back.
    std::wstring(L"Tab").swap(model_.DefaultCaption);
    std::wstring().swap(model_.FixOcxList);
    painter_.ReleaseIconBitmaps();
    skin_.Reset();
    props_ = FrameTabProperties();
    picture_ = EmptyPicture();
    TakePicture();
    font_ = CloneFont(AmbientFont().Get());
    if (!font_) font_ = DefaultFont();
    painter_.SetFont(LogFontOf(font_.Get()));
    return S_OK;
}

HRESULT FrameTab::OnLoad(IPropertyBag* bag) {
    const FrameTabProperties d;
    com::PropertyReader r(bag);
    // The count is a 16-bit number, as the type library gives it; a bag holding more
    // reads as holding none.
    const short tabCount = r.I2(L"TabCount", 0);
    std::wstring defaultCaption = r.String(L"DefaultCaption", L"Tab");
    // Checked before any field of the control changes, so a count and caption too large for memory
    // refuse the whole design.
    if (!TabModel::GeneratedCaptionsFit(tabCount, defaultCaption.size())) return E_OUTOFMEMORY;
    const short activeTab = r.I2(L"ActiveTab", -1);
    // Picture, font, count and active index stay in locals and are applied only after the read
    // result is checked.
    ComPtr<IPictureDisp> pic = r.Object(L"Picture", IID_IPictureDisp).As<IPictureDisp>();
    props_.TabBarPos = r.I4(L"TabBarPos", d.TabBarPos);
    props_.TabPos = r.I4(L"TabPos", d.TabPos);
    props_.BarWidth = r.I2(L"BarWidth", d.BarWidth);
    props_.TabBarPosXJust = r.I2(L"TabBarPosXJust", d.TabBarPosXJust);
    props_.TabBarPosYJust = r.I2(L"TabBarPosYJust", d.TabBarPosYJust);
    model_.TabOffSet = r.I4(L"TabOffSet", 10000);
    model_.DefaultCaption = std::move(defaultCaption);
    ComPtr<IFontDisp> font = r.Object(L"Font", IID_IFontDisp).As<IFontDisp>();
    props_.CaptionPos = r.I4(L"CaptionPos", d.CaptionPos);
    props_.CaptionColor0 = static_cast<uint32_t>(r.I4(L"CaptionColor0", static_cast<long>(d.CaptionColor0)));
    props_.CaptionColor1 = static_cast<uint32_t>(r.I4(L"CaptionColor1", static_cast<long>(d.CaptionColor1)));
    props_.CaptionXjust = r.I2(L"CaptionXjust", d.CaptionXjust);
    props_.CaptionYjust = r.I2(L"CaptionYjust", d.CaptionYjust);
    props_.IcoXjust = r.I2(L"IcoXjust", d.IcoXjust);
    props_.IcoYjust = r.I2(L"IcoYjust", d.IcoYjust);
    props_.DelButton = r.Bool(L"DelButton", d.DelButton);
    props_.DelBtnXJust = r.I2(L"DelBtnXJust", d.DelBtnXJust);
    props_.DelBtnYJust = r.I2(L"DelBtnYJust", d.DelBtnYJust);
    props_.NavBtnYjust = r.I2(L"NavBtnYjust", d.NavBtnYjust);
    props_.NavBtnXjust = r.I2(L"NavBtnXjust", d.NavBtnXjust);
    model_.FixOcxList = r.String(L"FixOcxList", L"");
    props_.TabToTab = r.I2(L"TabToTab", d.TabToTab);
    props_.TabBorder = r.Bool(L"TabBorder", d.TabBorder);
    props_.FrameDist = r.I2(L"FrameDist", d.FrameDist);
    props_.SkinFile = r.String(L"SkinFile", d.SkinFile);
    props_.SkinPath = r.String(L"SkinPath", d.SkinPath);
    // A design that could not be read whole is not taken; the caller makes the strip a
    // new one.
    if (FAILED(r.Result())) return r.Result();

    // Applied in order: picture, font, tab list, skin tables, then a layout and paint that need
    // all of them.
    picture_ = pic ? pic : EmptyPicture();
    TakePicture();
    font_ = font ? font : CloneFont(AmbientFont().Get());
    if (!font_) font_ = DefaultFont();
    painter_.SetFont(LogFontOf(font_.Get()));
    model_.Load(tabCount, activeTab);
    loaded_ = true;
    ReadSkin();
    Rebuild();
    // The wheel is handled at run time only; the window may not exist yet.
    wantWheel_ = AmbientUserMode(true);
    // The FindSubclassRecord guard, also used in OnWindowCreated, keeps the window from being
    // subclassed twice when both paths run.
    if (wantWheel_ && Window() && engine_.FindSubclassRecord(Window(), false) < 0) {
        engine_.SubclassWindow(Window());
        engine_.AddWindowMsg(Window(), kWheel, subclass::WhenAfter);
    }
    return S_OK;
}

HRESULT FrameTab::OnSave(IPropertyBag* bag) {
    using namespace com;
    const FrameTabProperties d;
    // Every key is offered; the container hears of the first one the bag refused, so a
    // full medium is never reported as a saved design.
    HRESULT hr = S_OK;
    // keep records only the first failure; later writes still run.
    const auto keep = [&hr](HRESULT written) {
        if (SUCCEEDED(hr) && FAILED(written)) hr = written;
    };
    keep(WriteI2(bag, L"TabCount", model_.TabCount(), 0));
    keep(WriteI2(bag, L"ActiveTab", model_.ActiveTab(), -1));
    // An empty picture writes nothing, so a load falls back to an empty picture.
    if (PictureHasImage(picture_.Get())) keep(WriteObject(bag, L"Picture", picture_.Get()));
    keep(WriteI4(bag, L"TabBarPos", props_.TabBarPos, d.TabBarPos));
    keep(WriteI4(bag, L"TabPos", props_.TabPos, d.TabPos));
    keep(WriteI2(bag, L"BarWidth", props_.BarWidth, d.BarWidth));
    keep(WriteI2(bag, L"TabBarPosXJust", props_.TabBarPosXJust, d.TabBarPosXJust));
    keep(WriteI2(bag, L"TabBarPosYJust", props_.TabBarPosYJust, d.TabBarPosYJust));
    keep(WriteI4(bag, L"TabOffSet", model_.TabOffSet, 10000));
    keep(WriteString(bag, L"DefaultCaption", model_.DefaultCaption, L"Tab"));
    {
        ComPtr<IFontDisp> ambient = AmbientFont();
        if (!ambient) ambient = DefaultFont();
        // A font equal to the ambient one, or to the fallback when there is no ambient font, is
        // not written. On load, its absence brings back a copy of the ambient font.
        if (font_ && !SameFont(font_.Get(), ambient.Get())) keep(WriteObject(bag, L"Font", font_.Get()));
    }
    keep(WriteI4(bag, L"CaptionPos", props_.CaptionPos, d.CaptionPos));
    keep(WriteI4(bag, L"CaptionColor0", static_cast<long>(props_.CaptionColor0), static_cast<long>(d.CaptionColor0)));
    keep(WriteI4(bag, L"CaptionColor1", static_cast<long>(props_.CaptionColor1), static_cast<long>(d.CaptionColor1)));
    keep(WriteI2(bag, L"CaptionXjust", props_.CaptionXjust, d.CaptionXjust));
    keep(WriteI2(bag, L"CaptionYjust", props_.CaptionYjust, d.CaptionYjust));
    keep(WriteI2(bag, L"IcoXjust", props_.IcoXjust, d.IcoXjust));
    keep(WriteI2(bag, L"IcoYjust", props_.IcoYjust, d.IcoYjust));
    keep(WriteBool(bag, L"DelButton", props_.DelButton, d.DelButton));
    keep(WriteI2(bag, L"DelBtnXJust", props_.DelBtnXJust, d.DelBtnXJust));
    keep(WriteI2(bag, L"DelBtnYJust", props_.DelBtnYJust, d.DelBtnYJust));
    keep(WriteI2(bag, L"NavBtnYjust", props_.NavBtnYjust, d.NavBtnYjust));
    keep(WriteI2(bag, L"NavBtnXjust", props_.NavBtnXjust, d.NavBtnXjust));
    keep(WriteString(bag, L"FixOcxList", model_.FixOcxList, L""));
    keep(WriteI2(bag, L"TabToTab", props_.TabToTab, d.TabToTab));
    keep(WriteBool(bag, L"TabBorder", props_.TabBorder, d.TabBorder));
    keep(WriteI2(bag, L"FrameDist", props_.FrameDist, d.FrameDist));
    keep(WriteString(bag, L"SkinFile", props_.SkinFile, d.SkinFile));
    keep(WriteString(bag, L"SkinPath", props_.SkinPath, d.SkinPath));
    return hr;
}

// --- skin ---

void FrameTab::ReadSkin() {
    // The kept images hold bodies of the skin they were drawn with.
    painter_.ReleaseIconBitmaps();
    // Skin files are looked up under the library's own folder, not the host program's.
    WinSkinFiles files(win::ThisModule(), LibraryFolder());
    // A skin that cannot be read leaves the tables as they were: the control still loads
    // and draws with what it has (the plain background when nothing was ever read).
    if (!ReadSkinFile(skin_, files, LibraryFolder(), props_.SkinPath, props_.SkinFile)) return;
    // When the skin names no bitmap, the skin surface keeps whatever it held before.
    if (skin_.BitmapPath.empty()) return;
    if (auto pic = LoadPictureFile(files, skin_.BitmapPath)) painter_.SkinDC().CreateFromPicture(pic.Get());
}

void FrameTab::PutSkinFile(const std::wstring& s) {
    // The file must be in <library folder>\SkinPath. A missing file or a folder is refused with a
    // message box, and the property keeps its old value.
    const std::wstring path = LibraryFolder() + L"\\" + props_.SkinPath + L"\\" + s;
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) {
        MessageBoxW(Window(), L"不存在此文件，请确定文件是否存在，或请先设SkinPath属性", L"TavrinFrameTabProject",
                    MB_OK);
        return;
    }
    props_.SkinFile = s;
    NotifyChanged(kSkinFile);
    // A new file reloads the tables and bitmap and then the layout, since the skin's piece sizes
    // feed the layout.
    ReadSkin();
    Rebuild();
}

void FrameTab::PutSkinPath(const std::wstring& s) {
    // Only the folder's existence is checked. The skin is not read again until SkinFile is set.
    if (!PathExists(LibraryFolder() + L"\\" + s)) {
        MessageBoxW(Window(), L"皮肤目录不存在，请先创建目录!", L"TavrinFrameTabProject", MB_OK);
        return;
    }
    props_.SkinPath = s;
    NotifyChanged(kSkinPath);
}

// --- layout and the plain painting ---

void FrameTab::Rebuild() {
    // The layout is computed even without a window, at 0 x 0; only painting needs the window.
    const SIZE sz = ClientSize();
    LayoutInput in;
    in.W = sz.cx;
    in.H = sz.cy;
    in.TabPos = props_.TabPos;
    in.TabBarPos = props_.TabBarPos;
    in.BarWidth = props_.BarWidth;
    in.FrameDist = props_.FrameDist;
    in.TabBarPosXJust = props_.TabBarPosXJust;
    in.TabBarPosYJust = props_.TabBarPosYJust;
    in.NavBtnXjust = props_.NavBtnXjust;
    in.NavBtnYjust = props_.NavBtnYjust;
    in.TabCount = model_.TabCount();
    // The model's first visible tab goes in, and the adjusted one comes back with the count that
    // fits. ComputeVisibleTabs runs before ComputeLayout.
    layout_.FirstVisibleTab = model_.FirstVisibleTab;
    ComputeVisibleTabs(in, skin_, layout_);
    ComputeLayout(in, skin_, layout_);
    model_.FirstVisibleTab = layout_.FirstVisibleTab;
    model_.VisibleTabCount = layout_.VisibleTabCount;
    if (!Window()) return;
    painter_.Rebuild(sz.cx, sz.cy);
}

void FrameTab::OnDraw(HDC hdc, const RECT& bounds) {
    pcMemDC& surface = painter_.Surface();
    // The surface is stretched from its full client size into the given bounds. Without a surface,
    // the bounds get the button-face colour.
    if (surface.hdc()) {
        // The whole control into the bounds given: a container that prints or zooms asks
        // for a size other than the window's.
        surface.StretchDraw(hdc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, 0, 0,
                            ClientSize().cx, ClientSize().cy);
    } else {
        FillRect(hdc, &bounds, GetSysColorBrush(COLOR_BTNFACE));
    }
}

void FrameTab::OnWindowCreated() {
    if (wantWheel_ && engine_.FindSubclassRecord(Window(), false) < 0) {
        engine_.SubclassWindow(Window());
        engine_.AddWindowMsg(Window(), kWheel, subclass::WhenAfter);
    }
    Rebuild();
}

LRESULT FrameTab::WindowProc(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    // Coordinates are signed 16-bit numbers. With capture, a point just left of the window arrives
    // as 0xFFFF in the low word and gives x = -1.
    const int32_t x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
    switch (msg) {
        case WM_ERASEBKGND:
            // Erasing is skipped, because WM_PAINT copies the whole surface over the client area.
            handled = true;
            return 1;
        case WM_PAINT: {
            {
                const gdi::PaintScope ps(Window());
                const SIZE sz = ClientSize();
                pcMemDC& surface = painter_.Surface();
                // The copy is 1:1 from the surface's origin into the client area.
                if (surface.hdc()) surface.Draw(ps.get(), 0, 0, sz.cx, sz.cy, 0, 0, false);
            }
            handled = true;
            return 0;
        }
        case WM_PRINTCLIENT: {
            // Child windows on the strip without a background of their own (a
            // form's labels) ask for what lies behind them.
            const SIZE sz = ClientSize();
            pcMemDC& surface = painter_.Surface();
            if (surface.hdc()) surface.Draw(reinterpret_cast<HDC>(wp), 0, 0, sz.cx, sz.cy, 0, 0, false);
            handled = true;
            return 0;
        }
        case WM_SIZE:
            Rebuild();
            break;
        case WM_GETDLGCODE:
            handled = true;
            // Asks for the arrow keys so a dialog does not use them to move focus; WM_KEYDOWN
            // below handles left and right.
            return DLGC_WANTARROWS;
        case WM_MOUSEMOVE:
            TrackLeave();
            input_.MouseMove(x, y);
            break;
        case WM_MOUSELEAVE:
            tracking_ = false;
            input_.MouseLeave();
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // Focus is taken so that the arrow keys reach the strip. Capture keeps move and
            // button-up messages coming after the pointer leaves the window.
            if (GetFocus() != Window()) SetFocus(Window());
            if (!Window()) break;
            SetCapture(Window());
            // A press without a move before it (a click from a program) still finds its tab.
            input_.MouseMove(x, y);
            // Button codes: 1 left, 2 right, 4 middle.
            const int16_t button = msg == WM_LBUTTONDOWN ? 1 : msg == WM_RBUTTONDOWN ? 2 : 4;
            input_.MouseDown(button, x, y);
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // Releasing any button ends the capture.
            ReleaseMouseCapture();
            input_.MouseUp();
            break;
        case WM_KEYDOWN:
            if (wp == VK_RIGHT || wp == VK_LEFT) {
                input_.KeyDown(static_cast<int16_t>(wp));
                handled = true;
                return 0;
            }
            break;
        default:
            break;
    }
    // Messages not handled above, and those that fall out of the switch, go to the base class's
    // window procedure.
    return com::OleControlBase::WindowProc(msg, wp, lp, handled);
}

}  // namespace

HRESULT CreateTavrinFrameTab(REFIID iid, void** out) {
    // A null out is refused with E_POINTER before any object is made.
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* obj = new FrameTab();
    HRESULT hr = obj->QueryInterface(iid, out);
    obj->Release();
    return hr;
}

}  // namespace tavrin::frametab
