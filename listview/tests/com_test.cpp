// TavrinListCtl through its COM face: the type library read back against the control's
// interface table, late-bound calls the way the item picker and the folder browser make
// them, events through the program's container, persistence, size and the about box.
#include <gtest/gtest.h>
#include <windows.h>
#include <olectl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/com/Dispatch.h"
#include "common/gdi/GdiHandles.h"
#include "common/tests/BareSite.h"
#include "common/tests/HeapCheck.h"
#include "common/tests/StreamBag.h"
#include "common/win/Win32.h"
#include "platform/olehost/OleHost.h"

using namespace tavrin;
using namespace tavrin::olehost;
using com::Variant;

namespace {

// Widens byte by byte without decoding, so only ASCII paths come through unchanged; each '/'
// becomes a backslash.
std::wstring Widen(const char* s) {
    std::wstring w;
    for (; *s; ++s) w.push_back(*s == '/' ? L'\\' : wchar_t(*s));
    return w;
}

// The macro is pasted before the literal, so a directory of "C:/out" gives
// L"C:\\out\\TavrinListCtl.ocx".
std::wstring OcxPath() { return Widen(TAVRIN_DIST_DIR "/TavrinListCtl.ocx"); }

// OLE is initialized once for the whole test binary, before any test runs, and uninitialized after
// the last one.
class Ole : public ::testing::Environment {
public:
    void SetUp() override { OleInitialize(nullptr); }
    void TearDown() override { OleUninitialize(); }
};
// Registered during static initialization; gtest takes ownership of the environment object.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Ole);

// The window class is registered at most once per process. WS_CLIPCHILDREN keeps the form's own
// painting off the hosted control's window.
HWND MakeForm() {
    static bool registered = false;
    if (!registered) {
        tavrin::win::RegisterWindowClass({L"LvComTestForm", DefWindowProcW, 0, nullptr});
        registered = true;
    }
    return CreateWindowW(L"LvComTestForm", L"form", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Dispatches every message already queued for this thread and returns as soon as the queue is
// empty, without waiting for more.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// --- the type library ------------------------------------------------------------------

struct ParamWant {
    // For a by-reference parameter the type library holds VT_PTR pointing at this type, and the
    // test compares through that pointer.
    VARTYPE vt;       // element type (VT_PTR stripped for by-reference)
    bool byRef;
    bool optional;
    // Compared as text through DefaultText, so a numeric default is written as its digits and a
    // boolean as True or False.
    const wchar_t* def;  // text of the default, nullptr when none
};
struct MemberWant {
    const wchar_t* name;
    DISPID id;
    INVOKEKIND kind;
    VARTYPE result;  // VT_EMPTY for none
    std::vector<ParamWant> params;
};

// Shorthand for required by-reference parameters of type BSTR, long and short.
const ParamWant S{VT_BSTR, true, false, nullptr}, L4{VT_I4, true, false, nullptr}, I2{VT_I2, true, false, nullptr};
ParamWant Opt(VARTYPE vt, const wchar_t* def) { return {vt, true, true, def}; }

// The order is checked entry by entry against GetFuncDesc(i), so this list must follow the vtable
// order of the interface. A property with both put and get appears twice under the same id.
const std::vector<MemberWant>& Members() {
    static const std::vector<MemberWant> m = {
        {L"zSubclass_Proc", 0x60030002, INVOKE_FUNC, VT_EMPTY,
         {{VT_BOOL, false, false, nullptr}, {VT_BOOL, true, false, nullptr}, L4, L4, L4, L4, L4}},
        {L"About", -552, INVOKE_FUNC, VT_EMPTY, {}},
        {L"AddItem", 0x60030050, INVOKE_FUNC, VT_I4,
         {S, Opt(VT_BSTR, L""), Opt(VT_BSTR, L""), Opt(VT_I4, L"-2"), Opt(VT_I4, L"-1"), Opt(VT_BSTR, L"")}},
        {L"GetLastPos", 0x60030051, INVOKE_FUNC, VT_I4, {}},
        {L"GetFirstPos", 0x60030052, INVOKE_FUNC, VT_I4, {}},
        {L"GetItemData", 0x60030053, INVOKE_FUNC, VT_BSTR, {L4, Opt(VT_I2, L"1")}},
        {L"SetItemData", 0x60030054, INVOKE_FUNC, VT_I2,
         {L4, Opt(VT_BOOL, L"False"), Opt(VT_BSTR, L"-1"), Opt(VT_BSTR, L""), Opt(VT_BSTR, L""), Opt(VT_I2, L"1")}},
        {L"ynTypeToolBar", 0x68030001, INVOKE_PROPERTYPUT, VT_EMPTY, {{VT_BOOL, false, false, nullptr}}},
        {L"ynTypeToolBar", 0x68030001, INVOKE_PROPERTYGET, VT_BOOL, {}},
        {L"Display", 0x60030055, INVOKE_FUNC, VT_EMPTY, {}},
        {L"SetHeader", 0x60030056, INVOKE_FUNC, VT_EMPTY, {S, Opt(VT_BOOL, L"True")}},
        {L"SetToolBar", 0x60030057, INVOKE_FUNC, VT_EMPTY, {I2, Opt(VT_BOOL, L"True")}},
        {L"GetItemCount", 0x60030058, INVOKE_FUNC, VT_I4, {}},
        {L"GoToPos", 0x60030059, INVOKE_FUNC, VT_EMPTY, {L4}},
        {L"GetNextPos", 0x6003005A, INVOKE_FUNC, VT_I4, {L4}},
        {L"GetPrePos", 0x6003005B, INVOKE_FUNC, VT_I4, {L4}},
        {L"DeleteAll", 0x6003005C, INVOKE_FUNC, VT_EMPTY, {}},
        {L"SetTitle", 0x6003005D, INVOKE_FUNC, VT_EMPTY, {S, I2}},
        {L"ChangeStyle", 0x6003005E, INVOKE_FUNC, VT_EMPTY, {I2}},
        {L"SetCellSize", 0x6003005F, INVOKE_FUNC, VT_EMPTY, {I2, I2, I2, I2}},
        {L"GetSelectItem", 0x60030060, INVOKE_FUNC, VT_VARIANT, {}},
        {L"DeleteItem", 0x60030061, INVOKE_FUNC, VT_EMPTY, {L4}},
        {L"EditItemA", 0x60030062, INVOKE_FUNC, VT_EMPTY, {}},
        {L"GetFuncStyle", 0x60030063, INVOKE_FUNC, VT_BOOL, {I2}},
        {L"SearchDo", 0x60030064, INVOKE_FUNC, VT_EMPTY, {}},
        {L"GetSelectCount", 0x60030065, INVOKE_FUNC, VT_I2, {}},
        {L"SetBarBackHotHeigt", 0x60030066, INVOKE_FUNC, VT_EMPTY, {I2}},
        {L"SetBitIco", 0x60030067, INVOKE_FUNC, VT_EMPTY, {{VT_PTR, true, false, nullptr}}},
        {L"DelBitIco", 0x60030068, INVOKE_FUNC, VT_EMPTY, {}},
        {L"SetTipVisible", 0x60030069, INVOKE_FUNC, VT_EMPTY, {{VT_BOOL, true, false, nullptr}}},
        {L"Start", 0x6003006A, INVOKE_FUNC, VT_EMPTY, {}},
        {L"lhWnd", 0x68030000, INVOKE_PROPERTYGET, VT_I4, {}},
        {L"lhWnd", 0x68030000, INVOKE_PROPERTYPUT, VT_EMPTY, {{VT_I4, false, false, nullptr}}},
        {L"LostFocusItem", 0x6003006C, INVOKE_FUNC, VT_EMPTY, {}},
        {L"SetHotItem", 0x6003006D, INVOKE_FUNC, VT_EMPTY, {L4, Opt(VT_BSTR, L"")}},
    };
    return m;
}

// Booleans are spelled True or False directly, matching how the table writes them. Other types go
// through VariantChangeType to text, and a failed conversion or a null BSTR yields an empty
// string. The early return leaves s empty, so there is nothing to clear on that path.
std::wstring DefaultText(const VARIANT& v) {
    VARIANT s;
    VariantInit(&s);
    std::wstring out;
    if (V_VT(&v) == VT_BOOL) return V_BOOL(&v) ? L"True" : L"False";
    if (SUCCEEDED(VariantChangeType(&s, const_cast<VARIANT*>(&v), 0, VT_BSTR))) out = V_BSTR(&s) ? V_BSTR(&s) : L"";
    VariantClear(&s);
    return out;
}

// Narrows by truncating each wide character; used only for trace labels, whose member names are
// ASCII.
std::string N(const wchar_t* w) { return std::string(w, w + wcslen(w)); }

class TypeLibrary : public ::testing::Test {
protected:
    // REGKIND_NONE reads the library straight from the OCX without registering it. If the load
    // fails, the ASSERT ends SetUp with tl still null, which TearDown checks.
    void SetUp() override {
        ASSERT_EQ(LoadTypeLibEx(OcxPath().c_str(), REGKIND_NONE, &tl), S_OK);
    }
    void TearDown() override {
        if (tl) tl->Release();
    }
    // On failure this records a non-fatal failure and returns null, so callers ASSERT on the
    // result before using it.
    ITypeInfo* Info(const GUID& g) {
        ITypeInfo* ti = nullptr;
        EXPECT_EQ(tl->GetTypeInfoOfGuid(g, &ti), S_OK);
        return ti;
    }
    ITypeLib* tl = nullptr;
};

GUID Guid(const wchar_t* s) {
    GUID g{};
    CLSIDFromString(s, &g);
    return g;
}

}  // namespace

TEST_F(TypeLibrary, IdentityAndClasses) {
    TLIBATTR* a = nullptr;
    ASSERT_EQ(tl->GetLibAttr(&a), S_OK);
    EXPECT_TRUE(IsEqualGUID(a->guid, Guid(L"{46B90285-FB60-4FAE-AAFD-FF9BAA774DF8}")));
    EXPECT_EQ(a->wMajorVerNum, 1);
    EXPECT_EQ(a->wMinorVerNum, 0);
    EXPECT_EQ(a->lcid, 0x409u);
    tl->ReleaseTLibAttr(a);
    BSTR name = nullptr;
    // Index -1 asks for the documentation of the library itself rather than of one of its types.
    tl->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, L"TavrinListViewProj");
    SysFreeString(name);

    ITypeInfo* co = Info(Guid(L"{18E772BE-B902-482D-9DF7-9B5DC03CDB2E}"));
    ASSERT_NE(co, nullptr);
    TYPEATTR* ta = nullptr;
    co->GetTypeAttr(&ta);
    EXPECT_EQ(ta->typekind, TKIND_COCLASS);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FCONTROL);
    // The coclass lists two implemented types. Slot 0 must be the default interface and slot 1 the
    // default source, i.e. the event interface.
    EXPECT_EQ(ta->cImplTypes, 2);
    co->ReleaseTypeAttr(ta);
    int f0 = 0, f1 = 0;
    co->GetImplTypeFlags(0, &f0);
    co->GetImplTypeFlags(1, &f1);
    EXPECT_EQ(f0, IMPLTYPEFLAG_FDEFAULT);
    EXPECT_EQ(f1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    co->Release();

    ITypeInfo* iface = Info(Guid(L"{9F28A9E3-F10C-449F-B2F9-B1C01473C216}"));
    ASSERT_NE(iface, nullptr);
    iface->GetTypeAttr(&ta);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FHIDDEN);
    iface->ReleaseTypeAttr(ta);
    iface->Release();
}

