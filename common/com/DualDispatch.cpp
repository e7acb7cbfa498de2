/*
 * Dispatches calls through a table of members. DualDispatch::Invoke finds the member by DISPID and
 * by whether the call reads or writes. Call::Decode then turns the DISPPARAMS into values_ in
 * declared types, filling defaults for omitted optionals, and the run_ handler executes with that
 * Call. The handler's result is converted to the declared type. An exception thrown by a member
 * becomes DISP_E_EXCEPTION, and Raise turns it or a FACILITY_CONTROL error into EXCEPINFO. The
 * dual vtable in kDispatchEntries forwards IUnknown to Identity and IDispatch to the owner.
 * CallEarly and Deliver let early-bound slots run through the same CallMember.
 */
#include "common/com/DualDispatch.h"

#include <olectl.h>

#include <string>

#include "common/com/Guard.h"
#include "common/com/Unknown.h"
#include "common/win/Win32.h"

namespace tavrin::com {

namespace {

// The default's type follows defVt. For example, VT_BOOL with defNumber 0 gives false; an unlisted
// type gives an empty Variant.
Variant DefaultOf(const Param& p) {
    switch (p.defVt) {
        case VT_BSTR: return Variant(p.defText ? p.defText : L"");
        case VT_I2: return Variant(static_cast<short>(p.defNumber));
        case VT_BOOL: return Variant(p.defNumber != 0);
        case VT_I4: return Variant(p.defNumber);
        default: return Variant();
    }
}

// Descriptions for the FACILITY_CONTROL errors Raise reports; any other code gets the generic
// text.
const wchar_t* RunTimeErrorText(HRESULT hr) {
    switch (hr) {
        case kErrOverflow: return L"Overflow";
        case kErrSubscriptOutOfRange: return L"Subscript out of range";
        case CTL_E_INVALIDPICTURE: return L"Invalid picture";
        default: return L"Application-defined or object-defined error";
    }
}

// Reads accepts every kind except the two puts, and Writes accepts every kind except method and
// get.
bool Reads(Kind k) { return k != Kind::PropPut && k != Kind::PropPutRef; }
bool Writes(Kind k) { return k != Kind::Method && k != Kind::PropGet; }

}  // namespace

// --- one call ---

Call::Call(const Member& member, bool put, DISPPARAMS* params, UINT* argErr)
    : member_(member), put_(put), args_(params, argErr) {}

Call::~Call() {
    // Only slots Decode has reached were initialised, so only those are cleared.
    for (UINT i = 0; i < filled_; ++i) VariantClear(&values_[i]);
}

long Call::I4(UINT i) const {
    if (i >= filled_) return 0;
    const VARIANT& v = values_[i];
    switch (V_VT(&v)) {
        case VT_I4: return V_I4(&v);
        case VT_I2: return V_I2(&v);
        // VARIANT_TRUE is -1, so a true Boolean reads here as -1.
        case VT_BOOL: return V_BOOL(&v);
        case VT_EMPTY: return 0;
        default: return Variant(v).ToLong();
    }
}

bool Call::Bool(UINT i) const {
    if (i >= filled_) return false;
    const VARIANT& v = values_[i];
    return V_VT(&v) == VT_BOOL ? V_BOOL(&v) != VARIANT_FALSE : Variant(v).ToBool();
}

std::wstring Call::Str(UINT i) const {
    if (i >= filled_) return {};
    const VARIANT& v = values_[i];
    if (V_VT(&v) != VT_BSTR) return Variant(v).ToString();
    return V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : std::wstring();
}

HRESULT Call::Decode() {
    const UINT own = static_cast<UINT>(member_.ParamCount());
    // For a put, count_ includes the assigned value after the member's own parameters.
    count_ = own + (put_ ? 1 : 0);
    // Optional arguments come last: everything before the last required one must be there.
    UINT required = put_ ? count_ : 0;
    // Without a put, parameters (a required, b optional) give required 1 and count 2, so Check
    // accepts one or two arguments.
    for (UINT i = 0; i < own; ++i)
        if (!member_.params[i].optional) required = i + 1;
    HRESULT hr = args_.Check(required, count_);
    if (FAILED(hr)) return hr;
    for (UINT i = 0; i < count_; ++i) {
        // The assigned value is a further, non-optional parameter typed as the member's result.
        const Param p = i < own ? member_.params[i] : Param{L"value", member_.result, false};
        VARIANT& value = values_[i];
        VariantInit(&value);
        // filled_ is raised before the conversion, so a slot left half-done by a failure is still
        // cleared by the destructor.
        filled_ = i + 1;
        if (p.optional && !args_.Has(i)) {
            // An omitted optional gets its default and present_[i] stays false, so the handler can
            // tell it was omitted.
            value = DefaultOf(p).Detach();
            continue;
        }
        // A required argument marked "omitted" fails its conversion like any other misfit.
        present_[i] = true;
        if (p.ty.object) {
            ComPtr<IUnknown> obj;
            // Objects are requested as the declared interface, or IDispatch when none is declared.
            // They are stored as VT_UNKNOWN owning that reference, which may be null.
            hr = args_.Object(i, p.ty.iid ? *p.ty.iid : IID_IDispatch, obj.PutVoid());
            if (FAILED(hr)) return hr;
            V_VT(&value) = VT_UNKNOWN;
            V_UNKNOWN(&value) = obj.Detach();
        } else {
            hr = args_.Coerce(i, ValueType(p.ty), value);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

void Call::WriteBack(UINT i, const Variant& v) const {
    // The store's result is ignored, so a by-value argument is left as it was.
    if (VARIANT* target = args_.At(i)) StoreByRef(target, *v.get());
}

// --- the dispatcher ---

HRESULT DualDispatch::GetTypeInfo(UINT index, ITypeInfo** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    // There is one type description, at index 0.
    if (index != 0) return DISP_E_BADINDEX;
    return ModuleTypeInfo(iid_, out);
}

HRESULT DualDispatch::GetIDsOfNames(LPOLESTR* names, UINT n, DISPID* ids) const {
    if (!names || !ids) return E_POINTER;
    // Only names[0] identifies the member, and the first member whose name matches wins.
    if (n == 0) return S_OK;
    for (UINT i = 0; i < n; ++i) ids[i] = DISPID_UNKNOWN;
    const Member* found = nullptr;
    for (const Member& m : members_)
        if (names[0] && SameName(m.name, names[0])) {
            found = &m;
            break;
        }
    if (!found) return DISP_E_UNKNOWNNAME;
    ids[0] = found->id;
    // Further names are the member's arguments, numbered by position.
    HRESULT hr = S_OK;
    const auto params = found->Params();
    // Further names become parameter positions: names {member, "Top"} with parameters Left, Top
    // give {id, 1}. An unknown name leaves DISPID_UNKNOWN and fails the call, but the other ids
    // are still filled.
    for (UINT i = 1; i < n; ++i) {
        for (size_t k = 0; k < params.size(); ++k)
            if (names[i] && SameName(params[k].name, names[i])) ids[i] = static_cast<DISPID>(k);
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT DualDispatch::Invoke(DISPID id, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* excep, UINT* argErr) {
    // Only IID_NULL is accepted, as IDispatch requires.
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const KeepAlive alive = Hold();
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // Reads come as a property get or a method call: callers use either for a result.
    const bool read = (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0;
    for (size_t i = 0; i < members_.size(); ++i) {
        const Member& m = members_[i];
        // The first member with this id and a fitting kind runs. A put on a member that only
        // reads, or a read of one that only writes, falls through to DISP_E_MEMBERNOTFOUND.
        if (m.id == id && (put ? Writes(m.kind) : read && Reads(m.kind))) {
            // The text stays with this call: a member may re-enter Invoke before it returns.
            std::wstring failure;
            const HRESULT hr = CallMember(i, put, params, result, argErr, &failure);
            return Raise(hr, failure, excep);
        }
    }
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT DualDispatch::CallMember(size_t member, bool put, DISPPARAMS* params, VARIANT* result, UINT* argErr,
                                 std::wstring* failure) {
    // No exception of a member may cross into the container: it becomes an error result
    // here, where every late- and early-bound call passes, and the control goes on.
    std::string what;
    try {
        return RunMember(member, put, params, result, argErr);
    } catch (...) {
        // Out of memory is returned as it is, without a description.
        if (CaughtResult(&what) == E_OUTOFMEMORY) return E_OUTOFMEMORY;
    }
    // An exception without a text of its own reads as any other error of the object.
    const HRESULT told = !failure ? S_OK : Guarded([&] {
        *failure = what.empty() ? std::wstring(RunTimeErrorText(E_FAIL)) : win::FromUtf8(what);
        return S_OK;
    });
    return FAILED(told) ? told : DISP_E_EXCEPTION;
}

HRESULT DualDispatch::RunMember(size_t member, bool put, DISPPARAMS* params, VARIANT* result, UINT* argErr) {
    // A call without parameters is decoded as zero arguments.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    const Member& m = members_[member];
    Call call(m, put, params ? params : &none, argErr);
    HRESULT hr = call.Decode();
    if (FAILED(hr)) return hr;
    hr = run_(self_, bindings_, member, put, call);
    // No conversion is done when the caller wants no result or the handler set none.
    if (FAILED(hr) || !result || !call.Returned()) return hr;
    // The result in the declared type, whatever the handler built it from.
    Variant& r = call.Result();
    const VARTYPE vt = ValueType(m.result);
    if (vt != VT_VARIANT && vt != VT_VOID && r.vt() != vt) {
        Variant converted;
        // If the conversion fails, the handler's value is returned in its own type.
        if (SUCCEEDED(VariantChangeType(converted.put(), r.get(), 0, vt))) r = std::move(converted);
    }
    // The caller's earlier content is cleared before the new value moves in.
    VariantClear(result);
    *result = r.Detach();
    return hr;
}

HRESULT DualDispatch::Raise(HRESULT hr, const std::wstring& failure, EXCEPINFO* excep) const {
    if (hr == DISP_E_EXCEPTION && !failure.empty()) {
        // A member that threw: the caller reads what went wrong from the exception.
        if (excep) {
            *excep = EXCEPINFO{};
            // A thrown member is reported with scode E_FAIL.
            excep->scode = E_FAIL;
            excep->bstrDescription = SysAllocString(failure.c_str());
            excep->bstrSource = SysAllocString(errorSource_);
        }
        return hr;
    }
    // Only FACILITY_CONTROL failures, such as CTL_E_INVALIDPICTURE, become DISP_E_EXCEPTION with a
    // description. Every other result is returned unchanged.
    if (SUCCEEDED(hr) || HRESULT_FACILITY(hr) != FACILITY_CONTROL) return hr;
    if (excep) {
        *excep = EXCEPINFO{};
        excep->scode = hr;
        excep->bstrDescription = SysAllocString(RunTimeErrorText(hr));
        excep->bstrSource = SysAllocString(errorSource_);
    }
    return DISP_E_EXCEPTION;
}

// --- the vtable ---

namespace dual_detail {

// The vtable slot passes its arguments already in rgvarg order. Raise is not applied, so no
// EXCEPINFO is built, and the result goes straight into the Variant.
HRESULT CallEarly(Face* self, const Slot& slot, VARIANT* reversed, UINT n, Variant& result) {
    DISPPARAMS dp{n ? reversed : nullptr, nullptr, n, 0};
    UINT argErr = 0;
    const KeepAlive alive = self->owner->Hold();
    return self->owner->CallMember(slot.member, slot.access == Access::Put, &dp, result.put(), &argErr);
}

HRESULT Deliver(Variant& result, VARTYPE vt, const IID* iid, void* out) {
    // A Variant out-parameter takes the result as it is, with no conversion.
    if (vt == VT_VARIANT) {
        auto* v = static_cast<VARIANT*>(out);
        *v = result.Detach();
        return S_OK;
    }
    Variant c;
    HRESULT hr = VariantChangeType(c.put(), result.get(), 0, vt);
    if (FAILED(hr)) return hr;
    switch (vt) {
        case VT_I2: *static_cast<SHORT*>(out) = V_I2(c.get()); break;
        case VT_BOOL: *static_cast<VARIANT_BOOL*>(out) = V_BOOL(c.get()); break;
        case VT_I4: *static_cast<LONG*>(out) = V_I4(c.get()); break;
        case VT_R4: *static_cast<FLOAT*>(out) = V_R4(c.get()); break;
        case VT_BSTR:
            *static_cast<BSTR*>(out) = V_BSTR(c.get());
            V_VT(c.get()) = VT_EMPTY;  // the caller owns the text now
            break;
        case VT_DISPATCH: {
            auto** obj = static_cast<IUnknown**>(out);
            *obj = nullptr;
            // An object result is handed out as the slot's interface. A null object leaves *obj
            // null and returns S_OK.
            if (IDispatch* d = V_DISPATCH(c.get())) return d->QueryInterface(iid ? *iid : IID_IDispatch, reinterpret_cast<void**>(obj));
            break;
        }
        // Any other out type is refused with DISP_E_TYPEMISMATCH.
        default: return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

namespace {

DualDispatch& Owner(Face* self) { return *self->owner; }

// Every IUnknown call goes to Identity, so the vtable face shares the object's identity and
// reference count.
HRESULT STDMETHODCALLTYPE FaceQueryInterface(Face* self, REFIID iid, void** out) {
    return Owner(self).Identity()->QueryInterface(iid, out);
}
ULONG STDMETHODCALLTYPE FaceAddRef(Face* self) { return Owner(self).Identity()->AddRef(); }
ULONG STDMETHODCALLTYPE FaceRelease(Face* self) { return Owner(self).Identity()->Release(); }
// There is always one type description.
HRESULT STDMETHODCALLTYPE FaceGetTypeInfoCount(Face*, UINT* n) {
    if (!n) return E_POINTER;
    *n = 1;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE FaceGetTypeInfo(Face* self, UINT index, LCID, ITypeInfo** out) {
    return Owner(self).GetTypeInfo(index, out);
}
HRESULT STDMETHODCALLTYPE FaceGetIDsOfNames(Face* self, REFIID, LPOLESTR* names, UINT n, LCID, DISPID* ids) {
    return Owner(self).GetIDsOfNames(names, n, ids);
}
HRESULT STDMETHODCALLTYPE FaceInvoke(Face* self, DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    return Owner(self).Invoke(id, riid, flags, params, result, excep, argErr);
}

}  // namespace

// The entries follow the IDispatch vtable order, IUnknown's three methods first, and must stay in
// that order. Every LCID is ignored.
const AnyFn kDispatchEntries[7] = {
    reinterpret_cast<AnyFn>(&FaceQueryInterface),   reinterpret_cast<AnyFn>(&FaceAddRef),
    reinterpret_cast<AnyFn>(&FaceRelease),          reinterpret_cast<AnyFn>(&FaceGetTypeInfoCount),
    reinterpret_cast<AnyFn>(&FaceGetTypeInfo),      reinterpret_cast<AnyFn>(&FaceGetIDsOfNames),
    reinterpret_cast<AnyFn>(&FaceInvoke),
};

}  // namespace dual_detail

}  // namespace tavrin::com
