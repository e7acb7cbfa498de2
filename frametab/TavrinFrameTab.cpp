// The tab-strip control object: its dual interface, hand-written Invoke, events,
// persistence and the window side of the tab model.
#include "frametab/TavrinFrameTab.h"

#include <olectl.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "common/com/ComPtr.h"
#include "common/com/ContainedControls.h"
#include "common/com/Dispatch.h"
#include "common/com/OleControl.h"
#include "common/com/PropertyBag.h"
#include "common/com/Variant.h"
#include "common/memdc/MemDC.h"
#include "common/subclass/Subclass.h"
#include "common/win/Win32.h"
#include "frametab/SkinIO.h"
#include "frametab/StripPainter.h"
#include "frametab/TavrinFrmTab_h.h"
#include "frametab/core/Input.h"
#include "frametab/core/Layout.h"
#include "frametab/core/Properties.h"
#include "frametab/core/Skin.h"
#include "frametab/core/TabModel.h"
#include "frametab/core/TabPaint.h"
#include "frametab/resource.h"

namespace tavrin::frametab {
namespace {

using tavrin::ComPtr;
using com::DispArgs;
using com::Variant;

// Dispatch identifiers of the default interface.
enum : DISPID {
    kSubclassProc = 0x6003001C,
    kTabCount = 0x6803001B,
    kActiveTab = 0x6803001A,
    kPicture = 0x68030019,
    kTabBarPos = 0x68030018,
    kTabPos = 0x68030017,
    kBarWidth = 0x68030016,
    kTabBarPosXJust = 0x68030015,
    kTabBarPosYJust = 0x68030014,
    kTabOffSet = 0x68030013,
    kDefaultCaption = 0x68030012,
    kFont = DISPID_FONT,
    kCaptionPos = 0x68030011,
    kCaptionColor0 = 0x68030010,
    kCaptionColor1 = 0x6803000F,
    kCaptionXjust = 0x6803000E,
    kCaptionYjust = 0x6803000D,
    kIcoXjust = 0x6803000C,
    kIcoYjust = 0x6803000B,
    kDelButton = 0x6803000A,
    kDelBtnXJust = 0x68030009,
    kDelBtnYJust = 0x68030008,
    kNavBtnYjust = 0x68030007,
    kNavBtnXjust = 0x68030006,
    kFixOcxList = 0x68030005,
    kTabToTab = 0x68030004,
    kTabBorder = 0x68030003,
    kInsertTab = 0x60030043,
    kRemoveTab = 0x60030044,
    kSetBarIco = 0x60030046,
    kSetBarCaption = 0x60030048,
    kSetBarEnable = 0x60030049,
    kFrameDist = 0x68030002,
    kGetTabCaption = 0x6003005F,
    kGetTabEnable = 0x60030060,
    kGetTabIco = 0x60030061,
    kSkinFile = 0x68030001,
    kAbout = DISPID_ABOUTBOX,
    kSkinPath = 0x68030000,
};

enum : DISPID { kEvDownBarDown = 1, kEvPreTabDown, kEvNextTabDown, kEvTabMove, kEvTabDown, kEvTabClose };

constexpr UINT kWheel = 522;

DISPID IdOfProperty(const wchar_t* name) {
    struct Entry { const wchar_t* n; DISPID id; };
    static const Entry table[] = {
        {L"TabCount", kTabCount}, {L"ActiveTab", kActiveTab}, {L"Picture", kPicture}, {L"TabBarPos", kTabBarPos},
        {L"TabPos", kTabPos}, {L"BarWidth", kBarWidth}, {L"TabBarPosXJust", kTabBarPosXJust},
        {L"TabBarPosYJust", kTabBarPosYJust}, {L"TabOffSet", kTabOffSet}, {L"DefaultCaption", kDefaultCaption},
        {L"Font", kFont}, {L"CaptionPos", kCaptionPos}, {L"CaptionColor0", kCaptionColor0},
        {L"CaptionColor1", kCaptionColor1}, {L"CaptionXjust", kCaptionXjust}, {L"CaptionYjust", kCaptionYjust},
        {L"IcoXjust", kIcoXjust}, {L"IcoYjust", kIcoYjust}, {L"DelButton", kDelButton},
        {L"DelBtnXJust", kDelBtnXJust}, {L"DelBtnYJust", kDelBtnYJust}, {L"NavBtnYjust", kNavBtnYjust},
        {L"NavBtnXjust", kNavBtnXjust}, {L"FixOcxList", kFixOcxList}, {L"TabToTab", kTabToTab},
        {L"TabBorder", kTabBorder}, {L"FrameDist", kFrameDist}, {L"SkinFile", kSkinFile}, {L"SkinPath", kSkinPath},
    };
    for (const auto& e : table)
        if (wcscmp(e.n, name) == 0) return e.id;
    return DISPID_UNKNOWN;
}

std::wstring FromBstr(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }
BSTR ToBstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }
VARIANT_BOOL VB(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The contained controls as the container's extenders report them.
class ExtenderList final : public ContainedControls {
public:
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
    void SetLeft(int i, double left) override {
        DISPID id;
        if (FAILED(com::IdOfName(items_[static_cast<size_t>(i)].Get(), L"Left", &id))) return;
        com::PutProperty(items_[static_cast<size_t>(i)].Get(), id, *Variant(left).get());
    }

private:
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
    if (!a || !b) return a == b;
    ComPtr<IFont> fa, fb;
    a->QueryInterface(IID_IFont, fa.PutVoid());
    b->QueryInterface(IID_IFont, fb.PutVoid());
    if (!fa || !fb) return false;
    return fa->IsEqual(fb.Get()) == S_OK;
}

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
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"宋体"), {90000, 0}, FW_NORMAL, GB2312_CHARSET, FALSE, FALSE,
                FALSE};
    ComPtr<IFontDisp> out;
    OleCreateFontIndirect(&fd, IID_IFontDisp, out.PutVoid());
    return out;
}

