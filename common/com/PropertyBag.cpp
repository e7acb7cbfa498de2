/*
 * PropertyReader reads each typed value through ReadAs, which sets the wanted type in the variant,
 * asks the bag, and coerces the answer if the bag used another type. Took sorts failures into
 * "keep the default" and a kept error in hr_; once hr_ holds an error, every later read returns
 * its default without asking the bag. The Write helpers skip values equal to their default.
 * MemoryPropertyBag keeps name/Variant pairs in a vector searched linearly by a case-blind ordinal
 * compare.
 */
#include "common/com/PropertyBag.h"

namespace tavrin::com {

namespace {

// Answers that say the value is not there or is not of the type asked for, from the bag
// or from our own coercion: the property keeps its default.
bool AbsentOrOfAnotherType(HRESULT hr) {
    // DISP_E_OVERFLOW covers a value like 70000 read as VT_I2: the coercion overflows and the
    // property keeps its default.
    return hr == E_INVALIDARG || hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW || hr == DISP_E_BADVARTYPE;
}

}  // namespace

bool PropertyReader::Took(HRESULT hr) {
    if (SUCCEEDED(hr)) return true;
    if (!AbsentOrOfAnotherType(hr)) hr_ = hr;
    return false;
}

bool PropertyReader::ReadAs(const wchar_t* name, VARTYPE vt, Variant& out) {
    if (!bag_ || FAILED(hr_)) return false;
    VARIANT* v = out.put();
    // The wanted type goes in before Read; MemoryPropertyBag::Read uses it to copy or coerce.
    V_VT(v) = vt;
    if (!Took(bag_->Read(name, v, nullptr))) return false;
    if (out.vt() == vt) return true;
    // A bag may answer in its own type; coerce it here.
    Variant c;
    // A bag answering "abc" for VT_I4 fails here with DISP_E_TYPEMISMATCH, so the default is used
    // and hr_ is left as it was.
    if (!Took(VariantChangeType(c.put(), out.get(), 0, vt))) return false;
    out = std::move(c);
    return true;
}

short PropertyReader::I2(const wchar_t* name, short def) {
    Variant v;
    return ReadAs(name, VT_I2, v) ? V_I2(v.get()) : def;
}

long PropertyReader::I4(const wchar_t* name, long def) {
    Variant v;
    return ReadAs(name, VT_I4, v) ? V_I4(v.get()) : def;
}

bool PropertyReader::Bool(const wchar_t* name, bool def) {
    Variant v;
    // Any nonzero VARIANT_BOOL reads as true.
    return ReadAs(name, VT_BOOL, v) ? V_BOOL(v.get()) != VARIANT_FALSE : def;
}

std::wstring PropertyReader::String(const wchar_t* name, const std::wstring& def) {
    Variant v;
    return ReadAs(name, VT_BSTR, v) ? v.ToString() : def;
}

ComPtr<IUnknown> PropertyReader::Object(const wchar_t* name, REFIID iid) {
    ComPtr<IUnknown> out;
    // No type is set before this read and none is coerced after it. Anything but a non-null
    // VT_UNKNOWN or VT_DISPATCH gives null.
    if (!bag_ || FAILED(hr_)) return out;
    Variant v;
    if (!Took(bag_->Read(name, v.put(), nullptr))) return out;
    VARIANT* p = v.get();
    if ((V_VT(p) == VT_UNKNOWN || V_VT(p) == VT_DISPATCH) && V_UNKNOWN(p))
        V_UNKNOWN(p)->QueryInterface(iid, out.PutVoid());
    return out;
}

HRESULT WriteI2(IPropertyBag* bag, const wchar_t* name, short v, short def) {
    // A value equal to its default is not written and gives S_FALSE; a later load then finds it
    // absent and reads the same default back.
    if (v == def) return S_FALSE;
    Variant x(v);
    return bag->Write(name, x.get());
}

HRESULT WriteI4(IPropertyBag* bag, const wchar_t* name, long v, long def) {
    if (v == def) return S_FALSE;
    Variant x(v);
    return bag->Write(name, x.get());
}

HRESULT WriteBool(IPropertyBag* bag, const wchar_t* name, bool v, bool def) {
    if (v == def) return S_FALSE;
    Variant x(v);
    return bag->Write(name, x.get());
}

HRESULT WriteString(IPropertyBag* bag, const wchar_t* name, const std::wstring& v, const std::wstring& def) {
    if (v == def) return S_FALSE;
    Variant x(v);
    return bag->Write(name, x.get());
}

HRESULT WriteObject(IPropertyBag* bag, const wchar_t* name, IUnknown* v) {
    // A null object writes nothing and gives S_FALSE.
    if (!v) return S_FALSE;
    Variant x(v);
    return bag->Write(name, x.get());
}

ComPtr<MemoryPropertyBag> MemoryPropertyBag::Create() {
    ComPtr<MemoryPropertyBag> p;
    // Attach takes over the count of 1 that RefCounted starts with, so no extra AddRef is made.
    p.Attach(new MemoryPropertyBag());
    return p;
}

STDMETHODIMP MemoryPropertyBag::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
        *out = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

const Variant* MemoryPropertyBag::Find(const std::wstring& name) const {
    for (auto& [k, v] : items_)
        if (CompareStringOrdinal(k.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) return &v;
    return nullptr;
}

void MemoryPropertyBag::Set(const std::wstring& name, const Variant& v) {
    for (auto& [k, x] : items_) {
        // A key matching an existing entry overwrites it in place, keeping its position and first
        // spelling, so there are never two entries for one name.
        if (CompareStringOrdinal(k.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) {
            x = v;
            return;
        }
    }
    items_.emplace_back(name, v);
}

std::vector<std::wstring> MemoryPropertyBag::Keys() const {
    std::vector<std::wstring> out;
    for (auto& kv : items_) out.push_back(kv.first);
    return out;
}

STDMETHODIMP MemoryPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (!name || !value) return E_POINTER;
    const Variant* v = Find(name);
    // An unknown name gives E_INVALIDARG, which PropertyReader treats as absent.
    if (!v) return E_INVALIDARG;
    // The wanted type is read before VariantInit resets it to VT_EMPTY; VT_EMPTY means the value
    // is copied as stored.
    const VARTYPE want = V_VT(value);
    VariantInit(value);
    if (want == VT_EMPTY || want == v->vt()) return VariantCopy(value, const_cast<VARIANT*>(v->get()));
    return VariantChangeType(value, const_cast<VARIANT*>(v->get()), 0, want);
}

STDMETHODIMP MemoryPropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    if (!name || !value) return E_POINTER;
    // A copy of the caller's VARIANT is stored, not the caller's own.
    Set(name, Variant(*value));
    return S_OK;
}

}  // namespace tavrin::com
