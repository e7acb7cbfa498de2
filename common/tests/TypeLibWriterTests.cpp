// The generators' type-library writer: a small library written to a temporary file and
// read back: enums, property pairs, object and enum types, defaults, help strings,
// result names, type flags, and the report of a failing step.
#include <gtest/gtest.h>
#include <windows.h>
#include <oaidl.h>
#include <olectl.h>

#include <string>
#include <vector>

#include "common/com/ComPtr.h"
#include "common/tlbgen/TypeLibWriter.h"

using tavrin::ComPtr;
using namespace tavrin::tlbgen;

namespace {

// Initializes COM on the test thread before any test runs and uninitializes it after the last one,
// so every WriteTypeLibrary and LoadTypeLibEx call below runs inside one COM session.
class ComEnv : public ::testing::Environment {
public:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};
// Registering at namespace scope runs during static initialization, before gtest starts any test;
// gtest takes ownership of the environment, and the pointer is kept only so the call has somewhere
// to go.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ComEnv);

// The five ids differ only in their last byte, giving the library and each of its four types an id
// of its own that the tests look up with GetTypeInfoOfGuid.
const GUID kLib = {0x3A1C0B52, 0x7E44, 0x4B8E, {0x9B, 0x10, 0x51, 0x22, 0x6C, 0x0D, 0x41, 0x01}};
const GUID kEnum = {0x3A1C0B52, 0x7E44, 0x4B8E, {0x9B, 0x10, 0x51, 0x22, 0x6C, 0x0D, 0x41, 0x02}};
const GUID kIface = {0x3A1C0B52, 0x7E44, 0x4B8E, {0x9B, 0x10, 0x51, 0x22, 0x6C, 0x0D, 0x41, 0x03}};
const GUID kEvents = {0x3A1C0B52, 0x7E44, 0x4B8E, {0x9B, 0x10, 0x51, 0x22, 0x6C, 0x0D, 0x41, 0x04}};
const GUID kClass = {0x3A1C0B52, 0x7E44, 0x4B8E, {0x9B, 0x10, 0x51, 0x22, 0x6C, 0x0D, 0x41, 0x05}};

// Builds the one library every test writes: an enum, a dual interface with four properties and a
// method, an events interface with one event, and a class joining the two.
Library Sample() {
    Library lib;
    lib.libId = kLib;
    lib.libName = L"WriterSample";
    lib.major = 2;
    lib.minor = 3;
    lib.lcid = 0x409;
    // CornerAny is negative so the read-back checks that a value below zero survives as a signed
    // VT_I4.
    lib.enums = {{L"Corner", kEnum, {{L"CornerLeft", 0}, {L"CornerRight", 1}, {L"CornerAny", -1}}}};
    lib.ifaceId = kIface;
    lib.ifaceName = L"_Sample";
    lib.ifaceFlags = TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION;
    lib.eventsId = kEvents;
    lib.eventsName = L"__Sample";
    lib.eventsFlags = TYPEFLAG_FHIDDEN;
    lib.clsid = kClass;
    lib.className = L"Sample";
    lib.retvalName = L"v";
    // Member order sets the vtable order: a Property takes a get and a put slot, a PropertyRef a
    // get and a putref, a PropGet or Method one slot, so 2+2+2+1+1 gives the 8 functions
    // InterfaceMembers expects. Place passes nullptr as help and Tint none, and both read back
    // with no help string.
    lib.members = {
        {L"Count", 0x68030001, Kind::Property, Ty::I2, {}, L"How many"},
        {L"Picture", 0x68030002, Kind::PropertyRef, Ty::Picture, {}, L"The picture"},
        {L"Place", 0x68030003, Kind::Property, Ty::Named(L"Corner"), {}, nullptr},
        {L"Tint", 0x68030004, Kind::PropGet, Ty::Color, {}},
        {L"Put", 0x60030001, Kind::Method, Ty::Bstr,
         {In(L"Index", Ty::I2), OptText(L"Caption", L"x"), OptBool(L"Now", false), Opt(L"Note", Ty::Bstr),
          OptI4(L"Where", -2)}},
    };
    // The event's only parameter is by reference, so it reads back as a pointer to VT_I2, written
    // "vt2*" by RefName.
    lib.events = {{L"Changed", 1, Kind::Method, Ty::Void, {Ref(L"Index", Ty::I2)}}};
    return lib;
}

// The process id in the name keeps separate test processes apart; within one process every test
// reuses the same path, which works because each test deletes the file before the next one runs.
std::wstring TempPath() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + L"tavrin_tlbgen_test_" + std::to_wstring(GetCurrentProcessId()) + L".tlb";
}