// The control's Font as a GDI font description, for the captions of horizontal bars.
LOGFONTW LogFontOf(IFontDisp* f) {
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
    if (SUCCEEDED(font->get_Bold(&b)) && b && lf.lfWeight < FW_BOLD) lf.lfWeight = FW_BOLD;
    if (SUCCEEDED(font->get_Italic(&b))) lf.lfItalic = b ? TRUE : FALSE;
    if (SUCCEEDED(font->get_Underline(&b))) lf.lfUnderline = b ? TRUE : FALSE;
    if (SUCCEEDED(font->get_Strikethrough(&b))) lf.lfStrikeOut = b ? TRUE : FALSE;
    SHORT charset = DEFAULT_CHARSET;
    if (SUCCEEDED(font->get_Charset(&charset))) lf.lfCharSet = static_cast<BYTE>(charset);
    return lf;
}

ComPtr<IPictureDisp> EmptyPicture() {
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_NONE, {}};
    ComPtr<IPictureDisp> out;
    OleCreatePictureIndirect(&pd, IID_IPictureDisp, FALSE, out.PutVoid());
    return out;
}

bool PictureHasImage(IPictureDisp* p) {
    ComPtr<IPicture> pic;
    if (!p || FAILED(p->QueryInterface(IID_IPicture, pic.PutVoid()))) return false;
    OLE_HANDLE h = 0;
    return SUCCEEDED(pic->get_Handle(&h)) && h != 0;
}

ComPtr<IPicture> LoadPictureFile(SkinFiles& files, const std::wstring& path) {
    ComPtr<IPicture> out;
    auto bytes = files.ReadFile(path);
    if (!bytes || bytes->empty()) return out;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes->size());
    if (!g) return out;
    if (void* p = GlobalLock(g)) {
        memcpy(p, bytes->data(), bytes->size());
        GlobalUnlock(g);
    }
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(g, TRUE, stream.Put()))) {
        GlobalFree(g);
        return out;
    }
    OleLoadPicture(stream.Get(), static_cast<LONG>(bytes->size()), FALSE, IID_IPicture, out.PutVoid());
    return out;
}

const com::OleControlInfo kInfo{CLSID_TavrinFrameTab, DIID___TavrinFrameTab, L"TavrinFrameTabWnd",
                                OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                    OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_SIMPLEFRAME};

