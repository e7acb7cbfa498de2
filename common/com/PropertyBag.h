#pragma once
// Reading and writing persisted properties through IPropertyBag with defaults
// (a value equal to its default is not written), and an in-memory bag.
#include <windows.h>
#include <ocidl.h>
#include <string>
#include <vector>

#include "common/com/ComPtr.h"
#include "common/com/Unknown.h"
#include "common/com/Variant.h"

namespace tavrin::com {

// Reads a design's properties from a bag, each with its default. Only E_INVALIDARG says
// a property is absent, and a value of another type that cannot be coerced reads as its
// default too; any other failed read (the medium under the bag failing) is the load's
// result: it is kept, and every read after it answers its default without asking the
// bag. The caller checks Result() before it takes anything it read.
class PropertyReader {
public:
    explicit PropertyReader(IPropertyBag* bag) : bag_(bag) {}
    PropertyReader(const PropertyReader&) = delete;
    PropertyReader& operator=(const PropertyReader&) = delete;

    short I2(const wchar_t* name, short def);
    long I4(const wchar_t* name, long def);
    bool Bool(const wchar_t* name, bool def);
    std::wstring String(const wchar_t* name, const std::wstring& def);
    // An object stored under name (VT_UNKNOWN or VT_DISPATCH), queried for iid; null when
    // absent or of no such interface.
    ComPtr<IUnknown> Object(const wchar_t* name, REFIID iid);

    // S_OK, or the first failure of the bag.
    HRESULT Result() const { return hr_; }

private:
    bool ReadAs(const wchar_t* name, VARTYPE vt, Variant& out);
    // True when a read gave a value; a failure other than an absent value or one of
    // another type is kept as the result.
    bool Took(HRESULT hr);

    IPropertyBag* bag_;
    HRESULT hr_ = S_OK;
};

HRESULT WriteI2(IPropertyBag* bag, const wchar_t* name, short v, short def);
HRESULT WriteI4(IPropertyBag* bag, const wchar_t* name, long v, long def);
HRESULT WriteBool(IPropertyBag* bag, const wchar_t* name, bool v, bool def);
HRESULT WriteString(IPropertyBag* bag, const wchar_t* name, const std::wstring& v, const std::wstring& def);
HRESULT WriteObject(IPropertyBag* bag, const wchar_t* name, IUnknown* v);

// A property bag held in memory: keys compare case-blind, the write order is kept.
class MemoryPropertyBag final : public RefCounted, public IPropertyBag {
public:
    static ComPtr<MemoryPropertyBag> Create();
    TAVRIN_IUNKNOWN_IMPL
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* log) override;
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

    void Set(const std::wstring& name, const Variant& v);
    const Variant* Find(const std::wstring& name) const;
    std::vector<std::wstring> Keys() const;
    size_t Size() const { return items_.size(); }
    void Clear() { items_.clear(); }

private:
    MemoryPropertyBag() = default;
    std::vector<std::pair<std::wstring, Variant>> items_;
};

}  // namespace tavrin::com
