// A small owning COM pointer: AddRef on copy, Release on destruction.
// Shared by the data library itself and by code that uses it (see db.h).
#pragma once

#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace db {

template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Takes a new reference to p.
    explicit Ptr(T* p) : p_(p) { if (p_) p_->AddRef(); }
    Ptr(const Ptr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    Ptr(Ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~Ptr() { reset(); }

    Ptr& operator=(const Ptr& o) {
        if (o.p_) o.p_->AddRef();
        reset();
        p_ = o.p_;
        return *this;
    }
    Ptr& operator=(Ptr&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    Ptr& operator=(std::nullptr_t) { reset(); return *this; }

    // Adopts a reference the caller already owns (a fresh object, an out parameter).
    static Ptr Adopt(T* p) { Ptr r; r.p_ = p; return r; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // Lends the raw pointer to calls that take one (db::Open(rs, sql, conn)).
    operator T*() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // For out parameters: releases what is held and hands out the slot.
    T** put() { reset(); return &p_; }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    T* detach() { T* p = p_; p_ = nullptr; return p; }
    void reset() {
        if (p_) {
            T* p = p_;
            p_ = nullptr;
            p->Release();
        }
    }

    // QueryInterface; empty when the object does not have U.
    template <class U>
    Ptr<U> as() const {
        Ptr<U> r;
        if (p_) p_->QueryInterface(__uuidof(U), r.putVoid());
        return r;
    }

private:
    T* p_ = nullptr;
};

}  // namespace db
