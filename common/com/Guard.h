#pragma once
// Where C++ ends and the caller's world begins. A COM method is called by a container
// that knows nothing of C++ exceptions, a window procedure by the system's message
// dispatch: an exception that crossed either would end the host process. Every entry
// of the control libraries runs its work through one of these, so whatever the work
// throws stops here and the object answers the next call as before.
#include <windows.h>

#include <exception>
#include <new>
#include <string>

namespace tavrin::com {

// The HRESULT an exception becomes. Call it inside a catch (...) block: out of memory is
// E_OUTOFMEMORY, anything else E_FAIL; `what` receives a standard exception's own text.
inline HRESULT CaughtResult(std::string* what = nullptr) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        if (what) {
            try {
                *what = e.what();
            } catch (...) {
            }
        }
        return E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

// A COM method's body: its own result, or the one an exception becomes.
template <class Work>
HRESULT Guarded(Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return CaughtResult();
    }
}

// A window procedure's own handling of one message: true when it ran to its end. When it
// threw, the caller answers the message the default way.
template <class Work>
bool Completed(Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tavrin::com