TEST_F(TypeLibrary, MembersMatchTheInterfaceTable) {
    ITypeInfo* disp = Info(Guid(L"{9F28A9E3-F10C-449F-B2F9-B1C01473C216}"));
    ASSERT_NE(disp, nullptr);
    // The vtable side of the dual interface, where results are retval parameters.
    HREFTYPE href = 0;
    ITypeInfo* ti = nullptr;
    // On a dual dispinterface, index -1 yields the vtable interface, whose functions carry results
    // as retval parameters.
    ASSERT_EQ(disp->GetRefTypeOfImplType(-1, &href), S_OK);
    ASSERT_EQ(disp->GetRefTypeInfo(href, &ti), S_OK);
    disp->Release();
    TYPEATTR* ta = nullptr;
    ti->GetTypeAttr(&ta);
    EXPECT_EQ(ta->typekind, TKIND_INTERFACE);
    const auto& want = Members();
    ASSERT_EQ(ta->cFuncs, want.size());
    ti->ReleaseTypeAttr(ta);
    for (UINT i = 0; i < want.size(); ++i) {
        const MemberWant& w = want[i];
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(ti->GetFuncDesc(i, &fd), S_OK);
        SCOPED_TRACE(N(w.name));
        EXPECT_EQ(fd->memid, w.id);
        EXPECT_EQ(fd->invkind, w.kind);
        BSTR name = nullptr;
        UINT got = 0;
        ti->GetNames(fd->memid, &name, 1, &got);
        EXPECT_STREQ(name, w.name);
        SysFreeString(name);
        // Methods with a result and property gets carry one extra retval parameter after the
        // declared ones; property puts never do. For example, GetItemData has 2 declared
        // parameters plus a retval, so cParams is 3, while zSubclass_Proc has 7 and no result.
        const SHORT hasRet = w.result != VT_EMPTY && w.kind != INVOKE_PROPERTYPUT ? 1 : 0;
        ASSERT_EQ(fd->cParams, static_cast<SHORT>(w.params.size()) + hasRet);
        for (size_t k = 0; k < w.params.size(); ++k) {
            const ELEMDESC& e = fd->lprgelemdescParam[k];
            const ParamWant& p = w.params[k];
            SCOPED_TRACE(k);
            VARTYPE vt = e.tdesc.vt;
            if (p.byRef) {
                ASSERT_EQ(vt, VT_PTR);
                vt = e.tdesc.lptdesc->vt;
            }
            EXPECT_EQ(vt, p.vt);
            const USHORT fl = e.paramdesc.wParamFlags;
            EXPECT_EQ((fl & PARAMFLAG_FOPT) != 0, p.optional);
            EXPECT_EQ((fl & PARAMFLAG_FHASDEFAULT) != 0, p.def != nullptr);
            // The flag comparison above already reports a missing default, so the text is compared
            // only when both sides have one.
            if (p.def && (fl & PARAMFLAG_FHASDEFAULT)) {
                EXPECT_EQ(DefaultText(e.paramdesc.pparamdescex->varDefaultValue), p.def);
            }
        }
        if (hasRet) {
            // The retval is the element right after the declared parameters. Its type is a
            // pointer, so the result type is read through lptdesc.
            const ELEMDESC& r = fd->lprgelemdescParam[w.params.size()];
            EXPECT_TRUE(r.paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
            EXPECT_EQ(r.tdesc.lptdesc->vt, w.result);
        }
        ti->ReleaseFuncDesc(fd);
    }
    // 0x6003006B is not used.
    MEMBERID id = 0;
    LPOLESTR probe = const_cast<LPOLESTR>(L"SetHotItem");
    // Looking up the name from the other side confirms that SetHotItem sits past the unused id.
    ti->GetIDsOfNames(&probe, 1, &id);
    EXPECT_EQ(id, 0x6003006D);
    ti->Release();
}

TEST_F(TypeLibrary, EventsTable) {
    ITypeInfo* ti = Info(Guid(L"{F6AC9285-301B-4DD1-B482-5C5B86304F91}"));
    ASSERT_NE(ti, nullptr);
    struct E { const wchar_t* name; DISPID id; std::vector<VARTYPE> args; };
    const E want[] = {
        {L"Click", 1, {VT_I4}}, {L"KeyDown", 2, {VT_I2, VT_I2}}, {L"KeyUp", 3, {VT_I2, VT_I2}},
        {L"KeyPress", 4, {VT_I2}}, {L"MouseMove", 5, {VT_I2, VT_I2, VT_R4, VT_R4}},
        {L"MouseUp", 6, {VT_I2, VT_I2, VT_R4, VT_R4}}, {L"MouseDown", 7, {VT_I2, VT_I2, VT_R4, VT_R4, VT_I4}},
        {L"DblClick", 8, {VT_I4}}, {L"ToolBarUp", 9, {VT_I2, VT_R4, VT_R4}},
    };
    TYPEATTR* ta = nullptr;
    ti->GetTypeAttr(&ta);
    EXPECT_EQ(ta->typekind, TKIND_DISPATCH);
    // The nine events start at index 7 of this dispinterface, which is why the loop below reads
    // GetFuncDesc(i + 7).
    EXPECT_EQ(ta->cFuncs, 7 + 9);
    ti->ReleaseTypeAttr(ta);
    for (UINT i = 0; i < 9; ++i) {
        FUNCDESC* fd = nullptr;
        ASSERT_EQ(ti->GetFuncDesc(i + 7, &fd), S_OK);
        SCOPED_TRACE(N(want[i].name));
        EXPECT_EQ(fd->memid, want[i].id);
        BSTR name = nullptr;
        UINT got = 0;
        ti->GetNames(fd->memid, &name, 1, &got);
        EXPECT_STREQ(name, want[i].name);
        SysFreeString(name);
        ASSERT_EQ(fd->cParams, static_cast<SHORT>(want[i].args.size()));
        for (size_t k = 0; k < want[i].args.size(); ++k) {
            // Every event argument is by reference, so a handler can read or change each one
            // through the pointer.
            ASSERT_EQ(fd->lprgelemdescParam[k].tdesc.vt, VT_PTR);  // all by reference
            EXPECT_EQ(fd->lprgelemdescParam[k].tdesc.lptdesc->vt, want[i].args[k]);
        }
        ti->ReleaseFuncDesc(fd);
    }
    ti->Release();
}

// --- hosted ----------------------------------------------------------------------------

namespace {

struct EventRecord {
    std::wstring name;
    std::vector<Variant> args;  // by-reference values read at the time of the event
};

class Hosted : public ::testing::Test {
protected:
    void SetUp() override { Make(true, {}); }
    void TearDown() override { Drop(); }
    // The extent is in twips: at 15 twips per pixel, 300 * 15 by 200 * 15 is a 300 x 200 pixel
    // control, the size Render draws.
    void Make(bool userMode, const DesignValues& design) {
        form = MakeForm();
        host = std::make_unique<OleHost>(form);
        host->SetUserMode(userMode);
        host->SetEventHandler([this](const std::wstring&, const std::wstring& ev, DISPID, DISPPARAMS* p) {
            EventRecord r{ev, {}};
            // DISPPARAMS stores arguments right to left, so counting down from cArgs - 1 records
            // them in declared order. VariantCopyInd dereferences by-reference values, so each
            // record keeps the value as it was during the event rather than a pointer into the
            // caller's frame.
            for (UINT i = p->cArgs; i-- > 0;) {
                VARIANT v;
                VariantInit(&v);
                VariantCopyInd(&v, &p->rgvarg[i]);
                r.args.emplace_back(v);
                VariantClear(&v);
            }
            events.push_back(std::move(r));
        });
        item = host->CreateControl(L"TavrinListView1", OcxPath(), {75, 75, 300 * 15, 200 * 15}, design);
        ASSERT_NE(item, nullptr);
        lv = item->Control();
        ASSERT_NE(lv, nullptr);
    }
    // Destroys the hosted controls before the form that parents them. Both pointers are checked
    // and nulled, so Drop may run twice.
    void Drop() {
        if (host) host->Destroy();
        host.reset();
        if (form) DestroyWindow(form);
        form = nullptr;
    }
    HRESULT Call(DISPID id, std::vector<Variant> args, VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD) {
        std::vector<VARIANT> raw;
        // Each VARIANT is copied member by member without AddRef, so raw only borrows from args,
        // which outlives the call.
        for (auto& a : args) raw.push_back(*a.get());
        return com::Invoke(lv, id, flags, raw.data(), static_cast<UINT>(raw.size()), result);
    }
    Variant Get(DISPID id, std::vector<Variant> args = {}) {
        Variant r;
        // On failure the dispid is printed in hex, so it can be matched against the constants
        // below.
        EXPECT_EQ(Call(id, std::move(args), r.put()), S_OK) << std::hex << id;
        return r;
    }
    // VT_ERROR with DISP_E_PARAMNOTFOUND is the COM marker for an omitted optional argument.
    static Variant Missing() {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_ERROR;
        V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
        return Variant(v);
    }
    HWND Win() { return item->Window(); }
    // MouseMove is left out, so sequences compare only the events the test's own clicks and keys
    // produce.
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> n;
        for (auto& e : events) if (e.name != L"MouseMove") n.push_back(e.name);
        return n;
    }
    HWND form = nullptr;
    std::unique_ptr<OleHost> host;
    HostedItem* item = nullptr;
    IDispatch* lv = nullptr;
    std::vector<EventRecord> events;
};

// These must equal the ids that MembersMatchTheInterfaceTable checks in the type library.
constexpr DISPID kAddItem = 0x60030050, kGetLastPos = 0x60030051, kGetFirstPos = 0x60030052,
                 kGetItemData = 0x60030053, kSetItemData = 0x60030054, kDisplay = 0x60030055,
                 kSetHeader = 0x60030056, kSetToolBar = 0x60030057, kGetItemCount = 0x60030058,
                 kGetNextPos = 0x6003005A, kDeleteAll = 0x6003005C, kSetTitle = 0x6003005D,
                 kChangeStyle = 0x6003005E, kSetCellSize = 0x6003005F, kGetSelectItem = 0x60030060,
                 kDeleteItem = 0x60030061, kGetFuncStyle = 0x60030063, kGetSelectCount = 0x60030065,
                 kSetBitIco = 0x60030067, kStart = 0x6003006A, kLhWnd = 0x68030000, kTypeToolBar = 0x68030001,
                 kSetHotItem = 0x6003006D;

}  // namespace

