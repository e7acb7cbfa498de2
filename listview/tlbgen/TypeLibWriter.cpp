/*
 * Writes a type library file through OLE Automation's ICreateTypeLib2. The file holds a hidden
 * dual interface built on IDispatch, an event dispinterface, and a creatable control coclass that
 * marks the interface as default and the events as default source. WriteTypeLibrary fixes the
 * order: library attributes first, then IDispatch and IPictureDisp taken from stdole2, then each
 * type info filled by AddMember and laid out before the coclass refers to it. A failing call
 * returns its HRESULT at once through TRY, while Owned pointers release the COM objects on every
 * exit.
 */
#include "tlbgen/TypeLibWriter.h"

#include <oleauto.h>
#include <olectl.h>

#include <memory>

namespace tavrin::tlbgen {

namespace {

template <class T>
struct Releaser {
    // Calls Release instead of delete, so each Owned pointer gives back exactly the one reference
    // it was handed.
    void operator()(T* p) const { if (p) p->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// Evaluates the expression once and returns its HRESULT from the enclosing function on failure;
// the do/while wrapper lets it stand as a single statement after an if.
#define TRY(expr)                          \
    do {                                   \
        HRESULT hr_ = (expr);              \
        if (FAILED(hr_)) return hr_;       \
    } while (0)

struct Context {
    // Filled in by WriteTypeLibrary for the dual interface only; the event context keeps its zero.
    HREFTYPE pictureRef = 0;
};

// The element type of a parameter or result; by-reference adds one pointer level.
struct TypeDescs {
    // The descriptions point into each other through lptdesc, so a returned pointer stays valid
    // only while this object stays at its address.
    TYPEDESC inner{}, outer{}, outer2{};
    // Examples: I4 by value returns inner (VT_I4); I4 by reference returns outer, VT_PTR to VT_I4;
    // Picture by value returns VT_PTR to the user-defined type; Picture by reference returns
    // VT_PTR to VT_PTR to it.
    TYPEDESC* Make(Ty t, bool byRef, const Context& ctx) {
        switch (t) {
            case Ty::Void: inner.vt = VT_VOID; break;
            case Ty::I2: inner.vt = VT_I2; break;
            case Ty::I4: inner.vt = VT_I4; break;
            case Ty::R4: inner.vt = VT_R4; break;
            case Ty::Bool: inner.vt = VT_BOOL; break;
            case Ty::Bstr: inner.vt = VT_BSTR; break;
            case Ty::Variant: inner.vt = VT_VARIANT; break;
            case Ty::Picture:
                // Picture is an object: one pointer level of its own.
                inner.vt = VT_USERDEFINED;
                inner.hreftype = ctx.pictureRef;
                outer.vt = VT_PTR;
                outer.lptdesc = &inner;
                if (!byRef) return &outer;
                outer2.vt = VT_PTR;
                outer2.lptdesc = &outer;
                return &outer2;
        }
        // Every type other than Picture gets at most one pointer level.
        if (!byRef) return &inner;
        outer.vt = VT_PTR;
        outer.lptdesc = &inner;
        return &outer;
    }
};

// Kept on the heap behind unique_ptr so vector growth never moves the TYPEDESC chain and default
// value that the copied ELEMDESC points into.
struct ParamBuild {
    TypeDescs types;
    PARAMDESCEX ex{};
};

HRESULT AddMember(ICreateTypeInfo* ti, UINT index, const Member& m, bool dispatchOnly, const Context& ctx) {
    // Only interface methods that are not puts and have a non-void result get a trailing
    // out-retval parameter; event methods never do.
    const bool hasRetval = !dispatchOnly && m.kind != Kind::PropPut && m.result != Ty::Void;
    std::vector<std::unique_ptr<ParamBuild>> builds;
    std::vector<ELEMDESC> elems;
    std::vector<const Param*> all;
    for (const Param& p : m.params) all.push_back(&p);
    Param value{L"value", m.result, false};
    // A property put describes its assigned value with the member's result type and appends it as
    // the last parameter.
    if (m.kind == Kind::PropPut) all.push_back(&value);
    for (const Param* p : all) {
        auto b = std::make_unique<ParamBuild>();
        ELEMDESC e{};
        e.tdesc = *b->types.Make(p->ty, p->byRef, ctx);
        // Every parameter is marked in; by-reference ones are also out.
        USHORT flags = PARAMFLAG_FIN;
        if (p->byRef) flags |= PARAMFLAG_FOUT;
        if (p->optional) {
            flags |= PARAMFLAG_FOPT;
            // An optional parameter whose defVt is VT_EMPTY stays optional with no default
            // recorded.
            if (p->defVt != VT_EMPTY) {
                flags |= PARAMFLAG_FHASDEFAULT;
                b->ex.cBytes = sizeof(PARAMDESCEX);
                VariantInit(&b->ex.varDefaultValue);
                V_VT(&b->ex.varDefaultValue) = p->defVt;
                switch (p->defVt) {
                    // A null defText becomes an empty BSTR. VT_I2 truncates defNumber to SHORT,
                    // VT_BOOL turns any nonzero number into VARIANT_TRUE, and every other type
                    // goes into the I4 slot.
                    case VT_BSTR: V_BSTR(&b->ex.varDefaultValue) = SysAllocString(p->defText ? p->defText : L""); break;
                    case VT_I2: V_I2(&b->ex.varDefaultValue) = static_cast<SHORT>(p->defNumber); break;
                    case VT_BOOL: V_BOOL(&b->ex.varDefaultValue) = p->defNumber ? VARIANT_TRUE : VARIANT_FALSE; break;
                    default: V_I4(&b->ex.varDefaultValue) = p->defNumber; break;
                }
                e.paramdesc.pparamdescex = &b->ex;
            }
        }
        e.paramdesc.wParamFlags = flags;
        elems.push_back(e);
        builds.push_back(std::move(b));
    }
    if (hasRetval) {
        auto b = std::make_unique<ParamBuild>();
        ELEMDESC e{};
        e.tdesc = *b->types.Make(m.result, true, ctx);
        e.paramdesc.wParamFlags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
        elems.push_back(e);
        builds.push_back(std::move(b));
    }
    FUNCDESC fd{};
    fd.memid = m.id;
    // Event entries are dispatch-only and return void; interface entries are pure virtual and
    // return HRESULT, as a dual interface's vtable needs.
    fd.funckind = dispatchOnly ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
    fd.invkind = m.kind == Kind::PropGet ? INVOKE_PROPERTYGET : m.kind == Kind::PropPut ? INVOKE_PROPERTYPUT : INVOKE_FUNC;
    fd.callconv = CC_STDCALL;
    fd.cParams = static_cast<SHORT>(elems.size());
    // With no parameters the array pointer is null.
    fd.lprgelemdescParam = elems.empty() ? nullptr : elems.data();
    fd.elemdescFunc.tdesc.vt = dispatchOnly ? VT_VOID : VT_HRESULT;
    TRY(ti->AddFuncDesc(index, &fd));
    std::vector<LPOLESTR> names;
    // The retval parameter is left unnamed as well, so the count is one plus the declared
    // parameters.
    names.push_back(const_cast<LPOLESTR>(m.name));
    // A property put names only its real arguments, not the value.
    for (const Param& p : m.params) names.push_back(const_cast<LPOLESTR>(p.name));
    TRY(ti->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size())));
    // Default BSTRs are freed once AddFuncDesc has taken the descriptions; builds without defaults
    // hold a zeroed, empty variant.
    for (auto& b : builds) VariantClear(&b->ex.varDefaultValue);
    return S_OK;
}

}  // namespace

HRESULT WriteTypeLibrary(const Library& lib, const std::wstring& path) {
    ICreateTypeLib2* raw = nullptr;
    TRY(CreateTypeLib2(SYS_WIN64, path.c_str(), &raw));
    Owned<ICreateTypeLib2> tl(raw);
    TRY(tl->SetGuid(lib.libId));
    TRY(tl->SetName(const_cast<LPOLESTR>(lib.libName)));
    TRY(tl->SetVersion(lib.major, lib.minor));
    TRY(tl->SetLcid(lib.lcid));

    ITypeLib* stdRaw = nullptr;
    // stdole2 supplies the IDispatch and IPictureDisp type infos that both new type infos refer
    // to.
    TRY(LoadTypeLib(L"stdole2.tlb", &stdRaw));
    Owned<ITypeLib> stdole(stdRaw);
    ITypeInfo* dispRaw = nullptr;
    TRY(stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispRaw));
    Owned<ITypeInfo> dispatchInfo(dispRaw);
    ITypeInfo* picRaw = nullptr;
    TRY(stdole->GetTypeInfoOfGuid(IID_IPictureDisp, &picRaw));
    Owned<ITypeInfo> pictureInfo(picRaw);

