// The control library through its COM face: the type library read back member by
// member, registration, late-bound calls by dispatch identifier, events through a
// sink and the property bag.
#include <gtest/gtest.h>
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/com/ComPtr.h"
#include "common/com/Dispatch.h"
#include "common/com/PropertyBag.h"
#include "common/com/Variant.h"
#include "common/tests/StreamBag.h"
#include "common/win/Win32.h"
#include "platform/olehost/OleHost.h"

using tavrin::ComPtr;
using namespace tavrin::com;

namespace {

// Converts UTF-8 text, such as the Chinese help strings of kProps, to wide text for comparison
// with the type library.
std::wstring Widen(const char* s) { return tavrin::win::FromUtf8(s); }

std::wstring OcxPath() {
    std::wstring p = Widen(TAVRIN_DIST_DIR "/TavrinFrmTab.ocx");
    for (auto& c : p)
        if (c == L'/') c = L'\\';
    return p;
}

// Identities checked against the type library below: kIface must be dual, kEvents a hidden
// dispinterface, kLibId the library's own identifier.
const CLSID kClsid = {0xF0EEFC63, 0x2DEE, 0x4FBE, {0xAC, 0x87, 0x5D, 0x71, 0xCF, 0x58, 0x08, 0x98}};
const IID kIface = {0x05188226, 0x6A08, 0x400C, {0xAB, 0xDA, 0xDF, 0x11, 0x30, 0x93, 0xC2, 0xA2}};
const IID kEvents = {0x25F02E6A, 0xBD85, 0x44C5, {0x95, 0x27, 0x18, 0x88, 0x0B, 0x1D, 0x95, 0xA3}};
const GUID kLibId = {0xA5A4F4DB, 0xE18D, 0x42B0, {0xBC, 0x63, 0xB6, 0x51, 0x00, 0x7A, 0x85, 0x8F}};

// Initialises OLE once for the whole run, on the thread the tests run on.
class ComEnv : public ::testing::Environment {
public:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};
// Registered during static initialisation; the test framework takes ownership of the environment
// and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ComEnv);

// ---------------------------------------------------------------------------
// The public face, as the control's documentation lists it.

enum P : int { I2, I4, BOOL_, STR, COLOR, PIC, FONT, E_FONTPOS, E_BARPOS, E_TABPOS };
struct Prop { const char* name; DISPID id; P type; const char* help; };
// Twenty-nine properties. Their identifiers count down from 0x6803001B to 0x68030000, except Font
// at -512. The help strings must match the type library's text exactly.
const Prop kProps[] = {
    {"TabCount", 0x6803001B, I2, "TabBar的数量,从1开始计数"},
    {"ActiveTab", 0x6803001A, I2, "当前活动Tab,从0开始"},
    {"Picture", 0x68030019, PIC, "返回/设置控件中显示的图形。"},
    {"TabBarPos", 0x68030018, E_BARPOS, "每一TabBar的总体位置"},
    {"TabPos", 0x68030017, E_TABPOS, "控件总体风格位置"},
    {"BarWidth", 0x68030016, I2, "每一个TabBar宽度,单位:Pixel,BarBorder包括在内"},
    {"TabBarPosXJust", 0x68030015, I2, "所有TabBar在X轴上的调整"},
    {"TabBarPosYJust", 0x68030014, I2, "所有TabBar在Y轴上的调整"},
    {"TabOffSet", 0x68030013, I4, "一般应大于10000"},
    {"DefaultCaption", 0x68030012, STR, "New Tab's Caption, 由控件自建,可通过程序修改"},
    {"Font", -512, FONT, "返回一个 Font 对象。"},
    {"CaptionPos", 0x68030011, E_FONTPOS, "文本显示在每一TabBar显示位置"},
    {"CaptionColor0", 0x68030010, COLOR, "Default TabBar Caption Color"},
    {"CaptionColor1", 0x6803000F, COLOR, "Active TabBar Caption Color"},
    {"CaptionXjust", 0x6803000E, I2, "Caption X 轴调整,分正负数"},
    {"CaptionYjust", 0x6803000D, I2, "Caption Y 轴调整,分正负数"},
    {"IcoXjust", 0x6803000C, I2, "TabBar上的图标在X轴上的调整"},
    {"IcoYjust", 0x6803000B, I2, "TabBar上的图标在Y轴上的调整"},
    {"DelButton", 0x6803000A, BOOL_, "是否显示在每个TabBar上显示关闭按钮"},
    {"DelBtnXJust", 0x68030009, I2, "Close Button 在X 轴方向的调整,分正负数"},
    {"DelBtnYJust", 0x68030008, I2, "Close Button 在Y 轴方向的调整,分正负数"},
    {"NavBtnYjust", 0x68030007, I2, "NavBtn上的图标在Y轴上的调整"},
    {"NavBtnXjust", 0x68030006, I2, "NavBtn上的图标在X轴上的调整"},
    {"FixOcxList", 0x68030005, STR, "置顶显示的控件,即不受所有TabBar影响,各控件名间用半角逗号分开"},
    {"TabToTab", 0x68030004, I2, "每个TabBar与相今TabBar间的间隔"},
    {"TabBorder", 0x68030003, BOOL_, "每个TabBar是否都有左右两个边"},
    {"FrameDist", 0x68030002, I2, "控件边距"},
    {"SkinFile", 0x68030001, STR, "皮肤文件的相对位置"},
    {"SkinPath", 0x68030000, STR, "相对于控件的相对路径"},
};

// The vt of a by-reference argument is its base type; the type library gives such an argument a
// VT_PTR to it.
struct Arg { const char* name; VARTYPE vt; bool byRef; bool optional; int def; };  // def: 0 none, 1 "", 2 False
struct Method { const char* name; DISPID id; std::vector<Arg> args; VARTYPE ret; };
// Ten methods; the first is the subclassing callback and the last is About at -552, which the
// refusal test reaches as DISPID_ABOUTBOX.
const Method kMethods[] = {
    {"zSubclass_Proc", 0x6003001C,
     {{"bBefore", VT_BOOL, false, false, 0}, {"bHandled", VT_BOOL, true, false, 0}, {"lReturn", VT_I4, true, false, 0},
      {"lng_hWnd", VT_I4, true, false, 0}, {"uMsg", VT_I4, true, false, 0}, {"wParam", VT_I4, true, false, 0},
      {"lParam", VT_I4, true, false, 0}}, VT_VOID},
    {"InsertTab", 0x60030043, {{"AfterIndex", VT_I2, false, false, 0}, {"sCaption", VT_BSTR, true, true, 0}}, VT_VOID},
    {"RemoveTab", 0x60030044, {{"Index", VT_I2, false, false, 0}}, VT_VOID},
    {"SetBarIco", 0x60030046, {{"Index", VT_I2, true, false, 0}, {"Key", VT_BSTR, true, false, 0}}, VT_VOID},
    {"SetBarCaption", 0x60030048,
     {{"Index", VT_I2, true, false, 0}, {"Caption", VT_BSTR, true, true, 1}, {"bRefresh", VT_BOOL, true, true, 2}},
     VT_VOID},
    {"SetBarEnable", 0x60030049, {{"Index", VT_I2, true, false, 0}, {"Enable", VT_BOOL, true, false, 0}}, VT_VOID},
    {"GetTabCaption", 0x6003005F, {{"Index", VT_I2, true, false, 0}}, VT_BSTR},
    {"GetTabEnable", 0x60030060, {{"Index", VT_I2, true, false, 0}}, VT_BOOL},
    {"GetTabIco", 0x60030061, {{"Index", VT_I2, true, false, 0}}, VT_BSTR},
    {"About", -552, {}, VT_VOID},
};

struct Event { const char* name; DISPID id; std::vector<const char*> args; };
// Event identifiers run from 1 to 6; every argument is checked below as a by-reference 16-bit
// integer.
const Event kEventTable[] = {
    {"DownBarDown", 1, {}},          {"PreTabDown", 2, {"FirstPos"}}, {"NextTabDown", 3, {"FirstPos"}},
    {"TabMove", 4, {"Index"}},       {"TabDown", 5, {"Index", "Button"}}, {"TabClose", 6, {"Index"}},
};

ComPtr<ITypeLib> LoadLib() {
    ComPtr<ITypeLib> tl;
    // REGKIND_NONE reads the library embedded in the control's file without registering it.
    EXPECT_EQ(LoadTypeLibEx(OcxPath().c_str(), REGKIND_NONE, tl.Put()), S_OK);
    return tl;
}

// Renders a type as text: each pointer level appends "*", a built-in type becomes "vt" and its
// number, and a user type is named through its referenced type info. For example, VT_PTR to the
// user type Font gives "Font*".
std::wstring TypeName(ITypeInfo* ti, const TYPEDESC& td) {
    if (td.vt == VT_PTR) return TypeName(ti, *td.lptdesc) + L"*";
    if (td.vt != VT_USERDEFINED) return L"vt" + std::to_wstring(td.vt);
    ComPtr<ITypeInfo> ref;
    if (FAILED(ti->GetRefTypeInfo(td.hreftype, ref.Put()))) return L"?";
    BSTR name = nullptr;
    ref->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::wstring out = name ? name : L"";
    SysFreeString(name);
    return out;
}

// The numbers are the VARTYPE values VT_I2 = 2, VT_I4 = 3, VT_BSTR = 8 and VT_BOOL = 11, as
// TypeName writes them.
std::wstring Expected(P p) {
    switch (p) {
        case I2: return L"vt2";
        case I4: return L"vt3";
        case BOOL_: return L"vt11";
        case STR: return L"vt8";
        case COLOR: return L"OLE_COLOR";
        case PIC: return L"Picture*";
        case FONT: return L"Font*";
        case E_FONTPOS: return L"FontPos";
        case E_BARPOS: return L"dTabBarPos";
        case E_TABPOS: return L"dTabPos";
    }
    return L"";
}

// Holds every function description of a type info for its own lifetime and releases them in the
// destructor. It takes no reference on ti_, so the caller's pointer must outlive it.
class Funcs {
public:
    explicit Funcs(ITypeInfo* ti) : ti_(ti) {
        TYPEATTR* ta = nullptr;
        ti->GetTypeAttr(&ta);
        for (int i = 0; i < ta->cFuncs; ++i) {
            FUNCDESC* fd = nullptr;
            ti->GetFuncDesc(i, &fd);
            list_.push_back(fd);
        }
        ti->ReleaseTypeAttr(ta);
    }
    ~Funcs() {
        for (auto* f : list_) ti_->ReleaseFuncDesc(f);
    }
    // A property has separate get and put entries under one identifier, so the invoke kind is part
    // of the search.
    const FUNCDESC* Find(DISPID id, INVOKEKIND k) const {
        for (auto* f : list_)
            if (f->memid == id && f->invkind == k) return f;
        return nullptr;
    }
    // The first name is the member's own, the others its parameters' names, up to 16 in all.
    std::vector<std::wstring> Names(DISPID id) const {
        BSTR names[16] = {};
        UINT n = 0;
        ti_->GetNames(id, names, 16, &n);
        std::vector<std::wstring> out;
        for (UINT i = 0; i < n; ++i) {
            out.push_back(names[i]);
            SysFreeString(names[i]);
        }
        return out;
    }
    std::wstring Help(DISPID id) const {
        BSTR doc = nullptr;
        ti_->GetDocumentation(id, nullptr, &doc, nullptr, nullptr);
        std::wstring out = doc ? doc : L"";
        SysFreeString(doc);
        return out;
    }
    size_t size() const { return list_.size(); }

private:
    ITypeInfo* ti_;
    std::vector<FUNCDESC*> list_;
};

TEST(TypeLibraryTest, IdentityAndTypes) {
    auto tl = LoadLib();
    ASSERT_TRUE(tl);
    TLIBATTR* la = nullptr;
    ASSERT_EQ(tl->GetLibAttr(&la), S_OK);
    EXPECT_EQ(la->guid, kLibId);
    EXPECT_EQ(la->wMajorVerNum, 1);
    EXPECT_EQ(la->wMinorVerNum, 0);
    EXPECT_EQ(la->lcid, 0x409u);
    tl->ReleaseTLibAttr(la);
    BSTR name = nullptr;
    // Index -1 asks for the library's own documentation rather than a type's.
    tl->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, L"TavrinFrameTabProject");
    SysFreeString(name);

