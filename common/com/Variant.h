#pragma once
// The one owning VARIANT of the system: cleared on drop, deep-copied on copy.
// COM plumbing, the controls and the data library's C++ face (db.h) all use it.
#include <windows.h>
#include <oleauto.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace tavrin::com {

class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant& o) { VariantInit(&v_); VariantCopy(&v_, const_cast<VARIANT*>(&o.v_)); }
    Variant(Variant&& o) noexcept { v_ = o.v_; VariantInit(&o.v_); }
    explicit Variant(const VARIANT& v) { VariantInit(&v_); VariantCopy(&v_, const_cast<VARIANT*>(&v)); }
    Variant(short v) { VariantInit(&v_); V_VT(&v_) = VT_I2; V_I2(&v_) = v; }
    Variant(int v) { VariantInit(&v_); V_VT(&v_) = VT_I4; V_I4(&v_) = v; }
    Variant(long v) { VariantInit(&v_); V_VT(&v_) = VT_I4; V_I4(&v_) = v; }
    Variant(long long v) { VariantInit(&v_); V_VT(&v_) = VT_I8; V_I8(&v_) = v; }
    Variant(double v) { VariantInit(&v_); V_VT(&v_) = VT_R8; V_R8(&v_) = v; }
    Variant(float v) { VariantInit(&v_); V_VT(&v_) = VT_R4; V_R4(&v_) = v; }
    Variant(bool v) { VariantInit(&v_); V_VT(&v_) = VT_BOOL; V_BOOL(&v_) = v ? VARIANT_TRUE : VARIANT_FALSE; }
    Variant(const wchar_t* s) { VariantInit(&v_); V_VT(&v_) = VT_BSTR; V_BSTR(&v_) = SysAllocString(s); }
    Variant(const std::wstring& s) : Variant(std::wstring_view(s)) {}
    Variant(std::wstring_view s) {
        VariantInit(&v_);
        V_VT(&v_) = VT_BSTR;
        V_BSTR(&v_) = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    }
    Variant(IUnknown* p) { VariantInit(&v_); V_VT(&v_) = VT_UNKNOWN; V_UNKNOWN(&v_) = p; if (p) p->AddRef(); }
    Variant(IDispatch* p) { VariantInit(&v_); V_VT(&v_) = VT_DISPATCH; V_DISPATCH(&v_) = p; if (p) p->AddRef(); }
    ~Variant() { VariantClear(&v_); }
    Variant& operator=(Variant o) { std::swap(v_, o.v_); return *this; }

    static Variant Null() { Variant r; V_VT(&r.v_) = VT_NULL; return r; }
    // A date value (an OLE date: days since 1899-12-30).
    static Variant Date(double oleDate) { Variant r; V_VT(&r.v_) = VT_DATE; V_DATE(&r.v_) = oleDate; return r; }

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARIANT* operator&() = delete;
    VARTYPE vt() const { return V_VT(&v_); }
    bool IsNull() const { return V_VT(&v_) == VT_NULL || V_VT(&v_) == VT_EMPTY; }
    // Clears, then hands out the VARIANT for an out-parameter.
    VARIANT* put() { VariantClear(&v_); return &v_; }
    VARIANT Detach() { VARIANT out = v_; VariantInit(&v_); return out; }

    // Coerced reads (by reference values are followed); fallback when it cannot be coerced.
    long ToLong(long fallback = 0) const { return As(VT_I4, fallback, [](const VARIANT& v) { return long(V_I4(&v)); }); }
    long long ToInt64(long long fallback = 0) const {
        return As(VT_I8, fallback, [](const VARIANT& v) { return static_cast<long long>(V_I8(&v)); });
    }
    double ToDouble(double fallback = 0) const { return As(VT_R8, fallback, [](const VARIANT& v) { return V_R8(&v); }); }
    bool ToBool(bool fallback = false) const {
        return As(VT_BOOL, fallback, [](const VARIANT& v) { return V_BOOL(&v) != VARIANT_FALSE; });
    }
    std::wstring ToString(const std::wstring& fallback = {}) const {
        return As(VT_BSTR, fallback, [](const VARIANT& v) {
            return V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : std::wstring();
        });
    }
    // The plain text a stored value shows, the same in every locale: NULL is
    // "", numbers without fixed decimals (12.5, 3); other types as COM turns them into text.
    std::wstring Text() const {
        switch (V_VT(&v_)) {
            case VT_EMPTY:
            case VT_NULL: return std::wstring();
            case VT_BSTR: return V_BSTR(&v_) ? std::wstring(V_BSTR(&v_), SysStringLen(V_BSTR(&v_))) : std::wstring();
            case VT_I4: return std::to_wstring(V_I4(&v_));
            case VT_I8: return std::to_wstring(V_I8(&v_));
            case VT_R8: {
                // As "%.15g" prints it; a list page turns hundreds of thousands of
                // numbers into text, and the C library's formatter is the slow way.
                char buf[40];
                const auto end = std::to_chars(buf, buf + sizeof buf, V_R8(&v_), std::chars_format::general, 15).ptr;
                return std::wstring(buf, end);
            }
            default: return ToString();
        }
    }

private:
    template <class T, class F>
    T As(VARTYPE vt, T fallback, F read) const {
        VARIANT tmp;
        VariantInit(&tmp);
        if (FAILED(VariantChangeType(&tmp, const_cast<VARIANT*>(&v_), 0, vt))) return fallback;
        T out = read(tmp);
        VariantClear(&tmp);
        return out;
    }
    VARIANT v_;
};

}  // namespace tavrin::com
