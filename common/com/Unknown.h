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
        if (n == 0) delete this;
        return n;
    }
private:
    std::atomic<ULONG> refs_{1};
};

#define TAVRIN_IUNKNOWN_IMPL                                                       \
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }                \
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

// Loads the type information of one interface from this module's own type library.
HRESULT ModuleTypeInfo(REFGUID iid, ITypeInfo** out);

}  // namespace tavrin::com
