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

#define TAVRIN_IUNKNOWN_IMPL                                                       \
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }                \
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

// Loads the type information of one interface from this module's own type library.
HRESULT ModuleTypeInfo(REFGUID iid, ITypeInfo** out);

}  // namespace tavrin::com