// Writes the library and loads it back in the constructor; a failure is recorded but lib is then
// left empty, which is why each test asserts on w.lib or on the looked-up info before using it.
struct Written {
    std::wstring path = TempPath();
    ComPtr<ITypeLib> lib;
    explicit Written(const Library& l) {
        EXPECT_EQ(WriteTypeLibrary(l, path), S_OK);
        EXPECT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.Put()), S_OK);
    }
    ~Written() {
        // The loaded library is released before the file is deleted, not after.
        lib = nullptr;
        DeleteFileW(path.c_str());
    }
    // Returns an empty pointer, with a recorded failure, when no type in the library has that id.
    ComPtr<ITypeInfo> Info(const GUID& g) {
        ComPtr<ITypeInfo> ti;
        EXPECT_EQ(lib->GetTypeInfoOfGuid(g, ti.Put()), S_OK);
        return ti;
    }
    // The vtable side of a dual interface.
    ComPtr<ITypeInfo> Vtable(const GUID& g) {
        // For a dual interface GetTypeInfoOfGuid yields the dispatch view; asking for implemented
        // type -1 is the documented way to reach the interface-side description, whose slots carry
        // HRESULT returns and real parameters.
        ComPtr<ITypeInfo> ti = Info(g), out;
        HREFTYPE h = 0;
        if (ti && SUCCEEDED(ti->GetRefTypeOfImplType(-1, &h))) ti->GetRefTypeInfo(h, out.Put());
        return out;
    }
};

// Spells a type description as text: each pointer level adds "*", a built-in type becomes "vt"
// plus its VARTYPE number, and a user-defined type becomes the referenced type's name ("?" if it
// can't be resolved). A BSTR out-parameter thus reads "vt8*", and Picture's retval "Picture**".
std::wstring RefName(ITypeInfo* ti, const TYPEDESC& td) {
    if (td.vt == VT_PTR) return RefName(ti, *td.lptdesc) + L"*";
    if (td.vt != VT_USERDEFINED) return L"vt" + std::to_wstring(td.vt);
    ComPtr<ITypeInfo> ref;
    if (FAILED(ti->GetRefTypeInfo(td.hreftype, ref.Put()))) return L"?";
    BSTR name = nullptr;
    ref->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::wstring out = name ? name : L"";
    SysFreeString(name);
    return out;
}

// Holds a FUNCDESC and hands it back through the same ITypeInfo; fd stays null when GetFuncDesc
// fails. The ITypeInfo is borrowed, so it must outlive this object.
struct Func {
    ITypeInfo* ti;
    FUNCDESC* fd = nullptr;
    Func(ITypeInfo* t, UINT i) : ti(t) { EXPECT_EQ(ti->GetFuncDesc(i, &fd), S_OK); }
    ~Func() {
        if (fd) ti->ReleaseFuncDesc(fd);
    }
};

// Returns the member's name followed by its parameter names, at most 16, freeing each BSTR after
// copying it.
std::vector<std::wstring> Names(ITypeInfo* ti, MEMBERID id) {
    BSTR names[16] = {};
    UINT n = 0;
    ti->GetNames(id, names, 16, &n);
    std::vector<std::wstring> out;
    for (UINT i = 0; i < n; ++i) {
        out.push_back(names[i]);
        SysFreeString(names[i]);
    }
    return out;
}

// Returns the member's help string, or an empty string when it has none.
std::wstring Help(ITypeInfo* ti, MEMBERID id) {
    BSTR doc = nullptr;
    ti->GetDocumentation(id, nullptr, &doc, nullptr, nullptr);
    std::wstring out = doc ? doc : L"";
    SysFreeString(doc);
    return out;
}

TEST(TypeLibWriterTest, LibraryAndTypeOrder) {
    Written w(Sample());
    ASSERT_TRUE(w.lib);
    TLIBATTR* la = nullptr;
    ASSERT_EQ(w.lib->GetLibAttr(&la), S_OK);
    EXPECT_EQ(la->guid, kLib);
    EXPECT_EQ(la->wMajorVerNum, 2);
    EXPECT_EQ(la->wMinorVerNum, 3);
    EXPECT_EQ(la->lcid, 0x409u);
    w.lib->ReleaseTLibAttr(la);
    // Four type infos: the enum, the two interfaces and the class.
    ASSERT_EQ(w.lib->GetTypeInfoCount(), 4u);
    // A dual interface reads back as its dispatch view first.
    const TYPEKIND kinds[] = {TKIND_ENUM, TKIND_DISPATCH, TKIND_DISPATCH, TKIND_COCLASS};
    for (UINT i = 0; i < 4; ++i) {
        TYPEKIND k{};
        EXPECT_EQ(w.lib->GetTypeInfoType(i, &k), S_OK);
        EXPECT_EQ(k, kinds[i]) << i;
    }
}

