/*
 * Loads the database engine DLL from this library's own folder on first request and resolves every
 * entry point in the DL_SQLITE_FUNCTIONS list into a SqliteApi table. The outcome, either the
 * table or the error text, is kept in a function-local static, so loading runs once per process
 * and a failure is reported again to each later caller rather than retried.
 */
#include "platform/datalib/sqlite_api.h"

#include <windows.h>

#include "platform/datalib/library.h"

namespace dl {

namespace {

struct Loaded {
    SqliteApi api;
    bool ok = false;
    std::wstring error;
};

Loaded LoadEngine() {
    Loaded r;
    const std::wstring name = L"sqlite35_engine.dll";
    std::wstring path = ModuleFolder() + name;
    // Full path only: an absolute name with altered search path resolves the
    // engine's own imports from its folder, never from the current directory.
    HMODULE h = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!h) {
        r.error = L"the database engine could not be loaded: " + path + L" (" + SystemMessage(GetLastError(), name) + L")";
        return r;
    }
// Stops at the first name the DLL lacks; ok stays false, so a partly filled table is never handed
// out.
#define DL_RESOLVE(name)                                                                        \
    r.api.name = reinterpret_cast<decltype(r.api.name)>(reinterpret_cast<void*>(GetProcAddress(h, #name))); \
    if (!r.api.name) {                                                                          \
        r.error = L"the database engine " + path + L" lacks the entry point " + FromUtf8(#name); \
        return r;                                                                               \
    }
    DL_SQLITE_FUNCTIONS(DL_RESOLVE)
#undef DL_RESOLVE
    r.ok = true;
    return r;
}

}  // namespace

const SqliteApi* Sqlite(std::wstring* error) {
    static const Loaded loaded = LoadEngine();
    if (!loaded.ok) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

}  // namespace dl
