#include "platform/datalib/library.h"

#include <oleauto.h>

#include <mutex>

#include "platform/datalib/com_ptr.h"

namespace dl {

namespace {

HMODULE g_module = nullptr;

std::wstring ModulePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(g_module, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::wstring();
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

struct TypeLibrary {
    db::Ptr<ITypeLib> lib;
    TypeLibrary() {
        std::wstring path = ModulePath();
        LoadTypeLibEx(path.c_str(), REGKIND_NONE, lib.Put());
    }
};

TypeLibrary& Library() {
    static TypeLibrary tl;
    return tl;
}

}  // namespace

HMODULE ThisModule() { return g_module; }

std::wstring ModuleFolder() {
    std::wstring p = ModulePath();
    std::size_t slash = p.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

std::wstring SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring r = n && text ? std::wstring(text, n) : L"error " + std::to_wstring(code);
    if (text) LocalFree(text);
    while (!r.empty() && (r.back() == L'\n' || r.back() == L'\r' || r.back() == L' ')) r.pop_back();
    return r;
}

std::string ToUtf8(std::wstring_view s) {
    if (s.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string r(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), r.data(), n, nullptr, nullptr);
    return r;
}

std::wstring FromUtf8(std::string_view s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring r(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), r.data(), n);
    return r;
}

ITypeInfo* TypeInfoOf(REFGUID guid) {
    // One cached entry per interface the objects expose; few enough for a list.
    struct Entry { GUID guid; db::Ptr<ITypeInfo> info; };
    static Entry cache[16];
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    ITypeInfo* found = nullptr;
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
        dl::g_module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
