#pragma once
// Reference counting and QueryInterface for the objects of our COM servers.
#include <windows.h>
#include <atomic>
#include "common/com/ComServer.h"

namespace tavrin::com {

// Derive from the interfaces, then implement QueryInterface through Answer().
// Every live object holds the module, so DllCanUnloadNow stays false while it exists.
class RefCounted {
public:
    RefCounted() { ModuleLock::Add(); }
    virtual ~RefCounted() { ModuleLock::Remove(); }
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    ULONG AddRefImpl() { return ++refs_; }
    ULONG ReleaseImpl() {
        ULONG n = --refs_;
        if (n == 0) {
            // The destructors may call back into the object (a window torn down sends its
            // messages): they find it going, and no reference taken and dropped on the way
            // can bring the count to zero a second time.
            destroying_ = true;
            refs_ = kDestroyingRefs;
            delete this;
        }
        return n;
    }
    // True from the last Release on, while the destructors run.
    bool Destroying() const { return destroying_; }

private:
    static constexpr ULONG kDestroyingRefs = 1u << 30;
    std::atomic<ULONG> refs_{1};
    std::atomic<bool> destroying_{false};
};

// Holds a reference on an object for the span of a step whose callbacks may let the
// object go: a host's handler may release it, and the step still has work to do on it
// afterwards; the object then goes when the step ends. Once the last reference went there
// is nothing left to keep: it takes none.
class KeepAlive {
public:
    explicit KeepAlive(RefCounted* object);
    ~KeepAlive();
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    RefCounted* object_;
};

#define TAVRIN_IUNKNOWN_IMPL                                                       \
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }                \
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

// Loads the type information of one interface from this module's own type library.
HRESULT ModuleTypeInfo(REFGUID iid, ITypeInfo** out);

}  // namespace tavrin::com