TEST_F(Hosted, ItemPickerCalls) {
    // Columns, then rows with picture numbers passed as numbers.
    for (auto [cap, w] : {std::pair{L"材料名称", 100}, std::pair{L"规格", 80}, std::pair{L"库存", 60}})
        ASSERT_EQ(Call(kSetTitle, {Variant(cap), Variant(static_cast<short>(w))}), S_OK);
    // The two trailing numbers fill the second and third parameters, and AddItem answers the new
    // item's position, counting from 1.
    EXPECT_EQ(Get(kAddItem, {Variant(L"铜版纸"), Variant(1), Variant(2)}).ToLong(), 1);
    EXPECT_EQ(Get(kAddItem, {Variant(L"胶版纸,80g"), Variant(1), Variant(2)}).ToLong(), 2);
    ASSERT_EQ(Call(kStart, {}), S_OK);
    ASSERT_EQ(Call(kDisplay, {}), S_OK);
    // With nType 1 the answer is the item's text followed by its two other columns, joined by
    // commas; both columns are empty here.
    EXPECT_EQ(Get(kGetItemData, {Variant(1L), Variant(static_cast<short>(1))}).ToString(), L"铜版纸,,");
    EXPECT_EQ(Get(kGetItemData, {Variant(2L)}).ToString(), L"胶版纸,80g,");  // nType omitted: the text
    EXPECT_EQ(Get(kGetItemData, {Variant(2L), Missing()}).ToString(), L"胶版纸,80g,");
    EXPECT_EQ(Get(kGetItemData, {Variant(L"1"), Variant(5)}).ToString(), L"0");  // text where a number goes
    EXPECT_EQ(Get(kGetItemCount).ToLong(), 2);
    EXPECT_EQ(Get(kGetFirstPos).ToLong(), 1);
    EXPECT_EQ(Get(kGetLastPos).ToLong(), 2);
    EXPECT_EQ(Get(kGetNextPos, {Variant(1L)}).ToLong(), 2);
    // By-reference arguments, as a VB caller passes its variables.
    BSTR text = SysAllocString(L"卡纸");
    LONG parent = 0;
    // The arguments go in declared order: a by-reference text, three omitted optionals, then the
    // fifth parameter as a by-reference long holding 0.
    VARIANT args[5];
    V_VT(&args[0]) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&args[0]) = &text;
    V_VT(&args[1]) = VT_ERROR;
    V_ERROR(&args[1]) = DISP_E_PARAMNOTFOUND;
    V_VT(&args[2]) = VT_ERROR;
    V_ERROR(&args[2]) = DISP_E_PARAMNOTFOUND;
    V_VT(&args[3]) = VT_ERROR;
    V_ERROR(&args[3]) = DISP_E_PARAMNOTFOUND;
    V_VT(&args[4]) = VT_I4 | VT_BYREF;
    V_I4REF(&args[4]) = &parent;
    Variant r;
    ASSERT_EQ(com::Invoke(lv, kAddItem, DISPATCH_METHOD, args, 5, r.put()), S_OK);
    EXPECT_EQ(r.ToLong(), 3);
    EXPECT_EQ(Get(kGetFirstPos).ToLong(), 3);  // after the head: in front
    // The caller owns the by-reference BSTR, so it is freed here after the call returns.
    SysFreeString(text);
    // Selection through SetItemData and the listing.
    EXPECT_EQ(Get(kSetItemData, {Variant(2L), Missing(), Missing(), Missing(), Missing(), Variant(static_cast<short>(-1))})
                  .ToLong(),
              0);
    EXPECT_EQ(Get(kGetSelectCount).ToLong(), 1);
    Variant sel = Get(kGetSelectItem);
    // The selection comes back as a one-dimensional, zero-based BSTR array with bounds 0 to 1.
    ASSERT_EQ(sel.vt(), VT_ARRAY | VT_BSTR);
    SAFEARRAY* sa = V_ARRAY(sel.get());
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(sa, 1, &lo);
    SafeArrayGetUBound(sa, 1, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    BSTR* items = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&items));
    EXPECT_STREQ(items[0], L"1");
    EXPECT_STREQ(items[1], L"2");
    SafeArrayUnaccessData(sa);
    // Layout calls of the picker's view menu.
    EXPECT_EQ(Call(kSetCellSize, {Variant(54), Variant(54), Variant(24), Variant(24)}), S_OK);
    EXPECT_EQ(Call(kChangeStyle, {Variant(static_cast<short>(2))}), S_OK);
    EXPECT_EQ(Call(kSetHeader, {Variant(L""), Variant(false)}), S_OK);
    EXPECT_EQ(Call(kDeleteAll, {}), S_OK);
    EXPECT_EQ(Get(kGetItemCount).ToLong(), 0);
}

