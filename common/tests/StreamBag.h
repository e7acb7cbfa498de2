#pragma once
// A property bag kept in a stream, as a host that keeps its forms' designs in a file
// keeps one, and a stream whose reads fail from a given byte on, as a damaged disk or a
// share that went away answers. The bag writes each property as one record at the end of
// its stream (objects through their IPersistStream) and reads lazily: a Read takes
// records from where the last one stopped until it meets the name asked for, so a fault
// of the medium reaches the Read that ran into it, with the medium's own result. A name
// the stream does not hold is answered E_INVALIDARG, as every property bag answers one.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/com/ComPtr.h"
#include "common/com/PropertyBag.h"
#include "common/com/Variant.h"

namespace tavrin::test {

// What a stream made by CreateStreamOnHGlobal holds.
inline std::string MemoryStreamBytes(IStream* memory) {
    HGLOBAL h = nullptr;
    STATSTG st{};
    if (FAILED(GetHGlobalFromStream(memory, &h)) || FAILED(memory->Stat(&st, STATFLAG_NONAME))) return {};
    const void* p = GlobalLock(h);
    std::string out(static_cast<const char*>(p), static_cast<size_t>(st.cbSize.QuadPart));
    GlobalUnlock(h);
    return out;
}

// The bytes of a saved design, read through IStream; every read that reaches past `cut`
// bytes delivers what lies before the cut and answers `fault`.
class CutStream final : public IStream {
public:
    CutStream(std::string bytes, size_t cut, HRESULT fault) : bytes_(std::move(bytes)), cut_(cut), fault_(fault) {}
    CutStream(const CutStream&) = delete;
    CutStream& operator=(const CutStream&) = delete;
    // Every read that had nothing left to deliver but the fault.
    int Faults() const { return faults_; }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The test owns the stream.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP Read(void* into, ULONG n, ULONG* got) override {
        if (got) *got = 0;
        if (!into) return STG_E_INVALIDPOINTER;
        const size_t end = std::min(at_ + n, bytes_.size());
        const size_t readable = std::min(end, std::max(cut_, at_)) - at_;
        std::copy_n(bytes_.data() + at_, readable, static_cast<char*>(into));
        at_ += readable;
        if (got) *got = static_cast<ULONG>(readable);
        if (at_ < end) {
            ++faults_;
            return fault_;
        }
        return readable < n ? S_FALSE : S_OK;
    }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* s, DWORD) override {
        if (!s) return STG_E_INVALIDPOINTER;
        *s = STATSTG{};
        s->type = STGTY_STREAM;
        s->cbSize.QuadPart = bytes_.size();
        return S_OK;
    }
    STDMETHODIMP Clone(IStream** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    std::string bytes_;
    size_t cut_;
    HRESULT fault_;
    size_t at_ = 0;
    int faults_ = 0;
};

// The bag over a stream. Records: the name's length in UTF-16 units (4 bytes), the name,
// the value's type (2 bytes), the value's length in bytes (4 bytes), the value.
class StreamBag final : public IPropertyBag {
public:
    explicit StreamBag(IStream* medium) : medium_(medium) {}
    StreamBag(const StreamBag&) = delete;
    StreamBag& operator=(const StreamBag&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
            *out = static_cast<IPropertyBag*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The test owns the bag.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        if (!name || !value) return E_POINTER;
        ++reads_;
        const VARTYPE want = V_VT(value);
        VariantInit(value);
        const com::Variant* found = Find(name);
        while (!found && !ended_) {
            const HRESULT hr = NextRecord();
            if (FAILED(hr)) return hr;
            if (!ended_) found = Find(name);
        }
        if (!found) return E_INVALIDARG;
        if (want == VT_EMPTY || want == found->vt()) return VariantCopy(value, const_cast<VARIANT*>(found->get()));
        return VariantChangeType(value, const_cast<VARIANT*>(found->get()), 0, want);
    }
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
        if (!name || !value) return E_POINTER;
        std::string data;
        switch (V_VT(value)) {
            case VT_I2:
            case VT_BOOL: data.assign(reinterpret_cast<const char*>(&V_I2(value)), 2); break;
            case VT_I4: data.assign(reinterpret_cast<const char*>(&V_I4(value)), 4); break;
            case VT_BSTR:
                data.assign(reinterpret_cast<const char*>(V_BSTR(value)), SysStringByteLen(V_BSTR(value)));
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH: {
                const HRESULT hr = ObjectBytes(V_UNKNOWN(value), data);
                if (FAILED(hr)) return hr;
                break;
            }
            default: return DISP_E_BADVARTYPE;
        }
        const std::wstring n(name);
        std::string record;
        Put(record, static_cast<uint32_t>(n.size()));
        record.append(reinterpret_cast<const char*>(n.data()), n.size() * sizeof(wchar_t));
        const VARTYPE vt = V_VT(value) == VT_DISPATCH ? VARTYPE(VT_UNKNOWN) : V_VT(value);
        Put(record, static_cast<uint16_t>(vt));
        Put(record, static_cast<uint32_t>(data.size()));
        record += data;
        return medium_->Write(record.data(), static_cast<ULONG>(record.size()), nullptr);
    }

    // How many Reads reached the bag.
    int Reads() const { return reads_; }

private:
    template <class T>
    static void Put(std::string& out, T v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    static HRESULT ObjectBytes(IUnknown* object, std::string& out) {
        ComPtr<IPersistStream> persist;
        if (!object || FAILED(object->QueryInterface(IID_IPersistStream, persist.PutVoid()))) return E_NOINTERFACE;
        ComPtr<IStream> memory;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.Put());
        if (SUCCEEDED(hr)) hr = OleSaveToStream(persist.Get(), memory.Get());
        if (FAILED(hr)) return hr;
        out = MemoryStreamBytes(memory.Get());
        return S_OK;
    }