    ComPtr<ITypeInfo> cls;
    ASSERT_EQ(tl->GetTypeInfoOfGuid(kClsid, cls.Put()), S_OK);
    TYPEATTR* ta = nullptr;
    cls->GetTypeAttr(&ta);
    EXPECT_EQ(ta->typekind, TKIND_COCLASS);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FCONTROL);
    // Two implemented interfaces: the default interface and the default source interface, whose
    // flags are checked next.
    EXPECT_EQ(ta->cImplTypes, 2);
    cls->ReleaseTypeAttr(ta);
    INT f0 = 0, f1 = 0;
    cls->GetImplTypeFlags(0, &f0);
    cls->GetImplTypeFlags(1, &f1);
    EXPECT_EQ(f0, IMPLTYPEFLAG_FDEFAULT);
    EXPECT_EQ(f1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);

    ComPtr<ITypeInfo> iface;
    ASSERT_EQ(tl->GetTypeInfoOfGuid(kIface, iface.Put()), S_OK);
    iface->GetTypeAttr(&ta);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FHIDDEN);
    iface->ReleaseTypeAttr(ta);

    struct EnumCase { const GUID guid; std::vector<std::pair<const wchar_t*, long>> items; };
    const EnumCase enums[] = {
        {{0x4C1975E0, 0x0940, 0x415F, {0x90, 0xB6, 0xE8, 0x7A, 0x59, 0xD7, 0xF9, 0x1C}},
         {{L"AlignLeft", 0}, {L"AlignMiddle", 1}, {L"AlignRight", 2}}},
        {{0x744231D2, 0x8431, 0x453F, {0xB6, 0xCE, 0x0E, 0x9B, 0x04, 0xB2, 0xC5, 0x1C}},
         {{L"TabLeft", 0}, {L"TabMiddle", 1}, {L"TabRight", 2}, {L"TabCustom", -1}}},
        {{0xDE7C9E20, 0xFC58, 0x46F6, {0xBE, 0x6E, 0x7C, 0x8D, 0xE9, 0x68, 0x94, 0x32}},
         {{L"WindowLeft", 0}, {L"WindowRight", 1}, {L"Windowtop", 2}, {L"WindowBottom", 3}}},
    };
    for (const auto& e : enums) {
        ComPtr<ITypeInfo> ti;
        ASSERT_EQ(tl->GetTypeInfoOfGuid(e.guid, ti.Put()), S_OK);
        ti->GetTypeAttr(&ta);
        // The constant count must equal the expected list, so an extra constant fails even when
        // the listed ones match.
        ASSERT_EQ(ta->cVars, e.items.size());
        ti->ReleaseTypeAttr(ta);
        for (UINT i = 0; i < e.items.size(); ++i) {
            VARDESC* vd = nullptr;
            ti->GetVarDesc(i, &vd);
            BSTR n = nullptr;
            UINT cn = 0;
            ti->GetNames(vd->memid, &n, 1, &cn);
            EXPECT_STREQ(n, e.items[i].first);
            // Each constant's value is read as VT_I4; TabCustom must give -1.
            EXPECT_EQ(V_I4(vd->lpvarValue), e.items[i].second) << e.items[i].first;
            SysFreeString(n);
            ti->ReleaseVarDesc(vd);
        }
    }
}

TEST(TypeLibraryTest, PropertiesMemberByMember) {
    auto tl = LoadLib();
    ComPtr<ITypeInfo> ti;
    ASSERT_EQ(tl->GetTypeInfoOfGuid(kIface, ti.Put()), S_OK);
    Funcs funcs(ti.Get());
    for (const auto& p : kProps) {
        const FUNCDESC* get = funcs.Find(p.id, INVOKE_PROPERTYGET);
        // Picture and Font are object properties, set with putref; every other property is set
        // with a plain put.
        const bool byRef = p.type == PIC || p.type == FONT;
        const FUNCDESC* put = funcs.Find(p.id, byRef ? INVOKE_PROPERTYPUTREF : INVOKE_PROPERTYPUT);
        ASSERT_NE(get, nullptr) << p.name;
        ASSERT_NE(put, nullptr) << p.name;
        EXPECT_EQ(funcs.Names(p.id)[0], Widen(p.name));
        EXPECT_EQ(funcs.Help(p.id), Widen(p.help)) << p.name;
        EXPECT_EQ(TypeName(ti.Get(), get->elemdescFunc.tdesc), Expected(p.type)) << p.name;
        // Each put takes the single value, of the same type the get returns.
        ASSERT_EQ(put->cParams, 1) << p.name;
        EXPECT_EQ(TypeName(ti.Get(), put->lprgelemdescParam[0].tdesc), Expected(p.type)) << p.name;
    }
}

TEST(TypeLibraryTest, MethodsAndParameterKinds) {
    auto tl = LoadLib();
    ComPtr<ITypeInfo> ti;
    ASSERT_EQ(tl->GetTypeInfoOfGuid(kIface, ti.Put()), S_OK);
    Funcs funcs(ti.Get());
    // Every property pair and method, plus the seven IUnknown/IDispatch entries of a dual's dispatch view.
    EXPECT_EQ(funcs.size(), 7 + 2 * std::size(kProps) + std::size(kMethods));
    for (const auto& m : kMethods) {
        const FUNCDESC* f = funcs.Find(m.id, INVOKE_FUNC);
        ASSERT_NE(f, nullptr) << m.name;
        auto names = funcs.Names(m.id);
        // One name for the method plus one for each parameter.
        ASSERT_EQ(names.size(), m.args.size() + 1) << m.name;
        EXPECT_EQ(names[0], Widen(m.name));
        ASSERT_EQ(static_cast<size_t>(f->cParams), m.args.size()) << m.name;
        EXPECT_EQ(f->elemdescFunc.tdesc.vt, m.ret) << m.name;
        for (size_t i = 0; i < m.args.size(); ++i) {
            const Arg& a = m.args[i];
            const ELEMDESC& e = f->lprgelemdescParam[i];
            EXPECT_EQ(names[i + 1], Widen(a.name)) << m.name;
            // A by-reference parameter is a VT_PTR whose target carries the base type; a by-value
            // one carries it directly.
            const TYPEDESC& base = a.byRef ? *e.tdesc.lptdesc : e.tdesc;
            EXPECT_EQ(e.tdesc.vt == VT_PTR, a.byRef) << m.name << "." << a.name;
            EXPECT_EQ(base.vt, a.vt) << m.name << "." << a.name;
            const USHORT fl = e.paramdesc.wParamFlags;
            // By-reference parameters are marked as out, so a callee may write back through them.
            EXPECT_EQ((fl & PARAMFLAG_FOUT) != 0, a.byRef) << m.name << "." << a.name;
            EXPECT_EQ((fl & PARAMFLAG_FOPT) != 0, a.optional) << m.name << "." << a.name;
            // Only SetBarCaption's Caption and bRefresh carry defaults; InsertTab's sCaption is
            // optional without one.
            EXPECT_EQ((fl & PARAMFLAG_FHASDEFAULT) != 0, a.def != 0) << m.name << "." << a.name;
            if (a.def == 1) {
                const VARIANT& d = e.paramdesc.pparamdescex->varDefaultValue;
                ASSERT_EQ(V_VT(&d), VT_BSTR);
                EXPECT_EQ(SysStringLen(V_BSTR(&d)), 0u);
            } else if (a.def == 2) {
                const VARIANT& d = e.paramdesc.pparamdescex->varDefaultValue;
                ASSERT_EQ(V_VT(&d), VT_BOOL);
                EXPECT_EQ(V_BOOL(&d), VARIANT_FALSE);
            }
        }
    }
}