TEST_F(Hosted, SetHotItemWritesBackThePositionFound) {
    Get(kAddItem, {Variant(L"a"), Variant(L""), Variant(L""), Variant(7L), Variant(-1L), Variant(L"seven")});
    LONG index = 99;
    VARIANT args[2];
    V_VT(&args[0]) = VT_I4 | VT_BYREF;
    V_I4REF(&args[0]) = &index;
    BSTR key = SysAllocString(L"seven");
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = key;
    ASSERT_EQ(com::Invoke(lv, kSetHotItem, DISPATCH_METHOD, args, 2, nullptr), S_OK);
    SysFreeString(key);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Get(kGetItemData, {Variant(1L), Variant(3)}).ToString(), L"True");
}

TEST_F(Hosted, FaultsAreRunTimeErrors) {
    std::vector<VARIANT> a(1);
    V_VT(&a[0]) = VT_I4;
    V_I4(&a[0]) = -5;
    EXCEPINFO ei{};
    UINT err = 0;
    DISPPARAMS dp{a.data(), nullptr, 1, 0};
    // Invoked directly rather than through Call, so the EXCEPINFO can be read. Its two strings
    // belong to the caller and are freed below.
    ASSERT_EQ(lv->Invoke(kDeleteItem, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, &ei, &err), DISP_E_EXCEPTION);
    EXPECT_EQ(ei.scode, static_cast<SCODE>(0x800A0009));
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrSource);
    // A column 30000 wide is accepted, and a further column of 3000 is then refused with an
    // exception.
    ASSERT_EQ(Call(kSetTitle, {Variant(L"a"), Variant(static_cast<short>(30000))}), S_OK);
    EXPECT_EQ(Call(kSetTitle, {Variant(L"b"), Variant(static_cast<short>(3000))}), DISP_E_EXCEPTION);
    // Refused adds answer 0 and change nothing.
    EXPECT_EQ(Get(kAddItem, {Variant(L"x"), Variant(L""), Variant(L""), Variant(-1L)}).ToLong(), 0);
    // The fifth argument names position 50 while the list is still empty, and the add is refused.
    EXPECT_EQ(Get(kAddItem, {Variant(L"x"), Variant(L""), Variant(L""), Variant(1L), Variant(50L)}).ToLong(), 0);
    EXPECT_EQ(Get(kGetItemCount).ToLong(), 0);
    // A text that is no number where a number goes.
    EXPECT_EQ(Call(kDeleteItem, {Variant(L"abc")}), DISP_E_TYPEMISMATCH);
}

