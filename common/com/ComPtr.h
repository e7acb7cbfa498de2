#pragma once
// Minimal owning pointer for COM interfaces: AddRef on copy, Release on drop.
// The one such pointer in the code base: the control libraries, the data library
// and program code (through db::Ptr, see platform/datalib/com_ptr.h) all use it.
#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace tavrin {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p, bool addRef = true) : p_(p) { if (p_ && addRef) p_->AddRef(); }
    ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(const ComPtr& o) { ComPtr(o).Swap(*this); return *this; }
    ComPtr& operator=(ComPtr&& o) noexcept { ComPtr(std::move(o)).Swap(*this); return *this; }
    ComPtr& operator=(std::nullptr_t) { Reset(); return *this; }

    // Adopts a reference the caller already owns (a fresh object, an out parameter).
    static ComPtr Adopt(T* p) { return ComPtr(p, false); }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    // Lends the raw pointer to calls that take one (db::Open(rs, sql, conn)); this
    // also makes comparisons with raw pointers and other ComPtrs compare addresses.
    operator T*() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }
    // For out-parameters: drops what was held first so nothing leaks.
    T** Put() { Reset(); return &p_; }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    T* Detach() { return std::exchange(p_, nullptr); }
    void Attach(T* p) { Reset(); p_ = p; }
    void Reset() { if (T* p = std::exchange(p_, nullptr)) p->Release(); }
    void Swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

    template <class U>
    ComPtr<U> As() const {
        ComPtr<U> out;
        if (p_) p_->QueryInterface(__uuidof(U), out.PutVoid());
        return out;
    }
    ComPtr<IUnknown> AsIID(REFIID iid) const {
        ComPtr<IUnknown> out;
        if (p_) p_->QueryInterface(iid, out.PutVoid());
        return out;
    }

private:
    T* p_ = nullptr;
};

}  // namespace tavrin