TEST(TypeLibraryTest, EventInterface) {
    auto tl = LoadLib();
    ComPtr<ITypeInfo> ti;
    ASSERT_EQ(tl->GetTypeInfoOfGuid(kEvents, ti.Put()), S_OK);
    TYPEATTR* ta = nullptr;
    ti->GetTypeAttr(&ta);
    EXPECT_EQ(ta->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FHIDDEN);
    ti->ReleaseTypeAttr(ta);
    Funcs funcs(ti.Get());
    for (const auto& e : kEventTable) {
        const FUNCDESC* f = funcs.Find(e.id, INVOKE_FUNC);
        ASSERT_NE(f, nullptr) << e.name;
        auto names = funcs.Names(e.id);
        EXPECT_EQ(names[0], Widen(e.name));
        ASSERT_EQ(static_cast<size_t>(f->cParams), e.args.size()) << e.name;
        for (size_t i = 0; i < e.args.size(); ++i) {
            EXPECT_EQ(names[i + 1], Widen(e.args[i]));
            // Every event argument is a pointer to a 16-bit integer, so a handler can change it;
            // the TabDown redirect in EventTest relies on that.
            EXPECT_EQ(f->lprgelemdescParam[i].tdesc.vt, VT_PTR) << e.name;
            EXPECT_EQ(f->lprgelemdescParam[i].tdesc.lptdesc->vt, VT_I2) << e.name;
        }
    }
}


// ---------------------------------------------------------------------------
// Registration.

TEST(RegistrationTest, RegistersAndUnregistersCleanly) {
    // Registers the built library itself, not the private copy the later tests use.
    HMODULE lib = LoadLibraryW(OcxPath().c_str());
    ASSERT_NE(lib, nullptr);
    using Fn = HRESULT(STDAPICALLTYPE*)();
    auto reg = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, "DllRegisterServer")));
    auto unreg = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(lib, "DllUnregisterServer")));
    ASSERT_TRUE(reg && unreg);
    ASSERT_EQ(reg(), S_OK);
    CLSID c{};
    ASSERT_EQ(CLSIDFromProgID(L"TavrinFrameTabProject.TavrinFrameTab", &c), S_OK);
    EXPECT_EQ(c, kClsid);
    ComPtr<ITypeLib> tl;
    // With registration done, the type library must load from the registry by its identifier and
    // version 1.0.
    EXPECT_EQ(LoadRegTypeLib(kLibId, 1, 0, 0x409, tl.Put()), S_OK);
    ComPtr<IDispatch> d;
    ASSERT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, d.PutVoid()), S_OK);
    Variant v;
    // An instance made through the registry must answer TabCount.
    EXPECT_EQ(GetProperty(d.Get(), 0x6803001B, v.put()), S_OK);
    // The instance is released before the server is unregistered.
    d = nullptr;
    ASSERT_EQ(unreg(), S_OK);
    EXPECT_NE(CLSIDFromProgID(L"TavrinFrameTabProject.TavrinFrameTab", &c), S_OK);
    // A second unregister must also report success.
    EXPECT_EQ(unreg(), S_OK) << "unregistering twice is harmless";
}

// Runs regsvr32 on the built library and returns its exit code, or 9999 when it could not start or
// its code could not be read. A wait that timed out leaves the process's still-active code, which
// is not 0.
DWORD RunRegsvr32(const std::wstring& switches) {
    std::wstring cmd = L"regsvr32.exe " + switches + L" \"" + OcxPath() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // CreateProcessW may modify its command line, so it gets the string's writable buffer.
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 9999;
    // Bounded against a hang only: regsvr32 starts late on a busy machine.
    WaitForSingleObject(pi.hProcess, 300000);
    DWORD code = 9999;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

TEST(RegistrationTest, Regsvr32RegistersAndUnregisters) {
    ASSERT_EQ(RunRegsvr32(L"/s"), 0u);
    CLSID c{};
    ASSERT_EQ(CLSIDFromProgID(L"TavrinFrameTabProject.TavrinFrameTab", &c), S_OK);
    EXPECT_EQ(c, kClsid);
    ASSERT_EQ(RunRegsvr32(L"/u /s"), 0u);
    EXPECT_NE(CLSIDFromProgID(L"TavrinFrameTabProject.TavrinFrameTab", &c), S_OK);
    ComPtr<ITypeLib> tl;
    EXPECT_NE(LoadRegTypeLib(kLibId, 1, 0, 0x409, tl.Put()), S_OK) << "the type library is unregistered too";
}

// ---------------------------------------------------------------------------
// A control made straight from a private copy of the library (no registration).

std::wstring PrivateDir() {
    // The temporary path ends with a backslash, so the folder name is appended directly.
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    return std::wstring(tmp) + L"tavrin_frametab_com_tests";
}

// Copies the built library into a temporary folder, overwriting any earlier copy; the copy's
// result is not checked and the path is returned either way. The strip's default skin is written
// beside this copy.
std::wstring PrivateOcx() {
    std::wstring dir = PrivateDir();
    CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring path = dir + L"\\TavrinFrmTab.ocx";
    CopyFileW(OcxPath().c_str(), path.c_str(), FALSE);
    return path;
}

HMODULE PrivateLib() {
    // Loaded once per process and never freed, so every Make uses the same module.
    static HMODULE lib = LoadLibraryW(PrivateOcx().c_str());
    return lib;
}

struct Control {
    ComPtr<IDispatch> d;
    ComPtr<IPersistPropertyBag> persist;
};

// Makes an instance without registration and calls neither InitNew nor Load. Each test then does
// one of them before using the control.
Control Make() {
    Control c;
    using Gco = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto gco = reinterpret_cast<Gco>(reinterpret_cast<void*>(GetProcAddress(PrivateLib(), "DllGetClassObject")));
    EXPECT_NE(gco, nullptr);
    ComPtr<IClassFactory> f;
    EXPECT_EQ(gco(kClsid, IID_IClassFactory, f.PutVoid()), S_OK);
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IDispatch, c.d.PutVoid()), S_OK);
    c.persist = c.d.As<IPersistPropertyBag>();
    return c;
}

Variant Get(IDispatch* d, DISPID id) {
    Variant v;
    EXPECT_EQ(GetProperty(d, id, v.put()), S_OK) << std::hex << id;
    return v;
}

// The vector holds shallow copies of each VARIANT, so whatever they point to stays owned by the
// caller. Each call below lists its arguments in the method's own order.
HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr) {
    return tavrin::com::Invoke(d, id, DISPATCH_METHOD, args.empty() ? nullptr : args.data(),
                               static_cast<UINT>(args.size()), result);
}

// These wrappers point at the caller's storage, which must outlive the call.
VARIANT ByRef(short* p) { VARIANT v; V_VT(&v) = VT_I2 | VT_BYREF; V_I2REF(&v) = p; return v; }
VARIANT ByRef(BSTR* p) { VARIANT v; V_VT(&v) = VT_BSTR | VT_BYREF; V_BSTRREF(&v) = p; return v; }
VARIANT ByRefBool(VARIANT_BOOL* p) { VARIANT v; V_VT(&v) = VT_BOOL | VT_BYREF; V_BOOLREF(&v) = p; return v; }
VARIANT Val(short x) { VARIANT v; V_VT(&v) = VT_I2; V_I2(&v) = x; return v; }
// VT_ERROR with DISP_E_PARAMNOTFOUND is the standard marker for an omitted optional argument.
VARIANT Missing() { VARIANT v; V_VT(&v) = VT_ERROR; V_ERROR(&v) = DISP_E_PARAMNOTFOUND; return v; }

TEST(LateBindingTest, NewInstanceDefaults) {
    Control c = Make();
    ASSERT_EQ(c.persist->InitNew(), S_OK);
    struct Case { DISPID id; Variant expected; };
    const Case cases[] = {
        {0x6803001B, Variant(short(0))},   {0x6803001A, Variant(short(-1))},  {0x68030018, Variant(0L)},
        {0x68030017, Variant(2L)},         {0x68030016, Variant(short(20))},  {0x68030013, Variant(10000L)},
        {0x68030012, Variant(L"Tab")},     {0x68030011, Variant(0L)},         {0x68030010, Variant(0L)},
        {0x6803000A, Variant(true)},       {0x68030005, Variant(L"")},        {0x68030003, Variant(false)},
        {0x68030002, Variant(short(0))},   {0x68030001, Variant(L"skin.ini")}, {0x68030000, Variant(L"Skin\\")},
    };
    for (const auto& k : cases) {
        Variant v = Get(c.d.Get(), k.id);
        // VarCmp compares across types, so a VT_I2 answer matches a VT_I2 expectation, and an enum
        // given as VT_I4 matches a long. It takes non-const pointers, hence the cast.
        EXPECT_EQ(VarCmp(v.get(), const_cast<VARIANT*>(k.expected.get()), LOCALE_USER_DEFAULT, 0), VARCMP_EQ)
            << std::hex << k.id << " gave " << std::dec << v.ToString();
    }
    Variant pic = Get(c.d.Get(), 0x68030019);
    EXPECT_EQ(pic.vt(), VT_DISPATCH) << "a new instance has an empty picture";
    Variant font = Get(c.d.Get(), DISPID_FONT);
    ASSERT_EQ(font.vt(), VT_DISPATCH);
    // A new instance always has a font object to hand out.
    EXPECT_NE(V_DISPATCH(font.get()), nullptr);
}