TEST(TypeLibWriterTest, EnumValues) {
    Written w(Sample());
    auto ti = w.Info(kEnum);
    ASSERT_TRUE(ti);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(ti->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_ENUM);
    ASSERT_EQ(ta->cVars, 3);
    ti->ReleaseTypeAttr(ta);
    const wchar_t* names[] = {L"CornerLeft", L"CornerRight", L"CornerAny"};
    const LONG values[] = {0, 1, -1};
    for (UINT i = 0; i < 3; ++i) {
        VARDESC* vd = nullptr;
        ASSERT_EQ(ti->GetVarDesc(i, &vd), S_OK);
        EXPECT_EQ(vd->varkind, VAR_CONST);
        // Enum constants get ids counting up from 0x40000000 in list order.
        EXPECT_EQ(vd->memid, static_cast<MEMBERID>(0x40000000 + i));
        EXPECT_EQ(V_VT(vd->lpvarValue), VT_I4);
        EXPECT_EQ(V_I4(vd->lpvarValue), values[i]);
        EXPECT_EQ(Names(ti.Get(), vd->memid), std::vector<std::wstring>{names[i]});
        ti->ReleaseVarDesc(vd);
    }
}

TEST(TypeLibWriterTest, InterfaceMembers) {
    Written w(Sample());
    auto ti = w.Vtable(kIface);
    ASSERT_TRUE(ti);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(ti->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_INTERFACE);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FHIDDEN);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE);
    // Two slots for each read/write property.
    EXPECT_EQ(ta->cFuncs, 8);
    ti->ReleaseTypeAttr(ta);

    // One entry per vtable slot; slots 2 and 3, for example, are Picture's get and putref, both
    // with Picture's id.
    const INVOKEKIND inv[] = {INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT,    INVOKE_PROPERTYGET, INVOKE_PROPERTYPUTREF,
                              INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT,    INVOKE_PROPERTYGET, INVOKE_FUNC};
    const MEMBERID ids[] = {0x68030001, 0x68030001, 0x68030002, 0x68030002,
                            0x68030003, 0x68030003, 0x68030004, 0x60030001};
    for (UINT i = 0; i < 8; ++i) {
        Func f(ti.Get(), i);
        ASSERT_TRUE(f.fd);
        EXPECT_EQ(f.fd->invkind, inv[i]) << i;
        EXPECT_EQ(f.fd->memid, ids[i]) << i;
        EXPECT_EQ(f.fd->funckind, FUNC_PUREVIRTUAL);
        EXPECT_EQ(f.fd->elemdescFunc.tdesc.vt, VT_HRESULT);
    }
    {
        // Picture's get returns through an out-retval parameter one pointer level deeper than the
        // putref takes.
        Func get(ti.Get(), 2), put(ti.Get(), 3);
        ASSERT_EQ(get.fd->cParams, 1);
        EXPECT_EQ(get.fd->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
        EXPECT_EQ(RefName(ti.Get(), get.fd->lprgelemdescParam[0].tdesc), L"Picture**");
        ASSERT_EQ(put.fd->cParams, 1);
        EXPECT_EQ(put.fd->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
        EXPECT_EQ(RefName(ti.Get(), put.fd->lprgelemdescParam[0].tdesc), L"Picture*");
    }
    {
        // Slot 5 is Place's put, taking the enum by value under its own name; slot 6 is Tint's
        // get, where Ty::Color reads back as a pointer to the type named OLE_COLOR.
        Func put(ti.Get(), 5), tint(ti.Get(), 6);
        EXPECT_EQ(RefName(ti.Get(), put.fd->lprgelemdescParam[0].tdesc), L"Corner");
        EXPECT_EQ(RefName(ti.Get(), tint.fd->lprgelemdescParam[0].tdesc), L"OLE_COLOR*");
    }
    // The result argument carries the given name; a put names no value.
    EXPECT_EQ(Names(ti.Get(), 0x68030001), (std::vector<std::wstring>{L"Count", L"v"}));
    EXPECT_EQ(Names(ti.Get(), 0x60030001),
              (std::vector<std::wstring>{L"Put", L"Index", L"Caption", L"Now", L"Note", L"Where", L"v"}));
    EXPECT_EQ(Help(ti.Get(), 0x68030001), L"How many");
    EXPECT_EQ(Help(ti.Get(), 0x68030002), L"The picture");
    // Place was given nullptr as help, which reads back as no string.
    EXPECT_EQ(Help(ti.Get(), 0x68030003), L"");
}

TEST(TypeLibWriterTest, ParameterFlagsAndDefaults) {
    Written w(Sample());
    auto ti = w.Vtable(kIface);
    ASSERT_TRUE(ti);
    Func f(ti.Get(), 7);
    ASSERT_TRUE(f.fd);
    // Six parameters: the five declared ones plus the appended retval.
    ASSERT_EQ(f.fd->cParams, 6);
    const ELEMDESC* e = f.fd->lprgelemdescParam;
    EXPECT_EQ(e[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
    EXPECT_EQ(e[0].tdesc.vt, VT_I2);
    // An optional parameter with a default is marked in, out, optional and has-default; Caption, a
    // BSTR, is passed as "vt8*", and its default travels in pparamdescex.
    const USHORT withDefault = PARAMFLAG_FIN | PARAMFLAG_FOUT | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT;
    EXPECT_EQ(e[1].paramdesc.wParamFlags, withDefault);
    EXPECT_EQ(RefName(ti.Get(), e[1].tdesc), L"vt8*");
    ASSERT_TRUE(e[1].paramdesc.pparamdescex);
    EXPECT_EQ(V_VT(&e[1].paramdesc.pparamdescex->varDefaultValue), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&e[1].paramdesc.pparamdescex->varDefaultValue), L"x");
    EXPECT_EQ(e[2].paramdesc.wParamFlags, withDefault);
    ASSERT_TRUE(e[2].paramdesc.pparamdescex);
    EXPECT_EQ(V_VT(&e[2].paramdesc.pparamdescex->varDefaultValue), VT_BOOL);
    EXPECT_EQ(V_BOOL(&e[2].paramdesc.pparamdescex->varDefaultValue), VARIANT_FALSE);
    // Note was declared optional without a default, so it lacks the has-default flag.
    EXPECT_EQ(e[3].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT | PARAMFLAG_FOPT);
    EXPECT_EQ(e[4].paramdesc.wParamFlags, withDefault);
    ASSERT_TRUE(e[4].paramdesc.pparamdescex);
    EXPECT_EQ(V_VT(&e[4].paramdesc.pparamdescex->varDefaultValue), VT_I4);
    EXPECT_EQ(V_I4(&e[4].paramdesc.pparamdescex->varDefaultValue), -2);
    EXPECT_EQ(e[5].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    EXPECT_EQ(RefName(ti.Get(), e[5].tdesc), L"vt8*");
}

TEST(TypeLibWriterTest, EventsAndClass) {
    Written w(Sample());
    auto ev = w.Info(kEvents);
    ASSERT_TRUE(ev);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(ev->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(ta->wTypeFlags & TYPEFLAG_FHIDDEN);
    // IDispatch's own entries come first in the read-back view.
    ASSERT_GE(ta->cFuncs, 1);
    const UINT last = static_cast<UINT>(ta->cFuncs - 1);
    ev->ReleaseTypeAttr(ta);
    {
        Func f(ev.Get(), last);
        ASSERT_TRUE(f.fd);
        EXPECT_EQ(f.fd->funckind, FUNC_DISPATCH);
        EXPECT_EQ(f.fd->memid, 1);
        EXPECT_EQ(f.fd->elemdescFunc.tdesc.vt, VT_VOID);
        ASSERT_EQ(f.fd->cParams, 1);
        EXPECT_EQ(RefName(ev.Get(), f.fd->lprgelemdescParam[0].tdesc), L"vt2*");
    }
    EXPECT_EQ(Names(ev.Get(), 1), (std::vector<std::wstring>{L"Changed", L"Index"}));

    auto co = w.Info(kClass);
    ASSERT_TRUE(co);
    ASSERT_EQ(co->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->typekind, TKIND_COCLASS);
    // The class carries exactly these two flags and implements two types: the interface as
    // default, then the events as default source.
    EXPECT_EQ(ta->wTypeFlags, TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
    EXPECT_EQ(ta->cImplTypes, 2);
    co->ReleaseTypeAttr(ta);
    INT flags = 0;
    EXPECT_EQ(co->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    EXPECT_EQ(co->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
}

TEST(TypeLibWriterTest, ReportsAnUnknownType) {
    Library lib = Sample();
    // A member whose named type isn't among the library's enums makes the writer stop with
    // TYPE_E_ELEMENTNOTFOUND and describe the failing step, naming the type, in the string passed
    // as its third argument.
    lib.members.push_back({L"Odd", 0x68030009, Kind::PropGet, Ty::Named(L"NoSuchType"), {}});
    const std::wstring path = TempPath();
    std::string failed;
    EXPECT_EQ(WriteTypeLibrary(lib, path, &failed), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_NE(failed.find("NoSuchType"), std::string::npos) << failed;
    // Deleted whether or not the failed write left a file.
    DeleteFileW(path.c_str());
}

}  // namespace