class FrameTab final : public _TavrinFrameTab,
                       public com::OleControlBase,
                       public TabModelHost,
                       public StripInputHost,
                       public PaintSite,
                       public subclass::SubclassOwner {
public:
    FrameTab()
        : com::OleControlBase(kInfo),
          model_(*this),
          painter_(model_, props_, skin_, layout_, *this),
          input_(model_, *this, layout_, props_, skin_),
          engine_(*this) {
        {
            const win::Dpi dpi = win::ScreenDpi();
            twipsX_ = win::ExactTwipsPerPixel(dpi.x);
            twipsY_ = win::ExactTwipsPerPixel(dpi.y);
        }
        painter_.SetTwipsPerPixel(twipsX_, twipsY_);
        painter_.SetFont(LogFontOf(nullptr));
    }
    ~FrameTab() override {
        engine_.UnsubclassAll();
        painter_.ReleaseIconBitmaps();
    }

    // IUnknown: one identity for every interface.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IDispatch || iid == IID__TavrinFrameTab) {
            *out = static_cast<_TavrinFrameTab*>(this);
            AddRef();
            return S_OK;
        }
        return QueryOle(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT i, LCID, ITypeInfo** out) override {
        if (i != 0) return DISP_E_BADINDEX;
        return com::ModuleTypeInfo(IID__TavrinFrameTab, out);
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) override {
        ComPtr<ITypeInfo> ti;
        HRESULT hr = com::ModuleTypeInfo(IID__TavrinFrameTab, ti.Put());
        if (FAILED(hr)) return hr;
        return DispGetIDsOfNames(ti.Get(), names, n, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT* argErr) override;

    // _TavrinFrameTab
    STDMETHODIMP zSubclass_Proc(VARIANT_BOOL bBefore, VARIANT_BOOL* bHandled, LONG* lReturn, LONG* lng_hWnd,
                                LONG* uMsg, LONG* wParam, LONG* lParam) override {
        if (!bHandled || !lReturn || !lng_hWnd || !uMsg || !wParam || !lParam) return E_POINTER;
        bool handled = *bHandled != VARIANT_FALSE;
        LRESULT ret = *lReturn;
        HWND h = reinterpret_cast<HWND>(static_cast<LONG_PTR>(*lng_hWnd));
        UINT m = static_cast<UINT>(*uMsg);
        WPARAM w = static_cast<WPARAM>(static_cast<ULONG>(*wParam));
        LPARAM l = *lParam;
        zSubclass_Proc(bBefore != VARIANT_FALSE, handled, ret, h, m, w, l);
        *bHandled = VB(handled);
        *lReturn = static_cast<LONG>(ret);
        return S_OK;
    }
    STDMETHODIMP get_TabCount(short* v) override { return Out(v, model_.TabCount()); }
    STDMETHODIMP put_TabCount(short v) override { model_.PutTabCount(v); return S_OK; }
    STDMETHODIMP get_ActiveTab(short* v) override { return Out(v, model_.ActiveTab()); }
    STDMETHODIMP put_ActiveTab(short v) override { model_.PutActiveTab(v); return S_OK; }
    STDMETHODIMP get_Picture(IPictureDisp** v) override {
        if (!v) return E_POINTER;
        *v = picture_.Get();
        if (*v) (*v)->AddRef();
        return S_OK;
    }
    STDMETHODIMP putref_Picture(IPictureDisp* v) override { PutPicture(v); return S_OK; }
    STDMETHODIMP get_TabBarPos(dTabBarPos* v) override { return Out(v, static_cast<dTabBarPos>(props_.TabBarPos)); }
    STDMETHODIMP put_TabBarPos(dTabBarPos v) override { return Store(props_.TabBarPos, int32_t(v), kTabBarPos, kRebuild); }
    STDMETHODIMP get_TabPos(dTabPos* v) override { return Out(v, static_cast<dTabPos>(props_.TabPos)); }
    STDMETHODIMP put_TabPos(dTabPos v) override { return Store(props_.TabPos, int32_t(v), kTabPos, kNewLook); }
    STDMETHODIMP get_BarWidth(short* v) override { return Out(v, props_.BarWidth); }
    STDMETHODIMP put_BarWidth(short v) override { return Store(props_.BarWidth, v, kBarWidth, kRebuild); }
    STDMETHODIMP get_TabBarPosXJust(short* v) override { return Out(v, props_.TabBarPosXJust); }
    STDMETHODIMP put_TabBarPosXJust(short v) override { return Store(props_.TabBarPosXJust, v, kTabBarPosXJust, kRebuild); }
    STDMETHODIMP get_TabBarPosYJust(short* v) override { return Out(v, props_.TabBarPosYJust); }
    STDMETHODIMP put_TabBarPosYJust(short v) override { return Store(props_.TabBarPosYJust, v, kTabBarPosYJust, kRebuild); }
    STDMETHODIMP get_TabOffSet(LONG* v) override { return Out(v, LONG(model_.TabOffSet)); }
    STDMETHODIMP put_TabOffSet(LONG v) override { return Store(model_.TabOffSet, int32_t(v), kTabOffSet, kNone); }
    STDMETHODIMP get_DefaultCaption(BSTR* v) override { return OutStr(v, model_.DefaultCaption); }
    STDMETHODIMP put_DefaultCaption(BSTR v) override {
        return Store(model_.DefaultCaption, FromBstr(v), kDefaultCaption, kNone);
    }
    STDMETHODIMP get_Font(IFontDisp** v) override {
        if (!v) return E_POINTER;
        *v = font_.Get();
        if (*v) (*v)->AddRef();
        return S_OK;
    }
    STDMETHODIMP putref_Font(IFontDisp* v) override { PutFont(v); return S_OK; }
    STDMETHODIMP get_CaptionPos(FontPos* v) override { return Out(v, static_cast<FontPos>(props_.CaptionPos)); }
    STDMETHODIMP put_CaptionPos(FontPos v) override { return Store(props_.CaptionPos, int32_t(v), kCaptionPos, kRedraw); }
    STDMETHODIMP get_CaptionColor0(OLE_COLOR* v) override { return Out(v, OLE_COLOR(props_.CaptionColor0)); }
    STDMETHODIMP put_CaptionColor0(OLE_COLOR v) override {
        return Store(props_.CaptionColor0, uint32_t(v), kCaptionColor0, kRedraw);
    }
    STDMETHODIMP get_CaptionColor1(OLE_COLOR* v) override { return Out(v, OLE_COLOR(props_.CaptionColor1)); }
    STDMETHODIMP put_CaptionColor1(OLE_COLOR v) override {
        return Store(props_.CaptionColor1, uint32_t(v), kCaptionColor1, kRedraw);
    }
    STDMETHODIMP get_CaptionXjust(short* v) override { return Out(v, props_.CaptionXjust); }
    STDMETHODIMP put_CaptionXjust(short v) override { return Store(props_.CaptionXjust, v, kCaptionXjust, kRedraw); }
    STDMETHODIMP get_CaptionYjust(short* v) override { return Out(v, props_.CaptionYjust); }
    STDMETHODIMP put_CaptionYjust(short v) override { return Store(props_.CaptionYjust, v, kCaptionYjust, kRedraw); }
    STDMETHODIMP get_IcoXjust(short* v) override { return Out(v, props_.IcoXjust); }
    STDMETHODIMP put_IcoXjust(short v) override { return Store(props_.IcoXjust, v, kIcoXjust, kRedraw); }
    STDMETHODIMP get_IcoYjust(short* v) override { return Out(v, props_.IcoYjust); }
    STDMETHODIMP put_IcoYjust(short v) override { return Store(props_.IcoYjust, v, kIcoYjust, kRedraw); }
    STDMETHODIMP get_DelButton(VARIANT_BOOL* v) override { return Out(v, VB(props_.DelButton)); }
    STDMETHODIMP put_DelButton(VARIANT_BOOL v) override { return Store(props_.DelButton, v != VARIANT_FALSE, kDelButton, kRedraw); }
    STDMETHODIMP get_DelBtnXJust(short* v) override { return Out(v, props_.DelBtnXJust); }
    STDMETHODIMP put_DelBtnXJust(short v) override { return Store(props_.DelBtnXJust, v, kDelBtnXJust, kCloseButton); }
    STDMETHODIMP get_DelBtnYJust(short* v) override { return Out(v, props_.DelBtnYJust); }
    STDMETHODIMP put_DelBtnYJust(short v) override { return Store(props_.DelBtnYJust, v, kDelBtnYJust, kCloseButton); }
    STDMETHODIMP get_NavBtnYjust(short* v) override { return Out(v, props_.NavBtnYjust); }
    STDMETHODIMP put_NavBtnYjust(short v) override { return Store(props_.NavBtnYjust, v, kNavBtnYjust, kRebuild); }
    STDMETHODIMP get_NavBtnXjust(short* v) override { return Out(v, props_.NavBtnXjust); }
    STDMETHODIMP put_NavBtnXjust(short v) override { return Store(props_.NavBtnXjust, v, kNavBtnXjust, kRebuild); }
    STDMETHODIMP get_FixOcxList(BSTR* v) override { return OutStr(v, model_.FixOcxList); }
    STDMETHODIMP put_FixOcxList(BSTR v) override { return Store(model_.FixOcxList, FromBstr(v), kFixOcxList, kNone); }
    STDMETHODIMP get_TabToTab(short* v) override { return Out(v, props_.TabToTab); }
    STDMETHODIMP put_TabToTab(short v) override { return Store(props_.TabToTab, v, kTabToTab, kFrameLines); }
    STDMETHODIMP get_TabBorder(VARIANT_BOOL* v) override { return Out(v, VB(props_.TabBorder)); }
    STDMETHODIMP put_TabBorder(VARIANT_BOOL v) override {
        return Store(props_.TabBorder, v != VARIANT_FALSE, kTabBorder, kNewLook);
    }
    STDMETHODIMP InsertTab(short after, BSTR* caption) override {
        std::wstring c = caption ? FromBstr(*caption) : std::wstring();
        const std::wstring before = c;
        model_.InsertTab(after, c);
        if (caption && c != before) {
            SysFreeString(*caption);
            *caption = ToBstr(c);
        }
        return S_OK;
    }
    STDMETHODIMP RemoveTab(short index) override { model_.RemoveTab(index); return S_OK; }
    STDMETHODIMP SetBarIco(short* index, BSTR* key) override {
        if (!index || !key) return E_POINTER;
        model_.SetBarIco(*index, FromBstr(*key));
        return S_OK;
    }
    STDMETHODIMP SetBarCaption(short* index, BSTR* caption, VARIANT_BOOL* refresh) override {
        if (!index) return E_POINTER;
        model_.SetBarCaption(*index, caption ? FromBstr(*caption) : std::wstring(),
                             refresh && *refresh != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP SetBarEnable(short* index, VARIANT_BOOL* enable) override {
        if (!index || !enable) return E_POINTER;
        model_.SetBarEnable(*index, *enable != VARIANT_FALSE);
        return S_OK;
    }
    STDMETHODIMP get_FrameDist(short* v) override { return Out(v, props_.FrameDist); }
    STDMETHODIMP put_FrameDist(short v) override { return Store(props_.FrameDist, v, kFrameDist, kNone); }
    STDMETHODIMP GetTabCaption(short* index, BSTR* v) override {
        if (!index) return E_POINTER;
        return OutStr(v, model_.GetTabCaption(*index));
    }
    STDMETHODIMP GetTabEnable(short* index, VARIANT_BOOL* v) override {
        if (!index) return E_POINTER;
        return Out(v, VB(model_.GetTabEnable(*index)));
    }
    STDMETHODIMP GetTabIco(short* index, BSTR* v) override {
        if (!index) return E_POINTER;
        return OutStr(v, model_.GetTabIco(*index));
    }
    STDMETHODIMP get_SkinFile(BSTR* v) override { return OutStr(v, props_.SkinFile); }
    STDMETHODIMP put_SkinFile(BSTR v) override { PutSkinFile(FromBstr(v)); return S_OK; }
    STDMETHODIMP About() override {
        HBITMAP pic = static_cast<HBITMAP>(
            LoadImageW(win::ThisModule(), MAKEINTRESOURCEW(IDB_ABOUT), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        com::ShowAboutBox(Window(), pic, L"TavrinFrameTab");
        if (pic) DeleteObject(pic);
        return S_OK;
    }
    STDMETHODIMP get_SkinPath(BSTR* v) override { return OutStr(v, props_.SkinPath); }
    STDMETHODIMP put_SkinPath(BSTR v) override { PutSkinPath(FromBstr(v)); return S_OK; }

    // SubclassOwner: the mouse wheel steps the active tab, after the window's own procedure.
    void zSubclass_Proc(bool, bool&, LRESULT&, HWND&, UINT& uMsg, WPARAM& wParam, LPARAM&) override {
        if (uMsg != kWheel) return;
        KeepAlive alive(this);
        // The delta is the signed high word of the low 32 bits, whatever the width of WPARAM.
        input_.Wheel(static_cast<int16_t>(HIWORD(static_cast<DWORD>(wParam))));
    }

    // TabModelHost and StripInputHost
    void ReportChange(const wchar_t* property) override { NotifyChanged(IdOfProperty(property)); }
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
        if (Window() && GetCapture() == Window()) ReleaseCapture();
    }

    // PaintSite
    HWND PaintWindow() const override { return Window(); }
    POINT ContainerOffset() const override {
        POINT p{0, 0};
        if (HWND w = Window()) MapWindowPoints(w, GetParent(w), &p, 1);
        return p;
    }
    void LockDrawing(bool lock) override {
        if (lock) {
            locked_ = Window() && LockWindowUpdate(Window());
        } else if (locked_) {
            LockWindowUpdate(nullptr);
            locked_ = false;
        }
    }
    ContainedControls* Controls() override {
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
    enum Effect { kNone, kRebuild, kRedraw, kCloseButton, kFrameLines, kNewLook };

    // Holds a reference for the span of an input handler: the host's event handlers may
    // release the control, and the handler still has steps to run afterwards.
    class KeepAlive {
    public:
        explicit KeepAlive(FrameTab* t) : t_(t) { t_->AddRef(); }
        ~KeepAlive() { t_->Release(); }
        KeepAlive(const KeepAlive&) = delete;
        KeepAlive& operator=(const KeepAlive&) = delete;
    private:
        FrameTab* t_;
    };

    template <class T, class V>
    static HRESULT Out(T* p, V v) {
        if (!p) return E_POINTER;
        *p = static_cast<T>(v);
        return S_OK;
    }
    static HRESULT OutStr(BSTR* p, const std::wstring& s) {
        if (!p) return E_POINTER;
        *p = ToBstr(s);
        return S_OK;
    }
    template <class T, class V>
    HRESULT Store(T& field, V value, DISPID id, Effect effect) {
        field = static_cast<T>(value);
        NotifyChanged(id);
        Apply(effect);
        return S_OK;
    }
    void Apply(Effect e) {
        switch (e) {
            case kRebuild: Rebuild(); break;
            case kRedraw: RedrawBar(); break;
            case kCloseButton: painter_.ReleaseDeleteIconBitmaps(); RedrawBar(); break;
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
        picture_ = ComPtr<IPictureDisp>(v);
        TakePicture();
        NotifyChanged(kPicture);
    }
    // A new picture replaces the old one whole: what lay beyond a smaller one must go.
    void TakePicture() {
        painter_.PictureDC().pDestroy();
        if (auto pic = picture_.As<IPicture>()) painter_.PictureDC().CreateFromPicture(pic.Get());
    }
    void PutFont(IFontDisp* v) {
        font_ = ComPtr<IFontDisp>(v);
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
    SIZE ClientSize() const {
        RECT r{};
        if (Window()) GetClientRect(Window(), &r);
        return {r.right - r.left, r.bottom - r.top};
    }
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled);
    void TrackLeave() {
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
    bool wantWheel_ = false;
    bool loaded_ = false;
    bool tracking_ = false;
};

// --- persistence ---

HRESULT FrameTab::OnInitNew() {
    model_.InitNew();
    model_.TabOffSet = 10000;
    model_.DefaultCaption = L"Tab";
    model_.FixOcxList.clear();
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
    using namespace com;
    const FrameTabProperties d;
    const short tabCount = ReadI2(bag, L"TabCount", 0);
    const short activeTab = ReadI2(bag, L"ActiveTab", -1);
    ComPtr<IPictureDisp> pic = ReadObject(bag, L"Picture", IID_IPictureDisp).As<IPictureDisp>();
    props_.TabBarPos = ReadI4(bag, L"TabBarPos", d.TabBarPos);
    props_.TabPos = ReadI4(bag, L"TabPos", d.TabPos);
    props_.BarWidth = ReadI2(bag, L"BarWidth", d.BarWidth);
    props_.TabBarPosXJust = ReadI2(bag, L"TabBarPosXJust", d.TabBarPosXJust);
    props_.TabBarPosYJust = ReadI2(bag, L"TabBarPosYJust", d.TabBarPosYJust);
    model_.TabOffSet = ReadI4(bag, L"TabOffSet", 10000);
    model_.DefaultCaption = ReadString(bag, L"DefaultCaption", L"Tab");
    ComPtr<IFontDisp> font = ReadObject(bag, L"Font", IID_IFontDisp).As<IFontDisp>();
    props_.CaptionPos = ReadI4(bag, L"CaptionPos", d.CaptionPos);
    props_.CaptionColor0 = static_cast<uint32_t>(ReadI4(bag, L"CaptionColor0", static_cast<long>(d.CaptionColor0)));
    props_.CaptionColor1 = static_cast<uint32_t>(ReadI4(bag, L"CaptionColor1", static_cast<long>(d.CaptionColor1)));
    props_.CaptionXjust = ReadI2(bag, L"CaptionXjust", d.CaptionXjust);
    props_.CaptionYjust = ReadI2(bag, L"CaptionYjust", d.CaptionYjust);
    props_.IcoXjust = ReadI2(bag, L"IcoXjust", d.IcoXjust);
    props_.IcoYjust = ReadI2(bag, L"IcoYjust", d.IcoYjust);
    props_.DelButton = ReadBool(bag, L"DelButton", d.DelButton);
    props_.DelBtnXJust = ReadI2(bag, L"DelBtnXJust", d.DelBtnXJust);
    props_.DelBtnYJust = ReadI2(bag, L"DelBtnYJust", d.DelBtnYJust);
    props_.NavBtnYjust = ReadI2(bag, L"NavBtnYjust", d.NavBtnYjust);
    props_.NavBtnXjust = ReadI2(bag, L"NavBtnXjust", d.NavBtnXjust);
    model_.FixOcxList = ReadString(bag, L"FixOcxList", L"");
    props_.TabToTab = ReadI2(bag, L"TabToTab", d.TabToTab);
    props_.TabBorder = ReadBool(bag, L"TabBorder", d.TabBorder);
    props_.FrameDist = ReadI2(bag, L"FrameDist", d.FrameDist);
    props_.SkinFile = ReadString(bag, L"SkinFile", d.SkinFile);
    props_.SkinPath = ReadString(bag, L"SkinPath", d.SkinPath);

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
    if (wantWheel_ && Window() && engine_.FindSubclassRecord(Window(), false) < 0) {
        engine_.SubclassWindow(Window());
        engine_.AddWindowMsg(Window(), kWheel, subclass::WhenAfter);
    }
    return S_OK;
}

HRESULT FrameTab::OnSave(IPropertyBag* bag) {
    using namespace com;
    const FrameTabProperties d;
    WriteI2(bag, L"TabCount", model_.TabCount(), 0);
    WriteI2(bag, L"ActiveTab", model_.ActiveTab(), -1);
    if (PictureHasImage(picture_.Get())) WriteObject(bag, L"Picture", picture_.Get());
    WriteI4(bag, L"TabBarPos", props_.TabBarPos, d.TabBarPos);
    WriteI4(bag, L"TabPos", props_.TabPos, d.TabPos);
    WriteI2(bag, L"BarWidth", props_.BarWidth, d.BarWidth);
    WriteI2(bag, L"TabBarPosXJust", props_.TabBarPosXJust, d.TabBarPosXJust);
    WriteI2(bag, L"TabBarPosYJust", props_.TabBarPosYJust, d.TabBarPosYJust);
    WriteI4(bag, L"TabOffSet", model_.TabOffSet, 10000);
    WriteString(bag, L"DefaultCaption", model_.DefaultCaption, L"Tab");
    {
        ComPtr<IFontDisp> ambient = AmbientFont();
        if (!ambient) ambient = DefaultFont();
        if (font_ && !SameFont(font_.Get(), ambient.Get())) WriteObject(bag, L"Font", font_.Get());
    }
    WriteI4(bag, L"CaptionPos", props_.CaptionPos, d.CaptionPos);
    WriteI4(bag, L"CaptionColor0", static_cast<long>(props_.CaptionColor0), static_cast<long>(d.CaptionColor0));
    WriteI4(bag, L"CaptionColor1", static_cast<long>(props_.CaptionColor1), static_cast<long>(d.CaptionColor1));
    WriteI2(bag, L"CaptionXjust", props_.CaptionXjust, d.CaptionXjust);
    WriteI2(bag, L"CaptionYjust", props_.CaptionYjust, d.CaptionYjust);
    WriteI2(bag, L"IcoXjust", props_.IcoXjust, d.IcoXjust);
    WriteI2(bag, L"IcoYjust", props_.IcoYjust, d.IcoYjust);
    WriteBool(bag, L"DelButton", props_.DelButton, d.DelButton);
    WriteI2(bag, L"DelBtnXJust", props_.DelBtnXJust, d.DelBtnXJust);
    WriteI2(bag, L"DelBtnYJust", props_.DelBtnYJust, d.DelBtnYJust);
    WriteI2(bag, L"NavBtnYjust", props_.NavBtnYjust, d.NavBtnYjust);
    WriteI2(bag, L"NavBtnXjust", props_.NavBtnXjust, d.NavBtnXjust);
    WriteString(bag, L"FixOcxList", model_.FixOcxList, L"");
    WriteI2(bag, L"TabToTab", props_.TabToTab, d.TabToTab);
    WriteBool(bag, L"TabBorder", props_.TabBorder, d.TabBorder);
    WriteI2(bag, L"FrameDist", props_.FrameDist, d.FrameDist);
    WriteString(bag, L"SkinFile", props_.SkinFile, d.SkinFile);
    WriteString(bag, L"SkinPath", props_.SkinPath, d.SkinPath);
    return S_OK;
}

// --- skin ---

void FrameTab::ReadSkin() {
    // The kept images hold bodies of the skin they were drawn with.
    painter_.ReleaseIconBitmaps();
    WinSkinFiles files(win::ThisModule(), LibraryFolder());
    // A skin that cannot be read leaves the tables as they were: the control still loads
    // and draws with what it has (the plain background when nothing was ever read).
    if (!ReadSkinFile(skin_, files, LibraryFolder(), props_.SkinPath, props_.SkinFile)) return;
    if (skin_.BitmapPath.empty()) return;
    if (auto pic = LoadPictureFile(files, skin_.BitmapPath)) painter_.SkinDC().CreateFromPicture(pic.Get());
}

void FrameTab::PutSkinFile(const std::wstring& s) {
    const std::wstring path = LibraryFolder() + L"\\" + props_.SkinPath + L"\\" + s;
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) {
        MessageBoxW(Window(), L"不存在此文件，请确定文件是否存在，或请先设SkinPath属性", L"TavrinFrameTabProject",
                    MB_OK);
        return;
    }
    props_.SkinFile = s;
    NotifyChanged(kSkinFile);
    ReadSkin();
    Rebuild();
}

void FrameTab::PutSkinPath(const std::wstring& s) {
    if (!PathExists(LibraryFolder() + L"\\" + s)) {
        MessageBoxW(Window(), L"皮肤目录不存在，请先创建目录!", L"TavrinFrameTabProject", MB_OK);
        return;
    }
    props_.SkinPath = s;
    NotifyChanged(kSkinPath);
}

// --- layout and the plain painting ---

void FrameTab::Rebuild() {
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
    if (surface.hdc()) {
        surface.StretchDraw(hdc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, 0,
                            0, bounds.right - bounds.left, bounds.bottom - bounds.top);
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
    KeepAlive alive(this);
    return HandleMessage(msg, wp, lp, handled);
}

LRESULT FrameTab::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    const int32_t x = static_cast<int16_t>(LOWORD(lp)), y = static_cast<int16_t>(HIWORD(lp));
    switch (msg) {
        case WM_ERASEBKGND:
            handled = true;
            return 1;
        case WM_PAINT: {
            {
                const gdi::PaintScope ps(Window());
                const SIZE sz = ClientSize();
                pcMemDC& surface = painter_.Surface();
                if (surface.hdc()) surface.Draw(ps.get(), 0, 0, sz.cx, sz.cy, 0, 0, false);
            }
            handled = true;
            return 0;
        }
        case WM_SIZE:
            Rebuild();
            break;
        case WM_GETDLGCODE:
            handled = true;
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
            if (GetFocus() != Window()) SetFocus(Window());
            if (!Window()) break;
            SetCapture(Window());
            // A press without a move before it (a click from a program) still finds its tab.
            input_.MouseMove(x, y);
            const int16_t button = msg == WM_LBUTTONDOWN ? 1 : msg == WM_RBUTTONDOWN ? 2 : 4;
            input_.MouseDown(button, x, y);
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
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
    return com::OleControlBase::WindowProc(msg, wp, lp, handled);
}

// --- late binding ---

bool IsPut(WORD f) { return (f & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
bool IsGet(WORD f) { return (f & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0; }

STDMETHODIMP FrameTab::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO*, UINT* argErr) {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    DispArgs a(params ? params : &none, argErr);
    HRESULT hr;

    // Plain properties: get with no argument, put with one (coerced to the property's type).
#define TAVRIN_PROP(GETEXPR, PUTCALL, READ, TYPE)                  \
    do {                                                           \
        if (IsPut(flags)) {                                        \
            if (FAILED(hr = a.Check(1, 1))) return hr;             \
            TYPE v{};                                              \
            if (FAILED(hr = a.READ(0, v))) return hr;              \
            PUTCALL;                                               \
            return S_OK;                                           \
        }                                                          \
        if (!IsGet(flags)) return DISP_E_MEMBERNOTFOUND;           \
        if (FAILED(hr = a.Check(0, 0))) return hr;                 \
        com::SetResult(result, GETEXPR);                           \
        return S_OK;                                               \
    } while (0)

    switch (id) {
        case kSubclassProc: {
            if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(7, 7))) return hr;
            bool before, handled;
            long ret, hwnd, msg, wParam, lParam;
            if (FAILED(hr = a.Bool(0, before)) || FAILED(hr = a.Bool(1, handled)) || FAILED(hr = a.I4(2, ret)) ||
                FAILED(hr = a.I4(3, hwnd)) || FAILED(hr = a.I4(4, msg)) || FAILED(hr = a.I4(5, wParam)) ||
                FAILED(hr = a.I4(6, lParam)))
                return hr;
            VARIANT_BOOL vh = VB(handled);
            LONG r = ret, h = hwnd, m = msg, w = wParam, l = lParam;
            zSubclass_Proc(VB(before), &vh, &r, &h, &m, &w, &l);
            a.WriteBool(1, vh != VARIANT_FALSE);
            a.WriteI4(2, r);
            a.WriteI4(3, h);
            a.WriteI4(4, m);
            a.WriteI4(5, w);
            a.WriteI4(6, l);
            return S_OK;
        }
        case kTabCount: TAVRIN_PROP(model_.TabCount(), model_.PutTabCount(v), I2, short);
        case kActiveTab: TAVRIN_PROP(model_.ActiveTab(), model_.PutActiveTab(v), I2, short);
        case kPicture:
        case kFont: {
            if (IsPut(flags)) {
                if (FAILED(hr = a.Check(1, 1))) return hr;
                ComPtr<IUnknown> obj;
                if (FAILED(hr = a.Object(0, id == kFont ? IID_IFontDisp : IID_IPictureDisp, obj.PutVoid()))) return hr;
                if (id == kFont) PutFont(obj.As<IFontDisp>().Get());
                else PutPicture(obj.As<IPictureDisp>().Get());
                return S_OK;
            }
            if (!IsGet(flags)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(0, 0))) return hr;
            com::SetResultObject(result, id == kFont ? static_cast<IDispatch*>(font_.Get())
                                                     : static_cast<IDispatch*>(picture_.Get()));
            return S_OK;
        }
        case kTabBarPos: TAVRIN_PROP(long(props_.TabBarPos), put_TabBarPos(dTabBarPos(v)), I4, long);
        case kTabPos: TAVRIN_PROP(long(props_.TabPos), put_TabPos(dTabPos(v)), I4, long);
        case kBarWidth: TAVRIN_PROP(props_.BarWidth, put_BarWidth(v), I2, short);
        case kTabBarPosXJust: TAVRIN_PROP(props_.TabBarPosXJust, put_TabBarPosXJust(v), I2, short);
        case kTabBarPosYJust: TAVRIN_PROP(props_.TabBarPosYJust, put_TabBarPosYJust(v), I2, short);
        case kTabOffSet: TAVRIN_PROP(long(model_.TabOffSet), put_TabOffSet(v), I4, long);
        case kDefaultCaption:
            TAVRIN_PROP(model_.DefaultCaption, Store(model_.DefaultCaption, v, kDefaultCaption, kNone), Str,
                        std::wstring);
        case kCaptionPos: TAVRIN_PROP(long(props_.CaptionPos), put_CaptionPos(FontPos(v)), I4, long);
        case kCaptionColor0:
            TAVRIN_PROP(long(props_.CaptionColor0), put_CaptionColor0(OLE_COLOR(v)), I4, long);
        case kCaptionColor1:
            TAVRIN_PROP(long(props_.CaptionColor1), put_CaptionColor1(OLE_COLOR(v)), I4, long);
        case kCaptionXjust: TAVRIN_PROP(props_.CaptionXjust, put_CaptionXjust(v), I2, short);
        case kCaptionYjust: TAVRIN_PROP(props_.CaptionYjust, put_CaptionYjust(v), I2, short);
        case kIcoXjust: TAVRIN_PROP(props_.IcoXjust, put_IcoXjust(v), I2, short);
        case kIcoYjust: TAVRIN_PROP(props_.IcoYjust, put_IcoYjust(v), I2, short);
        case kDelButton: TAVRIN_PROP(props_.DelButton, put_DelButton(VB(v)), Bool, bool);
        case kDelBtnXJust: TAVRIN_PROP(props_.DelBtnXJust, put_DelBtnXJust(v), I2, short);
        case kDelBtnYJust: TAVRIN_PROP(props_.DelBtnYJust, put_DelBtnYJust(v), I2, short);
        case kNavBtnYjust: TAVRIN_PROP(props_.NavBtnYjust, put_NavBtnYjust(v), I2, short);
        case kNavBtnXjust: TAVRIN_PROP(props_.NavBtnXjust, put_NavBtnXjust(v), I2, short);
        case kFixOcxList:
            TAVRIN_PROP(model_.FixOcxList, Store(model_.FixOcxList, v, kFixOcxList, kNone), Str, std::wstring);
        case kTabToTab: TAVRIN_PROP(props_.TabToTab, put_TabToTab(v), I2, short);
        case kTabBorder: TAVRIN_PROP(props_.TabBorder, put_TabBorder(VB(v)), Bool, bool);
        case kFrameDist: TAVRIN_PROP(props_.FrameDist, put_FrameDist(v), I2, short);
        case kSkinFile: TAVRIN_PROP(props_.SkinFile, PutSkinFile(v), Str, std::wstring);
        case kSkinPath: TAVRIN_PROP(props_.SkinPath, PutSkinPath(v), Str, std::wstring);

        case kInsertTab: {
            if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(1, 2))) return hr;
            short after;
            if (FAILED(hr = a.I2(0, after))) return hr;
            std::wstring caption;
            if (a.Has(1) && FAILED(hr = a.Str(1, caption))) return hr;
            const std::wstring before = caption;
            model_.InsertTab(after, caption);
            if (a.Has(1) && caption != before) a.WriteStr(1, caption);
            return S_OK;
        }
        case kRemoveTab: {
            if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(1, 1))) return hr;
            short index;
            if (FAILED(hr = a.I2(0, index))) return hr;
            model_.RemoveTab(index);
            return S_OK;
        }
        case kSetBarIco: {
            if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(2, 2))) return hr;
            short index;
            std::wstring key;
            if (FAILED(hr = a.I2(0, index)) || FAILED(hr = a.Str(1, key))) return hr;
            model_.SetBarIco(index, key);
            return S_OK;
        }
        case kSetBarCaption: {
            if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(1, 3))) return hr;
            short index;
            std::wstring caption;
            bool refresh = false;
            if (FAILED(hr = a.I2(0, index))) return hr;
            if (a.Has(1) && FAILED(hr = a.Str(1, caption))) return hr;
            if (a.Has(2) && FAILED(hr = a.Bool(2, refresh))) return hr;
            model_.SetBarCaption(index, caption, refresh);
            return S_OK;
        }
        case kSetBarEnable: {
            if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(2, 2))) return hr;
            short index;
            bool enable;
            if (FAILED(hr = a.I2(0, index)) || FAILED(hr = a.Bool(1, enable))) return hr;
            model_.SetBarEnable(index, enable);
            return S_OK;
        }
        case kGetTabCaption:
        case kGetTabEnable:
        case kGetTabIco: {
            if (!IsGet(flags)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(1, 1))) return hr;
            short index;
            if (FAILED(hr = a.I2(0, index))) return hr;
            if (id == kGetTabEnable) com::SetResult(result, model_.GetTabEnable(index));
            else com::SetResult(result, id == kGetTabIco ? model_.GetTabIco(index) : model_.GetTabCaption(index));
            return S_OK;
        }
        case kAbout:
            if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
            if (FAILED(hr = a.Check(0, 0))) return hr;
            return About();
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
#undef TAVRIN_PROP
}

}  // namespace

HRESULT CreateTavrinFrameTab(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* obj = new FrameTab();
    HRESULT hr = obj->QueryInterface(iid, out);
    obj->Release();
    return hr;
}

}  // namespace tavrin::frametab