    // The dual interface.
    ICreateTypeInfo* ifRaw = nullptr;
    TRY(tl->CreateTypeInfo(const_cast<LPOLESTR>(lib.ifaceName), TKIND_INTERFACE, &ifRaw));
    Owned<ICreateTypeInfo> iface(ifRaw);
    TRY(iface->SetGuid(lib.ifaceId));
    TRY(iface->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION |
                            TYPEFLAG_FDISPATCHABLE));
    HREFTYPE dispRef = 0;
    TRY(iface->AddRefTypeInfo(dispatchInfo.get(), &dispRef));
    // IDispatch becomes implemented type 0, the base of the interface.
    TRY(iface->AddImplType(0, dispRef));
    Context ctx;
    // The picture reference is recorded before any member is added, so Picture parameters can
    // resolve to it.
    TRY(iface->AddRefTypeInfo(pictureInfo.get(), &ctx.pictureRef));
    for (UINT i = 0; i < lib.members.size(); ++i) TRY(AddMember(iface.get(), i, lib.members[i], false, ctx));
    // Layout has to finish before the coclass can take this type info by reference.
    TRY(iface->LayOut());

    // The events.
    ICreateTypeInfo* evRaw = nullptr;
    TRY(tl->CreateTypeInfo(const_cast<LPOLESTR>(lib.eventsName), TKIND_DISPATCH, &evRaw));
    Owned<ICreateTypeInfo> events(evRaw);
    TRY(events->SetGuid(lib.eventsId));
    TRY(events->SetTypeFlags(TYPEFLAG_FHIDDEN | TYPEFLAG_FDISPATCHABLE));
    HREFTYPE evDispRef = 0;
    TRY(events->AddRefTypeInfo(dispatchInfo.get(), &evDispRef));
    TRY(events->AddImplType(0, evDispRef));
    Context evCtx;
    for (UINT i = 0; i < lib.events.size(); ++i) TRY(AddMember(events.get(), i, lib.events[i], true, evCtx));
    TRY(events->LayOut());

    // The control class.
    ICreateTypeInfo* coRaw = nullptr;
    TRY(tl->CreateTypeInfo(const_cast<LPOLESTR>(lib.className), TKIND_COCLASS, &coRaw));
    Owned<ICreateTypeInfo> co(coRaw);
    TRY(co->SetGuid(lib.clsid));
    TRY(co->SetTypeFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL));
    ITypeInfo* ifInfoRaw = nullptr;
    // The creator object is also the ITypeInfo that the coclass references.
    TRY(iface->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&ifInfoRaw)));
    Owned<ITypeInfo> ifInfo(ifInfoRaw);
    ITypeInfo* evInfoRaw = nullptr;
    TRY(events->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&evInfoRaw)));
    Owned<ITypeInfo> evInfo(evInfoRaw);
    HREFTYPE ifRef = 0, evRef = 0;
    TRY(co->AddRefTypeInfo(ifInfo.get(), &ifRef));
    TRY(co->AddRefTypeInfo(evInfo.get(), &evRef));
    TRY(co->AddImplType(0, ifRef));
    TRY(co->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT));
    TRY(co->AddImplType(1, evRef));
    TRY(co->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE));
    TRY(co->LayOut());

    // SaveAllChanges writes the file, and its HRESULT is the function's result.
    return tl->SaveAllChanges();
}

}  // namespace tavrin::tlbgen