TEST_F(Hosted, EventsReachTheHost) {
    for (auto t : {L"一", L"二", L"三"}) Get(kAddItem, {Variant(t)});
    Call(kStart, {});
    Call(kDisplay, {});
    const LPARAM at = MAKELPARAM(80, 40);  // item 2
    SendMessageW(Win(), WM_MOUSEMOVE, 0, at);
    SendMessageW(Win(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Win(), WM_LBUTTONUP, 0, at);
    SendMessageW(Win(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(Win(), WM_LBUTTONUP, 0, at);
    // The double click follows one full click, so Click comes before DblClick and a second MouseUp
    // closes the sequence.
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"MouseDown", L"MouseUp", L"Click", L"DblClick", L"MouseUp"}));
    const EventRecord& down = events[1];  // after the first MouseMove
    ASSERT_EQ(down.name, L"MouseDown");
    ASSERT_EQ(down.args.size(), 5u);
    // Arguments are in declared order: button 1 first, the x coordinate 80 at index 2 as a float,
    // and the item position 2 last.
    EXPECT_EQ(down.args[0].ToLong(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(down.args[2].ToDouble()), 80.0f);
    EXPECT_EQ(down.args[4].ToLong(), 2);
    for (auto& e : events) {
        if (e.name == L"Click" || e.name == L"DblClick") {
            EXPECT_EQ(e.args[0].ToLong(), 2);
        }
    }
    events.clear();
    // Delete with the delete button on: ToolBarUp (3, 0, 0), then KeyDown.
    Call(kSetToolBar, {Variant(static_cast<short>(3)), Variant(true)});
    // This click selects item 2, so the Delete key below has something to act on; the click's own
    // events are then cleared.
    SendMessageW(Win(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Win(), WM_LBUTTONUP, 0, at);
    events.clear();
    SendMessageW(Win(), WM_KEYDOWN, VK_DELETE, 0);
    SendMessageW(Win(), WM_CHAR, 'q', 0);
    SendMessageW(Win(), WM_KEYUP, VK_DELETE, 0);
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"ToolBarUp", L"KeyDown", L"KeyPress", L"KeyUp"}));
    EXPECT_EQ(events[0].args[0].ToLong(), 3);
    // 46 is VK_DELETE.
    EXPECT_EQ(events[1].args[0].ToLong(), 46);
    EXPECT_EQ(events[2].args[0].ToLong(), 'q');
}