    const com::Variant* Find(const std::wstring& name) const {
        for (const auto& [k, v] : records_)
            if (CompareStringOrdinal(k.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) return &v;
        return nullptr;
    }
    // Exactly n bytes from the medium; a clean end before the first of them ends the records.
    HRESULT Take(void* into, ULONG n, bool mayEnd = false) {
        ULONG got = 0;
        const HRESULT hr = medium_->Read(into, n, &got);
        if (FAILED(hr)) return hr;
        if (got == n) return S_OK;
        if (got == 0 && mayEnd) {
            ended_ = true;
            return S_OK;
        }
        return STG_E_READFAULT;  // a record cut short
    }
    HRESULT NextRecord() {
        uint32_t nameLength = 0;
        HRESULT hr = Take(&nameLength, 4, true);
        if (FAILED(hr) || ended_) return hr;
        std::wstring name(nameLength, L'\0');
        uint16_t vt = 0;
        uint32_t length = 0;
        if (FAILED(hr = Take(name.data(), nameLength * sizeof(wchar_t)))) return hr;
        if (FAILED(hr = Take(&vt, 2))) return hr;
        if (FAILED(hr = Take(&length, 4))) return hr;
        std::string data(length, '\0');
        if (FAILED(hr = Take(data.data(), length))) return hr;
        com::Variant v;
        VARIANT* p = v.put();
        switch (vt) {
            case VT_I2:
            case VT_BOOL:
            case VT_I4:
                // A number's bytes stand at the start of the value, whatever its width.
                if (length != (vt == VT_I4 ? 4u : 2u)) return STG_E_DOCFILECORRUPT;
                V_VT(p) = vt;
                memcpy(&V_I4(p), data.data(), length);
                break;
            case VT_BSTR:
                V_VT(p) = VT_BSTR;
                V_BSTR(p) = SysAllocStringLen(reinterpret_cast<const wchar_t*>(data.data()), length / 2);
                break;
            case VT_UNKNOWN: {
                ComPtr<IStream> memory;
                if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.Put()))) return hr;
                memory->Write(data.data(), length, nullptr);
                memory->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
                IDispatch* object = nullptr;
                if (FAILED(hr = OleLoadFromStream(memory.Get(), IID_IDispatch, reinterpret_cast<void**>(&object))))
                    return hr;
                V_VT(p) = VT_DISPATCH;
                V_DISPATCH(p) = object;
                break;
            }
            default: return STG_E_DOCFILECORRUPT;
        }
        records_.emplace_back(std::move(name), std::move(v));
        return S_OK;
    }

    IStream* medium_;
    std::vector<std::pair<std::wstring, com::Variant>> records_;
    bool ended_ = false;
    int reads_ = 0;
};

// The bytes of a design as a StreamBag keeps it: every key of `design` in its order,
// but `without`.
inline std::string StreamDesign(com::MemoryPropertyBag& design, const std::wstring& without = {}) {
    ComPtr<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Put()))) return {};
    StreamBag bag(memory.Get());
    for (const std::wstring& key : design.Keys()) {
        if (key == without) continue;
        com::Variant v = *design.Find(key);
        if (FAILED(bag.Write(key.c_str(), v.get()))) return {};
    }
    return MemoryStreamBytes(memory.Get());
}

// Where two designs kept by a StreamBag differ, by key: "" when they hold the same keys in
// the same order with the same bytes.
inline std::string DesignDifference(const std::string& a, const std::string& b) {
    struct Record {
        std::string name, bytes;
    };
    const auto records = [](const std::string& s) {
        std::vector<Record> out;
        size_t at = 0;
        const auto u32 = [&](size_t p) {
            uint32_t v = 0;
            if (p + 4 <= s.size()) memcpy(&v, s.data() + p, 4);
            return v;
        };
        while (at + 4 <= s.size()) {
            const size_t nameBytes = size_t(u32(at)) * 2;
            const size_t dataAt = at + 4 + nameBytes + 2 + 4;
            if (dataAt > s.size()) break;
            const size_t end = std::min(s.size(), dataAt + u32(dataAt - 4));
            std::string name;
            for (size_t i = 0; i < nameBytes; i += 2) name.push_back(s[at + 4 + i]);
            out.push_back({name, s.substr(at + 4 + nameBytes, end - at - 4 - nameBytes)});
            at = end;
        }
        return out;
    };
    const auto ra = records(a), rb = records(b);
    for (size_t i = 0; i < std::max(ra.size(), rb.size()); ++i) {
        if (i >= ra.size()) return "only the second holds " + rb[i].name;
        if (i >= rb.size()) return "only the first holds " + ra[i].name;
        if (ra[i].name != rb[i].name) return ra[i].name + " against " + rb[i].name;
        if (ra[i].bytes != rb[i].bytes)
            return ra[i].name + " differs (" + std::to_string(ra[i].bytes.size()) + " against " +
                   std::to_string(rb[i].bytes.size()) + " bytes)";
    }
    return a == b ? "" : "the bytes differ";
}

// The bytes of what an object saves into a StreamBag.
inline std::string SavedDesign(IPersistPropertyBag* object) {
    ComPtr<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Put()))) return {};
    StreamBag bag(memory.Get());
    if (FAILED(object->Save(&bag, TRUE, FALSE))) return "(save failed)";
    return MemoryStreamBytes(memory.Get());
}

}  // namespace tavrin::test