TEST(LateBindingTest, ArgumentsByValueByReferenceAndOmitted) {
    Control c = Make();
    c.persist->InitNew();
    IDispatch* d = c.d.Get();
    // A put with a number of another type, then a number as text.
    ASSERT_EQ(PutProperty(d, 0x6803001B, *Variant(3L).get()), S_OK);
    EXPECT_EQ(Get(d, 0x6803001B).ToLong(), 3);
    ASSERT_EQ(PutProperty(d, 0x68030016, *Variant(L"60").get()), S_OK);
    EXPECT_EQ(Get(d, 0x68030016).ToLong(), 60);

    short index = 1;
    BSTR caption = SysAllocString(L"订单");
    ASSERT_EQ(Call(d, 0x60030048, {ByRef(&index), ByRef(&caption)}), S_OK) << "bRefresh omitted";
    Variant got;
    ASSERT_EQ(Call(d, 0x6003005F, {ByRef(&index)}, got.put()), S_OK);
    EXPECT_EQ(got.ToString(), L"订单");
    // Index is passed by value although declared by reference, and Caption is absent, so the
    // caption becomes "".
    ASSERT_EQ(Call(d, 0x60030048, {Val(2)}), S_OK) << "Caption takes its default \"\"";
    ASSERT_EQ(Call(d, 0x6003005F, {Val(2)}, got.put()), S_OK);
    EXPECT_EQ(got.ToString(), L"");
    ASSERT_EQ(Call(d, 0x60030048, {Val(0), Missing(), Missing()}), S_OK);

    // InsertTab writes the generated caption back into a blank by-reference text.
    BSTR blank = SysAllocString(L"  ");
    // The count goes from 3 to 4 and the new tab, index 1, is shown; the blank text comes back as
    // the generated caption.
    ASSERT_EQ(Call(d, 0x60030043, {Val(0), ByRef(&blank)}), S_OK);
    EXPECT_STREQ(blank, L"Tab3");
    EXPECT_EQ(Get(d, 0x6803001B).ToLong(), 4);
    EXPECT_EQ(Get(d, 0x6803001A).ToLong(), 1) << "the new page is shown";
    ASSERT_EQ(Call(d, 0x60030043, {Val(0)}), S_OK) << "sCaption omitted";
    EXPECT_EQ(Get(d, 0x6803001B).ToLong(), 5);

    // A number where the key text is expected; the key comes back upper-cased.
    ASSERT_EQ(Call(d, 0x60030046, {Val(1), *Variant(5L).get()}), S_OK);
    ASSERT_EQ(Call(d, 0x60030061, {Val(1)}, got.put()), S_OK);
    EXPECT_EQ(got.ToString(), L"5");
    BSTR key = SysAllocString(L"sun");
    ASSERT_EQ(Call(d, 0x60030046, {ByRef(&index), ByRef(&key)}), S_OK);
    ASSERT_EQ(Call(d, 0x60030061, {Val(1)}, got.put()), S_OK);
    EXPECT_EQ(got.ToString(), L"SUN");

    VARIANT_BOOL off = VARIANT_FALSE;
    ASSERT_EQ(Call(d, 0x60030049, {ByRef(&index), ByRefBool(&off)}), S_OK);
    ASSERT_EQ(Call(d, 0x60030060, {Val(1)}, got.put()), S_OK);
    EXPECT_FALSE(got.ToBool(true));
    // An index beyond the tabs reads as not enabled, not as an error.
    ASSERT_EQ(Call(d, 0x60030060, {Val(99)}, got.put()), S_OK);
    EXPECT_FALSE(got.ToBool(true));
    // An index outside the tabs reads back the caption "-1".
    ASSERT_EQ(Call(d, 0x6003005F, {Val(-1)}, got.put()), S_OK);
    EXPECT_EQ(got.ToString(), L"-1");

    // Refusals of the dispatcher itself.
    EXPECT_EQ(Call(d, 0x60030049, {Val(1)}), DISP_E_BADPARAMCOUNT);
    // Index cannot be coerced from "abc".
    EXPECT_EQ(Call(d, 0x60030044, {*Variant(L"abc").get()}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Call(d, 0x12345, {}), DISP_E_MEMBERNOTFOUND);
    DISPID id = 0;
    // The name lookup ignores case.
    ASSERT_EQ(IdOfName(d, L"setbarcaption", &id), S_OK);
    EXPECT_EQ(id, 0x60030048);
    SysFreeString(caption);
    SysFreeString(blank);
    SysFreeString(key);
}

TEST(LateBindingTest, FontAndPictureByPutAndPutRef) {
    Control c = Make();
    c.persist->InitNew();
    IDispatch* d = c.d.Get();
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"Arial"), {120000, 0}, FW_BOLD, ANSI_CHARSET, FALSE, FALSE,
                FALSE};
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&fd, IID_IFontDisp, font.PutVoid()), S_OK);
    // Both put and putref keep the font object itself, read back as the same pointer.
    for (bool byRef : {false, true}) {
        ASSERT_EQ(PutProperty(d, DISPID_FONT, *Variant(static_cast<IDispatch*>(font.Get())).get(), byRef), S_OK);
        Variant v = Get(d, DISPID_FONT);
        ASSERT_EQ(v.vt(), VT_DISPATCH);
        EXPECT_EQ(V_DISPATCH(v.get()), static_cast<IDispatch*>(font.Get())) << byRef;
    }
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_BITMAP, {}};
    // The picture object owns this bitmap: fOwn is TRUE in the call below.
    pd.bmp.hbitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    ComPtr<IPictureDisp> pic;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, pic.PutVoid()), S_OK);
    for (bool byRef : {true, false}) {
        ASSERT_EQ(PutProperty(d, 0x68030019, *Variant(static_cast<IDispatch*>(pic.Get())).get(), byRef), S_OK);
        EXPECT_EQ(V_DISPATCH(Get(d, 0x68030019).get()), static_cast<IDispatch*>(pic.Get()));
    }
    // Text given for Picture is refused as a type mismatch.
    EXPECT_EQ(PutProperty(d, 0x68030019, *Variant(L"not a picture").get()), DISP_E_TYPEMISMATCH);
}

// ---------------------------------------------------------------------------
// Persistence.

ComPtr<MemoryPropertyBag> SaveOf(Control& c) {
    auto bag = MemoryPropertyBag::Create();
    // The arguments are fClearDirty TRUE and fSaveAllProperties FALSE, so only values that differ
    // from their defaults are written.
    EXPECT_EQ(c.persist->Save(bag.Get(), TRUE, FALSE), S_OK);
    return bag;
}

TEST(PersistenceTest, SaveWritesOnlyWhatDiffersFromTheDefaults) {
    Control c = Make();
    c.persist->InitNew();
    EXPECT_EQ(SaveOf(c)->Size(), 0u);
    IDispatch* d = c.d.Get();
    PutProperty(d, 0x6803000A, *Variant(false).get());
    PutProperty(d, 0x68030016, *Variant(short(60)).get());
    PutProperty(d, 0x68030012, *Variant(L"Page").get());
    // TabOffSet is set to its default of 10000, so it must not be saved.
    PutProperty(d, 0x68030013, *Variant(10000L).get());  // equal to its default
    auto bag = SaveOf(c);
    EXPECT_EQ(bag->Keys(), (std::vector<std::wstring>{L"BarWidth", L"DefaultCaption", L"DelButton"}));
    EXPECT_EQ(PropertyReader(bag.Get()).I2(L"BarWidth", 0), 60);
}

// A bag whose medium is full from the named key on (every key when none is named): the
// writes before it are kept, the rest refused.
class FullBag final : public tavrin::com::RefCounted, public IPropertyBag {
public:
    // A null name leaves fullFrom_ empty, which makes the first write, and every one after it,
    // refused.
    explicit FullBag(const wchar_t* fullFrom) : fullFrom_(fullFrom ? fullFrom : L"") {}
    TAVRIN_IUNKNOWN_IMPL
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // Answers only IUnknown and IPropertyBag.
        if (iid != IID_IUnknown && iid != IID_IPropertyBag) return E_NOINTERFACE;
        *out = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    // Save only writes, so Read refuses every key.
    STDMETHODIMP Read(LPCOLESTR, VARIANT*, IErrorLog*) override { return E_INVALIDARG; }
    // Records every key offered. Once the named key arrives, or at once when none is named, every
    // later write is refused as well. For example, with DelButton, BarWidth and DefaultCaption are
    // kept and DelButton is refused.
    STDMETHODIMP Write(LPCOLESTR name, VARIANT*) override {
        offered.push_back(name);
        if (fullFrom_.empty() || fullFrom_ == name) full_ = true;
        if (full_) return STG_E_MEDIUMFULL;
        kept.push_back(name);
        return S_OK;
    }
    std::vector<std::wstring> offered, kept;

private:
    std::wstring fullFrom_;
    bool full_ = false;
};

TEST(PersistenceTest, SaveIntoAFullBagReportsTheRefusal) {
    struct Case {
        const wchar_t* fullFrom;
        std::vector<std::wstring> kept;
    };
    const Case cases[] = {
        {nullptr, {}},
        {L"DefaultCaption", {L"BarWidth"}},
        {L"DelButton", {L"BarWidth", L"DefaultCaption"}},
    };
    for (const Case& k : cases) {
        Control c = Make();
        c.persist->InitNew();
        IDispatch* d = c.d.Get();
        PutProperty(d, 0x6803000A, *Variant(false).get());
        PutProperty(d, 0x68030016, *Variant(short(60)).get());
        PutProperty(d, 0x68030012, *Variant(L"Page").get());
        FullBag* bag = new FullBag(k.fullFrom);
        // Save reports the bag's own refusal, STG_E_MEDIUMFULL.
        EXPECT_EQ(c.persist->Save(bag, TRUE, FALSE), STG_E_MEDIUMFULL);
        EXPECT_EQ(bag->kept, k.kept);
        // The strip offers all three keys even after a refusal, in the order they have in kProps.
        EXPECT_EQ(bag->offered, (std::vector<std::wstring>{L"BarWidth", L"DefaultCaption", L"DelButton"}));
        bag->Release();
        // A bag with room afterwards takes the whole design.
        EXPECT_EQ(SaveOf(c)->Size(), 3u);
    }
}

