// Writes the control library's type library with ICreateTypeLib2.
// Runs under Wine at build time. widl cannot give the by-reference text parameter
// Caption of SetBarCaption its default "", so the shipped library is made here from
// one table; the member order must follow TavrinFrmTab.idl (the vtable layout).
#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>
#include <olectl.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the control's type library with ICreateTypeLib2 and saves it to the one path given on the
// command line. Members() is the table of methods and properties, and wmain turns it into a hidden
// dual interface: each method becomes one function and each property a get plus a put or putref.
// It also adds three enums, a hidden dispatch-only event interface and a creatable control coclass
// that joins the two interfaces. Base and Ptr turn a Ty into a TYPEDESC, using the HREFTYPEs in
// Refs, so Refs must be filled after the interface is created and before its first AddFunc. Wrong
// usage exits with 2, and any failing COM call exits with 1 through CHECK.
enum class Ty { Void, I2, I4, Bool, Bstr, Color, Picture, Font, FontPos, TabBarPos, TabPos };
// Method becomes one INVOKE_FUNC slot, Prop a get and a put, and PropRef a get and a putref;
// PropRef is used for Picture and Font.
enum class Kind { Method, Prop, PropRef };

// byRef wraps the type in a pointer and adds PARAMFLAG_FOUT, optional adds PARAMFLAG_FOPT, and
// either default adds PARAMFLAG_FHASDEFAULT.
struct Param {
    const wchar_t* name;
    Ty ty;
    bool byRef;
    bool optional;
    const wchar_t* textDefault;  // nullptr when none
    // When textDefault is also set, the text default is written and this flag has no effect.
    bool boolDefault;            // a Boolean default of False
};

// One row of the interface; a property's get and put share the same id.
struct Member {
    const wchar_t* name;
    DISPID id;
    Kind kind;
    Ty ty;                        // property type, or the function's result (Void for none)
    // Only methods use this; a property's put parameter is built from ty.
    std::vector<Param> params;    // method parameters
    // nullptr writes no doc string.
    const wchar_t* help;
};

// Fixed identities written into the library; a different value makes a different type to COM.
const GUID kLibId = {0xA5A4F4DB, 0xE18D, 0x42B0, {0xBC, 0x63, 0xB6, 0x51, 0x00, 0x7A, 0x85, 0x8F}};
const GUID kClsid = {0xF0EEFC63, 0x2DEE, 0x4FBE, {0xAC, 0x87, 0x5D, 0x71, 0xCF, 0x58, 0x08, 0x98}};
const GUID kIface = {0x05188226, 0x6A08, 0x400C, {0xAB, 0xDA, 0xDF, 0x11, 0x30, 0x93, 0xC2, 0xA2}};
const GUID kEvents = {0x25F02E6A, 0xBD85, 0x44C5, {0x95, 0x27, 0x18, 0x88, 0x0B, 0x1D, 0x95, 0xA3}};
const GUID kFontPos = {0x4C1975E0, 0x0940, 0x415F, {0x90, 0xB6, 0xE8, 0x7A, 0x59, 0xD7, 0xF9, 0x1C}};
const GUID kTabBarPos = {0x744231D2, 0x8431, 0x453F, {0xB6, 0xCE, 0x0E, 0x9B, 0x04, 0xB2, 0xC5, 0x1C}};
const GUID kTabPos = {0xDE7C9E20, 0xFC58, 0x46F6, {0xBE, 0x6E, 0x7C, 0x8D, 0xE9, 0x68, 0x94, 0x32}};

// A by-value input parameter with no default.
Param In(const wchar_t* n, Ty t) { return {n, t, false, false, nullptr, false}; }
// A by-reference parameter, written as [in, out] with no default.
Param Ref(const wchar_t* n, Ty t) { return {n, t, true, false, nullptr, false}; }

