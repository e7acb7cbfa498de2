/*
 * Converts between COM VARIANTs and the library's Value. FromVariant turns a by-reference argument
 * into an owned plain copy and passes it to FromPlain, which maps each accepted variant type to a
 * Value kind and reports any other type as DISP_E_TYPEMISMATCH with a message in error. ToVariant
 * goes the other way into a caller-supplied VARIANT, and ColumnToVariant fills one straight from a
 * row column. ValuesFromArray turns a vararg SAFEARRAY into a vector of Values through
 * FromVariant, flattening a lone nested array of variants.
 */
#include "platform/datalib/variant_value.h"

#include <oleauto.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/datalib/library.h"
#include "platform/datalib/sql_text.h"
#include "platform/datalib/statement.h"

namespace dl {

namespace {

// Owns a VARIANT for the length of one conversion.
struct TempVariant {
    // The destructor clears whatever the conversion left in v, so BSTRs, arrays and objects from
    // VariantCopyInd or Invoke are freed on every return path; copying is deleted so only one
    // owner clears it.
    VARIANT v;
    TempVariant() { VariantInit(&v); }
    ~TempVariant() { VariantClear(&v); }
    TempVariant(const TempVariant&) = delete;
    TempVariant& operator=(const TempVariant&) = delete;
};

// Puts the numeric VARTYPE into the message and always returns DISP_E_TYPEMISMATCH, also for
// refused error codes and for failed decimal or object conversions.
HRESULT Unsupported(VARTYPE vt, std::wstring& error) {
    error = L"a value of variant type " + std::to_wstring(vt) + L" cannot be stored";
    return DISP_E_TYPEMISMATCH;
}

// depth counts default-value lookups on objects; FromVariant always starts it at 0.
HRESULT FromPlain(const VARIANT& v, Value& out, std::wstring& error, int depth) {
    switch (V_VT(&v)) {
    case VT_EMPTY:
    case VT_NULL:
        out = Value();
        return S_OK;
    case VT_ERROR:
        // DISP_E_PARAMNOTFOUND is how an omitted optional argument arrives, so it binds NULL like
        // VT_EMPTY; any other error code is refused.
        if (V_ERROR(&v) == DISP_E_PARAMNOTFOUND) {
            out = Value();
            return S_OK;
        }
        return Unsupported(VT_ERROR, error);
    case VT_I1: out = Value::Integer(V_I1(&v)); return S_OK;
    case VT_I2: out = Value::Integer(V_I2(&v)); return S_OK;
    case VT_I4: out = Value::Integer(V_I4(&v)); return S_OK;
    case VT_INT: out = Value::Integer(V_INT(&v)); return S_OK;
    case VT_I8: out = Value::Integer(V_I8(&v)); return S_OK;
    case VT_UI1: out = Value::Integer(V_UI1(&v)); return S_OK;
    case VT_UI2: out = Value::Integer(V_UI2(&v)); return S_OK;
    case VT_UI4: out = Value::Integer(V_UI4(&v)); return S_OK;
    case VT_UINT: out = Value::Integer(V_UINT(&v)); return S_OK;
    case VT_UI8:
        // Values above LLONG_MAX don't fit the signed integer and become doubles:
        // 9223372036854775808 turns into a Real, while 9223372036854775807 stays an Integer.
        out = V_UI8(&v) > static_cast<ULONGLONG>(LLONG_MAX) ? Value::Real(static_cast<double>(V_UI8(&v)))
                                                             : Value::Integer(static_cast<long long>(V_UI8(&v)));
        return S_OK;
    // VARIANT_TRUE is -1; any nonzero Boolean is stored as 1.
    case VT_BOOL: out = Value::Integer(V_BOOL(&v) ? 1 : 0); return S_OK;
    case VT_R4: out = Value::Real(V_R4(&v)); return S_OK;
    case VT_R8: out = Value::Real(V_R8(&v)); return S_OK;
    // Currency is a 64-bit integer scaled by 10000, so an int64 of 12345 becomes 1.2345.
    case VT_CY: out = Value::Real(static_cast<double>(V_CY(&v).int64) / 10000.0); return S_OK;
    case VT_DECIMAL: {
        double d = 0;
        DECIMAL dec = V_DECIMAL(&v);
        // VarR8FromDec takes a non-const pointer, hence the local copy of the DECIMAL.
        HRESULT hr = VarR8FromDec(&dec, &d);
        if (FAILED(hr)) return Unsupported(VT_DECIMAL, error);
        out = Value::Real(d);
        return S_OK;
    }
    case VT_DATE: out = Value::Text(FormatOleDate(V_DATE(&v))); return S_OK;
    case VT_BSTR: out = Value::Text(ToUtf8(View(V_BSTR(&v)))); return S_OK;
    case VT_ARRAY | VT_UI1: {
        SAFEARRAY* sa = V_ARRAY(&v);
        std::vector<unsigned char> bytes;
        // Only a one-dimensional array is read; a null or multi-dimensional array binds an empty
        // blob and still succeeds. The bounds are inclusive: lo 0 and hi 3 copy 4 bytes, and the
        // defaults lo 0, hi -1 give no bytes.
        if (sa && SafeArrayGetDim(sa) == 1) {
            LONG lo = 0, hi = -1;
            SafeArrayGetLBound(sa, 1, &lo);
            SafeArrayGetUBound(sa, 1, &hi);
            void* data = nullptr;
            if (hi >= lo && SUCCEEDED(SafeArrayAccessData(sa, &data))) {
                bytes.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + (hi - lo + 1));
                SafeArrayUnaccessData(sa);
            }
        }
        out = Value::Blob(std::move(bytes));
        return S_OK;
    }
    case VT_DISPATCH: {
        // An object stands for its default value (a DataField for its Value).
        IDispatch* d = V_DISPATCH(&v);
        // A null object fails; with depth > 2 refused, at most three nested default-value lookups
        // (depths 0, 1 and 2) run before an object whose default is again an object is rejected,
        // which ends chains of objects.
        if (!d || depth > 2) return Unsupported(VT_DISPATCH, error);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        TempVariant r;
        // A property get of DISPID_VALUE with no arguments; the result in r.v is converted by the
        // recursive call and freed by TempVariant afterwards.
        HRESULT hr = d->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &r.v,
                               nullptr, nullptr);
        if (FAILED(hr)) return Unsupported(VT_DISPATCH, error);
        return FromPlain(r.v, out, error, depth + 1);
    }
    default:
        return Unsupported(V_VT(&v), error);
    }
}

}  // namespace

