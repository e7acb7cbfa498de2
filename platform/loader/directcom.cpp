// GETINSTANCE: a class by name from a DLL's own type library, created through
// the DLL's DllGetClassObject; nothing is read from or written to the registry.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "common/win/Win32.h"
#include "platform/loader/directcom.h"
#include "platform/loader/path_rules.h"

namespace {

template <class T>
struct Releaser {
    T* p = nullptr;
    ~Releaser() { if (p) p->Release(); }
};

// Fails with an error code the caller reads through GetLastError.
IUnknown* Fail(DWORD code) {
    SetLastError(code);
    return nullptr;
}

bool SameName(std::wstring_view a, BSTR b) {
    UINT n = b ? SysStringLen(b) : 0;
    if (a.size() != n) return false;
    return n == 0 || CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b, static_cast<int>(n), TRUE) == CSTR_EQUAL;
}

bool FindClass(ITypeLib* lib, std::wstring_view fullName, CLSID& clsid) {
    std::wstring_view libName, cls;
    loader::SplitClassName(fullName, libName, cls);
    if (cls.empty()) return false;
    if (!libName.empty()) {
        BSTR own = nullptr;
        bool same = SUCCEEDED(lib->GetDocumentation(-1, &own, nullptr, nullptr, nullptr)) && SameName(libName, own);
        SysFreeString(own);
        if (!same) return false;
    }
    UINT count = lib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind;
        if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) continue;
        BSTR name = nullptr;
        bool same = SUCCEEDED(lib->GetDocumentation(static_cast<INT>(i), &name, nullptr, nullptr, nullptr)) &&
                    SameName(cls, name);
        SysFreeString(name);
        if (!same) continue;
        Releaser<ITypeInfo> info;
        if (FAILED(lib->GetTypeInfo(i, &info.p))) return false;
        TYPEATTR* attr = nullptr;
        if (FAILED(info.p->GetTypeAttr(&attr))) return false;
        clsid = attr->guid;
        info.p->ReleaseTypeAttr(attr);
        return true;
    }
    return false;
}

IUnknown* Create(const wchar_t* dllPath, const wchar_t* className) {
    if (!dllPath || !className) return Fail(ERROR_INVALID_PARAMETER);
    if (!loader::IsFullyQualified(dllPath)) return Fail(ERROR_BAD_PATHNAME);
    // The DLL's own imports resolve from its folder; the current folder and
    // the search path play no part.
    HMODULE module = LoadLibraryExW(dllPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return nullptr;  // the loader's error stays in GetLastError

    // Until an object exists the DLL may go again; afterwards it stays for good,
    // since the objects' code lives in it.
    auto giveUp = [module](DWORD code) {
        FreeLibrary(module);
        return Fail(code);
    };
    Releaser<ITypeLib> lib;
    HRESULT hr = LoadTypeLibEx(dllPath, REGKIND_NONE, &lib.p);
    if (FAILED(hr)) return giveUp(static_cast<DWORD>(hr));
    CLSID clsid;
    if (!FindClass(lib.p, className, clsid)) return giveUp(ERROR_NOT_FOUND);

    using GetClassObject = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (!getClassObject) return giveUp(ERROR_PROC_NOT_FOUND);
    Releaser<IClassFactory> factory;
    hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory.p));
    if (FAILED(hr) || !factory.p) return giveUp(static_cast<DWORD>(FAILED(hr) ? hr : E_NOINTERFACE));
    IUnknown* object = nullptr;
    hr = factory.p->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
    if (FAILED(hr) || !object) {
        factory.p->Release();
        factory.p = nullptr;
        return giveUp(static_cast<DWORD>(FAILED(hr) ? hr : E_NOINTERFACE));
    }
    SetLastError(ERROR_SUCCESS);
    return object;
}

std::wstring FromAnsi(const char* s) { return s ? tavrin::win::FromAnsi(s) : std::wstring(); }

}  // namespace

extern "C" IUnknown* __stdcall GETINSTANCEW(const wchar_t* dllPath, const wchar_t* className) {
    return Create(dllPath, className);
}

extern "C" IUnknown* __stdcall GETINSTANCE(const char* dllPath, const char* className) {
    if (!dllPath || !className) return Fail(ERROR_INVALID_PARAMETER);
    std::wstring path = FromAnsi(dllPath), name = FromAnsi(className);
    return Create(path.c_str(), name.c_str());
}
