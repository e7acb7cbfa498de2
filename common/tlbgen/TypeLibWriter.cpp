/*
 * Builds a type library file from a Library description through ICreateTypeLib2, in a fixed order.
 * First come the enums, then the dual interface, then the event dispinterface. Last comes the
 * coclass, which names the interface as its default and the events as its default source. Every
 * call goes through TRY, which returns the first failing HRESULT and records the failing call's
 * text, which WriteTypeLibrary hands out. Refs turns type names into HREFTYPEs for one type info,
 * checking the library's enums before stdole2. AddFunc turns each member or property accessor into
 * a FUNCDESC with named parameters and optional defaults.
 */
#include "common/tlbgen/TypeLibWriter.h"

#include <oleauto.h>

#include <map>
#include <memory>

namespace tavrin::tlbgen {

namespace {

// Deleter that calls Release, so an interface held in Owned drops its reference on every return
// path, including each early return from TRY.
template <class T>
struct Releaser {
    void operator()(T* p) const { if (p) p->Release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// The first call that failed, for the caller's message.
std::string g_failedStep;

// Only the first failure is kept: each enclosing TRY calls Fail again as the same failed HRESULT
// is returned up the chain, and those outer calls must not overwrite the innermost step.
HRESULT Fail(HRESULT hr, std::string step) {
    if (g_failedStep.empty()) g_failedStep = std::move(step);
    return hr;
}

// #expr turns the failing call into text exactly as written, for example "tl->SetGuid(lib.libId)",
// which is what g_failedStep ends up holding.
#define TRY(expr)                                   \
    do {                                            \
        HRESULT hr_ = (expr);                       \
        if (FAILED(hr_)) return Fail(hr_, #expr);   \
    } while (0)

// Used only for the failure text: ASCII characters pass through and every other character becomes
// '?'.
std::string Narrow(const wchar_t* s) {
    std::string out;
    for (; *s; ++s) out += *s < 0x80 ? static_cast<char>(*s) : '?';
    return out;
}

// Where referenced types come from: the library's own enums, else stdole.
struct Sources {
    // Borrowed from Write, which keeps stdole2 loaded for as long as any Refs uses it.
    ITypeLib* stdole = nullptr;
    std::vector<std::pair<std::wstring, Owned<ITypeInfo>>> enums;
};

// The type references of one type info, made once per referenced type.
class Refs {
public:
    Refs(ICreateTypeInfo* owner, const Sources& src) : owner_(owner), src_(src) {}

    // Results are cached by name in made_, so a type used by several members is added to the owner
    // once and every use gets the same HREFTYPE. In stdole, FindName must return exactly one type;
    // count starts at 1, the most it may return. Otherwise Get fails with the lookup's error or
    // TYPE_E_ELEMENTNOTFOUND.
    HRESULT Get(const wchar_t* name, HREFTYPE* out) {
        auto it = made_.find(name);
        if (it != made_.end()) {
            *out = it->second;
            return S_OK;
        }
        ITypeInfo* target = nullptr;
        Owned<ITypeInfo> found;
        for (auto& [n, ti] : src_.enums)
            if (n == name) target = ti.get();
        if (!target) {
            ITypeInfo* ti = nullptr;
            MEMBERID mid = 0;
            USHORT count = 1;
            std::wstring n = name;
            HRESULT hr = src_.stdole->FindName(n.data(), 0, &ti, &mid, &count);
            // Taken into found before the checks, so the reference from FindName is released on
            // the failure return too, and target stays valid until AddRefTypeInfo.
            found.reset(ti);
            if (FAILED(hr) || count != 1 || !ti)
                return Fail(FAILED(hr) ? hr : TYPE_E_ELEMENTNOTFOUND, "stdole has no " + Narrow(name));
            target = ti;
        }
        HREFTYPE h = 0;
        TRY(owner_->AddRefTypeInfo(target, &h));
        made_.emplace(name, h);
        *out = h;
        return S_OK;
    }

private:
    ICreateTypeInfo* owner_;
    // Only a reference, so the Sources must outlive this Refs.
    const Sources& src_;
    std::map<std::wstring, HREFTYPE> made_;
};

// The element type of a parameter or result: an object adds one pointer level of its own,
// by-reference one more.
struct TypeDescs {
    // The outer descriptors point at the inner ones, so this object must not move while a TYPEDESC
    // copied from it is in use. AddFunc therefore keeps each one on the heap.
    TYPEDESC inner{}, outer{}, outer2{};
    // Example: an object passed by reference, with vt VT_USERDEFINED and object set, becomes
    // VT_PTR to VT_PTR to the user-defined type. A plain long by value stays just inner.
    HRESULT Make(const Ty& t, bool byRef, Refs& refs, TYPEDESC** out) {
        inner.vt = t.vt;
        if (t.vt == VT_USERDEFINED) TRY(refs.Get(t.ref, &inner.hreftype));
        TYPEDESC* d = &inner;
        if (t.object) {
            outer.vt = VT_PTR;
            outer.lptdesc = d;
            d = &outer;
        }
        if (byRef) {
            outer2.vt = VT_PTR;
            outer2.lptdesc = d;
            d = &outer2;
        }
        *out = d;
        return S_OK;
    }
};

struct ParamBuild {
    TypeDescs types;
    PARAMDESCEX ex{};
};

// One function of the type info: a method, or one accessor of a property.
HRESULT AddFunc(ICreateTypeInfo* ti, UINT index, const Member& m, Kind kind, bool dispatchOnly,
                const wchar_t* retvalName, Refs& refs) {
    // Put accessors take the value as an extra last argument and have no result parameter.
    // Dispatch-only members, and members with a void result, get no hidden result parameter
    // either.
    const bool put = kind == Kind::PropPut || kind == Kind::PropPutRef;
    const bool hasRetval = !dispatchOnly && !put && m.result.vt != VT_VOID;
    std::vector<std::unique_ptr<ParamBuild>> builds;
    std::vector<ELEMDESC> elems;
    std::vector<const Param*> all;
    for (const Param& p : m.Params()) all.push_back(&p);
    // Lives until AddFunc returns, so the pointer to it in all stays valid.
    Param value{L"value", m.result, false};
    if (put) all.push_back(&value);
    // Runs on every exit, so BSTR defaults allocated below are freed whether AddFuncDesc succeeds
    // or a TRY returns early.
    struct ClearDefaults {
        std::vector<std::unique_ptr<ParamBuild>>& b;
        ~ClearDefaults() {
            for (auto& x : b) VariantClear(&x->ex.varDefaultValue);
        }
    } clear{builds};
    for (const Param* p : all) {
        auto b = std::make_unique<ParamBuild>();
        VariantInit(&b->ex.varDefaultValue);
        ELEMDESC e{};
        TYPEDESC* t = nullptr;
        TRY(b->types.Make(p->ty, p->byRef, refs, &t));
        e.tdesc = *t;
        // Every parameter is in, and by-reference ones are also out. An optional parameter with a
        // default gets a PARAMDESCEX. A VT_I2 default is narrowed to SHORT, any nonzero number
        // makes a VT_BOOL default true, and any other type is stored through the I4 member.
        USHORT flags = PARAMFLAG_FIN;
        if (p->byRef) flags |= PARAMFLAG_FOUT;
        if (p->optional) {
            flags |= PARAMFLAG_FOPT;
            if (p->defVt != VT_EMPTY) {
                flags |= PARAMFLAG_FHASDEFAULT;
                b->ex.cBytes = sizeof(PARAMDESCEX);
                V_VT(&b->ex.varDefaultValue) = p->defVt;
                switch (p->defVt) {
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
    // The hidden result is one pointer level deeper than the result type, since byRef is true. It
    // is flagged out and retval and comes last.
    if (hasRetval) {
        auto b = std::make_unique<ParamBuild>();
        VariantInit(&b->ex.varDefaultValue);
        ELEMDESC e{};
        TYPEDESC* t = nullptr;
        TRY(b->types.Make(m.result, true, refs, &t));
        e.tdesc = *t;
        e.paramdesc.wParamFlags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
        elems.push_back(e);
        builds.push_back(std::move(b));
    }
    FUNCDESC fd{};
    fd.memid = m.id;
    // Dispatch-only members are FUNC_DISPATCH and return void. The rest are pure virtual stdcall
    // functions returning HRESULT, the form a dual interface's vtable uses.
    fd.funckind = dispatchOnly ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
    fd.invkind = kind == Kind::PropGet      ? INVOKE_PROPERTYGET
                 : kind == Kind::PropPut    ? INVOKE_PROPERTYPUT
                 : kind == Kind::PropPutRef ? INVOKE_PROPERTYPUTREF
                                            : INVOKE_FUNC;
    fd.callconv = CC_STDCALL;
    // The count includes a put's value and the hidden result, though neither may be named below.
    fd.cParams = static_cast<SHORT>(elems.size());
    fd.lprgelemdescParam = elems.empty() ? nullptr : elems.data();
    fd.elemdescFunc.tdesc.vt = dispatchOnly ? VT_VOID : VT_HRESULT;
    TRY(ti->AddFuncDesc(index, &fd));
    std::vector<LPOLESTR> names;
    names.push_back(const_cast<LPOLESTR>(m.name));
    // A property put names only its real arguments, not the value.
    for (const Param& p : m.Params()) names.push_back(const_cast<LPOLESTR>(p.name));
    if (hasRetval && retvalName) names.push_back(const_cast<LPOLESTR>(retvalName));
    TRY(ti->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size())));
    if (m.help) TRY(ti->SetFuncDocString(index, const_cast<LPOLESTR>(m.help)));
    return S_OK;
}

// Adds the members in order; a read/write property takes two slots.
HRESULT AddMembers(ICreateTypeInfo* ti, const std::vector<Member>& members, bool dispatchOnly,
                   const wchar_t* retvalName, Refs& refs) {
    // index counts slots, not members: members {Property A, Method B} put A's get at 0, A's put at
    // 1 and B at 2.
    UINT index = 0;
    for (const Member& m : members) {
        switch (m.kind) {
            case Kind::Property:
            case Kind::PropertyRef:
                TRY(AddFunc(ti, index++, m, Kind::PropGet, dispatchOnly, retvalName, refs));
                TRY(AddFunc(ti, index++, m, m.kind == Kind::Property ? Kind::PropPut : Kind::PropPutRef, dispatchOnly,
                            retvalName, refs));
                break;
            default:
                TRY(AddFunc(ti, index++, m, m.kind, dispatchOnly, retvalName, refs));
                break;
        }
    }
    return S_OK;
}

// Each constant is VT_I4, with a member id of 0x40000000 plus its position. keep holds the creator
// so Write can later read it as an ITypeInfo.
HRESULT AddEnum(ICreateTypeLib2* tl, const Enum& en, Owned<ICreateTypeInfo>* keep) {
    ICreateTypeInfo* raw = nullptr;
    TRY(tl->CreateTypeInfo(const_cast<LPOLESTR>(en.name), TKIND_ENUM, &raw));
    keep->reset(raw);
    TRY(raw->SetGuid(en.guid));
    for (UINT i = 0; i < en.items.size(); ++i) {
        VARIANT val;
        V_VT(&val) = VT_I4;
        V_I4(&val) = en.items[i].value;
        VARDESC vd{};
        vd.memid = 0x40000000 + static_cast<MEMBERID>(i);
        vd.varkind = VAR_CONST;
        vd.lpvarValue = &val;
        vd.elemdescVar.tdesc.vt = VT_I4;
        TRY(raw->AddVarDesc(i, &vd));
        TRY(raw->SetVarName(i, const_cast<LPOLESTR>(en.items[i].name)));
    }
    TRY(raw->LayOut());
    return S_OK;
}

// The creator object is queried for ITypeInfo, the view that AddRefTypeInfo takes.
HRESULT AsTypeInfo(ICreateTypeInfo* cti, Owned<ITypeInfo>* out) {
    ITypeInfo* ti = nullptr;
    TRY(cti->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&ti)));
    out->reset(ti);
    return S_OK;
}

bool IsEnum(const Library& lib, const wchar_t* name) {
    for (const Enum& e : lib.enums)
        if (std::wstring(e.name) == name) return true;
    return false;
}

HRESULT Write(const Library& lib, const std::wstring& path) {
    ICreateTypeLib2* raw = nullptr;
    // SYS_WIN64 writes the library for the 64-bit platform.
    TRY(CreateTypeLib2(SYS_WIN64, path.c_str(), &raw));
    Owned<ICreateTypeLib2> tl(raw);
    TRY(tl->SetGuid(lib.libId));
    TRY(tl->SetName(const_cast<LPOLESTR>(lib.libName)));
    TRY(tl->SetVersion(lib.major, lib.minor));
    TRY(tl->SetLcid(lib.lcid));

    ITypeLib* stdRaw = nullptr;
    // stdole2 supplies IDispatch, the base of both interfaces, and any standard type a member
    // names that is not one of the library's enums.
    TRY(LoadTypeLib(L"stdole2.tlb", &stdRaw));
    Owned<ITypeLib> stdole(stdRaw);
    ITypeInfo* dispRaw = nullptr;
    TRY(stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispRaw));
    Owned<ITypeInfo> dispatchInfo(dispRaw);

    // The enums.
    Sources src;
    src.stdole = stdole.get();
    std::vector<Owned<ICreateTypeInfo>> enums(lib.enums.size());
    for (size_t i = 0; i < lib.enums.size(); ++i) {
        TRY(AddEnum(tl.get(), lib.enums[i], &enums[i]));
        Owned<ITypeInfo> ti;
        TRY(AsTypeInfo(enums[i].get(), &ti));
        src.enums.emplace_back(lib.enums[i].name, std::move(ti));
    }

    // The dual interface. It refers to IDispatch, then to the stdole types its members
    // use in order of first use, then to the enums they use in the library's order.
    ICreateTypeInfo* ifRaw = nullptr;
    TRY(tl->CreateTypeInfo(const_cast<LPOLESTR>(lib.ifaceName), TKIND_INTERFACE, &ifRaw));
    Owned<ICreateTypeInfo> iface(ifRaw);
    TRY(iface->SetGuid(lib.ifaceId));
    TRY(iface->SetTypeFlags(lib.ifaceFlags));
    HREFTYPE dispRef = 0;
    TRY(iface->AddRefTypeInfo(dispatchInfo.get(), &dispRef));
    TRY(iface->AddImplType(0, dispRef));
    Refs ifRefs(iface.get(), src);
    // Every user-defined name is collected in order of appearance, duplicates included. Refs
    // caches by name, so a repeat adds nothing, and the two loops below fix the reference order
    // whichever member uses a type first.
    std::vector<const wchar_t*> used;
    auto note = [&](const Ty& t) {
        if (t.vt == VT_USERDEFINED) used.push_back(t.ref);
    };
    for (const Member& m : lib.members) {
        for (const Param& p : m.Params()) note(p.ty);
        note(m.result);
    }
    HREFTYPE ignored = 0;
    for (const wchar_t* n : used)
        if (!IsEnum(lib, n)) TRY(ifRefs.Get(n, &ignored));
    for (const Enum& e : lib.enums)
        for (const wchar_t* n : used)
            if (std::wstring(e.name) == n) {
                TRY(ifRefs.Get(n, &ignored));
                break;
            }
    // The members reuse the HREFTYPEs made above through the same Refs cache.
    TRY(AddMembers(iface.get(), lib.members, false, lib.retvalName, ifRefs));
    TRY(iface->LayOut());

    // The events.
    ICreateTypeInfo* evRaw = nullptr;
    TRY(tl->CreateTypeInfo(const_cast<LPOLESTR>(lib.eventsName), TKIND_DISPATCH, &evRaw));
    Owned<ICreateTypeInfo> events(evRaw);
    TRY(events->SetGuid(lib.eventsId));
    TRY(events->SetTypeFlags(lib.eventsFlags));
    HREFTYPE evDispRef = 0;
    TRY(events->AddRefTypeInfo(dispatchInfo.get(), &evDispRef));
    TRY(events->AddImplType(0, evDispRef));
    Refs evRefs(events.get(), src);
    // Events are dispatch-only and get no hidden result name.
    TRY(AddMembers(events.get(), lib.events, true, nullptr, evRefs));
    TRY(events->LayOut());

    // The control class.
    ICreateTypeInfo* coRaw = nullptr;
    TRY(tl->CreateTypeInfo(const_cast<LPOLESTR>(lib.className), TKIND_COCLASS, &coRaw));
    Owned<ICreateTypeInfo> co(coRaw);
    TRY(co->SetGuid(lib.clsid));
    TRY(co->SetTypeFlags(lib.classFlags));
    // Both interfaces were laid out above before the coclass refers to them.
    Owned<ITypeInfo> ifInfo, evInfo;
    TRY(AsTypeInfo(iface.get(), &ifInfo));
    TRY(AsTypeInfo(events.get(), &evInfo));
    HREFTYPE ifRef = 0, evRef = 0;
    TRY(co->AddRefTypeInfo(ifInfo.get(), &ifRef));
    TRY(co->AddRefTypeInfo(evInfo.get(), &evRef));
    // Slot 0 is the default interface and slot 1 the default source, the flags a container uses to
    // find the control's interface and its events.
    TRY(co->AddImplType(0, ifRef));
    TRY(co->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT));
    TRY(co->AddImplType(1, evRef));
    TRY(co->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE));
    TRY(co->LayOut());

    // Writes the library to path; any earlier failure returns before this point.
    TRY(tl->SaveAllChanges());
    return S_OK;
}

}  // namespace

// The error text is cleared first so a failure from an earlier run is not reported. On success
// *failedStep gets an empty string.
HRESULT WriteTypeLibrary(const Library& lib, const std::wstring& path, std::string* failedStep) {
    g_failedStep.clear();
    HRESULT hr = Write(lib, path);
    if (failedStep) *failedStep = FAILED(hr) ? g_failedStep : std::string();
    return hr;
}

}  // namespace tavrin::tlbgen
