// Where the tests find the built program folder, and scratch folders.
#pragma once

#include <windows.h>

#include <string>

namespace testing_paths {

// The program folder's path as Windows sees it. The build system hands over a
// host path; under Wine the host's root is drive Z:.
inline std::wstring DistDir() {
    std::string host = TAVRIN_DIST_DIR;
    std::wstring w(host.begin(), host.end());
    if (!w.empty() && w[0] == L'/') w = L"Z:" + w;
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    return w;
}

inline std::wstring DistDll(const wchar_t* name) { return DistDir() + L"\\dll\\" + name; }

// A fresh folder under the temp folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static int n = 0;
        path_ = std::wstring(base) + L"tavrin-dl-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++n);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchDir() { RemoveTree(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring file(const wchar_t* name) const { return path_ + L"\\" + name; }

private:
    static void RemoveTree(const std::wstring& dir) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = fd.cFileName;
                if (name == L"." || name == L"..") continue;
                std::wstring full = dir + L"\\" + name;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
                else DeleteFileW(full.c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(dir.c_str());
    }
    std::wstring path_;
};

}  // namespace testing_paths