TEST(PersistenceTest, LoadsTheOrderEditorsDesign) {
    Control c = Make();
    // A 9-point GB2312 font: 90000 in CY units is 9.0.
    FONTDESC fd{sizeof(FONTDESC), const_cast<LPOLESTR>(L"宋体"), {90000, 0}, FW_NORMAL, GB2312_CHARSET, FALSE, FALSE,
                FALSE};
    ComPtr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&fd, IID_IFontDisp, font.PutVoid()), S_OK);
    auto bag = MemoryPropertyBag::Create();
    bag->Set(L"TabCount", Variant(short(5)));
    bag->Set(L"ActiveTab", Variant(short(0)));
    bag->Set(L"TabBarPos", Variant(1L));
    bag->Set(L"BarWidth", Variant(short(60)));
    bag->Set(L"CaptionPos", Variant(1L));
    bag->Set(L"DelButton", Variant(false));
    bag->Set(L"FixOcxList", Variant(L"btnPrint,btnExport"));
    bag->Set(L"SkinPath", Variant(L"temp"));
    bag->Set(L"Font", Variant(static_cast<IDispatch*>(font.Get())));
    // Load is called without InitNew, as a host loads a saved form.
    ASSERT_EQ(c.persist->Load(bag.Get(), nullptr), S_OK);
    IDispatch* d = c.d.Get();
    EXPECT_EQ(Get(d, 0x6803001B).ToLong(), 5);
    EXPECT_EQ(Get(d, 0x6803001A).ToLong(), 0);
    EXPECT_EQ(Get(d, 0x68030018).ToLong(), 1);
    EXPECT_EQ(Get(d, 0x68030016).ToLong(), 60);
    EXPECT_EQ(Get(d, 0x68030011).ToLong(), 1);
    EXPECT_FALSE(Get(d, 0x6803000A).ToBool(true));
    EXPECT_EQ(Get(d, 0x68030005).ToString(), L"btnPrint,btnExport");
    // Keys absent from the bag keep their defaults: TabOffSet 10000, TabPos 2 and DefaultCaption
    // "Tab".
    EXPECT_EQ(Get(d, 0x68030013).ToLong(), 10000);
    EXPECT_EQ(Get(d, 0x68030017).ToLong(), 2);
    EXPECT_EQ(Get(d, 0x68030012).ToString(), L"Tab");
    for (short i = 0; i < 5; ++i) {
        Variant cap, en;
        Call(d, 0x6003005F, {Val(i)}, cap.put());
        Call(d, 0x60030060, {Val(i)}, en.put());
        // The five tabs get generated captions Tab0 to Tab4, and each is enabled.
        EXPECT_EQ(cap.ToString(), L"Tab" + std::to_wstring(i));
        EXPECT_TRUE(en.ToBool(false));
    }
    Variant f = Get(d, DISPID_FONT);
    ComPtr<IFont> loaded;
    ASSERT_EQ(V_DISPATCH(f.get())->QueryInterface(IID_IFont, loaded.PutVoid()), S_OK);
    ComPtr<IFont> given;
    font->QueryInterface(IID_IFont, given.PutVoid());
    // The loaded font must equal the design's under IFont::IsEqual; its size and charset are
    // checked next.
    EXPECT_EQ(loaded->IsEqual(given.Get()), S_OK) << "the design's font";
    CY size{};
    loaded->get_Size(&size);
    EXPECT_EQ(size.int64, 90000);
    SHORT cs = 0;
    loaded->get_Charset(&cs);
    EXPECT_EQ(cs, GB2312_CHARSET);
    auto saved = SaveOf(c);
    for (const wchar_t* k : {L"TabCount", L"ActiveTab", L"TabBarPos", L"BarWidth", L"CaptionPos", L"DelButton",
                             L"FixOcxList", L"SkinPath"})
        EXPECT_NE(saved->Find(k), nullptr) << k;
    // TabOffSet stayed at its default, so it is the one key not saved back.
    EXPECT_EQ(saved->Find(L"TabOffSet"), nullptr);
}

// Returns the whole file in one read, or an empty string when it cannot be opened.
std::string ReadBytes(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    std::string out(GetFileSize(h, nullptr), '\0');
    DWORD got = 0;
    ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr);
    CloseHandle(h);
    return out;
}

TEST(PersistenceTest, MissingSkinWritesTheDefaultSkinByteExact) {
    // Loading the private library first creates the private folder the Temp folder goes in.
    PrivateLib();
    const std::wstring temp = PrivateDir() + L"\\Temp";
    CreateDirectoryW(temp.c_str(), nullptr);
    // A longer file left from before must not keep its tail.
    {
        HANDLE h = CreateFileW((temp + L"\\skin.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::string junk(20000, 'x');
        DWORD w = 0;
        WriteFile(h, junk.data(), static_cast<DWORD>(junk.size()), &w, nullptr);
        CloseHandle(h);
    }
    Control c = Make();
    auto bag = MemoryPropertyBag::Create();
    bag->Set(L"TabCount", Variant(short(2)));
    // The bag holds no SkinPath. The default folder "Skin\" does not exist beside the private
    // library, so the strip takes "Temp" and writes its default skin there.
    ASSERT_EQ(c.persist->Load(bag.Get(), nullptr), S_OK);
    EXPECT_EQ(Get(c.d.Get(), 0x68030000).ToString(), L"Temp");
    const std::wstring src = Widen(TAVRIN_DEFAULT_SKIN_DIR);
    for (const wchar_t* f : {L"sun.png", L"skin.ini", L"skin2.bmp", L"menubar.png", L"bar0.png", L"bar1.png",
                             L"delete1.png", L"handno.png"}) {
        std::string expected = ReadBytes(src + L"/" + f);
        ASSERT_FALSE(expected.empty()) << f;
        // Whole-file equality, so any leftover tail of the 20000 x's would change the length and
        // fail.
        EXPECT_TRUE(ReadBytes(temp + L"\\" + f) == expected) << "differs: " << std::string(f, f + wcslen(f));
    }
}

// Closes the next message box or about box and keeps what it showed.
std::wstring g_boxText;
int g_boxes = 0;
// A timer callback that runs inside the modal loops of message boxes. A dialog captioned
// TavrinFrameTabProject has its item 0xFFFF's text recorded and is closed with OK.
void CALLBACK CloseBoxes(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = FindWindowW(L"#32770", L"TavrinFrameTabProject")) {
        wchar_t text[256] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 256);
        g_boxText = text;
        ++g_boxes;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    // The about box's client size is recorded as width x height, and the box is closed with a
    // right click.
    if (HWND about = FindWindowW(L"TavrinAboutBox", nullptr)) {
        RECT r;
        GetClientRect(about, &r);
        g_boxText = std::to_wstring(r.right) + L"x" + std::to_wstring(r.bottom);
        ++g_boxes;
        PostMessageW(about, WM_RBUTTONDOWN, 0, 0);
    }
}

TEST(PropertyRefusalTest, MissingSkinFolderAndFileShowTheirMessages) {
    Control c = Make();
    c.persist->InitNew();
    IDispatch* d = c.d.Get();
    // A thread timer with no window: the message box's modal loop dispatches its WM_TIMER every 30
    // ms.
    UINT_PTR timer = SetTimer(nullptr, 0, 30, &CloseBoxes);
    g_boxes = 0;
    // A refused SkinPath still returns S_OK: the strip shows its message and keeps "Skin\".
    ASSERT_EQ(PutProperty(d, 0x68030000, *Variant(L"no such folder").get()), S_OK);
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_boxText, L"皮肤目录不存在，请先创建目录!");
    EXPECT_EQ(Get(d, 0x68030000).ToString(), L"Skin\\");
    ASSERT_EQ(PutProperty(d, 0x68030001, *Variant(L"nosuch.ini").get()), S_OK);
    EXPECT_EQ(g_boxes, 2);
    EXPECT_EQ(g_boxText, L"不存在此文件，请确定文件是否存在，或请先设SkinPath属性");
    EXPECT_EQ(Get(d, 0x68030001).ToString(), L"skin.ini");
    // With a Temp folder beside the private library, SkinPath "Temp" is found and taken.
    CreateDirectoryW((PrivateDir() + L"\\Temp").c_str(), nullptr);
    ASSERT_EQ(PutProperty(d, 0x68030000, *Variant(L"Temp").get()), S_OK);
    EXPECT_EQ(g_boxes, 2) << "an existing folder is taken without a message";
    EXPECT_EQ(Get(d, 0x68030000).ToString(), L"Temp");
    ASSERT_EQ(Call(d, DISPID_ABOUTBOX, {}), S_OK);
    EXPECT_EQ(g_boxes, 3);
    EXPECT_EQ(g_boxText, L"400x300");
    KillTimer(nullptr, timer);
}

// ---------------------------------------------------------------------------
// Events through a sink of our own, and property change notices.

class Sink : public IDispatch, public IPropertyNotifySink {
public:
    // events records each event identifier, and changes each OnChanged identifier. A redirect of 0
    // or more is written into TabDown's Index.
    std::vector<DISPID> events, changes;
    short redirect = -1;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        // Answers the event interface with its IDispatch face, so the connection point accepts it.
        // It takes no reference, since counting is fixed.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kEvents) *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IPropertyNotifySink) *out = static_cast<IPropertyNotifySink*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    // Fixed counts: the sink lives on the stack and is unadvised before its scope ends.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*, EXCEPINFO*, UINT*) override {
        events.push_back(id);
        // DISPPARAMS holds arguments last to first, so rgvarg[1] of TabDown's two is Index, a
        // by-reference short the handler overwrites.
        if (id == 5 && redirect >= 0 && p->cArgs == 2 && V_VT(&p->rgvarg[1]) == (VT_I2 | VT_BYREF))
            *V_I2REF(&p->rgvarg[1]) = redirect;
        return S_OK;
    }
    STDMETHODIMP OnChanged(DISPID id) override { changes.push_back(id); return S_OK; }
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
};

