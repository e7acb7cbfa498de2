// What the shell is handed for each thing the program opens: under Wine a
// folder goes to Wine's file manager, everything else and everything on
// Windows goes to the shell as it is.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/win/Win32.h"
#include "core/Launcher.h"

using namespace tavrin;
using core::LaunchRequest;
using core::ShellCall;

namespace {

// A scratch folder under the system temp folder, removed afterwards.
class Folder {
public:
    Folder() {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        path_ = std::wstring(tmp) + L"tavrin-launch 导出-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
        file_ = path_ + L"\\单据.xlsx";
        CloseHandle(CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    ~Folder() {
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& path() const { return path_; }
    const std::wstring& file() const { return file_; }

private:
    std::wstring path_, file_;
};

std::wstring Slashed(std::wstring path) {
    for (auto& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

std::wstring Winefile() {
    wchar_t system[MAX_PATH] = L"";
    GetSystemDirectoryW(system, MAX_PATH);
    return win::WithoutTrailingBackslash(system) + L"\\winefile.exe";
}

TEST(ShellCall, UnderWineAFolderOpensInWinefileAndEverythingElseGoesToTheShellAsItIs) {
    Folder f;
    const std::wstring web = L"http://www.example.com/";
    struct Case {
        const char* what;
        LaunchRequest request;
        bool underWine;
        bool toWinefile;
    } cases[] = {
        {"a folder on Windows", {L"open", f.path(), {}, SW_SHOWDEFAULT}, false, false},
        {"a folder under Wine", {L"open", f.path(), {}, SW_SHOWDEFAULT}, true, true},
        {"a folder with its closing backslash", {L"Open", f.path() + L"\\", L"C:\\", SW_SHOWNORMAL}, true, true},
        {"a folder explored", {L"explore", f.path(), {}, SW_SHOWNORMAL}, true, true},
        {"a folder with no verb", {L"", f.path(), {}, SW_SHOWNORMAL}, true, true},
        {"a folder printed", {L"print", f.path(), {}, SW_SHOWNORMAL}, true, false},
        {"a file under Wine", {L"Open", f.file(), f.path(), SW_SHOWNORMAL}, true, false},
        {"a web address under Wine", {L"open", web, {}, SW_SHOWMINIMIZED}, true, false},
        {"a folder that is not there", {L"open", f.path() + L"\\gone", {}, SW_SHOWNORMAL}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShellCall call = core::ShellCallFor(c.request, c.underWine);
        EXPECT_EQ(call.directory, c.request.directory);
        EXPECT_EQ(call.show, c.request.show);
        if (c.toWinefile) {
            EXPECT_EQ(call.verb, L"open");
            EXPECT_EQ(call.file, Winefile());
            // Forward slashes and one closing slash, quoted for the blank in the name.
            EXPECT_EQ(call.parameters, L"\"" + Slashed(f.path()) + L"/\"");
        } else {
            EXPECT_EQ(call.verb, c.request.verb);
            EXPECT_EQ(call.file, c.request.target);
            EXPECT_EQ(call.parameters, L"");
        }
    }
}

TEST(ShellCall, TheTestsRunUnderWineWhereWinefileIsASystemProgram) {
    ASSERT_TRUE(win::UnderWine());
    const DWORD a = GetFileAttributesW(Winefile().c_str());
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