// A host may close the form from inside any event. The control finishes the message it
// was handling without touching anything of itself that the host let go: the heaps
// stay intact (run under WINEDEBUG=warn+heap too) and the next control works.
TEST_F(Hosted, ReleasedInsideAnyEvent) {
    const LPARAM item = MAKELPARAM(80, 40);        // item 2
    const LPARAM newButton = MAKELPARAM(216, 10);  // the toolbar's second button
    struct Case {
        const wchar_t* event;
        std::function<void(HWND)> input;
    };
    // A press and release at a point, after the mouse came there.
    const auto click = [](HWND w, LPARAM at) {
        SendMessageW(w, WM_MOUSEMOVE, 0, at);
        SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(w, WM_LBUTTONUP, 0, at);
    };
    // Each case builds a fresh control below, and the handler releases the host on the first event
    // with the case's name.
    const Case cases[] = {
        {L"MouseMove", [&](HWND w) { SendMessageW(w, WM_MOUSEMOVE, 0, item); }},
        {L"MouseDown", [&](HWND w) { SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, item); }},
        {L"MouseUp", [&](HWND w) { click(w, item); }},
        {L"Click", [&](HWND w) { click(w, item); }},
        {L"DblClick",
         [&](HWND w) {
             // The double-click message follows a full click, as a real double click does.
             click(w, item);
             SendMessageW(w, WM_LBUTTONDBLCLK, MK_LBUTTON, item);
         }},
        {L"KeyDown", [](HWND w) { SendMessageW(w, WM_KEYDOWN, VK_DOWN, 0); }},
        {L"ToolBarUp", [&](HWND w) { click(w, newButton); }},  // by the mouse
        {L"ToolBarUp",
         [&](HWND w) {
             click(w, item);
             SendMessageW(w, WM_KEYDOWN, VK_DELETE, 0);  // by the Delete key
         }},
    };
    for (const Case& c : cases) {
        const std::string name(c.event, c.event + wcslen(c.event));
        Drop();
        Make(true, {});
        for (auto t : {L"一", L"二", L"三"}) Get(kAddItem, {Variant(t)});
        for (short button : {short(1), short(3)}) Call(kSetToolBar, {Variant(button), Variant(true)});
        Call(kStart, {});
        Call(kDisplay, {});
        bool released = false;
        const std::wstring wanted = c.event;
        host->SetEventHandler([&](const std::wstring&, const std::wstring& ev, DISPID, DISPPARAMS*) {
            // The flag makes only the first matching event tear down the host; any later event is
            // ignored.
            if (ev != wanted || released) return;
            released = true;
            // The form goes with its controls, as a host's Unload does.
            host->Destroy();
            DestroyWindow(form);
        });
        HWND w = Win();
        c.input(w);
        EXPECT_TRUE(released) << "no " << name;
        EXPECT_FALSE(IsWindow(w)) << name;
        // Drains whatever is still queued for the destroyed windows before the heaps are checked.
        Pump();
        EXPECT_TRUE(test::HeapsIntact()) << "after " << name;
        // Nulling form keeps the next Drop from calling DestroyWindow on a handle that is already
        // gone.
        if (released) form = nullptr;
    }
    // The process goes on: a new control answers.
    Drop();
    Make(true, {});
    Get(kAddItem, {Variant(L"四")});
    EXPECT_EQ(Get(kGetItemCount).ToLong(), 1);
}

TEST_F(Hosted, PersistedKeys) {
    auto bag = host->Save(L"TavrinListView1");
    // With both properties at their defaults, the control writes no keys at all.
    EXPECT_EQ(bag->Size(), 0u);  // both at their defaults
    ASSERT_EQ(com::PutProperty(lv, kTypeToolBar, *Variant(false).get()), S_OK);
    ASSERT_EQ(com::PutProperty(lv, kLhWnd, *Variant(1234L).get()), S_OK);
    EXPECT_FALSE(Get(kTypeToolBar, {}).ToBool(true));
    // lhWnd reads the window, not the number put.
    EXPECT_EQ(Get(kLhWnd).ToLong(), static_cast<long>(reinterpret_cast<INT_PTR>(Win())));
    bag = host->Save(L"TavrinListView1");
    ASSERT_NE(bag->Find(L"m_ynTypeToolBar"), nullptr);
    EXPECT_FALSE(bag->Find(L"m_ynTypeToolBar")->ToBool(true));
    ASSERT_NE(bag->Find(L"lHwnd"), nullptr);
    // The saved key keeps the number that was put, even though the property reads back the window
    // handle.
    EXPECT_EQ(bag->Find(L"lHwnd")->ToLong(), 1234);
    // A new instance loaded from that design has both back.
    Drop();
    // The design values are loaded by the new instance, and the save below shows lHwnd kept from
    // the load.
    Make(true, {{L"m_ynTypeToolBar", Variant(false)}, {L"lHwnd", Variant(1234L)}});
    EXPECT_FALSE(Get(kTypeToolBar, {}).ToBool(true));
    bag = host->Save(L"TavrinListView1");
    ASSERT_NE(bag->Find(L"lHwnd"), nullptr);
    EXPECT_EQ(bag->Find(L"lHwnd")->ToLong(), 1234);
}

// A list view made straight from the library, with no container.
ComPtr<IPersistPropertyBag> NewListView() {
    // The same class id that the type library names for the coclass.
    const CLSID listView = {0x18E772BE, 0xB902, 0x482D, {0x9D, 0xF7, 0x9B, 0x5D, 0xC0, 0x3C, 0xDB, 0x2E}};
    return test::CreateFromLibrary(OcxPath(), listView).As<IPersistPropertyBag>();
}

// Both persisted keys away from their defaults, as the control saves them.
ComPtr<com::MemoryPropertyBag> FullDesign() {
    // The control loads the design and saves it again into a new bag, so later comparisons use the
    // control's own save format; exactly two keys are expected.
    auto design = com::MemoryPropertyBag::Create();
    design->Set(L"m_ynTypeToolBar", Variant(false));
    design->Set(L"lHwnd", Variant(1234L));
    auto lv = NewListView();
    EXPECT_EQ(lv->Load(design.Get(), nullptr), S_OK);
    auto saved = com::MemoryPropertyBag::Create();
    EXPECT_EQ(lv->Save(saved.Get(), TRUE, FALSE), S_OK);
    EXPECT_EQ(saved->Size(), 2u);
    return saved;
}

// A design whose stream fails at any byte fails the load with the medium's own result,
// and the control is a new one: it saves what a new control saves, not the toolbar flag
// read before the fault. The whole design loads into it afterwards.
TEST(Persistence, ADesignWhoseStreamFailsPartWayIsNotLoadedHalf) {
    auto full = FullDesign();
    const std::string whole = test::StreamDesign(*full);
    std::string fresh;
    {
        auto lv = NewListView();
        ASSERT_EQ(lv->InitNew(), S_OK);
        // The save of a control that only had InitNew is the reference for a load that fails part
        // way.
        fresh = test::SavedDesign(lv.Get());
    }
    const size_t n = whole.size();
    for (HRESULT fault : {STG_E_READFAULT, E_FAIL}) {
        // Cuts at 0 and at n - 1 fault on the first and the last byte; the others fall between
        // them.
        for (size_t cut : {size_t(0), size_t(1), n / 4, n / 2, 3 * n / 4, n - 1}) {
            SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << n << " bytes, 0x" << std::hex << fault);
            auto lv = NewListView();
            test::CutStream medium(whole, cut, fault);
            test::StreamBag bag(&medium);
            EXPECT_EQ(lv->Load(&bag, nullptr), fault);
            EXPECT_EQ(medium.Faults(), 1) << "the bag met the fault once and was asked nothing after it";
            EXPECT_EQ(test::DesignDifference(test::SavedDesign(lv.Get()), fresh), "")
                << "saves what a new control saves";
            Variant toolBar;
            ASSERT_EQ(com::GetProperty(lv.As<IDispatch>().Get(), kTypeToolBar, toolBar.put()), S_OK);
            // The toolbar flag reads True, not the False stored in the design before the fault.
            EXPECT_TRUE(toolBar.ToBool(false));
            // A cut at n leaves the whole stream readable, so this medium never faults.
            test::CutStream sound(whole, n, fault);
            test::StreamBag again(&sound);
            ASSERT_EQ(lv->Load(&again, nullptr), S_OK);
            EXPECT_EQ(test::DesignDifference(test::SavedDesign(lv.Get()), whole), "") << "the whole design";
        }
    }
}

