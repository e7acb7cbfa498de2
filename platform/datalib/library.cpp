/*
 * Holds the module-wide COM support: the type library embedded in the module's own file, a small
 * cache of interface type information read from it, and the publishing of error text for a failing
 * call.
 */
#include "platform/datalib/library.h"

#include <oleauto.h>

#include <mutex>

#include "platform/datalib/com_ptr.h"

namespace dl {

namespace {

struct TypeLibrary {
    db::Ptr<ITypeLib> lib;
    // Loaded once from this module's own file without registering it; if loading fails, lib stays
    // empty and every lookup returns nullptr.
    TypeLibrary() {
        std::wstring path = tavrin::win::ModuleFileName(tavrin::win::ThisModule());
        LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.Put());
    }
};

TypeLibrary& Library() {
    static TypeLibrary tl;
    return tl;
}

}  // namespace

std::wstring ModuleFolder() { return tavrin::win::ModuleFolder(tavrin::win::ThisModule()); }

ITypeInfo* TypeInfoOf(REFGUID guid) {
    // One cached entry per interface the objects expose; few enough for a list.
    struct Entry { GUID guid; db::Ptr<ITypeInfo> info; };
    static Entry cache[16];
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    ITypeInfo* found = nullptr;
    // Entries fill in order and are never emptied, so the first empty slot means the interface is
    // not cached yet. It is looked up in that slot, and the loop stops whether or not the lookup
    // succeeds.
    for (Entry& e : cache) {
        if (e.info && IsEqualGUID(e.guid, guid)) { found = e.info.Get(); break; }
        if (!e.info) {
            if (Library().lib && SUCCEEDED(Library().lib->GetTypeInfoOfGuid(guid, e.info.Put()))) {
                e.guid = guid;
                found = e.info.Get();
            }
            break;
        }
    }
    return found;
}

HRESULT ReportError(HRESULT hr, std::wstring_view text, REFIID iid) {
    db::Ptr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(create.Put()))) {
        std::wstring t(text);
        create->SetDescription(t.data());
        create->SetSource(const_cast<LPOLESTR>(L"dhRichClient"));
        create->SetGUID(iid);
        db::Ptr<IErrorInfo> info = create.As<IErrorInfo>();
        if (info) SetErrorInfo(0, info.Get());
    }
    return hr;
}

}  // namespace dl

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
