/*
 * Wraps the Windows file calls that the skin reader uses: checks that a path exists, reads a whole
 * file up to a size cap, decodes ANSI text and copies the default skin out of the module's
 * resources. File closes its handle when it goes out of scope, so each early return in ReadFile
 * and WriteResourceFile releases the handle.
 */
#include "frametab/SkinIO.h"

#include "common/win/Win32.h"

namespace tavrin::frametab {

namespace {

// Owns one handle from CreateFileW. Copying is deleted, so the handle is closed only once.
class File {
public:
    explicit File(HANDLE h) : h_(h) {}
    ~File() { if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
private:
    HANDLE h_;
};

}  // namespace

std::wstring LibraryFolder() {
    return win::WithoutTrailingBackslash(win::ModuleFolder(win::ThisModule()));
}

// True for folders as well as files, unlike FileExists below.
bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WinSkinFiles::FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> WinSkinFiles::ReadFile(const std::wstring& path) {
    File f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
    if (!f.ok()) return std::nullopt;
    LARGE_INTEGER size{};
    // Files larger than 64 << 20 bytes (67,108,864) are refused, so the size also fits the DWORD
    // that ReadFile takes.
    if (!GetFileSizeEx(f.get(), &size) || size.QuadPart > (64 << 20)) return std::nullopt;
    std::string out(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file skips the read and comes back as an empty string. A short read counts as a
    // failure.
    if (!out.empty() && (!::ReadFile(f.get(), out.data(), static_cast<DWORD>(out.size()), &got, nullptr) ||
                         got != out.size()))
        return std::nullopt;
    return out;
}

std::wstring WinSkinFiles::Decode(const std::string& bytes) {
    return win::FromAnsi(bytes);
}

bool WriteResourceFile(HMODULE module, const char* name, const std::wstring& path) {
    HRSRC res = FindResourceA(module, name, "CUSTOM");
    if (!res) return false;
    HGLOBAL g = LoadResource(module, res);
    const void* data = g ? LockResource(g) : nullptr;
    const DWORD size = SizeofResource(module, res);
    if (!data) return false;
    // CREATE_ALWAYS: a longer file left from before must not keep its tail.
    File f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.ok()) return false;
    DWORD written = 0;
    return WriteFile(f.get(), data, size, &written, nullptr) && written == size;
}

bool WinSkinFiles::WriteDefaultSkin() {
    const std::wstring temp = folder_ + L"\\Temp";
    // The result of CreateDirectoryW is not checked; if the folder is missing, the writes below
    // fail and set ok to false.
    if (!PathExists(temp)) CreateDirectoryW(temp.c_str(), nullptr);
    bool ok = true;
    // Because of &=, the loop goes on after a failure: every default file is attempted, and the
    // result is false if any one of them failed.
    for (const auto& f : DefaultSkinFiles()) ok &= WriteResourceFile(module_, f.resource, temp + L"\\" + f.fileName);
    return ok;
}

}  // namespace tavrin::frametab