HRESULT FromVariant(const VARIANT& v, Value& out, std::wstring& error) {
    // VariantCopyInd copies the referenced value into a plain VARIANT owned by plain, cleared
    // after conversion; a failed dereference is reported with the original by-reference type.
    if (V_VT(&v) & VT_BYREF) {
        TempVariant plain;
        HRESULT hr = VariantCopyInd(&plain.v, const_cast<VARIANT*>(&v));
        if (FAILED(hr)) return Unsupported(V_VT(&v), error);
        return FromPlain(plain.v, out, error, 0);
    }
    return FromPlain(v, out, error, 0);
}

HRESULT ToVariant(const Value& v, VARIANT* out) {
    if (!out) return E_POINTER;
    // out starts as VT_EMPTY, so after E_OUTOFMEMORY the caller holds nothing that needs freeing.
    VariantInit(out);
    switch (v.kind()) {
    case Kind::Null:
        V_VT(out) = VT_NULL;
        return S_OK;
    case Kind::Integer:
        // A value that fits 32 bits becomes VT_I4: 2147483647 stays VT_I4, 2147483648 becomes
        // VT_I8.
        if (v.integer() >= INT_MIN && v.integer() <= INT_MAX) {
            V_VT(out) = VT_I4;
            V_I4(out) = static_cast<LONG>(v.integer());
        } else {
            V_VT(out) = VT_I8;
            V_I8(out) = v.integer();
        }
        return S_OK;
    case Kind::Real:
        V_VT(out) = VT_R8;
        V_R8(out) = v.real();
        return S_OK;
    case Kind::Text: {
        std::wstring w = FromUtf8(v.text());
        // The explicit length keeps embedded NUL characters in the BSTR.
        BSTR b = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        if (!b) return E_OUTOFMEMORY;
        V_VT(out) = VT_BSTR;
        V_BSTR(out) = b;
        return S_OK;
    }
    case Kind::Blob: {
        // The vector's lower bound is 0; an empty blob gives a zero-length array and skips the
        // copy.
        SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(v.blob().size()));
        if (!sa) return E_OUTOFMEMORY;
        if (!v.blob().empty()) {
            void* data = nullptr;
            SafeArrayAccessData(sa, &data);
            std::memcpy(data, v.blob().data(), v.blob().size());
            SafeArrayUnaccessData(sa);
        }
        V_VT(out) = VT_ARRAY | VT_UI1;
        V_ARRAY(out) = sa;
        return S_OK;
    }
    }
    // Reached only when the kind matches none of the cases above.
    return E_UNEXPECTED;
}

