// What the shell is handed for each thing the program opens: under Wine a
// folder goes to Wine's file manager, everything else and everything on
// Windows goes to the shell as it is.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/Launcher.h"
#include "core/testing/WindowTesting.h"

using namespace tavrin;
using core::LaunchRequest;
using core::ShellCall;

namespace {

// A scratch folder under the system temp folder, removed afterwards.
class Folder {
public:
    // The folder name holds Chinese characters, a blank and the process id. This exercises wide
    // and quoted names and keeps separate test processes apart. The file is created empty and its
    // handle closed at once.
    Folder() {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        path_ = std::wstring(tmp) + L"tavrin-launch 导出-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
        file_ = path_ + L"\\单据.xlsx";
        CloseHandle(CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    ~Folder() {
        // The file goes first because RemoveDirectoryW removes only an empty folder.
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
    // The trailing backslash is dropped so exactly one separator joins the system folder and
    // winefile.exe.
    return win::WithoutTrailingBackslash(system) + L"\\winefile.exe";
}

// Under Wine, an existing folder asked for with open, explore, an empty verb or any casing of Open
// goes to winefile with the folder as its parameter. Print, a file, a web address and a missing
// folder pass through unchanged. Directory and show are kept in every case.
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

// The other tests rely on this environment: running under Wine, with winefile present as a file in
// the system folder.
TEST(ShellCall, TheTestsRunUnderWineWhereWinefileIsASystemProgram) {
    ASSERT_TRUE(win::UnderWine());
    const DWORD a = GetFileAttributesW(Winefile().c_str());
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Each case's launcher returns a canned answer. Play runs the launch, offers two scripted
// message-box answers, and returns the ones left unused. Nothing told leaves 2 unused, and a
// failure told once leaves 1. A code with no system text is shown as hex.
TEST(Launch, WhatCannotBeOpenedIsToldOnceWithTheSystemsReasonAndTheTarget) {
    wintest::UseBuildProgramFolder();
    const std::wstring file = L"C:\\导出\\2024-05-03耗材收支汇总表.xlsx", web = L"http://www.tavrin.example/";
    struct Case {
        const char* what;
        DWORD answer;  // the shell's
        std::wstring target;
        std::wstring told;  // empty: nothing
    } const cases[] = {
        {"opened", 0, file, L""},
        {"no program for it", ERROR_NO_ASSOCIATION, file,
         L"无法打开 " + file + L"\r\n" + win::SystemMessage(ERROR_NO_ASSOCIATION, file)},
        {"an address not reached", ERROR_FILE_NOT_FOUND, web,
         L"无法打开 " + web + L"\r\n" + win::SystemMessage(ERROR_FILE_NOT_FOUND, web)},
        {"a reason the system has no text for", 0x2FFFFFFF, file, L"无法打开 " + file + L"\r\n错误代码 0x2FFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LaunchRequest> asked;
        core::SetLauncher([&](const LaunchRequest& r) {
            asked.push_back(r);
            return c.answer;
        });
        bool opened = false;
        std::wstring told, another;
        auto missed = wintest::Play([&] { opened = core::Launch({L"open", c.target, {}, SW_SHOWNORMAL}); },
                                    {wintest::AnswerMsgBox(&told, true), wintest::AnswerMsgBox(&another, true)});
        // Each Launch asks the launcher exactly once.
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(opened, c.answer == 0);
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(another, L"") << "told twice";
        EXPECT_EQ(missed.size(), c.told.empty() ? 2u : 1u);

        // Tried without telling: the answer alone.
        told.clear();
        DWORD answer = 0;
        // TryLaunch shows no box, so its single scripted answer is always left over.
        missed = wintest::Play([&] { answer = core::TryLaunch({L"open", c.target, {}, SW_SHOWNORMAL}); },
                               {wintest::AnswerMsgBox(&told, true)});
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(missed.size(), 1u) << win::ToUtf8(told);
    }
    // The real shell launcher is restored so the next test reaches the system.
    core::SetLauncher(nullptr);
}

TEST(Launch, TheShellsAnswerForAFileItCannotOpenIsTheSystemsReason) {
    // This needs .xlsx to have no associated program. The empty file in Folder then gets
    // ERROR_NO_ASSOCIATION, and a missing file gets ERROR_FILE_NOT_FOUND.
    ASSERT_EQ(wintest::ProgramFor(L".xlsx"), L"")
        << "this system opens .xlsx files with a program: the test needs one that has none";
    Folder f;
    // Asked of the shell itself, which shows nothing of its own.
    EXPECT_EQ(core::TryLaunch({L"Open", f.file(), f.path(), SW_SHOWNORMAL}), DWORD{ERROR_NO_ASSOCIATION});
    EXPECT_EQ(core::TryLaunch({L"Open", f.path() + L"\\不在.xlsx", f.path(), SW_SHOWNORMAL}), DWORD{ERROR_FILE_NOT_FOUND});
}

}  // namespace