// Table order is slot order: zSubclass_Proc takes index 0, TabCount's get 1 and put 2, ActiveTab's
// get 3, and so on.
std::vector<Member> Members() {
    // Shorthand for a plain Prop row with no parameters.
    auto P = [](const wchar_t* n, DISPID id, Ty t, const wchar_t* h) { return Member{n, id, Kind::Prop, t, {}, h}; };
    // SetBarCaption's Caption is by reference, optional and defaults to ""; bRefresh is optional
    // and defaults to False; InsertTab's sCaption is optional with no default.
    return {
        {L"zSubclass_Proc", 0x6003001C, Kind::Method, Ty::Void,
         {In(L"bBefore", Ty::Bool), Ref(L"bHandled", Ty::Bool), Ref(L"lReturn", Ty::I4), Ref(L"lng_hWnd", Ty::I4),
          Ref(L"uMsg", Ty::I4), Ref(L"wParam", Ty::I4), Ref(L"lParam", Ty::I4)}, nullptr},
        P(L"TabCount", 0x6803001B, Ty::I2, L"TabBar的数量,从1开始计数"),
        P(L"ActiveTab", 0x6803001A, Ty::I2, L"当前活动Tab,从0开始"),
        {L"Picture", 0x68030019, Kind::PropRef, Ty::Picture, {}, L"返回/设置控件中显示的图形。"},
        P(L"TabBarPos", 0x68030018, Ty::TabBarPos, L"每一TabBar的总体位置"),
        P(L"TabPos", 0x68030017, Ty::TabPos, L"控件总体风格位置"),
        P(L"BarWidth", 0x68030016, Ty::I2, L"每一个TabBar宽度,单位:Pixel,BarBorder包括在内"),
        P(L"TabBarPosXJust", 0x68030015, Ty::I2, L"所有TabBar在X轴上的调整"),
        P(L"TabBarPosYJust", 0x68030014, Ty::I2, L"所有TabBar在Y轴上的调整"),
        P(L"TabOffSet", 0x68030013, Ty::I4, L"一般应大于10000"),
        P(L"DefaultCaption", 0x68030012, Ty::Bstr, L"New Tab's Caption, 由控件自建,可通过程序修改"),
        {L"Font", DISPID_FONT, Kind::PropRef, Ty::Font, {}, L"返回一个 Font 对象。"},
        P(L"CaptionPos", 0x68030011, Ty::FontPos, L"文本显示在每一TabBar显示位置"),
        P(L"CaptionColor0", 0x68030010, Ty::Color, L"Default TabBar Caption Color"),
        P(L"CaptionColor1", 0x6803000F, Ty::Color, L"Active TabBar Caption Color"),
        P(L"CaptionXjust", 0x6803000E, Ty::I2, L"Caption X 轴调整,分正负数"),
        P(L"CaptionYjust", 0x6803000D, Ty::I2, L"Caption Y 轴调整,分正负数"),
        P(L"IcoXjust", 0x6803000C, Ty::I2, L"TabBar上的图标在X轴上的调整"),
        P(L"IcoYjust", 0x6803000B, Ty::I2, L"TabBar上的图标在Y轴上的调整"),
        P(L"DelButton", 0x6803000A, Ty::Bool, L"是否显示在每个TabBar上显示关闭按钮"),
        P(L"DelBtnXJust", 0x68030009, Ty::I2, L"Close Button 在X 轴方向的调整,分正负数"),
        P(L"DelBtnYJust", 0x68030008, Ty::I2, L"Close Button 在Y 轴方向的调整,分正负数"),
        P(L"NavBtnYjust", 0x68030007, Ty::I2, L"NavBtn上的图标在Y轴上的调整"),
        P(L"NavBtnXjust", 0x68030006, Ty::I2, L"NavBtn上的图标在X轴上的调整"),
        P(L"FixOcxList", 0x68030005, Ty::Bstr, L"置顶显示的控件,即不受所有TabBar影响,各控件名间用半角逗号分开"),
        P(L"TabToTab", 0x68030004, Ty::I2, L"每个TabBar与相今TabBar间的间隔"),
        P(L"TabBorder", 0x68030003, Ty::Bool, L"每个TabBar是否都有左右两个边"),
        {L"InsertTab", 0x60030043, Kind::Method, Ty::Void,
         {In(L"AfterIndex", Ty::I2), {L"sCaption", Ty::Bstr, true, true, nullptr, false}}, nullptr},
        {L"RemoveTab", 0x60030044, Kind::Method, Ty::Void, {In(L"Index", Ty::I2)}, nullptr},
        {L"SetBarIco", 0x60030046, Kind::Method, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Key", Ty::Bstr)}, nullptr},
        {L"SetBarCaption", 0x60030048, Kind::Method, Ty::Void,
         {Ref(L"Index", Ty::I2), {L"Caption", Ty::Bstr, true, true, L"", false},
          {L"bRefresh", Ty::Bool, true, true, nullptr, true}}, nullptr},
        {L"SetBarEnable", 0x60030049, Kind::Method, Ty::Void, {Ref(L"Index", Ty::I2), Ref(L"Enable", Ty::Bool)}, nullptr},
        P(L"FrameDist", 0x68030002, Ty::I2, L"控件边距"),
        {L"GetTabCaption", 0x6003005F, Kind::Method, Ty::Bstr, {Ref(L"Index", Ty::I2)}, nullptr},
        {L"GetTabEnable", 0x60030060, Kind::Method, Ty::Bool, {Ref(L"Index", Ty::I2)}, nullptr},
        {L"GetTabIco", 0x60030061, Kind::Method, Ty::Bstr, {Ref(L"Index", Ty::I2)}, nullptr},
        P(L"SkinFile", 0x68030001, Ty::Bstr, L"皮肤文件的相对位置"),
        {L"About", DISPID_ABOUTBOX, Kind::Method, Ty::Void, {}, nullptr},
        P(L"SkinPath", 0x68030000, Ty::Bstr, L"相对于控件的相对路径"),
    };
}

// Evaluates the call once; on failure it prints the expression text, the HRESULT and the source
// line and exits with 1, so code after a CHECK may assume success.
#define CHECK(expr)                                                                       \
    do {                                                                                  \
        HRESULT hr_ = (expr);                                                             \
        if (FAILED(hr_)) {                                                                \
            std::fprintf(stderr, "tlbgen: %s failed: 0x%08lx (line %d)\n", #expr,         \
                         static_cast<unsigned long>(hr_), __LINE__);                      \
            std::exit(1);                                                                 \
        }                                                                                 \
    } while (0)

// Handles stay 0 until RefTo fills them; Base reads them for every user-defined type.
struct Refs {
    HREFTYPE picture = 0, font = 0, color = 0, fontPos = 0, tabBarPos = 0, tabPos = 0;
};

// TYPEDESC trees live in a deque-like pool so their addresses stay valid during AddFuncDesc.
struct TypePool {
    // Each TYPEDESC is its own heap object, so later pushes never move earlier ones and every
    // lptdesc stays valid until the pool is destroyed at the end of AddFunc.
    std::vector<TYPEDESC*> owned;
    ~TypePool() { for (auto* t : owned) delete t; }
    TYPEDESC* make(TYPEDESC t) { owned.push_back(new TYPEDESC(t)); return owned.back(); }
};

// Scalars map straight to a VARTYPE; Color and the three enums become VT_USERDEFINED by handle;
// Picture and Font become a pointer to the user-defined type, e.g. Font is VT_PTR to
// VT_USERDEFINED(font).
TYPEDESC Base(Ty t, const Refs& r, TypePool& pool) {
    TYPEDESC d{};
    switch (t) {
        case Ty::Void: d.vt = VT_VOID; break;
        case Ty::I2: d.vt = VT_I2; break;
        case Ty::I4: d.vt = VT_I4; break;
        case Ty::Bool: d.vt = VT_BOOL; break;
        case Ty::Bstr: d.vt = VT_BSTR; break;
        case Ty::Color: d.vt = VT_USERDEFINED; d.hreftype = r.color; break;
        case Ty::FontPos: d.vt = VT_USERDEFINED; d.hreftype = r.fontPos; break;
        case Ty::TabBarPos: d.vt = VT_USERDEFINED; d.hreftype = r.tabBarPos; break;
        case Ty::TabPos: d.vt = VT_USERDEFINED; d.hreftype = r.tabPos; break;
        case Ty::Picture:
        case Ty::Font: {
            TYPEDESC inner{};
            inner.vt = VT_USERDEFINED;
            inner.hreftype = t == Ty::Picture ? r.picture : r.font;
            d.vt = VT_PTR;
            d.lptdesc = pool.make(inner);
            break;
        }
    }
    return d;
}

// Adds one pointer level; a by-reference Font would become pointer to pointer to user-defined.
TYPEDESC Ptr(TYPEDESC inner, TypePool& pool) {
    TYPEDESC d{};
    d.vt = VT_PTR;
    d.lptdesc = pool.make(inner);
    return d;
}

// names[0] is the function's name, followed by one name per element of elems.
struct FuncBuild {
    std::vector<ELEMDESC> elems;
    std::vector<PARAMDESCEX> defaults;
    std::vector<std::wstring> names;
};

void AddFunc(ICreateTypeInfo2* cti, UINT index, DISPID id, INVOKEKIND inv, FUNCKIND fk, const std::vector<Param>& params,
             Ty retTy, bool dual, const wchar_t* name, const wchar_t* help, const Refs& refs) {
    TypePool pool;
    FuncBuild b;
    // One extra place for the trailing [out, retval] element.
    b.elems.reserve(params.size() + 1);
    // At most one default is pushed per parameter, so this vector never reallocates and the
    // pointer kept in pparamdescex stays valid.
    b.defaults.reserve(params.size());
    b.names.push_back(name);
    for (const Param& p : params) {
        ELEMDESC e{};
        TYPEDESC t = Base(p.ty, refs, pool);
        // A by-reference parameter is a pointer to its base type.
        e.tdesc = p.byRef ? Ptr(t, pool) : t;
        USHORT flags = PARAMFLAG_FIN;
        if (p.byRef) flags |= PARAMFLAG_FOUT;
        if (p.optional) flags |= PARAMFLAG_FOPT;
        if (p.textDefault || p.boolDefault) {
            PARAMDESCEX ex{};
            ex.cBytes = sizeof(PARAMDESCEX);
            VariantInit(&ex.varDefaultValue);
            if (p.textDefault) {
                V_VT(&ex.varDefaultValue) = VT_BSTR;
                // The BSTR is freed by VariantClear at the end, after AddFuncDesc has been called.
                V_BSTR(&ex.varDefaultValue) = SysAllocString(p.textDefault);
            } else {
                V_VT(&ex.varDefaultValue) = VT_BOOL;
                V_BOOL(&ex.varDefaultValue) = VARIANT_FALSE;
            }
            b.defaults.push_back(ex);
            e.paramdesc.pparamdescex = &b.defaults.back();
            flags |= PARAMFLAG_FHASDEFAULT;
        }
        e.paramdesc.wParamFlags = flags;
        b.elems.push_back(e);
        b.names.push_back(p.name);
    }
    ELEMDESC ret{};
    // A dual slot returns HRESULT; a real result becomes a trailing pointer parameter named "v",
    // e.g. GetTabCaption gets Index and then a BSTR pointer, so cParams is 2.
    if (dual) {
        ret.tdesc.vt = VT_HRESULT;
        if (retTy != Ty::Void) {
            ELEMDESC r{};
            r.tdesc = Ptr(Base(retTy, refs, pool), pool);
            r.paramdesc.wParamFlags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
            b.elems.push_back(r);
            b.names.push_back(L"v");
        }
    } else {
        // Dispatch-only functions, the events here, declare their result type directly.
        ret.tdesc = Base(retTy, refs, pool);
    }
    FUNCDESC fd{};
    fd.memid = id;
    fd.funckind = fk;
    fd.invkind = inv;
    fd.callconv = CC_STDCALL;
    fd.cParams = static_cast<SHORT>(b.elems.size());
    fd.lprgelemdescParam = b.elems.empty() ? nullptr : b.elems.data();
    fd.elemdescFunc = ret;
    CHECK(cti->AddFuncDesc(index, &fd));
    // The value parameter of a put has no name of its own.
    if (inv == INVOKE_PROPERTYPUT || inv == INVOKE_PROPERTYPUTREF) b.names.resize(b.names.size() - 1);
    std::vector<LPOLESTR> ptrs;
    // The pointers point into b.names, which lives until the end of the function.
    for (auto& s : b.names) ptrs.push_back(s.data());
    CHECK(cti->SetFuncAndParamNames(index, ptrs.data(), static_cast<UINT>(ptrs.size())));
    if (help) CHECK(cti->SetFuncDocString(index, const_cast<LPOLESTR>(help)));
    // Releases the default BSTRs once the function has been added.
    for (auto& d : b.defaults) VariantClear(&d.varDefaultValue);
}

// Creates an enum of VAR_CONST I4 members, lays it out and hands back its creation interface
// through keep, so wmain can take its ITypeInfo and reference it.
HREFTYPE AddEnum(ICreateTypeLib2* ctl, const wchar_t* name, const GUID& guid,
                 std::initializer_list<std::pair<const wchar_t*, LONG>> items, ICreateTypeInfo** keep) {
    ICreateTypeInfo* cti = nullptr;
    CHECK(ctl->CreateTypeInfo(const_cast<LPOLESTR>(name), TKIND_ENUM, &cti));
    CHECK(cti->SetGuid(guid));
    UINT i = 0;
    for (auto& [n, v] : items) {
        // A stack value is enough: it only has to live through AddVarDesc.
        VARIANT val;
        V_VT(&val) = VT_I4;
        V_I4(&val) = v;
        VARDESC vd{};
        // Members get ids 0x40000000, 0x40000001, ... in list order.
        vd.memid = 0x40000000 + static_cast<MEMBERID>(i);
        vd.varkind = VAR_CONST;
        vd.lpvarValue = &val;
        vd.elemdescVar.tdesc.vt = VT_I4;
        CHECK(cti->AddVarDesc(i, &vd));
        CHECK(cti->SetVarName(i, const_cast<LPOLESTR>(n)));
        ++i;
    }
    // The enum is laid out before the interface references it.
    CHECK(cti->LayOut());
    *keep = cti;
    return 0;
}

// The handle is valid only inside from's type info, so the interface and the coclass each make
// their own.
HREFTYPE RefTo(ICreateTypeInfo* from, ITypeInfo* to) {
    HREFTYPE h = 0;
    CHECK(from->AddRefTypeInfo(to, &h));
    return h;
}

// AddRefTypeInfo takes an ITypeInfo, which the type being built also answers to.
ITypeInfo* AsTypeInfo(ICreateTypeInfo* cti) {
    ITypeInfo* ti = nullptr;
    CHECK(cti->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&ti)));
    return ti;
}

