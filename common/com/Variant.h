#pragma once
// Owning VARIANT: cleared on drop, deep-copied on copy.
#include <windows.h>
#include <oleauto.h>
#include <string>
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
    Variant(double v) { VariantInit(&v_); V_VT(&v_) = VT_R8; V_R8(&v_) = v; }
    Variant(float v) { VariantInit(&v_); V_VT(&v_) = VT_R4; V_R4(&v_) = v; }
    Variant(bool v) { VariantInit(&v_); V_VT(&v_) = VT_BOOL; V_BOOL(&v_) = v ? VARIANT_TRUE : VARIANT_FALSE; }
    Variant(const wchar_t* s) { VariantInit(&v_); V_VT(&v_) = VT_BSTR; V_BSTR(&v_) = SysAllocString(s); }
    Variant(const std::wstring& s) {
        VariantInit(&v_);
        V_VT(&v_) = VT_BSTR;
        V_BSTR(&v_) = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    }
    Variant(IUnknown* p) { VariantInit(&v_); V_VT(&v_) = VT_UNKNOWN; V_UNKNOWN(&v_) = p; if (p) p->AddRef(); }
    Variant(IDispatch* p) { VariantInit(&v_); V_VT(&v_) = VT_DISPATCH; V_DISPATCH(&v_) = p; if (p) p->AddRef(); }
    ~Variant() { VariantClear(&v_); }
    Variant& operator=(Variant o) { std::swap(v_, o.v_); return *this; }

    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARIANT* operator&() = delete;
    VARTYPE vt() const { return V_VT(&v_); }
    // Clears, then hands out the VARIANT for an out-parameter.
    VARIANT* put() { VariantClear(&v_); return &v_; }
    VARIANT Detach() { VARIANT out = v_; VariantInit(&v_); return out; }

    // Coerced reads (by reference values are followed); fallback when it cannot be coerced.
    long ToLong(long fallback = 0) const { return As(VT_I4, fallback, [](const VARIANT& v) { return long(V_I4(&v)); }); }
    double ToDouble(double fallback = 0) const { return As(VT_R8, fallback, [](const VARIANT& v) { return V_R8(&v); }); }
    bool ToBool(bool fallback = false) const {
        return As(VT_BOOL, fallback, [](const VARIANT& v) { return V_BOOL(&v) != VARIANT_FALSE; });
    }
    std::wstring ToString(const std::wstring& fallback = {}) const {
        return As(VT_BSTR, fallback, [](const VARIANT& v) {
            return V_BSTR(&v) ? std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v))) : std::wstring();
        });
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