// A key the bag answers E_INVALIDARG for is absent: the control loads, that property at
// its default and the other as designed.
TEST(Persistence, AKeyTheBagDoesNotHoldLoadsWithItsDefault) {
    auto full = FullDesign();
    for (const wchar_t* key : {L"m_ynTypeToolBar", L"lHwnd"}) {
        SCOPED_TRACE(std::string(key, key + wcslen(key)));
        // The design is written without this key, and the medium is cut at its full length, so it
        // never faults.
        const std::string without = test::StreamDesign(*full, key);
        auto lv = NewListView();
        test::CutStream medium(without, without.size(), STG_E_READFAULT);
        test::StreamBag bag(&medium);
        ASSERT_EQ(lv->Load(&bag, nullptr), S_OK);
        EXPECT_EQ(test::DesignDifference(test::SavedDesign(lv.Get()), without), "");
    }
}

TEST_F(Hosted, TooSmallGrowsToTheMinimum) {
    // Asks for 50 x 40 pixels expressed in twips; the control keeps its client area at no less
    // than 100 x 100.
    item->SetWidth(50 * host->TwipsPerPixelX());
    item->SetHeight(40 * host->TwipsPerPixelY());
    Pump();
    RECT r;
    GetClientRect(Win(), &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 100);
}

namespace {

// The control as it draws itself (IViewObject::Draw) into a DIB.
std::vector<uint32_t> Render(IDispatch* lv, int w, int h) {
    ComPtr<IViewObject> vo;
    lv->QueryInterface(IID_IViewObject, vo.PutVoid());
    // A 32-bit top-down DIB, so row 0 of the returned pixels is the top row.
    const BITMAPINFO bi = gdi::TopDownDib32(w, h);
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECTL bounds{0, 0, w, h};
    // lindex -1 draws the whole object, and bounds are in the pixels of the memory DC.
    if (vo) vo->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    // Completes any batched GDI drawing before the DIB's bits are read.
    GdiFlush();
    // The bits are copied out before the bitmap is deleted, because the memory goes with it.
    std::vector<uint32_t> out(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + w * h);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return out;
}

}  // namespace

TEST_F(Hosted, WheelOnlyAtRunTime) {
    for (bool userMode : {true, false}) {
        Drop();
        // A saved design is loaded (a new instance never subclasses).
        Make(userMode, {{L"lHwnd", Variant(0L)}});
        // Sixty items give the wheel something to scroll through, so a change in the image shows
        // that it moved.
        for (int i = 0; i < 60; ++i) Get(kAddItem, {Variant(L"项目" + std::to_wstring(i))});
        Call(kStart, {});
        Call(kDisplay, {});
        const auto before = Render(lv, 300, 200);
        // The high word carries the wheel delta, here one notch toward the user.
        SendMessageW(Win(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        const auto after = Render(lv, 300, 200);
        EXPECT_EQ(before != after, userMode) << "user mode " << userMode;
    }
}

// A container that prints or zooms: the whole control fills bounds twice its size, each
// pixel of the window's image a 2 x 2 block.
TEST_F(Hosted, DrawScalesTheWholeControlIntoItsBounds) {
    for (int i = 0; i < 30; ++i) Get(kAddItem, {Variant(L"项目" + std::to_wstring(i))});
    Call(kStart, {});
    Call(kDisplay, {});
    const auto one = Render(lv, 300, 200);
    const auto two = Render(lv, 600, 400);
    int bad = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            for (int k = 0; k < 4; ++k) {
                // Pixel (x, y) of the small image must match the 2 x 2 block at rows 2y, 2y + 1
                // and columns 2x, 2x + 1: k >> 1 picks the row and k & 1 the column. For example,
                // x = 3, y = 1, k = 3 reads index 3 * 600 + 7. The mask drops the unused top byte.
                const uint32_t got = two[static_cast<size_t>(2 * y + (k >> 1)) * 600 + 2 * x + (k & 1)] & 0xFFFFFF;
                const uint32_t want = one[static_cast<size_t>(y) * 300 + x] & 0xFFFFFF;
                // Every mismatch is counted, but only the first three are reported.
                if (got != want && bad++ < 3) ADD_FAILURE() << "at " << x << "," << y;
            }
    EXPECT_EQ(bad, 0);
}

TEST_F(Hosted, AboutShowsThePictureUntilClicked) {
    // Two rounds check that the box can be opened again after it has been closed.
    for (int round = 0; round < 2; ++round) {
        // Static because the timer callback is a lambda without captures that converts to
        // TIMERPROC, so it cannot capture a local.
        static SIZE seen;
        seen = {};
        // A thread timer every 50 ms, dispatched by the message loop that runs while the box is
        // open. Once the box exists, the timer stops itself, records the client size and posts the
        // click that closes the box.
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND box = FindWindowW(L"TavrinAboutBox", nullptr);
            if (!box) return;
            KillTimer(nullptr, id);
            RECT r;
            GetClientRect(box, &r);
            seen = {r.right, r.bottom};
            PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        });
        ASSERT_EQ(Call(DISPID_ABOUTBOX, {}), S_OK);
        EXPECT_EQ(seen.cx, 479);
        EXPECT_EQ(seen.cy, 279);
        EXPECT_EQ(FindWindowW(L"TavrinAboutBox", nullptr), nullptr);
    }
}