HWND HiddenForm() {
    // No WS_VISIBLE: the form hosts controls without showing them.
    return CreateWindowW(L"STATIC", L"", WS_OVERLAPPED | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(EventTest, TabDownHandlerChangesTheIndex) {
    HWND form = HiddenForm();
    {
        tavrin::olehost::OleHost host(form);
        auto* strip = host.CreateControl(L"TavrinFrmTab1", PrivateOcx(), {0, 0, 6000, 3000},
                                         {{L"TabCount", Variant(short(4))}, {L"ActiveTab", Variant(short(0))}});
        ASSERT_NE(strip, nullptr);
        auto cpc = ComPtr<IDispatch>(strip->Control()).As<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> cp, np;
        ASSERT_EQ(cpc->FindConnectionPoint(kEvents, cp.Put()), S_OK);
        ASSERT_EQ(cpc->FindConnectionPoint(IID_IPropertyNotifySink, np.Put()), S_OK);
        Sink sink;
        DWORD c1 = 0, c2 = 0;
        ASSERT_EQ(cp->Advise(static_cast<IDispatch*>(&sink), &c1), S_OK);
        ASSERT_EQ(np->Advise(static_cast<IPropertyNotifySink*>(&sink), &c2), S_OK);

        sink.redirect = 3;
        // From tab 0, VK_RIGHT would go to tab 1. The only event is TabDown, and the handler sends
        // the strip to tab 3.
        SendMessageW(strip->Window(), WM_KEYDOWN, VK_RIGHT, 0);
        ASSERT_EQ(sink.events, std::vector<DISPID>{5});
        EXPECT_EQ(Get(strip->Control(), 0x6803001A).ToLong(), 3) << "tab 3 instead of tab 1";
        sink.redirect = 9;  // no such tab: nothing is activated
        // From tab 3, VK_LEFT would go to tab 2; the handler names tab 9, which does not exist, so
        // tab 3 stays. This is the second event recorded.
        SendMessageW(strip->Window(), WM_KEYDOWN, VK_LEFT, 0);
        EXPECT_EQ(Get(strip->Control(), 0x6803001A).ToLong(), 3);

        sink.changes.clear();
        PutProperty(strip->Control(), 0x68030016, *Variant(short(30)).get());
        // With four tabs, 7 is refused, and no notice is sent for it.
        PutProperty(strip->Control(), 0x6803001A, *Variant(short(7)).get());  // refused: no notice
        PutProperty(strip->Control(), 0x6803001A, *Variant(short(1)).get());
        // One notice for each accepted put, in the order they were made.
        EXPECT_EQ(sink.changes, (std::vector<DISPID>{0x68030016, 0x6803001A}));
        cp->Unadvise(c1);
        np->Unadvise(c2);
        SendMessageW(strip->Window(), WM_KEYDOWN, VK_RIGHT, 0);
        // The two events are from before Unadvise; the third key press reached no sink.
        EXPECT_EQ(sink.events.size(), 2u) << "no event after Unadvise";
    }
    // The form is destroyed after the host's scope has ended.
    DestroyWindow(form);
}

// ---------------------------------------------------------------------------
// By-reference arguments with nothing behind them.

// An object put through a by-reference argument whose pointer is null is refused, as a
// value of the wrong type is; the strip keeps the picture and font it had.
TEST(LateBindingTest, NullByReferenceObjectsAreRefused) {
    Control c = Make();
    c.persist->InitNew();
    IDispatch* d = c.d.Get();
    // The objects held before the refused puts, compared with what the strip holds afterwards.
    const Variant picture = Get(d, 0x68030019), font = Get(d, DISPID_FONT);
    for (DISPID id : {DISPID(0x68030019), DISPID(DISPID_FONT)}) {
        // A null pointer under every by-reference object type, for both put and putref.
        for (VARTYPE vt : {VT_DISPATCH, VT_UNKNOWN, VT_VARIANT}) {
            for (bool byRef : {false, true}) {
                VARIANT v;
                V_VT(&v) = vt | VT_BYREF;
                V_BYREF(&v) = nullptr;
                EXPECT_EQ(PutProperty(d, id, v, byRef), DISP_E_TYPEMISMATCH) << std::hex << id << " vt " << vt;
            }
        }
    }
    EXPECT_EQ(V_DISPATCH(Get(d, 0x68030019).get()), V_DISPATCH(picture.get()));
    EXPECT_EQ(V_DISPATCH(Get(d, DISPID_FONT).get()), V_DISPATCH(font.get()));
    // Null pointers of other kinds are refused the same way.
    VARIANT index;
    V_VT(&index) = VT_I2 | VT_BYREF;
    V_I2REF(&index) = nullptr;
    // GetTabCaption with a null by-reference Index.
    EXPECT_EQ(Call(d, 0x6003005F, {index}), DISP_E_TYPEMISMATCH);
    short one = 0;
    VARIANT caption;
    V_VT(&caption) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&caption) = nullptr;
    EXPECT_EQ(Call(d, 0x60030048, {ByRef(&one), caption}), DISP_E_TYPEMISMATCH);
    // The refused SetBarCaption made no tab.
    EXPECT_EQ(Get(d, 0x6803001B).ToLong(), 0);
}

// ---------------------------------------------------------------------------
// Designs that ask for more memory than a strip may take.

// A default caption of a million characters: every generated caption takes two megabytes.
std::wstring LongCaption() { return std::wstring(size_t(1) << 20, L'页'); }

// A design of tabs tabs at 60 pixels, with caption as the stem of every generated caption.
ComPtr<MemoryPropertyBag> DesignOf(short tabs, const std::wstring& caption) {
    auto bag = MemoryPropertyBag::Create();
    bag->Set(L"TabCount", Variant(tabs));
    bag->Set(L"ActiveTab", Variant(short(0)));
    bag->Set(L"BarWidth", Variant(short(60)));
    bag->Set(L"DefaultCaption", Variant(caption));
    return bag;
}

// What a new strip answers: no tabs, the default caption, nothing to save.
void ExpectNewStrip(Control& c) {
    EXPECT_EQ(Get(c.d.Get(), 0x6803001B).ToLong(), 0);
    const std::wstring caption = Get(c.d.Get(), 0x68030012).ToString();
    // Equality with "Tab" proves the long caption was not kept; the message reports its length.
    EXPECT_TRUE(caption == L"Tab") << "a default caption of " << caption.size() << " characters";
    EXPECT_EQ(Get(c.d.Get(), 0x68030016).ToLong(), 20);
    // A new strip saves no keys.
    EXPECT_EQ(SaveOf(c)->Size(), 0u);
}

// The captions a loaded design generates may take up to 32 MB: fifteen of two megabytes
// load, seventeen are refused with E_OUTOFMEMORY and the strip stays a new one. The
// largest count of short captions loads as it always did.
TEST(PersistenceTest, ADesignWhoseCaptionsPassTheCeilingIsRefused) {
    const std::wstring longCaption = LongCaption();
    struct Case {
        short tabs;
        const std::wstring* caption;
        bool loads;
    };
    const std::wstring tab = L"Tab";
    // 15 captions of 2 MiB make 30 MiB and 17 make 34 MiB, either side of the 32 MiB ceiling.
    // 32767 captions of at most "Tab32766" take under 1 MB.
    const Case cases[] = {{15, &longCaption, true}, {17, &longCaption, false}, {32767, &tab, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tabs);
        Control c = Make();
        const HRESULT hr = c.persist->Load(DesignOf(k.tabs, *k.caption).Get(), nullptr);
        if (!k.loads) {
            EXPECT_EQ(hr, E_OUTOFMEMORY);
            ExpectNewStrip(c);
            continue;
        }
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(Get(c.d.Get(), 0x6803001B).ToLong(), k.tabs);
        Variant last;
        // The last tab's caption is the stem followed by its index, such as Tab32766.
        ASSERT_EQ(Call(c.d.Get(), 0x6003005F, {Val(static_cast<short>(k.tabs - 1))}, last.put()), S_OK);
        EXPECT_TRUE(last.ToString() == *k.caption + std::to_wstring(k.tabs - 1)) << "the last generated caption";
    }
    // The count is the type library's 16-bit number: a larger one in the bag reads as
    // none stored, a negative one as no tabs.
    for (long stored : {40000L, -5L}) {
        Control c = Make();
        auto bag = DesignOf(0, longCaption);
        bag->Set(L"TabCount", Variant(stored));
        // 40000 does not fit 16 bits and -5 is negative; both loads succeed with no tabs.
        ASSERT_EQ(c.persist->Load(bag.Get(), nullptr), S_OK) << stored;
        EXPECT_EQ(Get(c.d.Get(), 0x6803001B).ToLong(), 0) << stored;
    }
}

// A host's puts that make the strip generate captions are refused where the load of the
// same design is: a megabyte-long default caption with fifteen tabs is taken, with
// seventeen refused, whichever of the two is put last. A refused put changes nothing.
TEST(PersistenceTest, PutsThatGenerateCaptionsMeetTheLoadsCeiling) {
    const std::wstring longCaption = LongCaption();
    for (short tabs : {short(15), short(17)}) {
        Control loaded = Make();
        // The load of the same design is the reference: S_OK for 15 tabs, E_OUTOFMEMORY for 17.
        const HRESULT load = loaded.persist->Load(DesignOf(tabs, longCaption).Get(), nullptr);
        for (bool captionLast : {false, true}) {
            SCOPED_TRACE(std::to_string(tabs) + (captionLast ? " tabs, then the caption" : " tabs after the caption"));
            Control c = Make();
            ASSERT_EQ(c.persist->InitNew(), S_OK);
            IDispatch* d = c.d.Get();
            const DISPID first = captionLast ? 0x6803001B : 0x68030012, last = captionLast ? 0x68030012 : 0x6803001B;
            const Variant caption(longCaption), count(tabs);
            ASSERT_EQ(PutProperty(d, first, *(captionLast ? count : caption).get()), S_OK);
            // The second put gets the same result the load did.
            EXPECT_EQ(PutProperty(d, last, *(captionLast ? caption : count).get()), load);
            const bool taken = load == S_OK;
            // A count put first is taken, since "Tab" captions are short. A count put last
            // survives only when the put is accepted.
            EXPECT_EQ(Get(d, 0x6803001B).ToLong(), captionLast || taken ? tabs : 0);
            // A caption put first is taken, since no tab exists yet. If the caption is put last
            // and refused, "Tab" remains, three characters long.
            EXPECT_EQ(Get(d, 0x68030012).ToString().size(), !captionLast || taken ? longCaption.size() : 3u);
        }
    }
}

// ---------------------------------------------------------------------------
// Designs kept in a stream whose medium fails part-way.

// Every one of the 29 keys away from its default, the objects among them, as the strip
// saves them. The skin comes from a second file in the folder the strip writes its
// default skin to.
ComPtr<MemoryPropertyBag> FullDesign() {
    {
        // Loading a SkinPath that names no folder makes the strip write its default skin into
        // Temp, which the copy below needs.
        Control warm = Make();
        auto missingSkin = MemoryPropertyBag::Create();
        missingSkin->Set(L"SkinPath", Variant(L"no such folder"));
        EXPECT_EQ(warm.persist->Load(missingSkin.Get(), nullptr), S_OK);
    }
    const std::wstring temp = PrivateDir() + L"\\Temp\\";
    // A second skin file, so SkinFile can differ from its default and still be found.
    EXPECT_TRUE(CopyFileW((temp + L"skin.ini").c_str(), (temp + L"other.ini").c_str(), FALSE));
    FONTDESC fd{
        sizeof(FONTDESC), const_cast<LPOLESTR>(L"Tahoma"), {120000, 0}, FW_BOLD, ANSI_CHARSET, TRUE, FALSE, FALSE};
    ComPtr<IFontDisp> font;
    EXPECT_EQ(OleCreateFontIndirect(&fd, IID_IFontDisp, font.PutVoid()), S_OK);
    // 24 bits a pixel: Wine's picture object does not load back the 32-bit bitmaps it saves.
    BITMAPINFO bi{};
    // An 8 by 6 DIB of 24 bits a pixel; its bits stay as CreateDIBSection leaves them.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, 6, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_BITMAP, {}};
    pd.bmp.hbitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ComPtr<IPictureDisp> picture;
    EXPECT_EQ(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, picture.PutVoid()), S_OK);
    auto design = MemoryPropertyBag::Create();
    const std::pair<const wchar_t*, Variant> values[] = {
        {L"TabCount", Variant(short(5))},
        {L"ActiveTab", Variant(short(2))},
        {L"Picture", Variant(static_cast<IDispatch*>(picture.Get()))},
        {L"TabBarPos", Variant(1L)},
        {L"TabPos", Variant(3L)},
        {L"BarWidth", Variant(short(33))},
        {L"TabBarPosXJust", Variant(short(4))},
        {L"TabBarPosYJust", Variant(short(5))},
        {L"TabOffSet", Variant(12000L)},
        {L"DefaultCaption", Variant(L"页")},
        {L"Font", Variant(static_cast<IDispatch*>(font.Get()))},
        {L"CaptionPos", Variant(1L)},
        {L"CaptionColor0", Variant(0x123456L)},
        {L"CaptionColor1", Variant(0x654321L)},
        {L"CaptionXjust", Variant(short(2))},
        {L"CaptionYjust", Variant(short(3))},
        {L"IcoXjust", Variant(short(1))},
        {L"IcoYjust", Variant(short(2))},
        {L"DelButton", Variant(false)},
        {L"DelBtnXJust", Variant(short(3))},
        {L"DelBtnYJust", Variant(short(4))},
        {L"NavBtnYjust", Variant(short(2))},
        {L"NavBtnXjust", Variant(short(1))},
        {L"FixOcxList", Variant(L"btnPrint,btnExport")},
        {L"TabToTab", Variant(short(7))},
        {L"TabBorder", Variant(true)},
        {L"FrameDist", Variant(short(6))},
        {L"SkinFile", Variant(L"other.ini")},
        {L"SkinPath", Variant(L"Temp")},
    };
    for (const auto& [key, value] : values) design->Set(key, value);
    Control c = Make();
    EXPECT_EQ(c.persist->Load(design.Get(), nullptr), S_OK);
    auto saved = SaveOf(c);
    // All 29 keys of kProps are saved, every value being away from its default.
    EXPECT_EQ(saved->Size(), 29u) << "every key saved";
    return saved;
}

