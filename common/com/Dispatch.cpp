/*
 * Wraps the DISPPARAMS that IDispatch::Invoke receives. DispArgs maps declaration-order indices
 * onto the reversed rgvarg array, treats the DISP_E_PARAMNOTFOUND marker as an omitted argument,
 * and converts values with VariantChangeType. On failure it stores the failing position in rgvarg
 * order through argErr_. StoreByRef and the Write methods put values back into by-reference
 * arguments, and SetResult fills pVarResult. Invoke, GetProperty, PutProperty and IdOfName do the
 * same job from the caller's side.
 */
#include "common/com/Dispatch.h"

#include <vector>

namespace tavrin::com {

namespace {

// A by-reference argument with nothing behind it: a null pointer, whatever the type, or
// a Variant by reference that holds one (or another Variant by reference, which no caller
// may pass). Reading it would fault; it is refused like a value of the wrong type.
bool Unreadable(const VARIANT& v) {
    // For example, VT_I4|VT_BYREF with a null pointer is unreadable. A VT_VARIANT|VT_BYREF that
    // points at a VT_BSTR|VT_BYREF with a non-null pointer is readable.
    if (!(V_VT(&v) & VT_BYREF)) return false;
    if (!V_BYREF(&v)) return true;
    if (V_VT(&v) != (VT_VARIANT | VT_BYREF)) return false;
    const VARIANT& inner = *V_VARIANTREF(&v);
    return (V_VT(&inner) & VT_BYREF) && (!V_BYREF(&inner) || V_VT(&inner) == (VT_VARIANT | VT_BYREF));
}

}  // namespace

HRESULT DispArgs::Check(UINT minArgs, UINT maxArgs) const {
    UINT n = Count();
    // The only named argument accepted is a single DISPID_PROPERTYPUT. It is also counted in
    // cArgs, so a put's value is included in n.
    if (p_ && p_->cNamedArgs > 0) {
        if (p_->cNamedArgs > 1 || !p_->rgdispidNamedArgs || p_->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_NONAMEDARGS;
    }
    if (n < minArgs || n > maxArgs) return DISP_E_BADPARAMCOUNT;
    return S_OK;
}

VARIANT* DispArgs::At(UINT i) const {
    if (!p_ || i >= p_->cArgs || !p_->rgvarg) return nullptr;
    // With cArgs 3, declaration index 0 is rgvarg[2] and index 2 is rgvarg[0].
    return &p_->rgvarg[p_->cArgs - 1 - i];
}

bool DispArgs::Has(UINT i) const {
    VARIANT* v = At(i);
    if (!v) return false;
    // The omitted marker is recognised both directly and one level inside a Variant passed by
    // reference.
    if (V_VT(v) == VT_ERROR && V_ERROR(v) == DISP_E_PARAMNOTFOUND) return false;
    if (V_VT(v) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(v)) {
        VARIANT* inner = V_VARIANTREF(v);
        if (V_VT(inner) == VT_ERROR && V_ERROR(inner) == DISP_E_PARAMNOTFOUND) return false;
    }
    return true;
}

HRESULT DispArgs::Coerce(UINT i, VARTYPE vt, VARIANT& out) const {
    VariantInit(&out);
    VARIANT* v = At(i);
    HRESULT hr = !v ? DISP_E_PARAMNOTFOUND : Unreadable(*v) ? DISP_E_TYPEMISMATCH : VariantChangeType(&out, v, 0, vt);
    if (FAILED(hr)) {
        // argErr is set in rgvarg order, hence cArgs-1-i. Every failure except overflow comes back
        // as a type mismatch, including an absent argument.
        if (argErr_) *argErr_ = p_ ? p_->cArgs - 1 - i : 0;
        return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

HRESULT DispArgs::I2(UINT i, short& out) const {
    VARIANT v;
    HRESULT hr = Coerce(i, VT_I2, v);
    // On failure out keeps its previous value; the same holds for the other typed reads.
    if (SUCCEEDED(hr)) out = V_I2(&v);
    return hr;
}

HRESULT DispArgs::I4(UINT i, long& out) const {
    VARIANT v;
    HRESULT hr = Coerce(i, VT_I4, v);
    if (SUCCEEDED(hr)) out = V_I4(&v);
    return hr;
}

HRESULT DispArgs::Bool(UINT i, bool& out) const {
    VARIANT v;
    HRESULT hr = Coerce(i, VT_BOOL, v);
    // Any non-zero VARIANT_BOOL reads as true, not only VARIANT_TRUE.
    if (SUCCEEDED(hr)) out = V_BOOL(&v) != VARIANT_FALSE;
    return hr;
}

HRESULT DispArgs::Str(UINT i, std::wstring& out) const {
    VARIANT v;
    HRESULT hr = Coerce(i, VT_BSTR, v);
    if (SUCCEEDED(hr)) {
        // A null BSTR reads as an empty string. The length comes from SysStringLen, so embedded
        // nulls survive. The converted copy is then freed.
        out.assign(V_BSTR(&v) ? V_BSTR(&v) : L"", V_BSTR(&v) ? SysStringLen(V_BSTR(&v)) : 0);
        VariantClear(&v);
    }
    return hr;
}

HRESULT DispArgs::Object(UINT i, REFIID iid, void** out) const {
    *out = nullptr;
    VARIANT* v = At(i);
    if (!v) return DISP_E_PARAMNOTFOUND;
    VARIANT tmp;
    VariantInit(&tmp);
    HRESULT hr = Unreadable(*v) ? DISP_E_TYPEMISMATCH : VariantCopyInd(&tmp, v);
    if (FAILED(hr)) {
        if (argErr_) *argErr_ = p_->cArgs - 1 - i;
        return DISP_E_TYPEMISMATCH;
    }
    switch (V_VT(&tmp)) {
        case VT_EMPTY:
        case VT_NULL:
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (V_UNKNOWN(&tmp)) hr = V_UNKNOWN(&tmp)->QueryInterface(iid, out);
            // An object that lacks the requested interface counts as a value of the wrong type.
            if (FAILED(hr)) hr = DISP_E_TYPEMISMATCH;
            break;
        default:
            hr = DISP_E_TYPEMISMATCH;
    }
    // This releases only the temporary copy's reference; the one QueryInterface added stays in
    // *out.
    VariantClear(&tmp);
    if (FAILED(hr) && argErr_) *argErr_ = p_->cArgs - 1 - i;
    return hr;
}

HRESULT StoreByRef(VARIANT* target, const VARIANT& value) {
    // S_FALSE means there was nothing to write: the target is null or was passed by value.
    if (!target || !(V_VT(target) & VT_BYREF)) return S_FALSE;
    const VARTYPE base = V_VT(target) & ~VT_BYREF;
    if (base == VT_VARIANT) {
        VARIANT* inner = V_VARIANTREF(target);
        if (!inner) return E_POINTER;
        // A Variant variable takes the value's own type.
        return VariantCopy(inner, const_cast<VARIANT*>(&value));
    }
    VARIANT c;
    VariantInit(&c);
    // The value is converted to the target's own type. For example, VT_I4 70000 into a VT_I2
    // reference fails with overflow and leaves the target untouched.
    HRESULT hr = VariantChangeType(&c, const_cast<VARIANT*>(&value), 0, base);
    if (FAILED(hr)) return hr;
    if (!V_BYREF(target)) { VariantClear(&c); return E_POINTER; }
    switch (base) {
        case VT_I1: *V_I1REF(target) = V_I1(&c); break;
        case VT_UI1: *V_UI1REF(target) = V_UI1(&c); break;
        case VT_I2: *V_I2REF(target) = V_I2(&c); break;
        case VT_UI2: *V_UI2REF(target) = V_UI2(&c); break;
        case VT_I4: *V_I4REF(target) = V_I4(&c); break;
        case VT_UI4: *V_UI4REF(target) = V_UI4(&c); break;
        case VT_INT: *V_INTREF(target) = V_INT(&c); break;
        case VT_UINT: *V_UINTREF(target) = V_UINT(&c); break;
        case VT_I8: *V_I8REF(target) = V_I8(&c); break;
        case VT_UI8: *V_UI8REF(target) = V_UI8(&c); break;
        case VT_R4: *V_R4REF(target) = V_R4(&c); break;
        case VT_R8: *V_R8REF(target) = V_R8(&c); break;
        case VT_CY: *V_CYREF(target) = V_CY(&c); break;
        case VT_DATE: *V_DATEREF(target) = V_DATE(&c); break;
        case VT_BOOL: *V_BOOLREF(target) = V_BOOL(&c); break;
        case VT_ERROR: *V_ERRORREF(target) = V_ERROR(&c); break;
        case VT_DECIMAL: *V_DECIMALREF(target) = V_DECIMAL(&c); break;
        case VT_BSTR:
            // The target's old string is freed. The new one is handed over, and VT_EMPTY keeps the
            // clear below from freeing it.
            SysFreeString(*V_BSTRREF(target));
            *V_BSTRREF(target) = V_BSTR(&c);
            V_VT(&c) = VT_EMPTY;  // ownership moved
            break;
        default:
            // Other targets, such as an object by reference, are refused; the converted copy is
            // still cleared.
            hr = DISP_E_TYPEMISMATCH;
    }
    VariantClear(&c);
    return hr;
}

void DispArgs::WriteBack(UINT i, VARIANT& value) const {
    // The store's result is ignored, and value is always cleared, so a string WriteStr allocated
    // is freed even when nothing is stored.
    if (VARIANT* v = At(i)) StoreByRef(v, value);
    VariantClear(&value);
}

void DispArgs::WriteI2(UINT i, short x) const {
    VARIANT v; V_VT(&v) = VT_I2; V_I2(&v) = x; WriteBack(i, v);
}
void DispArgs::WriteI4(UINT i, long x) const {
    VARIANT v; V_VT(&v) = VT_I4; V_I4(&v) = x; WriteBack(i, v);
}
void DispArgs::WriteBool(UINT i, bool x) const {
    VARIANT v; V_VT(&v) = VT_BOOL; V_BOOL(&v) = x ? VARIANT_TRUE : VARIANT_FALSE; WriteBack(i, v);
}
void DispArgs::WriteStr(UINT i, const std::wstring& x) const {
    VARIANT v; V_VT(&v) = VT_BSTR; V_BSTR(&v) = SysAllocStringLen(x.data(), static_cast<UINT>(x.size()));
    WriteBack(i, v);
}

// Each SetResult clears the old content first and does nothing when the caller passed no result.
void SetResult(VARIANT* r, short v) { if (r) { VariantClear(r); V_VT(r) = VT_I2; V_I2(r) = v; } }
void SetResult(VARIANT* r, long v) { if (r) { VariantClear(r); V_VT(r) = VT_I4; V_I4(r) = v; } }
void SetResult(VARIANT* r, bool v) {
    if (r) { VariantClear(r); V_VT(r) = VT_BOOL; V_BOOL(r) = v ? VARIANT_TRUE : VARIANT_FALSE; }
}
void SetResult(VARIANT* r, const std::wstring& v) {
    if (r) {
        VariantClear(r);
        V_VT(r) = VT_BSTR;
        V_BSTR(r) = SysAllocStringLen(v.data(), static_cast<UINT>(v.size()));
    }
}
void SetResultObject(VARIANT* r, IDispatch* v) {
    if (r) {
        VariantClear(r);
        V_VT(r) = VT_DISPATCH;
        V_DISPATCH(r) = v;
        // The result takes its own reference, which whoever clears the result releases.
        if (v) v->AddRef();
    }
}

HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, VARIANT* argsInOrder, UINT n, VARIANT* result) {
    if (!d) return E_POINTER;
    std::vector<VARIANT> rev(n);
    for (UINT i = 0; i < n; ++i) rev[n - 1 - i] = argsInOrder[i];  // shallow: the caller owns them
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{rev.empty() ? nullptr : rev.data(), nullptr, n, 0};
    // A put must carry its value as the one named DISPID_PROPERTYPUT argument; DispArgs::Check
    // accepts exactly that shape.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.rgdispidNamedArgs = &named;
        dp.cNamedArgs = 1;
    }
    EXCEPINFO ei{};
    UINT argErr = 0;
    // Only the HRESULT is returned; the callee's exception texts are freed unread.
    HRESULT hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, &ei, &argErr);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    return hr;
}

HRESULT GetProperty(IDispatch* d, DISPID id, VARIANT* result) {
    return Invoke(d, id, DISPATCH_PROPERTYGET, nullptr, 0, result);
}

HRESULT PutProperty(IDispatch* d, DISPID id, const VARIANT& value, bool byRef) {
    // A shallow copy, needed only because Invoke takes a non-const pointer.
    VARIANT v = value;
    return Invoke(d, id, byRef ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}

HRESULT IdOfName(IDispatch* d, const wchar_t* name, DISPID* id) {
    if (!d) return E_POINTER;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    // One name is passed, so id receives exactly one DISPID.
    return d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, id);
}

}  // namespace tavrin::com