HRESULT ColumnToVariant(const SqliteApi& a, sqlite3_stmt* s, int col, VARIANT* out) {
    if (!out) return E_POINTER;
    // Only text takes the direct path; every other column type goes through ColumnValue and
    // ToVariant.
    if (a.sqlite3_column_type(s, col) != SQLITE_TEXT) return ToVariant(ColumnValue(a, s, col), out);
    VariantInit(out);
    const char* t = reinterpret_cast<const char*>(a.sqlite3_column_text(s, col));
    const int bytes = a.sqlite3_column_bytes(s, col);
    // The UTF-16 goes straight into the BSTR: one allocation per text.
    const int n = bytes > 0 ? MultiByteToWideChar(CP_UTF8, 0, t, bytes, nullptr, 0) : 0;
    // With a null source, SysAllocStringLen reserves n units plus the terminator, which the second
    // conversion call then fills.
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(std::max(n, 0)));
    if (!b) return E_OUTOFMEMORY;
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, t, bytes, b, n);
    V_VT(out) = VT_BSTR;
    V_BSTR(out) = b;
    return S_OK;
}

HRESULT ValuesFromArray(SAFEARRAY* values, std::vector<Value>& out, std::wstring& error) {
    // out is cleared first, so a null or empty list gives zero values.
    out.clear();
    if (!values) return S_OK;
    VARTYPE vt = VT_EMPTY;
    if (SafeArrayGetDim(values) != 1 || FAILED(SafeArrayGetVartype(values, &vt)) || vt != VT_VARIANT) {
        error = L"the statement values must be a list of variants";
        return E_INVALIDARG;
    }
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(values, 1, &lo);
    SafeArrayGetUBound(values, 1, &hi);
    // hi below lo means an array with no elements.
    if (hi < lo) return S_OK;
    VARIANT* items = nullptr;
    HRESULT hr = SafeArrayAccessData(values, reinterpret_cast<void**>(&items));
    if (FAILED(hr)) return hr;
    LONG count = hi - lo + 1;
    hr = S_OK;
    // A call such as f(arr), where arr holds three variants, arrives as one item and yields three
    // values, not one.
    if (count == 1) {
        // One array argument: its elements are the values.
        const VARIANT* only = &items[0];
        // A variant passed by reference to another variant is followed one level before checking
        // for an array.
        if (V_VT(only) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(only)) only = V_VARIANTREF(only);
        SAFEARRAY* inner = nullptr;
        if (V_VT(only) == (VT_ARRAY | VT_VARIANT)) inner = V_ARRAY(only);
        else if (V_VT(only) == (VT_ARRAY | VT_VARIANT | VT_BYREF) && V_ARRAYREF(only)) inner = *V_ARRAYREF(only);
        if (inner) {
            // The outer array's data is released before recursing, since this path returns without
            // reaching the release at the end.
            SafeArrayUnaccessData(values);
            return ValuesFromArray(inner, out, error);
        }
    }
    // items is indexed from 0 whatever the lower bound, since SafeArrayAccessData gives the first
    // element's address.
    out.resize(count);
    for (LONG i = 0; i < count && SUCCEEDED(hr); ++i) {
        hr = FromVariant(items[i], out[i], error);
        // The message gets the 1-based position, so a failing third item reads "value 3: ..."; the
        // loop stops there and later entries keep Value().
        if (FAILED(hr)) error = L"value " + std::to_wstring(i + 1) + L": " + error;
    }
    SafeArrayUnaccessData(values);
    return hr;
}

}  // namespace dl