// A design whose stream fails at any byte fails the load with the medium's own result,
// and the strip is a new one: it saves what a new strip saves, not the keys read before
// the fault. The whole design loads into it afterwards.
TEST(PersistenceTest, ADesignWhoseStreamFailsPartWayIsNotLoadedHalf) {
    auto full = FullDesign();
    // The bytes a stream bag reads for the full design; the cuts below are positions in them.
    const std::string whole = tavrin::test::StreamDesign(*full);
    std::string fresh;
    {
        Control c = Make();
        ASSERT_EQ(c.persist->InitNew(), S_OK);
        // What a strip after InitNew saves: the reference every failed load is compared with.
        fresh = tavrin::test::SavedDesign(c.persist.Get());
    }
    const size_t n = whole.size();
    // At least 400 bytes, so the quarter cuts fall at distinct places inside the design.
    ASSERT_GT(n, 400u);
    for (HRESULT fault : {STG_E_READFAULT, E_FAIL}) {
        // Cuts at the start, after one byte, at each quarter and one byte short of the end, so
        // each leaves a different part unread.
        for (size_t cut : {size_t(0), size_t(1), n / 4, n / 2, 3 * n / 4, n - 1}) {
            SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << n << " bytes, 0x" << std::hex << fault);
            Control c = Make();
            tavrin::test::CutStream medium(whole, cut, fault);
            tavrin::test::StreamBag bag(&medium);
            EXPECT_EQ(c.persist->Load(&bag, nullptr), fault);
            // The load stopped at the fault and read nothing more.
            EXPECT_EQ(medium.Faults(), 1) << "the bag met the fault once and was asked nothing after it";
            EXPECT_EQ(tavrin::test::DesignDifference(tavrin::test::SavedDesign(c.persist.Get()), fresh), "")
                << "saves what a new strip saves";
            EXPECT_EQ(Get(c.d.Get(), 0x6803001B).ToLong(), 0);
            // Cut at n, the stream never faults, so the same strip must load the whole design.
            tavrin::test::CutStream sound(whole, n, fault);
            tavrin::test::StreamBag again(&sound);
            ASSERT_EQ(c.persist->Load(&again, nullptr), S_OK);
            EXPECT_EQ(tavrin::test::DesignDifference(tavrin::test::SavedDesign(c.persist.Get()), whole), "")
                << "the whole design";
        }
    }
}

// A key the bag answers E_INVALIDARG for is absent: the strip loads, that property at its
// default and every other one as designed. (SkinPath is left out: its default names a
// folder the test's library lacks, and the strip then takes the one it writes.)
TEST(PersistenceTest, AKeyTheBagDoesNotHoldLoadsWithItsDefault) {
    auto full = FullDesign();
    for (const std::wstring& key : full->Keys()) {
        // Without SkinPath, the strip would take the folder it writes, not the default, so the
        // comparison would fail.
        if (key == L"SkinPath") continue;
        SCOPED_TRACE(std::string(key.begin(), key.end()));
        // The same design with that one key left out.
        const std::string without = tavrin::test::StreamDesign(*full, key);
        Control c = Make();
        // Cut at its full length, the stream never faults.
        tavrin::test::CutStream medium(without, without.size(), STG_E_READFAULT);
        tavrin::test::StreamBag bag(&medium);
        ASSERT_EQ(c.persist->Load(&bag, nullptr), S_OK);
        EXPECT_EQ(tavrin::test::DesignDifference(tavrin::test::SavedDesign(c.persist.Get()), without), "");
    }
}

// The tests below run in a process whose address space is limited (their own CTest entry
// sets it): without the limit, a strip that did try to allocate what such a design asks
// would take the machine's memory. Elsewhere they are skipped.
bool AddressSpaceLimited() {
    // Reserves 16 GiB without committing it; that fails only where the process's address space is
    // capped.
    void* p = VirtualAlloc(nullptr, size_t(16) << 30, MEM_RESERVE, PAGE_NOACCESS);
    if (p) VirtualFree(p, 0, MEM_RELEASE);
    return p == nullptr;
}

// Memory the process has committed.
size_t Committed() {
    // PagefileUsage is the memory the process has committed.
    PROCESS_MEMORY_COUNTERS m{};
    m.cb = sizeof(m);
    GetProcessMemoryInfo(GetCurrentProcess(), &m, sizeof(m));
    return m.PagefileUsage;
}

void Report(const char* what, size_t before, size_t after) {
    // Shifting by 10 turns bytes into kilobytes for the log.
    std::printf("%s: committed %zu KB before, %zu KB after\n", what, before >> 10, after >> 10);
}

// Holds back all of the process's free address space but one free range of `leave` bytes.
class AddressSpaceHeldBack {
public:
    explicit AddressSpaceHeldBack(size_t leave) {
        blocks_.reserve(4096);
        // leave is reserved first, so no block below takes that range; it is released at the end
        // as the free room left.
        void* kept = VirtualAlloc(nullptr, leave, MEM_RESERVE, PAGE_NOACCESS);
        // Reserves ever smaller blocks: from 1 TiB, halving whenever a reservation fails, down to
        // 64 KiB or until 4096 blocks are held.
        for (size_t size = size_t(1) << 40; size >= (size_t(1) << 16) && blocks_.size() < blocks_.capacity();) {
            if (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS)) blocks_.push_back(p);
            else size /= 2;
        }
        if (kept) VirtualFree(kept, 0, MEM_RELEASE);
    }
    ~AddressSpaceHeldBack() {
        // Releasing every block gives the address space back when the guard ends.
        for (void* p : blocks_) VirtualFree(p, 0, MEM_RELEASE);
    }
    AddressSpaceHeldBack(const AddressSpaceHeldBack&) = delete;
    AddressSpaceHeldBack& operator=(const AddressSpaceHeldBack&) = delete;

private:
    std::vector<void*> blocks_;
};