// found goes in as the most matches wanted (1) and comes back as the number found; zero or no type
// info ends the run with 1.
ITypeInfo* FindStdole(ITypeLib* stdole, const wchar_t* name) {
    ITypeInfo* ti = nullptr;
    MEMBERID mid = 0;
    USHORT found = 1;
    std::wstring n = name;
    CHECK(stdole->FindName(n.data(), 0, &ti, &mid, &found));
    if (found != 1 || !ti) {
        std::fprintf(stderr, "tlbgen: stdole has no %ls\n", name);
        std::exit(1);
    }
    return ti;
}

}  // namespace

// Steps: library attributes, stdole lookups, enums, interface, events, coclass, then saving.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tlbgen out.tlb\n");
        return 2;
    }
    CHECK(CoInitialize(nullptr));
    // Removes any earlier output first; a missing file is not an error.
    DeleteFileW(argv[1]);
    ICreateTypeLib2* ctl = nullptr;
    // Lays the library out for 64-bit Windows.
    CHECK(CreateTypeLib2(SYS_WIN64, argv[1], &ctl));
    CHECK(ctl->SetName(const_cast<LPOLESTR>(L"TavrinFrameTabProject")));
    CHECK(ctl->SetGuid(kLibId));
    CHECK(ctl->SetVersion(1, 0));
    CHECK(ctl->SetLcid(0x409));

    ITypeLib* stdole = nullptr;
    // Registered stdole 2.0 supplies IDispatch, Picture, Font and OLE_COLOR.
    CHECK(LoadRegTypeLib(IID_StdOle, 2, 0, 0, &stdole));
    ITypeInfo* dispatch = nullptr;
    CHECK(stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatch));
    ITypeInfo* picture = FindStdole(stdole, L"Picture");
    ITypeInfo* font = FindStdole(stdole, L"Font");
    ITypeInfo* color = FindStdole(stdole, L"OLE_COLOR");

    // The enums are made first so the interface can refer to them.
    ICreateTypeInfo *eFontPos = nullptr, *eTabBarPos = nullptr, *eTabPos = nullptr;
    AddEnum(ctl, L"FontPos", kFontPos, {{L"AlignLeft", 0}, {L"AlignMiddle", 1}, {L"AlignRight", 2}}, &eFontPos);
    AddEnum(ctl, L"dTabBarPos", kTabBarPos,
            {{L"TabLeft", 0}, {L"TabMiddle", 1}, {L"TabRight", 2}, {L"TabCustom", -1}}, &eTabBarPos);
    AddEnum(ctl, L"dTabPos", kTabPos,
            {{L"WindowLeft", 0}, {L"WindowRight", 1}, {L"Windowtop", 2}, {L"WindowBottom", 3}}, &eTabPos);

    // Default interface: dual, hidden.
    ICreateTypeInfo* ciface = nullptr;
    CHECK(ctl->CreateTypeInfo(const_cast<LPOLESTR>(L"_TavrinFrameTab"), TKIND_INTERFACE, &ciface));
    ICreateTypeInfo2* iface = nullptr;
    CHECK(ciface->QueryInterface(IID_ICreateTypeInfo2, reinterpret_cast<void**>(&iface)));
    CHECK(iface->SetGuid(kIface));
    CHECK(iface->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION));
    // A dual interface must derive from IDispatch.
    CHECK(iface->AddImplType(0, RefTo(iface, dispatch)));
    Refs refs;
    refs.picture = RefTo(iface, picture);
    refs.font = RefTo(iface, font);
    refs.color = RefTo(iface, color);
    refs.fontPos = RefTo(iface, AsTypeInfo(eFontPos));
    refs.tabBarPos = RefTo(iface, AsTypeInfo(eTabBarPos));
    refs.tabPos = RefTo(iface, AsTypeInfo(eTabPos));
    // Counts slots, not rows: each property takes two.
    UINT index = 0;
    for (const Member& m : Members()) {
        if (m.kind == Kind::Method) {
            AddFunc(iface, index++, m.id, INVOKE_FUNC, FUNC_PUREVIRTUAL, m.params, m.ty, true, m.name, m.help, refs);
            continue;
        }
        // The get takes no parameters; AddFunc turns the property type into the retval "v".
        AddFunc(iface, index++, m.id, INVOKE_PROPERTYGET, FUNC_PUREVIRTUAL, {}, m.ty, true, m.name, m.help, refs);
        // The put's one parameter is unnamed after AddFunc drops "v".
        AddFunc(iface, index++, m.id, m.kind == Kind::PropRef ? INVOKE_PROPERTYPUTREF : INVOKE_PROPERTYPUT,
                FUNC_PUREVIRTUAL, {In(L"v", m.ty)}, Ty::Void, true, m.name, m.help, refs);
    }
    CHECK(iface->LayOut());

    // Event interface: dispatch only, hidden; every argument 16-bit by reference.
    ICreateTypeInfo* cev = nullptr;
    // Events are dispatch-only, so AddFunc gets dual false and FUNC_DISPATCH.
    CHECK(ctl->CreateTypeInfo(const_cast<LPOLESTR>(L"__TavrinFrameTab"), TKIND_DISPATCH, &cev));
    ICreateTypeInfo2* ev = nullptr;
    CHECK(cev->QueryInterface(IID_ICreateTypeInfo2, reinterpret_cast<void**>(&ev)));
    CHECK(ev->SetGuid(kEvents));
    CHECK(ev->SetTypeFlags(TYPEFLAG_FHIDDEN));
    CHECK(ev->AddImplType(0, RefTo(ev, dispatch)));
    // Events carry no help strings.
    struct Ev { const wchar_t* name; DISPID id; std::vector<Param> params; };
    const Ev events[] = {
        {L"DownBarDown", 1, {}},
        {L"PreTabDown", 2, {Ref(L"FirstPos", Ty::I2)}},
        {L"NextTabDown", 3, {Ref(L"FirstPos", Ty::I2)}},
        {L"TabMove", 4, {Ref(L"Index", Ty::I2)}},
        {L"TabDown", 5, {Ref(L"Index", Ty::I2), Ref(L"Button", Ty::I2)}},
        {L"TabClose", 6, {Ref(L"Index", Ty::I2)}},
    };
    // Slot numbering starts again for the new type.
    index = 0;
    for (const Ev& e : events)
        AddFunc(ev, index++, e.id, INVOKE_FUNC, FUNC_DISPATCH, e.params, Ty::Void, false, e.name, nullptr, refs);
    CHECK(ev->LayOut());

    // A creatable control whose default interface is the dual one and whose default source is the
    // event interface.
    ICreateTypeInfo* cls = nullptr;
    CHECK(ctl->CreateTypeInfo(const_cast<LPOLESTR>(L"TavrinFrameTab"), TKIND_COCLASS, &cls));
    CHECK(cls->SetGuid(kClsid));
    CHECK(cls->SetTypeFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL));
    CHECK(cls->AddImplType(0, RefTo(cls, AsTypeInfo(iface))));
    CHECK(cls->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT));
    CHECK(cls->AddImplType(1, RefTo(cls, AsTypeInfo(ev))));
    CHECK(cls->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE));
    CHECK(cls->LayOut());

    // The type library is written to the output path here, after every type has been laid out.
    CHECK(ctl->SaveAllChanges());
    ctl->Release();
    CoUninitialize();
    return 0;
}