TEST_F(Hosted, PicturesFromSetBitIco) {
    // A 2 x 2 red picture: image 1 then draws red where image 0 would not.
    HBITMAP bmp = nullptr;
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = 2;
        bi.bmiHeader.biHeight = 2;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // 0x00FF0000 in a 32-bit DIB is pure red. All four pixels are set, so the row order does
        // not matter.
        for (int i = 0; i < 4; ++i) static_cast<uint32_t*>(bits)[i] = 0x00FF0000;
    }
    PICTDESC pd = {};
    pd.cbSizeofstruct = sizeof(pd);
    pd.picType = PICTYPE_BITMAP;
    pd.bmp.hbitmap = bmp;
    ComPtr<IPictureDisp> pic;
    // With fOwn TRUE, the picture takes ownership of bmp and deletes it.
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, pic.PutVoid()), S_OK);
    ASSERT_EQ(Call(kSetBitIco, {Variant(static_cast<IDispatch*>(pic.Get()))}), S_OK);
    Get(kAddItem, {Variant(L"红"), Variant(1), Variant(1)});
    Get(kAddItem, {Variant(L"默认"), Variant(5), Variant(5)});
    Call(kStart, {});
    Call(kDisplay, {});
    const auto px = Render(lv, 300, 200);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * 300 + x] & 0xFFFFFF; };
    // Icons of 32 x 32 at x = 10 + 18 (+ 68 for the second), y = 26.
    EXPECT_EQ(at(28 + 16, 26 + 16), 0xFF0000u);
    EXPECT_NE(at(28 + 68 + 16, 26 + 16), 0xFF0000u);
    // A value that is not a picture is refused as a type mismatch, not as an exception.
    EXPECT_EQ(Call(kSetBitIco, {Variant(L"not a picture")}), DISP_E_TYPEMISMATCH);
}

TEST_F(Hosted, GetFuncStyleAfterDisplay) {
    Call(kDisplay, {});
    EXPECT_FALSE(Get(kGetFuncStyle, {Variant(static_cast<short>(1))}).ToBool(true));
    // Button 1 reads False until SetToolBar turns it on, and button 5, never set, stays False.
    Call(kSetToolBar, {Variant(static_cast<short>(1))});  // Value omitted: True
    EXPECT_TRUE(Get(kGetFuncStyle, {Variant(static_cast<short>(1))}).ToBool(false));
    EXPECT_FALSE(Get(kGetFuncStyle, {Variant(static_cast<short>(5))}).ToBool(true));
}

// A container that makes the list view active in place, fills it, and then drops its
// last reference without Close or SetClientSite(nullptr). The control's destructor takes
// down its scrollbars, find box, editor and splitter, each of which notifies the
// control's window as it goes: the control is destroyed once, every window of it goes,
// it lets go of the site, the heaps stay intact (run under WINEDEBUG=warn+heap too) and
// the hosted control beside it goes on working.
TEST_F(Hosted, AContainerMayDropTheActiveControlWithoutClosingIt) {
    const CLSID listView = {0x18E772BE, 0xB902, 0x482D, {0x9D, 0xF7, 0x9B, 0x5D, 0xC0, 0x3C, 0xDB, 0x2E}};
    // The bare site sits beside the fixture's hosted control, on the right half of the form.
    test::BareSite site(form, RECT{320, 10, 620, 210});
    HWND window = nullptr;
    int children = 0;
    {
        ComPtr<IOleObject> ole = test::CreateFromLibrary(OcxPath(), listView);
        ASSERT_TRUE(ole);
        ASSERT_EQ(ole->SetClientSite(&site), S_OK);
        // A saved design, so the wheel's subclassing is set up as at run time.
        auto bag = com::MemoryPropertyBag::Create();
        bag->Set(L"lHwnd", Variant(0L));
        ASSERT_EQ(ole.As<IPersistPropertyBag>()->Load(bag.Get(), nullptr), S_OK);
        RECT pos{320, 10, 620, 210};
        ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, form, &pos), S_OK);
        ASSERT_EQ(ole.As<IOleInPlaceObject>()->GetWindow(&window), S_OK);
        ComPtr<IDispatch> d = ole.As<IDispatch>();
        for (int i = 0; i < 60; ++i) {
            Variant text(L"项目" + std::to_wstring(i));
            ASSERT_EQ(com::Invoke(d.Get(), kAddItem, DISPATCH_METHOD, text.get(), 1, nullptr), S_OK);
        }
        ASSERT_EQ(com::Invoke(d.Get(), kStart, DISPATCH_METHOD, nullptr, 0, nullptr), S_OK);
        ASSERT_EQ(com::Invoke(d.Get(), kDisplay, DISPATCH_METHOD, nullptr, 0, nullptr), S_OK);
        Pump();
        // The comma expression counts each child window and returns TRUE, so enumeration goes on;
        // this runs before the references drop.
        EnumChildWindows(
            window, [](HWND, LPARAM n) { return ++*reinterpret_cast<int*>(n), TRUE; },
            reinterpret_cast<LPARAM>(&children));
    }
    EXPECT_GT(children, 0) << "child windows to take down";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(site.Held(), 0u) << "the control let go of its site";
    Pump();
    EXPECT_TRUE(test::HeapsIntact());
    // The fixture's own control still answers after the other one has gone.
    Get(kAddItem, {Variant(L"旁边")});
    EXPECT_EQ(Get(kGetItemCount).ToLong(), 1);
}

// An object argument by reference whose pointer is null is refused, as a value of the
// wrong type is, and the control takes a picture afterwards.
TEST_F(Hosted, ANullObjectByReferenceIsRefused) {
    for (VARTYPE vt : {VT_DISPATCH, VT_UNKNOWN, VT_VARIANT}) {
        VARIANT arg;
        V_VT(&arg) = vt | VT_BYREF;
        V_BYREF(&arg) = nullptr;
        EXCEPINFO ei{};
        // Starts at 99 so the test can tell that Invoke wrote index 0, the one argument, as the
        // offending one.
        UINT err = 99;
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        EXPECT_EQ(lv->Invoke(kSetBitIco, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, &ei, &err), DISP_E_TYPEMISMATCH)
            << vt;
        EXPECT_EQ(err, 0u);
    }
    // fOwn TRUE hands the bitmap to the picture. The object is then passed by reference, with a
    // non-null pointer, and accepted.
    PICTDESC pd{sizeof(PICTDESC), PICTYPE_BITMAP, {}};
    pd.bmp.hbitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    ComPtr<IPictureDisp> pic;
    ASSERT_EQ(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, pic.PutVoid()), S_OK);
    IDispatch* given = pic.Get();
    VARIANT byRef;
    V_VT(&byRef) = VT_DISPATCH | VT_BYREF;
    V_DISPATCHREF(&byRef) = &given;
    EXPECT_EQ(com::Invoke(lv, kSetBitIco, DISPATCH_METHOD, &byRef, 1, nullptr), S_OK);
}