// The hostile design: the largest tab count with a megabyte-long default caption, about
// 64 GB of captions. The program's container and a direct load both end with an error;
// the process goes on, with no more memory committed than before, and loads a sound
// design next.
TEST(MemoryLimitTest, AHostileDesignEndsInAnErrorNotTheProcess) {
    if (!AddressSpaceLimited()) GTEST_SKIP() << "runs under the address-space limit of its own CTest entry";
    const std::wstring caption = LongCaption();
    using tavrin::olehost::DesignValues;
    // 32767 captions of 2 MiB each would be about 64 GiB.
    const DesignValues hostile = {{L"TabCount", Variant(short(32767))}, {L"DefaultCaption", Variant(caption)}};
    const DesignValues sound = {{L"TabCount", Variant(short(5))}, {L"ActiveTab", Variant(short(0))}};
    HWND form = HiddenForm();
    {
        tavrin::olehost::OleHost host(form);
        // Everything a first control brings along (type library, fonts, skin) is counted before.
        ASSERT_NE(host.CreateControl(L"Warm", PrivateOcx(), {0, 0, 6000, 3000}, sound), nullptr);
        Control c = Make();
        ASSERT_EQ(c.persist->InitNew(), S_OK);
        auto bag = DesignOf(32767, caption);
        const size_t before = Committed();
        // The host's CreateControl returns null when the control's load fails.
        EXPECT_EQ(host.CreateControl(L"Hostile", PrivateOcx(), {0, 0, 6000, 3000}, hostile), nullptr);
        EXPECT_EQ(c.persist->Load(bag.Get(), nullptr), E_OUTOFMEMORY);
        const size_t after = Committed();
        Report("hostile design", before, after);
        // Less than 1 MiB more is committed after both refusals.
        EXPECT_LT(after, before + (size_t(1) << 20)) << "nothing of the design is kept";
        ExpectNewStrip(c);
        auto* strip = host.CreateControl(L"Sound", PrivateOcx(), {0, 0, 6000, 3000}, sound);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(Get(strip->Control(), 0x6803001B).ToLong(), 5);
    }
    DestroyWindow(form);
}

// A host's puts meet the ceiling a load has: a megabyte-long default caption and the
// largest tab count, put in either order through late binding as a script host puts
// them, would have the strip make 64 GB of captions. The put that would is refused with
// E_OUTOFMEMORY, and the strip keeps its count, its captions and its default caption,
// and the process its memory. Within the ceiling both puts take effect.
TEST(MemoryLimitTest, PutsThatWouldPassTheCaptionsCeilingAreRefused) {
    if (!AddressSpaceLimited()) GTEST_SKIP() << "runs under the address-space limit of its own CTest entry";
    const std::wstring longCaption = LongCaption();
    const Variant longValue(longCaption), mostTabs(short(32767));
    struct Case {
        const char* what;
        const Variant* first;
        DISPID firstId;
        const Variant* refused;
        DISPID refusedId;
        short tabs;                // the count once the first put is made
        const std::wstring* stem;  // the default caption then
    } const cases[] = {
        {"count after caption", &longValue, 0x68030012, &mostTabs, 0x6803001B, 3, &longCaption},
        {"caption after count", &mostTabs, 0x6803001B, &longValue, 0x68030012, 32767, nullptr},
    };
    const std::wstring tab = L"Tab";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Control c = Make();
        ASSERT_EQ(c.persist->InitNew(), S_OK);
        IDispatch* d = c.d.Get();
        // Three tabs, with tab 1 renamed, so a refused put that regenerated captions would show
        // below.
        ASSERT_EQ(PutProperty(d, 0x6803001B, *Variant(short(3)).get()), S_OK);
        ASSERT_EQ(Call(d, 0x60030048, {Val(1), *Variant(L"第二页").get()}), S_OK);
        const size_t before = Committed();
        ASSERT_EQ(PutProperty(d, k.firstId, *k.first->get()), S_OK);
        // In the first case the count is refused; in the second the caption, although putting it
        // renames no existing tab.
        EXPECT_EQ(PutProperty(d, k.refusedId, *k.refused->get()), E_OUTOFMEMORY);
        const size_t after = Committed();
        Report(k.what, before, after);
        EXPECT_LT(after, before + (size_t(100) << 20)) << "the refused put took memory";

        const std::wstring& stem = k.stem ? *k.stem : tab;
        EXPECT_EQ(Get(d, 0x6803001B).ToLong(), k.tabs);
        EXPECT_TRUE(Get(d, 0x68030012).ToString() == stem) << "the default caption changed";
        std::vector<std::wstring> captions;
        // Tabs 0, 1 and 2, the last tab, and one past it, which reads back "-1".
        for (short i : {short(0), short(1), short(2), short(k.tabs - 1), k.tabs}) {
            Variant v;
            ASSERT_EQ(Call(d, 0x6003005F, {Val(i)}, v.put()), S_OK);
            captions.push_back(v.ToString());
        }
        // Putting a default caption does not rename existing tabs: with 3 tabs the last is still
        // Tab2.
        const std::wstring last = L"Tab" + std::to_wstring(k.tabs - 1);
        EXPECT_EQ(captions, (std::vector<std::wstring>{L"Tab0", L"第二页", L"Tab2", last, L"-1"}));
    }
}

// A blank insert makes its tab's caption from the default caption, as a TabCount put
// does: with the longest default caption one tab may have, and with a megabyte-long one,
// blank tabs go in after the last until one more would pass the ceiling. That one is
// refused with E_OUTOFMEMORY, and so is a named one (a load makes every tab's caption);
// the strip keeps its tabs, and the inserts took no more than the ceiling. What the strip
// then saves, a new strip loads, with the same captions.
TEST(MemoryLimitTest, BlankInsertsMeetTheCaptionsCeilingAndTheSavedDesignLoads) {
    if (!AddressSpaceLimited()) GTEST_SKIP() << "runs under the address-space limit of its own CTest entry";
    constexpr size_t kCeiling = size_t(32) << 20;
    // Two bytes a character; a counter of up to eleven characters, and a terminator.
    const size_t longest = kCeiling / sizeof(wchar_t) - 12;
    struct Case {
        size_t stem;  // characters of the default caption
        long tabs;    // the tabs the ceiling allows
    } const cases[] = {{longest, 1}, {size_t(1) << 20, 15}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "a default caption of " << k.stem << " characters");
        Control c = Make();
        ASSERT_EQ(c.persist->InitNew(), S_OK);
        IDispatch* d = c.d.Get();
        const std::wstring stem(k.stem, L'页');
        ASSERT_EQ(PutProperty(d, 0x68030012, *Variant(stem).get()), S_OK);
        // One tab makes the first caption from the stem; each insert below adds a second, third
        // and so on.
        ASSERT_EQ(PutProperty(d, 0x6803001B, *Variant(short(1)).get()), S_OK);
        const size_t before = Committed();
        HRESULT inserted = S_OK;
        for (int i = 0; i < 20 && inserted == S_OK; ++i) {
            BSTR blank = SysAllocString(L"");
            // Each insert goes after the last tab, with an empty caption to be generated.
            inserted = Call(d, 0x60030043, {Val(static_cast<short>(Get(d, 0x6803001B).ToLong() - 1)), ByRef(&blank)});
            SysFreeString(blank);
        }
        const size_t after = Committed();
        Report("blank inserts", before, after);
        EXPECT_EQ(inserted, E_OUTOFMEMORY) << "twenty blank inserts, none refused";
        const long tabs = Get(d, 0x6803001B).ToLong();
        EXPECT_EQ(tabs, k.tabs);
        // The ceiling plus 16 MiB of room for everything else.
        EXPECT_LT(after, before + kCeiling + (size_t(16) << 20)) << "the inserts took more than the ceiling";
        EXPECT_EQ(Call(d, 0x60030043, {Val(static_cast<short>(tabs - 1)), *Variant(L"命名").get()}), E_OUTOFMEMORY);
        EXPECT_EQ(Get(d, 0x6803001B).ToLong(), tabs);
        Variant last;
        ASSERT_EQ(Call(d, 0x6003005F, {Val(static_cast<short>(tabs - 1))}, last.put()), S_OK);
        EXPECT_TRUE(last.ToString() == stem + std::to_wstring(tabs - 1)) << "the last tab's caption";

        Control loaded = Make();
        // The saved design must load into a new strip, with the same count and the same captions.
        ASSERT_EQ(loaded.persist->Load(SaveOf(c).Get(), nullptr), S_OK) << "the saved design did not load";
        ASSERT_EQ(Get(loaded.d.Get(), 0x6803001B).ToLong(), tabs);
        for (short i = 0; i < tabs; ++i) {
            Variant mine, theirs;
            ASSERT_EQ(Call(d, 0x6003005F, {Val(i)}, mine.put()), S_OK);
            ASSERT_EQ(Call(loaded.d.Get(), 0x6003005F, {Val(i)}, theirs.put()), S_OK);
            EXPECT_TRUE(mine.ToString() == theirs.ToString()) << "the caption of tab " << i;
        }
    }
}

// A design within the ceiling that meets a process without the memory for it: the
// allocation fails inside Load, which ends with E_OUTOFMEMORY and leaves a new strip,
// all it took given back. With the memory there again, the same design loads whole.
TEST(MemoryLimitTest, ALoadThatRunsOutOfMemoryEndsInAnError) {
    if (!AddressSpaceLimited()) GTEST_SKIP() << "runs under the address-space limit of its own CTest entry";
    Control c = Make();
    ASSERT_EQ(c.persist->InitNew(), S_OK);
    // 15 captions of 2 MiB, inside the ceiling.
    auto bag = DesignOf(15, LongCaption());  // 30 MB of captions
    HRESULT hr = S_OK;
    const size_t before = Committed();
    {
        // Room for reading the design, not for its captions.
        const AddressSpaceHeldBack held(size_t(12) << 20);
        // The load runs while the rest of the address space is held back.
        hr = c.persist->Load(bag.Get(), nullptr);
    }
    const size_t after = Committed();
    Report("load out of memory", before, after);
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    // The captions made before the failure are given back.
    EXPECT_LT(after, before + (size_t(1) << 20)) << "the captions made before the failure are given back";
    ExpectNewStrip(c);
    // With the held address space released, the same bag loads whole.
    ASSERT_EQ(c.persist->Load(bag.Get(), nullptr), S_OK);
    EXPECT_EQ(Get(c.d.Get(), 0x6803001B).ToLong(), 15);
}

}  // namespace
