// The folder browser under Wine, driven like a user, working inside a scratch folder
// each test makes on drive C: (the test prefix's own) and, where a test says so, inside
// the prefix's user and system folders: the roots, relocation and lazy expansion, the
// keyboard, choosing a folder, creating folders (and each refused name), deleting
// folders through the shell (the program's question, each refusal, a failed delete),
// the ways out, CapTip. The folders Win32 cannot make (look-alike names, symbolic links)
// are made from the Linux side before the run, in C:\tavrin-hostile
// (make_hostile_folders.sh); every refusal there is checked against a byte-for-byte
// picture of them taken before.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/ModuleState.h"
#include "core/MsgBox.h"
#include "common/win/Win32.h"
#include "core/testing/WindowTesting.h"
#include "dialogs/common/testing/DialogTesting.h"
#include "dialogs/path/PathFrm.h"
#include "dialogs/path/tests/DeleteTesting.h"
#include "platform/controls/tests/TestSupport.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;
using namespace tavrin::dialogs::testing;
using controls::Instance;
using dialogs::PathFrm;
using dialogs::SelectedPath;

const auto* const g_ole = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// What an entry holds, read by the name listed (a look-alike's own file, never its
// neighbour's). An entry listed as empty may be no file on a disk's file system: a pipe, a
// socket, a device, and under Wine a disk itself, all listed as empty files. Such an entry
// is told by its kind and never read: the block device the fixture makes names the first
// loop device, whose bytes are those of whatever file system is mounted from it then,
// written as that one is used (the run's own, or another run's on a busy machine).
std::string EntryContent(const std::wstring& path, unsigned long long listedSize) {
    if (listedSize == 0) {
        HANDLE probe =
            CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (probe == INVALID_HANDLE_VALUE) return "<unreadable>";
        const DWORD type = GetFileType(probe);
        FILE_FS_DEVICE_INFORMATION device{};
        IO_STATUS_BLOCK io{};
        const bool disk =
            NT_SUCCESS(NtQueryVolumeInformationFile(probe, &io, &device, sizeof(device), FileFsDeviceInformation)) &&
            device.DeviceType == FILE_DEVICE_DISK;
        CloseHandle(probe);
        if (type == FILE_TYPE_PIPE) return "<pipe>";
        if (type != FILE_TYPE_DISK) return "<device>";
        if (disk) return "<disk>";
    }
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return "<unreadable>";
    std::string bytes;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof(buf), &n, nullptr) && n > 0) bytes.append(buf, n);
    CloseHandle(f);
    return bytes;
}

// What lies below a folder, byte for byte: each entry by its path relative to the folder,
// with "<dir>" for a folder, "<link>" for a reparse point (never followed) and what a file
// holds (EntryContent). Names are taken as listed, so look-alikes stay apart.
using Picture = std::map<std::wstring, std::string>;
Picture Snapshot(const std::wstring& root) {
    Picture out;
    std::vector<std::wstring> pending{L""};
    while (!pending.empty()) {
        const std::wstring rel = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((root + rel + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = rel + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                out[path] = "<link>";
            } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                out[path] = "<dir>";
                pending.push_back(path);
            } else {
                out[path] = EntryContent(L"\\\\?\\" + root + path,
                                         (static_cast<unsigned long long>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow);
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return out;
}

// Whether a folder's picture now is the one taken before; when not, the entries that
// differ, each with what it held before and holds now (a long content cut), never the
// whole pictures: a hostile tree has thousands of entries.
::testing::AssertionResult SamePicture(const Picture& now, const Picture& before) {
    auto shown = [](const std::string* content) {
        if (!content) return std::string("(none)");
        constexpr size_t kShown = 80;
        std::string text = ::testing::PrintToString(content->substr(0, kShown));
        if (content->size() > kShown) text += "... (" + std::to_string(content->size()) + " bytes)";
        return text;
    };
    std::string differing;
    size_t count = 0;
    auto differs = [&](const std::wstring& entry, const std::string* was, const std::string* is) {
        ++count;
        differing += "\n  " + win::ToUtf8(entry) + ": before " + shown(was) + ", now " + shown(is);
        if (was && is)
            differing +=
                ", first differing at byte " +
                std::to_string(std::mismatch(was->begin(), was->end(), is->begin(), is->end()).first - was->begin());
    };
    auto b = before.begin();
    auto a = now.begin();
    while (b != before.end() || a != now.end()) {
        if (a == now.end() || (b != before.end() && b->first < a->first)) {
            differs(b->first, &b->second, nullptr);
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            differs(a->first, nullptr, &a->second);
            ++a;
        } else {
            if (a->second != b->second) differs(a->first, &b->second, &a->second);
            ++a;
            ++b;
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " of " << std::max(now.size(), before.size())
                                         << " entries differ:" << differing;
}

// Pictures that differ are told by the entries that differ, each with what it held before
// and holds now, however many alike entries lie around them; pictures alike are the same.
TEST(PictureTest, ADifferenceNamesTheEntriesThatDifferAndNoOther) {
    Picture before;
    for (int i = 0; i < 300; ++i) before[L"\\tree\\f" + std::to_wstring(1000 + i)] = "alike " + std::to_string(i);
    Picture now = before;
    now[L"\\tree\\f1250"] = "alike 25!";
    now.erase(L"\\tree\\f1260");
    now[L"\\tree\\f1299x"] = std::string(500, 'z');
    EXPECT_TRUE(SamePicture(before, before));
    const ::testing::AssertionResult same = SamePicture(now, before);
    ASSERT_FALSE(same);
    const std::string told = same.message();
    for (const std::string& entry :
         {std::string("\\tree\\f1250: before \"alike 250\", now \"alike 25!\", first differing at byte 8"),
          std::string("\\tree\\f1260: before \"alike 260\", now (none)"),
          "\\tree\\f1299x: before (none), now \"" + std::string(80, 'z') + "\"... (500 bytes)"})
        EXPECT_NE(told.find(entry), std::string::npos) << "not told: " << entry << "\nin: " << told;
    for (const char* alike : {"f1000", "f1249", "f1251", "f1299:", "alike 0"})
        EXPECT_EQ(told.find(alike), std::string::npos) << "told though alike: " << alike << "\nin: " << told;
}

// The entries of a picture outside one folder of it.
Picture Without(Picture picture, const std::wstring& folder) {
    std::erase_if(picture, [&](const auto& e) { return e.first == folder || e.first.rfind(folder + L"\\", 0) == 0; });
    return picture;
}

// A copy of a folder with all it holds (plain folders and files only).
bool CopyTree(const std::wstring& from, const std::wstring& to) {
    if (!CreateDirectoryW(to.c_str(), nullptr)) return false;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(dialogs::WithBackslash(from, L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring source = dialogs::WithBackslash(from, name), target = dialogs::WithBackslash(to, name);
        ok = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CopyTree(source, target)
                                                               : CopyFileW(source.c_str(), target.c_str(), TRUE) != FALSE;
    } while (ok && FindNextFileW(h, &fd));
    FindClose(h);
    return ok;
}

// The shell's own question (a system dialog of this thread), null when none is shown.
HWND ShellDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (!IsWindowVisible(w) || std::wstring(cls) != L"#32770") return TRUE;
            *reinterpret_cast<HWND*>(lp) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void AnswerShellDialog(HWND w, bool yes) {
    const int id = GetDlgItem(w, yes ? IDYES : IDNO) ? (yes ? IDYES : IDNO) : (yes ? IDOK : IDCANCEL);
    PostMessageW(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, id)));
}

// Answers the shell's questions (its confirmation of a delete) with yes or no while a
// call runs, and counts them: the program asks its own question, the shell none.
class ShellAnswers {
public:
    explicit ShellAnswers(bool yes) {
        yes_ = yes;
        asked_ = 0;
        timer_ = SetTimer(nullptr, 0, 20, Tick);
    }
    ~ShellAnswers() { KillTimer(nullptr, timer_); }
    static int Asked() { return asked_; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (HWND w = ShellDialog()) {
            ++asked_;
            AnswerShellDialog(w, yes_);
        }
    }
    static inline bool yes_ = true;
    static inline int asked_ = 0;
    UINT_PTR timer_ = 0;
};

// The program's question or the shell's, whichever asks.
bool AQuestionIsShown() { return MsgBoxShown()() || ShellDialog() != nullptr; }

// The folder Wine keeps the run's recycle bin in (XDG_DATA_HOME), as a Windows path.
std::wstring RecycleBinHome() {
    wchar_t unix[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"XDG_DATA_HOME", unix, MAX_PATH);
    EXPECT_TRUE(n > 0 && n < MAX_PATH) << "the run's recycle bin is named by XDG_DATA_HOME";
    std::wstring folder = L"Z:" + std::wstring(unix);
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    return folder;
}
// CTest runs the window tests twice: with a recycle bin, and with none (XDG_DATA_HOME is a
// file, so Wine cannot make one, and every delete is for good).
bool RunHasRecycleBin() {
    const DWORD a = GetFileAttributesW(RecycleBinHome().c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The run's recycle bin taken away while this lives, after one delete has set it up: the
// shell then reports a delete done and leaves the folder where it was.
class RecycleBinTakenAway {
public:
    RecycleBinTakenAway() {
        const std::wstring warmUp = L"C:\\tavrin-bin-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(warmUp.c_str(), nullptr);
        dialogs::DeleteFolder(warmUp, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI);
        bin_ = RecycleBinHome() + L"\\Trash";
        away_ = bin_ + L"-away-" + std::to_wstring(GetCurrentProcessId());
        moved_ = MoveFileW(bin_.c_str(), away_.c_str()) != FALSE;
        EXPECT_TRUE(moved_) << "no recycle bin at " << ::testing::PrintToString(bin_);
        // A file where the bin's folder was: nothing can be put into it.
        HANDLE f = CreateFileW(bin_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    ~RecycleBinTakenAway() {
        DeleteFileW(bin_.c_str());
        if (moved_) MoveFileW(away_.c_str(), bin_.c_str());
    }
    RecycleBinTakenAway(const RecycleBinTakenAway&) = delete;
    RecycleBinTakenAway& operator=(const RecycleBinTakenAway&) = delete;

private:
    std::wstring bin_, away_;
    bool moved_ = false;
};

// What the Windows way reports under Wine of a folder the shell deleted for good, marked
// by the program itself and let go: nothing is left that could tell whether it went (Wine
// removes it by its name as it is let go, unless it was moved in the moment before).
std::wstring UnconfirmedReport(const std::wstring& chosen) {
    return L"文件夹已标记为删除, 现已不在原处, 但无法确认它已被删除: " + chosen +
           L"\n系统按原名称删除它; 若它在那一刻被其他程序移走, 它仍在移到的位置 (无法得知在何处)";
}

// The two ways a delete goes under Wine: the program's own, and the Windows way (the hold
// let go, then the shell), which a test asks for; with the suffix of the fixture's folders
// for each.
struct Way {
    dialogs::DeleteWay way;
    const char* name;
    const wchar_t* suffix;
};
constexpr Way kWays[] = {{dialogs::DeleteWay::AsTheSystemSays, "the program's own delete", L""},
                         {dialogs::DeleteWay::Windows, "the Windows way", L"-windows"}};

// What one 删除 through the browser showed: the program's question and the report after
// the delete, if any.
struct DeleteSeen {
    std::vector<std::string> missed;
    std::wstring question, report;
    int shellAsked = -1;
    long nodeAfter = 0;
};

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildProgramFolder();
        static int n = 0;
        scratch = L"C:\\tavrin-path-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n);
        for (const wchar_t* sub : {L"", L"\\alpha", L"\\beta", L"\\beta\\inner", L"\\gamma"})
            ASSERT_TRUE(CreateDirectoryW((scratch + sub).c_str(), nullptr));
        dialogs::StartPath() = scratch;
        dialogs::TipText().clear();
        dialogs::ShowHiddenFolders() = 0;
        SelectedPath().clear();
    }
    void TearDown() override {
        dialogs::DeleteWayForTesting() = dialogs::DeleteWay::AsTheSystemSays;
        dialogs::BeforeTheActForTesting() = nullptr;
        dialogs::AfterEachRemovalForTesting() = nullptr;
        dialogs::WhileAMarkIsOffForTesting() = nullptr;
        dialogs::ShellStepForTesting() = nullptr;
        browser().Unload();
        browser().ShowFiles(0);
        browser().ShowPreview(0);
        dialogs::StartPath().clear();
        core::Module().AppPath = DistDir();
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(scratch), ec);
    }
    static PathFrm& browser() { return Instance<PathFrm>(); }
    static controls::TavrinTree& tree() { return *browser().PathTree; }
    // The node whose path is `path` (letter case ignored), -1 when there is none.
    static long Node(const std::wstring& path) {
        for (long n = 1; n < 20000; ++n)
            if (tree().Model().Exists(n) && lstrcmpiW(tree().GetNodePath(n).c_str(), path.c_str()) == 0) return n;
        return -1;
    }
    // The children's texts, sorted, duplicates kept: a folder listed twice shows twice.
    static std::vector<std::wstring> Children(long node) {
        std::vector<std::wstring> out;
        for (long c = std::stol(tree().GetNodeData(node, 4)); c > 0; c = std::stol(tree().GetNodeData(c, 7)))
            out.push_back(tree().GetNodeData(c, 0));
        std::sort(out.begin(), out.end());
        return out;
    }
    // A click on the node's row, as a user picks a folder (scrolled into view first, its
    // parent selected, or where that would scroll the node out of view, as the parent of
    // a node at the foot of a long tree does, the row beside it).
    static void Choose(long node) {
        ASSERT_GT(node, 0);
        const long parent = std::stol(tree().GetNodeData(node, 1));
        tree().SelectNode(node);
        if (parent > 0) tree().SelectNode(parent);
        if (!OnShow(node)) {
            tree().SelectNode(node);
            const std::vector<long> rows = tree().Model().VisibleNodes();
            const auto at = std::find(rows.begin(), rows.end(), node);
            ASSERT_NE(at, rows.end()) << "node not listed";
            tree().SelectNode(at == rows.begin() ? *(at + 1) : *(at - 1));
        }
        ASSERT_TRUE(OnShow(node)) << "node not on show";
        const RECT r = tree().NodeRect(node);
        ClickAt(tree().Hwnd(), {r.right - 30, (r.top + r.bottom) / 2});
    }
    // Whether the node's row is on show, between the tree's title and its status bar.
    static bool OnShow(long node) {
        const RECT r = tree().NodeRect(node);
        RECT client{};
        GetClientRect(tree().Hwnd(), &client);
        return r.bottom > r.top && r.top >= tree().TitleH() && r.bottom <= client.bottom - tree().StatusH();
    }
    // A click on the node's open/close box.
    static void Toggle(long node) {
        const RECT r = tree().NodeRect(node);
        ASSERT_GT(r.bottom, r.top) << "node not on show";
        const int x = 6 + std::stoi(tree().GetNodeData(node, 3)) * 16 + 4;
        ClickAt(tree().Hwnd(), {x, (r.top + r.bottom) / 2});
    }
    // 删除 on the folder as a user presses it: chosen in the tree, any question of the shell
    // answered `shellYes` and counted, then the browser left with 退出.
    // programFolder: the program's folder as the guards see it meanwhile, when given.
    static Step DeleteStep(const std::wstring& folder, bool shellYes, int& shellAsked, long& nodeAfter,
                           const std::wstring& programFolder = {}) {
        return {"delete", Shown(browser()), [folder, shellYes, &shellAsked, &nodeAfter, programFolder] {
                    Tall();
                    if (!programFolder.empty()) core::Module().AppPath = programFolder + L"\\";
                    Choose(Node(folder));
                    // Never 删除 on another folder than the one meant.
                    if (browser().GetSelectedPath() != folder) {
                        ADD_FAILURE() << "not chosen: " << ::testing::PrintToString(folder);
                        Press(*browser().BtnCancel);
                        return;
                    }
                    {
                        ShellAnswers answers(shellYes);
                        Press(*browser().BtnDel);
                        shellAsked = ShellAnswers::Asked();
                    }
                    nodeAfter = Node(folder);
                    Press(*browser().BtnCancel);
                }};
    }
    // 删除 on the folder as DeleteStep plays it, the program's question answered yes and
    // its report taken.
    static DeleteSeen PlayDelete(const std::wstring& folder, const std::wstring& programFolder = {}) {
        DeleteSeen seen;
        seen.missed = Play([] { browser().ShowModal(); },
                           {DeleteStep(folder, false, seen.shellAsked, seen.nodeAfter, programFolder),
                            AnswerMsgBox(&seen.question, true), AnswerMsgBox(&seen.report, true)});
        return seen;
    }
    // Each test makes the browser tall, so that its folders are all on show.
    static void Tall() {
        browser().Height(11000);
        Pump();
    }
    std::wstring scratch;
};

TEST_F(PathTest, RootsAndDefaults) {
    dialogs::StartPath().clear();
    std::wstring home, computer, tip, drive;
    long selected = 0, homeChildren = 0;
    bool homeOpen = false, tipShown = false;
    std::wstring desktopKey, docKey;
    auto missed = Play([] { browser().ShowModal(); },
                       {{"roots", Shown(browser()), [&] {
                             home = tree().GetNodeData(1, 0);
                             homeOpen = tree().GetNodeData(1, 2) == L"True";
                             computer = tree().GetNodeData(2, 0);
                             selected = tree().GetSelectedNode();
                             homeChildren = std::stol(tree().GetNodeData(1, 9));
                             const long c = Node(L"C:");
                             if (c > 0) drive = tree().GetNodeData(c, 0);
                             for (long n = std::stol(tree().GetNodeData(1, 4)); n > 0; n = std::stol(tree().GetNodeData(n, 7))) {
                                 if (tree().GetNodeData(n, 8) == L"DeskTop") desktopKey = tree().GetNodeData(n, 12);
                                 if (tree().GetNodeData(n, 8) == L"Doc") docKey = tree().GetNodeData(n, 12);
                             }
                             tip = browser().CapTip->Caption();
                             tipShown = browser().CapTip->Visible() && IsWindowVisible(browser().CapTip->Hwnd());
                             Press(*browser().BtnEnter);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(home, L"Home");
    EXPECT_TRUE(homeOpen);
    EXPECT_EQ(computer, L"我的电脑");
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(homeChildren, 3);  // the computer, the desktop, the documents
    EXPECT_EQ(drive, L"系统盘 (C:)");
    wchar_t path[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, 0, path)));
    EXPECT_EQ(desktopKey, path);
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path)));
    EXPECT_EQ(docKey, path);
    EXPECT_EQ(tip, L"提示：");
    EXPECT_TRUE(tipShown);
    EXPECT_EQ(SelectedPath(), L"");  // OK with "我的电脑" selected: no folder
}

// The mask is seen in what a listing shows: hidden folders at the start, neither hidden
// nor system ones with "显示隐藏文件" unchecked, both once it is checked again.
TEST_F(PathTest, TheHideItemDecidesWhichFoldersAreListed) {
    ASSERT_TRUE(CreateDirectoryW((scratch + L"\\hid").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((scratch + L"\\sys").c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW((scratch + L"\\hid").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW((scratch + L"\\sys").c_str(), FILE_ATTRIBUTE_SYSTEM));
    auto chooseHide = [] {
        SendMessageW(tree().Hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 60));
        controls::TavrinMenuPopup* popup = browser().MenuSys->OpenPopup();
        ASSERT_NE(popup, nullptr);
        const RECT r = popup->ItemRect(3);
        ClickAt(popup->Hwnd(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    // The scratch folder listed afresh, as 刷新 does.
    auto reread = [&] {
        Choose(Node(scratch));
        Press(*browser().BtnFresh);
        return Children(Node(scratch));
    };
    std::vector<std::wstring> atStart, unchecked, checked;
    auto missed = Play([] { browser().ShowModal(); },
                       {{"listings", Shown(browser()), [&] {
                             Tall();
                             atStart = Children(Node(scratch));
                             chooseHide();
                             unchecked = reread();
                             chooseHide();
                             checked = reread();
                             Press(*browser().BtnCancel);
                         }}});
    ASSERT_TRUE(missed.empty());
    using V = std::vector<std::wstring>;
    EXPECT_EQ(atStart, (V{L"alpha", L"beta", L"gamma", L"hid"}));
    EXPECT_EQ(unchecked, (V{L"alpha", L"beta", L"gamma"}));
    EXPECT_EQ(checked, (V{L"alpha", L"beta", L"gamma", L"hid", L"sys"}));
}

TEST_F(PathTest, TheCallersTipIsShownAndCancelGivesMinusOne) {
    std::wstring tip;
    bool shown = false;
    std::wstring got;
    auto missed = Play([&] { got = dialogs::ChooseFolder(L"请选择需导入的备份数据文件 *.sh"); },
                       {{"tip", Shown(browser()), [&] {
                             tip = browser().CapTip->Caption();
                             shown = IsWindowVisible(browser().CapTip->Hwnd()) != FALSE;
                             Press(*browser().BtnCancel);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(tip, L"请选择需导入的备份数据文件 *.sh");
    EXPECT_TRUE(shown);
    EXPECT_EQ(got, L"-1");
}

TEST_F(PathTest, RelocationExpandsLazilyAndChoosingSetsSelectedPath) {
    struct Case {
        const char* how;
        std::function<void()> leave;
        std::wstring result;  // relative to the scratch folder; "-1" as it stands
    } cases[] = {
        {"确定", [] { Press(*browser().BtnEnter); }, L"\\alpha"},
        {"退出", [] { Press(*browser().BtnCancel); }, L"-1"},
        {"close box", [] { PressCloseBox(*browser().TavrinForm1); }, L"-1"},
        {"Enter", [] { controls::test::PressKey(tree().Hwnd(), VK_RETURN); }, L"\\alpha"},
        {"down, then Enter",
         [] {
             controls::test::PressKey(tree().Hwnd(), VK_DOWN);
             controls::test::PressKey(tree().Hwnd(), VK_RETURN);
         },
         L"\\beta"},
        {"Esc", [] { controls::test::PressKey(tree().Hwnd(), VK_ESCAPE); }, L"-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::wstring> children, innerChildren, innerAgain;
        std::wstring pendingBefore, whileOpen;
        long selectedAfterLoad = 0;
        auto missed = Play([] { browser().ShowModal(); },
                           {{"expand and choose", Shown(browser()), [&] {
                                 Tall();
                                 selectedAfterLoad = tree().GetSelectedNode();
                                 const long root = Node(scratch);
                                 ASSERT_GT(root, 0) << "relocation did not reach the scratch folder";
                                 children = Children(root);
                                 const long beta = Node(scratch + L"\\beta");
                                 pendingBefore = tree().GetNodeData(beta, 13);
                                 Toggle(beta);
                                 innerChildren = Children(beta);
                                 Toggle(beta);
                                 Toggle(beta);
                                 innerAgain = Children(beta);
                                 Choose(Node(scratch + L"\\alpha"));
                                 whileOpen = SelectedPath();
                                 c.leave();
                             }}});
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(selectedAfterLoad, 2);  // relocation opens the way, the selection stays
        EXPECT_EQ(children, (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
        EXPECT_EQ(pendingBefore, L"True");
        EXPECT_EQ(innerChildren, (std::vector<std::wstring>{L"inner"}));
        EXPECT_EQ(innerAgain, innerChildren);  // loaded once
        EXPECT_EQ(whileOpen, scratch + L"\\alpha");
        EXPECT_EQ(SelectedPath(), c.result == L"-1" ? c.result : scratch + c.result);
    }
}

TEST_F(PathTest, CreatingAcceptsAValidNameAndRefusesOthersWithAReason) {
    struct Case {
        std::wstring name;
        const wchar_t* message;  // start of the message; nullptr: created and selected
    } cases[] = {
        {L"新建报表", nullptr},
        {L"  spaced  ", nullptr},  // trimmed
        {L"", L"目录名不能为空"},
        {L"   ", L"目录名不能为空"},
        {L"a\\b", L"目录名不能包含路径分隔符"},
        {L"..", L"目录名不能是 . 或 .."},
        {L"CON", L"目录名不能使用系统保留的设备名 CON"},
        {L"x*y", L"目录名不能包含以下字符"},
        {std::wstring(240, L'n'), L"目录名太长"},
        {L"alpha", nullptr},  // exists: message is the path followed by "文件夹已存在"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        const bool exists = c.name == L"alpha";
        std::wstring message, selectedAfter;
        const Picture before = Snapshot(scratch);
        std::vector<Step> steps = {{"type and create", Shown(browser()), [&] {
                                        Tall();
                                        Choose(Node(scratch));
                                        Type(*browser().TxtNewFolder, c.name);
                                        Press(*browser().BtnNew);
                                        selectedAfter = browser().GetSelectedPath();
                                        Press(*browser().BtnCancel);
                                    }}};
        if (c.message || exists) steps.insert(steps.end(), AnswerMsgBox(&message, true));
        auto missed = Play([] { browser().ShowModal(); }, steps);
        ASSERT_TRUE(missed.empty());
        const Picture after = Snapshot(scratch);
        if (exists) {
            EXPECT_EQ(message, scratch + L"\\alpha文件夹已存在");
            EXPECT_EQ(after, before);
        } else if (c.message) {
            EXPECT_EQ(message.substr(0, wcslen(c.message)), c.message);
            EXPECT_EQ(after, before);
            EXPECT_EQ(selectedAfter, scratch);
        } else {
            std::wstring trimmed = c.name;
            trimmed.erase(0, trimmed.find_first_not_of(L' '));
            trimmed.erase(trimmed.find_last_not_of(L' ') + 1);
            // Exactly the named folder is new; nothing else changed.
            Picture expected = before;
            expected[L"\\" + trimmed] = "<dir>";
            EXPECT_EQ(after, expected);
            EXPECT_EQ(selectedAfter, scratch + L"\\" + trimmed);  // the new folder is selected
        }
    }
}

TEST_F(PathTest, CreatingWithoutAFolderSelectedIsRefused) {
    std::wstring message;
    auto missed = Play([] { browser().ShowModal(); },
                       {{"Home selected", Shown(browser()), [&] {
                             Choose(1);
                             Type(*browser().TxtNewFolder, L"x");
                             Press(*browser().BtnNew);
                             Press(*browser().BtnCancel);
                         }},
                        AnswerMsgBox(&message, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(message, L"未指定有效创建路径!");
}

// The program asks its own question, naming the folder; yes hands the folder to the
// shell, which asks nothing more (were it to ask, it would be told no), no keeps it.
TEST_F(PathTest, DeletingAsksFirstAndTheNodeFollowsTheFolder) {
    struct Case {
        const char* what;
        bool answerYes;
        bool gone;
    } cases[] = {{"confirmed", true, true}, {"declined", false, false}};
    for (const wchar_t* file : {L"\\gamma\\g.txt", L"\\alpha\\a.txt", L"\\beta\\inner\\b.txt"})
        std::ofstream(std::filesystem::path(scratch + file)) << "kept unless its folder goes";
    ASSERT_TRUE(CreateDirectoryW((scratch + L"\\gamma\\deep").c_str(), nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring name = c.gone ? L"\\gamma" : L"\\alpha";
        const std::wstring target = scratch + name;
        const Picture before = Snapshot(scratch);
        long nodeAfter = 0;
        int shellAsked = -1;
        std::wstring question;
        auto missed = Play([] { browser().ShowModal(); },
                           {DeleteStep(target, false, shellAsked, nodeAfter), AnswerMsgBox(&question, c.answerYes)});
        ASSERT_TRUE(missed.empty());
        EXPECT_NE(question.find(target), std::wstring::npos) << "the question names the folder in full";
        EXPECT_EQ(shellAsked, 0);
        EXPECT_EQ(GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES, c.gone);
        EXPECT_EQ(nodeAfter == -1, c.gone);
        // The chosen folder with all it held is gone, and nothing else: every other entry
        // is there byte for byte.
        EXPECT_TRUE(SamePicture(Snapshot(scratch), c.gone ? Without(before, name) : before));
    }
}

TEST_F(PathTest, DeletingRefusesRootsSpecialFoldersAndTheProgramFolder) {
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, 0, desktop)));
    struct Case {
        const char* what;
        std::function<long()> node;
        const wchar_t* message;
    } cases[] = {
        {"nothing with a path", [] { return 1L; }, L"未选定"},
        {"a drive", [] { return Node(L"C:"); }, L"根盘无法删除"},
        {"the desktop", [&] { return Node(desktop); }, L"系统文件夹无法删除"},
        {"the program folder's parent", [&] { return Node(scratch + L"\\beta"); }, L"该文件夹含有本程序"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring message;
        int asked = -1;
        auto missed = Play([] { browser().ShowModal(); },
                           {{"delete", Shown(browser()), [&] {
                                 Tall();
                                 // A program folder inside the scratch folder: its parents are kept.
                                 core::Module().AppPath = scratch + L"\\beta\\inner\\";
                                 Choose(c.node());
                                 // Declined should the shell be reached after all: nothing is lost then.
                                 ShellAnswers answers(false);
                                 Press(*browser().BtnDel);
                                 asked = ShellAnswers::Asked();
                                 Press(*browser().BtnCancel);
                             }},
                            AnswerMsgBox(&message, true)});
        core::Module().AppPath = DistDir();
        ASSERT_TRUE(missed.empty());
        EXPECT_EQ(message.substr(0, wcslen(c.message)), c.message);
        EXPECT_EQ(asked, 0);  // the shell was never asked
        EXPECT_NE(GetFileAttributesW((scratch + L"\\beta\\inner").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(GetFileAttributesW(desktop), INVALID_FILE_ATTRIBUTES);
    }
}

// Each folder that would let a delete or a new folder land somewhere else than the
// folder shown is refused with its message, or not offered at all; afterwards every
// bystander, look-alike and link target is there byte for byte. The shell, were it
// reached, is told no.
TEST_F(PathTest, LookAlikesLinksAndProtectedFoldersAreNeverActedOn) {
    const std::wstring hostile = L"C:\\tavrin-hostile";
    ASSERT_NE(GetFileAttributesW((hostile + L"\\links\\sym").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the folders are made by the CTest entry path_hostile_folders";
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, 0, desktop)));
    ASSERT_EQ(dialogs::IdentityOf(hostile + L"\\links\\desk"), dialogs::IdentityOf(desktop));
    // The program folder as a program started by its 8.3 path knows it.
    const std::wstring program = scratch + L"\\Program Folder Long";
    ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((program + L"\\sub").c_str(), nullptr));
    std::ofstream(std::filesystem::path(program + L"\\TavrinAccount.exe")) << "the running program";
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(program.c_str(), shortName, MAX_PATH), 0u);
    ASSERT_EQ(std::wstring(shortName).find(L"Program Folder Long"), std::wstring::npos) << "no short name";

    struct Case {
        const char* what;
        std::wstring folder;
        bool create;             // a new folder inside it, else a delete of it
        const wchar_t* message;  // start of the refusal; nullptr: not offered
        bool asked = false;      // refused by the last check, after the program's question
    } cases[] = {
        {"a trailing blank", hostile + L"\\looks\\victim ", false, nullptr},
        {"a trailing dot", hostile + L"\\looks\\victim.", false, nullptr},
        {"dots only", hostile + L"\\looks\\...", false, nullptr},
        {"the folder holding the look-alikes", hostile + L"\\looks", false, L"该文件夹内含链接或以点、空格结尾的名称", true},
        {"a symbolic link", hostile + L"\\links\\sym", false, L"该文件夹是链接"},
        {"a new folder in a symbolic link", hostile + L"\\links\\sym", true, L"该文件夹是链接"},
        {"a junction", hostile + L"\\links\\junction", false, L"该文件夹是链接"},
        {"a folder holding a link", hostile + L"\\links\\holder", false, L"该文件夹内含链接", true},
        {"a special folder through a link", hostile + L"\\links\\desk", false, L"系统文件夹无法删除"},
        {"the program folder by its long name", program, false, L"该文件夹含有本程序"},
        {"a folder holding the program folder", scratch, false, L"该文件夹含有本程序"},
        {"a folder inside the program folder", program + L"\\sub", false, L"该文件夹位于本程序的文件夹内"},
    };
    // The desktop's own entries by name (its folders are not walked).
    auto desktopNames = [&] {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((std::wstring(desktop) + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do names.insert(fd.cFileName);
            while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        return names;
    };
    // The hostile tree (thousands of entries) is pictured once: no case may change it.
    const Picture hostileBefore = Snapshot(hostile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture scratchBefore = Snapshot(scratch);
        const std::set<std::wstring> desktopBefore = desktopNames();
        const auto desktopId = dialogs::IdentityOf(desktop);
        dialogs::StartPath() = c.folder.substr(0, c.folder.find_last_of(L'\\'));
        std::wstring message;
        long node = 0;
        int asked = -1;
        std::vector<Step> steps = {{"act", Shown(browser()), [&] {
                                        Tall();
                                        core::Module().AppPath = std::wstring(shortName) + L"\\";
                                        node = Node(c.folder);
                                        // A folder that should not be offered is only looked for.
                                        if (node > 0 && c.message) {
                                            Choose(node);
                                            ShellAnswers answers(false);
                                            if (c.create) {
                                                Type(*browser().TxtNewFolder, L"made-here");
                                                Press(*browser().BtnNew);
                                            } else {
                                                Press(*browser().BtnDel);
                                            }
                                            asked = ShellAnswers::Asked();
                                        }
                                        Press(*browser().BtnCancel);
                                    }}};
        std::wstring question;
        if (c.message && c.asked) steps.push_back(AnswerMsgBox(&question, true));
        if (c.message) steps.push_back(AnswerMsgBox(&message, true));
        auto missed = Play([] { browser().ShowModal(); }, steps);
        core::Module().AppPath = DistDir();
        EXPECT_TRUE(missed.empty()) << "no refusal shown";  // every row is still checked below
        if (c.message) {
            EXPECT_GT(node, 0) << "not listed";
            EXPECT_EQ(message.substr(0, wcslen(c.message)), c.message);
            EXPECT_EQ(asked, 0);  // the shell was never asked
            if (c.asked) {
                EXPECT_NE(question.find(c.folder), std::wstring::npos) << "no question first";
            }
        } else {
            EXPECT_EQ(node, -1) << "offered";
        }
        EXPECT_TRUE(SamePicture(Snapshot(hostile), hostileBefore));
        EXPECT_TRUE(SamePicture(Snapshot(scratch), scratchBefore));
        EXPECT_EQ(desktopNames(), desktopBefore);
        EXPECT_EQ(dialogs::IdentityOf(desktop), desktopId);
    }
}

// A folder moved away after it was chosen, another made under its name: neither a
// delete nor a new folder reaches the stranger.
TEST_F(PathTest, AFolderReplacedAfterItWasChosenIsNotActedOn) {
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "create" : "delete");
        const std::wstring chosen = scratch + L"\\gamma", moved = scratch + (create ? L"\\gamma-c" : L"\\gamma-d");
        std::wstring message;
        Picture before;
        int asked = -1;
        auto missed = Play([] { browser().ShowModal(); },
                           {{"choose, swap, act", Shown(browser()), [&] {
                                 Tall();
                                 Choose(Node(chosen));
                                 ASSERT_TRUE(MoveFileW(chosen.c_str(), moved.c_str()));
                                 ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
                                 std::ofstream(std::filesystem::path(chosen + L"\\stranger.txt")) << "not chosen";
                                 before = Snapshot(scratch);
                                 ShellAnswers answers(false);
                                 if (create) {
                                     Type(*browser().TxtNewFolder, L"made-here");
                                     Press(*browser().BtnNew);
                                 } else {
                                     Press(*browser().BtnDel);
                                 }
                                 asked = ShellAnswers::Asked();
                                 Press(*browser().BtnCancel);
                             }},
                            AnswerMsgBox(&message, true)});
        ASSERT_TRUE(missed.empty());
        const std::wstring refusal = L"所选文件夹在选定后已被移动或替换";
        EXPECT_EQ(message.substr(0, refusal.size()), refusal);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(SamePicture(Snapshot(scratch), before));
        ASSERT_TRUE(std::filesystem::remove_all(std::filesystem::path(chosen)) > 0);
        ASSERT_TRUE(MoveFileW(moved.c_str(), chosen.c_str()));
    }
}

// The folder is swapped while the program asks about it, the user's yes coming after the
// swap: a link put in its place, a folder of its name holding a link, or a link put inside
// it (in both runs: with the recycle bin, and with none, where a delete is for good; and
// each way: the program's own delete, and the Windows way, the shell's). Everything outside
// the chosen folder stays byte for byte, and the shell is never asked.
TEST_F(PathTest, ASwapDuringTheQuestionLeavesAllOutsideTheChosenFolderAsItWas) {
    const std::wstring hostile = L"C:\\tavrin-hostile";
    ASSERT_NE(GetFileAttributesW((hostile + L"\\swap\\link-bin\\gamma").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the folders are made by the CTest entry path_hostile_folders";
    // Each run has stand-ins of its own.
    const std::wstring run = RunHasRecycleBin() ? L"-bin" : L"-nobin";
    const std::wstring box = scratch + L"\\box", chosen = box + L"\\gamma", kept = scratch + L"\\box-chosen";
    const wchar_t* const replaced = L"所选文件夹在选定后已被移动或替换";
    struct Case {
        const char* what;
        std::wstring row;  // the stand-in in C:\tavrin-hostile\swap
        const wchar_t* refusal;
    } cases[] = {
        {"a link in its place", L"link" + run, replaced},
        {"a folder holding a link in its place", L"holder" + run, replaced},
        {"a link put inside it", L"given" + run, L"该文件夹内含链接"},
    };
    for (const auto& [way, wayName, suffix] : kWays)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(wayName);
            dialogs::DeleteWayForTesting() = way;
            const bool given = c.row.rfind(L"given", 0) == 0;
            const std::wstring standIn = hostile + L"\\swap\\" + c.row + suffix;
            ASSERT_TRUE(CreateDirectoryW(box.c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryW((chosen + L"\\deep").c_str(), nullptr));
            std::ofstream(std::filesystem::path(chosen + L"\\deep\\g.txt")) << "the chosen folder's own";
            dialogs::StartPath() = box;
            Picture outsideBefore, scratchBefore, outsideAfter, scratchAfter;
            std::wstring question, refusal;
            bool swapped = false;
            int shellAsked = -1;
            std::optional<ShellAnswers> shell;
            auto missed = Play(
                [] { browser().ShowModal(); },
                {{"ask", Shown(browser()),
                  [&] {
                      Tall();
                      Choose(Node(chosen));
                      Press(*browser().BtnDel);
                      if (shell) shellAsked = ShellAnswers::Asked();
                      shell.reset();
                      Press(*browser().BtnCancel);
                  }},
                 {"swap while asked, then yes", AQuestionIsShown,
                  [&] {
                      if (given) swapped = MoveFileW((standIn + L"\\carrier").c_str(), (chosen + L"\\carrier").c_str());
                      else swapped = MoveFileW(box.c_str(), kept.c_str()) && MoveFileW(standIn.c_str(), box.c_str());
                      outsideBefore = Snapshot(hostile + L"\\outside");
                      scratchBefore = Without(Snapshot(scratch), L"\\box\\gamma");
                      // Yes to the question asked; any further question of the
                      // shell is answered yes too, and counted.
                      const HWND shellAsking = ShellDialog();
                      shell.emplace(true);
                      if (shellAsking) {
                          AnswerShellDialog(shellAsking, true);
                      } else {
                          question = core::MsgBoxForm().MessageText;
                          Press(*core::MsgBoxForm().BtnEnter);
                      }
                  }},
                 AnswerMsgBox(&refusal, true)});
            outsideAfter = Snapshot(hostile + L"\\outside");
            scratchAfter = Without(Snapshot(scratch), L"\\box\\gamma");
            // The stand-in goes back where it came from, the chosen folder to its place.
            if (given) {
                MoveFileW((chosen + L"\\carrier").c_str(), (standIn + L"\\carrier").c_str());
            } else if (swapped) {
                MoveFileW(box.c_str(), standIn.c_str());
                MoveFileW(kept.c_str(), box.c_str());
            }
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(box), ec);
            EXPECT_TRUE(swapped);
            EXPECT_TRUE(missed.empty());
            EXPECT_NE(question.find(chosen), std::wstring::npos) << "the program asked first";
            EXPECT_EQ(refusal.substr(0, wcslen(c.refusal)), c.refusal);
            EXPECT_EQ(shellAsked, 0);
            EXPECT_TRUE(SamePicture(outsideAfter, outsideBefore));
            EXPECT_TRUE(SamePicture(scratchAfter, scratchBefore));
            EXPECT_FALSE(outsideBefore.empty());
        }
}

// A folder the user made inside the desktop, the documents folder, the profile or the temp
// folder can be deleted, after the question; the user's places themselves, a folder
// holding them, and whatever lies inside the program folder, the Windows folder or the
// start menu cannot, and are refused without a question.
TEST_F(PathTest, TheUsersOwnPlacesGiveUpWhatLiesInsideThemTheSystemsDoNot) {
    auto special = [](int csidl) {
        wchar_t p[MAX_PATH] = {};
        EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, p)));
        return std::wstring(p);
    };
    wchar_t tempBuf[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, tempBuf), 0u);
    const std::wstring temp = std::wstring(tempBuf).substr(0, wcslen(tempBuf) - 1);
    const std::wstring profile = special(CSIDL_PROFILE), program = scratch + L"\\program";
    ASSERT_TRUE(CreateDirectoryW(program.c_str(), nullptr));
    const std::wstring mine = L"\\tavrin-made-" + std::to_wstring(GetCurrentProcessId());
    const wchar_t* const sealed = L"该文件夹位于系统文件夹内";
    struct Case {
        const char* what;
        std::wstring folder;
        bool made;               // made by the test (and removed after)
        const wchar_t* refusal;  // nullptr: deleted
    } cases[] = {
        {"inside the desktop", special(CSIDL_DESKTOPDIRECTORY) + mine, true, nullptr},
        {"inside the documents folder", special(CSIDL_PERSONAL) + mine, true, nullptr},
        {"inside the profile", profile + mine, true, nullptr},
        {"inside the temp folder", temp + mine, true, nullptr},
        {"inside the program folder", program + mine, true, L"该文件夹位于本程序的文件夹内"},
        {"inside the Windows folder", special(CSIDL_WINDOWS) + mine, true, sealed},
        {"inside the start menu", special(CSIDL_STARTMENU) + mine, true, sealed},
        {"the desktop", special(CSIDL_DESKTOPDIRECTORY), false, L"系统文件夹无法删除"},
        {"the documents folder", special(CSIDL_PERSONAL), false, L"系统文件夹无法删除"},
        {"the profile", profile, false, L"系统文件夹无法删除"},
        {"the folder holding the profile", profile.substr(0, profile.find_last_of(L'\\')), false,
         L"该文件夹含有系统文件夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring parent = c.folder.substr(0, c.folder.find_last_of(L'\\'));
        if (c.made) {
            ASSERT_TRUE(CreateDirectoryW(c.folder.c_str(), nullptr));
            std::ofstream(std::filesystem::path(c.folder + L"\\made.txt")) << "the user's own";
        }
        const auto idBefore = dialogs::IdentityOf(c.folder);
        dialogs::StartPath() = parent;
        std::wstring first;
        long node = 0, nodeAfter = 0;
        int shellAsked = -1;
        auto missed = Play([] { browser().ShowModal(); },
                           {{"delete", Shown(browser()), [&] {
                                 Tall();
                                 core::Module().AppPath = program + L"\\";
                                 node = Node(c.folder);
                                 Choose(node);
                                 ShellAnswers answers(false);
                                 Press(*browser().BtnDel);
                                 shellAsked = ShellAnswers::Asked();
                                 nodeAfter = Node(c.folder);
                                 Press(*browser().BtnCancel);
                             }},
                            AnswerMsgBox(&first, true)});
        core::Module().AppPath = DistDir();
        const bool gone = GetFileAttributesW(c.folder.c_str()) == INVALID_FILE_ATTRIBUTES;
        const auto idAfter = dialogs::IdentityOf(c.folder);
        if (c.made && !gone) {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(c.folder), ec);
        }
        EXPECT_TRUE(missed.empty());
        EXPECT_GT(node, 0) << "not listed";
        EXPECT_EQ(shellAsked, 0);
        if (c.refusal) {
            EXPECT_EQ(first.substr(0, wcslen(c.refusal)), c.refusal);
            EXPECT_FALSE(gone);
            EXPECT_EQ(idAfter, idBefore);
            EXPECT_EQ(nodeAfter, node);
        } else {
            EXPECT_NE(first.find(c.folder), std::wstring::npos) << "no question naming the folder";
            EXPECT_TRUE(gone);
            EXPECT_EQ(nodeAfter, -1);
        }
    }
}

// The guards go by what a folder is on disk, whatever name reaches it: the same folders
// judged by their long names, their short (8.3) names and through links.
TEST_F(PathTest, TheGuardsJudgeAFolderAlikeByLongNameShortNameAndLink) {
    const std::wstring hostile = L"C:\\tavrin-hostile";
    ASSERT_NE(GetFileAttributesW((hostile + L"\\links\\win").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the folders are made by the CTest entry path_hostile_folders";
    auto special = [](int csidl) {
        wchar_t p[MAX_PATH] = {};
        EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, p)));
        return std::wstring(p);
    };
    auto shortOf = [](const std::wstring& path) {
        wchar_t s[MAX_PATH] = {};
        EXPECT_GT(GetShortPathNameW(path.c_str(), s, MAX_PATH), 0u);
        EXPECT_NE(std::wstring(s), path) << "no short name";
        return std::wstring(s);
    };
    const std::wstring name = L"\\Tavrin Inside Long Name " + std::to_wstring(GetCurrentProcessId());
    const std::wstring desktop = special(CSIDL_DESKTOPDIRECTORY), windows = special(CSIDL_WINDOWS),
                       appData = special(CSIDL_APPDATA), startMenu = special(CSIDL_STARTMENU),
                       profile = special(CSIDL_PROFILE), program = hostile + L"\\program";
    std::vector<std::wstring> made;
    for (const std::wstring& folder : {desktop, windows, appData, startMenu, program}) {
        ASSERT_TRUE(CreateDirectoryW((folder + name).c_str(), nullptr));
        made.push_back(folder + name);
    }
    const wchar_t* const sealed = L"该文件夹位于系统文件夹内";
    const wchar_t* const inProgram = L"该文件夹位于本程序的文件夹内";
    struct Case {
        const char* what;
        std::wstring path;
        const wchar_t* refusal;  // nullptr: allowed
    } cases[] = {
        {"inside the desktop, long name", desktop + name, nullptr},
        {"inside the desktop, short name", shortOf(desktop + name), nullptr},
        {"inside the desktop, through a link", hostile + L"\\links\\desk" + name, nullptr},
        {"inside the user's application data, long name", appData + name, nullptr},
        {"inside the user's application data, short name", shortOf(appData + name), nullptr},
        {"the desktop, long name", desktop, L"系统文件夹无法删除"},
        {"the desktop, through a link", hostile + L"\\links\\desk", L"系统文件夹无法删除"},
        {"the folder holding the profile", profile.substr(0, profile.find_last_of(L'\\')), L"该文件夹含有系统文件夹"},
        {"the user's application data holding the start menu", appData + L"\\Microsoft", L"该文件夹含有系统文件夹"},
        {"inside the Windows folder, long name", windows + name, sealed},
        {"inside the Windows folder, short name", shortOf(windows + name), sealed},
        {"inside the Windows folder, through a link", hostile + L"\\links\\win" + name, sealed},
        {"inside the start menu, long name", startMenu + name, sealed},
        {"inside the start menu, short name", shortOf(startMenu + name), sealed},
        {"inside the program folder, long name", program + name, inProgram},
        {"inside the program folder, short name", shortOf(program + name), inProgram},
        {"inside the program folder, through a link", hostile + L"\\links\\prog" + name, inProgram},
        {"the program folder, through a link", hostile + L"\\links\\prog", L"该文件夹含有本程序"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring why = dialogs::CheckFolderAction(dialogs::TakeChosenFolder(c.path),
                                                            dialogs::FolderAction::Delete, program + L"\\",
                                                            dialogs::ProtectedFolders());
        if (c.refusal) {
            EXPECT_EQ(why.substr(0, wcslen(c.refusal)), c.refusal);
        } else {
            EXPECT_EQ(why, L"");
        }
    }
    for (const std::wstring& folder : made) RemoveDirectoryW(folder.c_str());
}

// Enter in the name box makes the folder as 新建 does and leaves the browser open; the
// browser hands back nothing until OK, and then the folder selected: the new one.
TEST_F(PathTest, EnterInTheNameBoxMakesTheFolderAndKeepsTheBrowserOpen) {
    const std::wstring made = scratch + L"\\alpha\\made-by-enter";
    std::wstring got = L"(not returned)", selected, refusal;
    bool open = false, openAfterRefusal = false;
    auto missed = Play([&] { got = dialogs::ChooseFolder(); },
                       {{"type and Enter", Shown(browser()), [&] {
                             Tall();
                             Choose(Node(scratch + L"\\alpha"));
                             // An empty name is refused as 新建 refuses it.
                             Type(*browser().TxtNewFolder, L"");
                             controls::test::PressKey(browser().TxtNewFolder->EditHwnd(), VK_RETURN);
                             openAfterRefusal = browser().Loaded() && IsWindowVisible(browser().Hwnd());
                             if (!openAfterRefusal) return;
                             Type(*browser().TxtNewFolder, L"made-by-enter");
                             controls::test::PressKey(browser().TxtNewFolder->EditHwnd(), VK_RETURN);
                             open = browser().Loaded() && IsWindowVisible(browser().Hwnd());
                             if (!open) return;
                             selected = browser().GetSelectedPath();
                             Press(*browser().BtnEnter);
                         }},
                        AnswerMsgBox(&refusal, true)});
    EXPECT_TRUE(missed.empty());
    EXPECT_EQ(refusal, L"目录名不能为空");
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(open);
    const DWORD madeAttributes = GetFileAttributesW(made.c_str());
    EXPECT_TRUE(madeAttributes != INVALID_FILE_ATTRIBUTES && (madeAttributes & FILE_ATTRIBUTE_DIRECTORY)) << "not made";
    EXPECT_EQ(selected, made);
    EXPECT_EQ(got, made);
}

// The tree has the keyboard as soon as the browser opens and again when one of its message
// boxes closes (the name box had it before): the arrow keys move the selection, unclicked.
TEST_F(PathTest, TheArrowKeysMoveInTheTreeOnOpeningAndAfterAMessageBox) {
    dialogs::StartPath().clear();
    wchar_t desktop[MAX_PATH] = {}, documents[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, 0, desktop)));
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents)));
    long atOpen = 0, afterDown = 0, afterBox = 0, desktopNode = 0, documentsNode = 0;
    std::wstring message;
    auto missed = Play([] { browser().ShowModal(); },
                       {{"keys", Shown(browser()), [&] {
                             desktopNode = Node(desktop);
                             documentsNode = Node(documents);
                             atOpen = tree().GetSelectedNode();
                             controls::test::PressKey(GetFocus(), VK_DOWN);
                             afterDown = tree().GetSelectedNode();
                             Type(*browser().TxtNewFolder, L"");
                             Press(*browser().BtnNew);  // "目录名不能为空"
                             controls::test::PressKey(GetFocus(), VK_DOWN);
                             afterBox = tree().GetSelectedNode();
                             Press(*browser().BtnCancel);
                         }},
                        AnswerMsgBox(&message, true)});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(message, L"目录名不能为空");
    EXPECT_EQ(atOpen, 2);  // 我的电脑, closed: the desktop is the row below it
    EXPECT_EQ(afterDown, desktopNode);
    EXPECT_EQ(afterBox, documentsNode);
}

// A delete the shell cannot finish is reported once, naming the folder; the folder and its
// node stay. With a recycle bin, the bin is taken away (the shell then says done and
// leaves the folder); with none, a file in the folder is held open by another program
// (the shell's delete for good fails on it).
TEST_F(PathTest, AFailedDeleteIsReportedOnceNamingTheFolder) {
    const std::wstring target = scratch + L"\\gamma", locked = target + L"\\locked.txt";
    std::ofstream(std::filesystem::path(locked)) << "held open by another program";
    HANDLE held = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::wstring question, report, extra;
    int shellAsked = -1;
    long nodeAfter = 0;
    std::vector<std::string> missed;
    {
        std::optional<RecycleBinTakenAway> noBin;
        if (RunHasRecycleBin()) noBin.emplace();
        missed = Play([] { browser().ShowModal(); },
                      {DeleteStep(target, true, shellAsked, nodeAfter), AnswerMsgBox(&question, true),
                       AnswerMsgBox(&report, true), AnswerMsgBox(&extra, true)});
    }
    CloseHandle(held);
    EXPECT_EQ(missed, (std::vector<std::string>{"message box OK"}));  // the question, one report, no third box
    EXPECT_NE(question.find(target), std::wstring::npos);
    EXPECT_NE(report.find(target), std::wstring::npos) << ::testing::PrintToString(report);
    EXPECT_EQ(shellAsked, 0);
    EXPECT_NE(GetFileAttributesW(locked.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_GT(nodeAfter, 0);
}

// A folder on another drive than the recycle bin (T:, on a tmpfs where the machine has
// one), holding a path of more than 300 characters, deleted while the program's current
// folder is a copy of the program folder with its database: the chosen folder goes, and
// the current folder and a folder beside the chosen one stay byte for byte.
TEST_F(PathTest, DeletingADeepTreeOnAnotherDriveLeavesTheCurrentFolderAsItWas) {
    ASSERT_NE(GetFileAttributesW(L"T:\\"), INVALID_FILE_ATTRIBUTES)
        << "drive T: is mapped by scripts/test";
    const std::wstring program = scratch + L"\\program";
    ASSERT_TRUE(CopyTree(DistDir(), program));
    std::error_code ec;
    const std::wstring base = L"T:\\tavrin-deep-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring chosen = base + L"\\victim", beside = base + L"\\beside";
    std::wstring deepest = chosen;
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(beside.c_str(), nullptr));
    std::ofstream(std::filesystem::path(beside + L"\\keep.txt")) << "beside the chosen folder";
    ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
    for (const wchar_t letter : {L'a', L'b', L'c', L'd'}) {
        deepest += L"\\" + std::wstring(100, letter);
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deepest).c_str(), nullptr));
        HANDLE f = CreateFileW((L"\\\\?\\" + deepest + L"\\level.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_NEW, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, "deep", 4, &written, nullptr);
        CloseHandle(f);
    }
    ASSERT_GT(deepest.size(), 300u);
    const Picture programBefore = Snapshot(program), besideBefore = Snapshot(beside);
    ASSERT_NE(programBefore.find(L"\\db\\print.sh"), programBefore.end());

    wchar_t previous[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(program.c_str()));
    dialogs::StartPath() = base;
    DeleteSeen seen = PlayDelete(chosen);
    SetCurrentDirectoryW(previous);

    EXPECT_EQ(seen.missed, (std::vector<std::string>{"message box OK"})) << "reported: " << ::testing::PrintToString(seen.report);
    EXPECT_NE(seen.question.find(chosen), std::wstring::npos);
    EXPECT_NE(seen.question.find(L"无法恢复"), std::wstring::npos) << "the question says the delete is for good";
    EXPECT_EQ(seen.shellAsked, 0);
    EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(seen.nodeAfter, -1);
    EXPECT_TRUE(SamePicture(Snapshot(program), programBefore));
    EXPECT_TRUE(SamePicture(Snapshot(beside), besideBefore));
    std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + base), ec);
}

// A second thread of the process (another Windows program to the system) waits until the
// delete has removed its first entry, then moves every subfolder still there away and
// moves in under its name a plain folder holding a link to a folder and a link to a file
// outside. In each of 20 runs nothing outside the chosen folder changes, a subfolder moved
// away is as it was, and the delete ends deleted or reported as stopped, naming the folder.
TEST_F(PathTest, DeletingWhileSubfoldersAreSwappedForLinksLeavesAllOutsideAsItWas) {
    const std::wstring hostile = L"C:\\tavrin-hostile", run = RunHasRecycleBin() ? L"bin" : L"nobin";
    const std::wstring standIns = hostile + L"\\race\\" + run, outside = hostile + L"\\outside\\race-" + run;
    ASSERT_NE(GetFileAttributesW((standIns + L"\\carrier000\\inside").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "the folders are made by the CTest entry path_hostile_folders";
    const Picture outsideBefore = Snapshot(outside);
    ASSERT_FALSE(outsideBefore.empty());
    const std::wstring races = hostile + L"\\races-" + run, spent = hostile + L"\\spent-" + run;
    CreateDirectoryW(races.c_str(), nullptr);
    CreateDirectoryW(spent.c_str(), nullptr);
    constexpr int kRuns = 20, kSubfolders = 10;
    int raced = 0, stopped = 0;
    for (int r = 0; r < kRuns; ++r) {
        SCOPED_TRACE(r);
        // In the hostile folder, which only the Linux side empties: what a stopped delete
        // leaves holds links, and Wine's own delete would follow them. It is moved aside
        // after the run, so each run's folder is the only one listed beside the next.
        const std::wstring box = races + L"\\box", chosen = box + L"\\victim", away = box + L"\\away";
        for (const std::wstring& folder : {box, chosen, away}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        std::vector<std::wstring> names;
        for (int i = 0; i < kSubfolders; ++i) {
            names.push_back(L"s" + std::to_wstring(i));
            const std::wstring sub = chosen + L"\\" + names.back();
            ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryW((sub + L"\\deeper").c_str(), nullptr));
            for (int f = 0; f < 10; ++f) {
                std::ofstream(std::filesystem::path(sub + L"\\f" + std::to_wstring(f) + L".txt")) << "own " << f;
                std::ofstream(std::filesystem::path(sub + L"\\deeper\\g" + std::to_wstring(f) + L".txt")) << "deeper " << f;
            }
        }
        const Picture original = Snapshot(chosen + L"\\s0");
        std::atomic<bool> finished{false};
        std::atomic<int> moved{0};
        std::thread mover([&] {
            auto present = [&](const std::wstring& name) {
                return GetFileAttributesW((chosen + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
            };
            while (!finished && std::all_of(names.begin(), names.end(), present)) SwitchToThread();
            for (size_t i = 0; i < names.size(); ++i) {
                if (!MoveFileW((chosen + L"\\" + names[i]).c_str(), (away + L"\\" + names[i]).c_str())) continue;
                wchar_t standIn[16] = {};
                swprintf(standIn, 16, L"carrier%03d", static_cast<int>(r * kSubfolders + i));
                if (MoveFileW((standIns + L"\\" + standIn).c_str(), (chosen + L"\\" + names[i]).c_str())) ++moved;
            }
        });
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        finished = true;
        mover.join();
        const std::wstring aside = spent + L"\\box" + std::to_wstring(r) + L"-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(MoveFileW(box.c_str(), aside.c_str()));
        const std::wstring left = aside + L"\\victim", movedAway = aside + L"\\away";
        if (moved > 0) ++raced;
        EXPECT_TRUE(SamePicture(Snapshot(outside), outsideBefore));
        for (const std::wstring& name : names) {
            if (GetFileAttributesW((movedAway + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES) {
                EXPECT_TRUE(SamePicture(Snapshot(movedAway + L"\\" + name), original))
                    << "moved away: " << ::testing::PrintToString(name);
            }
        }
        EXPECT_EQ(seen.shellAsked, 0);
        if (GetFileAttributesW(left.c_str()) == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(seen.report, L"");
        } else {
            ++stopped;
            EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除", 0), 0u) << ::testing::PrintToString(seen.report);
            EXPECT_NE(seen.report.find(chosen), std::wstring::npos);
        }
    }
    // Most runs race; the check is that nothing outside changed in any of them.
    EXPECT_GT(raced, 0);
    std::cout << "raced " << raced << " of " << kRuns << ", stopped " << stopped << "\n";
}

// Trees the program deletes itself: a tree of 200 folders with files at several depths
// (a read-only one among them) goes entirely, with no report. A link to a file elsewhere
// (Wine shows it as the file it leads to, and deleting it deletes that file), a link
// whose target is gone (Wine shows it not at all) and a path longer than Wine can act on
// stop the delete there with a report naming where and why; what the links lead to is not
// touched.
TEST_F(PathTest, DeletingWholeTreesStopsAtLinksWineDoesNotShowAsLinks) {
    const std::wstring hostile = L"C:\\tavrin-hostile", run = RunHasRecycleBin() ? L"bin" : L"nobin";
    const std::wstring trees = hostile + L"\\trees", outside = hostile + L"\\outside\\trees-" + run;
    ASSERT_NE(GetFileAttributesW((trees + L"\\filelink-" + run + L"\\sub\\precious.txt").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the folders are made by the CTest entry path_hostile_folders";
    const std::wstring big = scratch + L"\\tree200";
    ASSERT_TRUE(CreateDirectoryW(big.c_str(), nullptr));
    for (int i = 0; i < 50; ++i) {
        std::wstring at = big + L"\\t" + std::to_wstring(i);
        for (int depth = 0; depth < 4; ++depth, at += L"\\d" + std::to_wstring(depth)) {
            ASSERT_TRUE(CreateDirectoryW(at.c_str(), nullptr));
            if (depth % 2 == 0) std::ofstream(std::filesystem::path(at + L"\\f.txt")) << "at depth " << depth;
        }
    }
    const std::wstring readOnly = big + L"\\t7\\d1\\d2\\f.txt";
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    struct Case {
        const char* what;
        std::wstring folder;
        std::wstring stopAt;  // where the report says the delete stopped (the start of it); empty: deleted
        const wchar_t* why = L"";
    } cases[] = {
        {"200 folders", big, L""},
        {"a link to a file elsewhere", trees + L"\\filelink-" + run, L"\\sub\\precious.txt\n", L"链接"},
        {"a link whose target is gone", trees + L"\\dangling-" + run, L"\\sub\n", L"看不到"},
        {"a path too long for Wine", trees + L"\\deep-" + run, L"\\" + std::wstring(100, L'd'), L"超出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture outsideBefore = Snapshot(outside), scratchBefore = Snapshot(scratch);
        ASSERT_FALSE(outsideBefore.empty());
        dialogs::StartPath() = c.folder.substr(0, c.folder.find_last_of(L'\\'));
        DeleteSeen seen = PlayDelete(c.folder);
        EXPECT_NE(seen.question.find(c.folder), std::wstring::npos);
        EXPECT_EQ(seen.shellAsked, 0);
        EXPECT_TRUE(SamePicture(Snapshot(outside), outsideBefore));
        if (c.stopAt.empty()) {
            EXPECT_EQ(seen.missed, (std::vector<std::string>{"message box OK"})) << ::testing::PrintToString(seen.report);
            EXPECT_EQ(GetFileAttributesW(c.folder.c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(seen.nodeAfter, -1);
            EXPECT_TRUE(SamePicture(Snapshot(scratch), Without(scratchBefore, L"\\tree200")));
        } else {
            EXPECT_TRUE(seen.missed.empty());
            EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除, 删除停在: " + c.folder + c.stopAt, 0), 0u)
                << ::testing::PrintToString(seen.report);
            EXPECT_NE(seen.report.find(c.why), std::wstring::npos) << ::testing::PrintToString(seen.report);
            EXPECT_NE(GetFileAttributesW(c.folder.c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_GT(seen.nodeAfter, 0);
        }
    }
}

// What a folder lists, each entry by name; the bytes of its plain files f00.txt ... f19.txt
// (a pipe, a socket or a device among them is never opened).
std::map<std::wstring, std::string> Entries(const std::wstring& folder) {
    std::map<std::wstring, std::string> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        std::string& bytes = out[name];
        if (name.size() == 7 && name[0] == L'f' && name.substr(3) == L".txt") {
            std::ifstream in(std::filesystem::path(folder + L"\\" + name), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

// Why the fixture could not mount in `folder`, as it said in cannot-mount.txt there;
// nothing when it mounted.
std::optional<std::string> WhyNotMounted(const std::wstring& folder) {
    std::ifstream why(std::filesystem::path(folder + L"\\cannot-mount.txt"));
    if (!why) return std::nullopt;
    std::string reason;
    std::getline(why, reason);
    return reason;
}

// The ext4 file system the fixture mounts: ext4 gives a file made anew the number of one
// deleted just before, at once.
constexpr const wchar_t* kExt4 = L"C:\\tavrin-reuse";
// Why the program's own delete cannot be tried there in this run, if it cannot.
std::optional<std::string> WhyNotOnExt4() {
    if (!dialogs::DeletesForGood()) return "the program deletes the tree itself under Wine only";
    if (const std::optional<std::string> why = WhyNotMounted(kExt4))
        return "no ext4 file system could be mounted here (" + *why + "): the cases were not tested";
    return std::nullopt;
}

// One try of a case (`attempt`, which sets `reused` when the file system gave an entry made
// anew the number it looked for), or, where the case `reuses` a number, tries until it
// did, 40 at the most; says how many it took.
void TryUntilReused(const char* what, bool reuses, const std::function<void(bool& reused)>& attempt) {
    constexpr int kTries = 40;
    bool reused = false;
    int tries = 0;
    while (tries < (reuses ? kTries : 1) && !reused && !::testing::Test::HasFatalFailure()) {
        ++tries;
        attempt(reused);
    }
    if (reuses) {
        EXPECT_TRUE(reused) << "in " << kTries << " tries the file system never gave an entry made anew the number "
                            << "looked for";
    }
    std::cout << what << ": " << tries << (tries == 1 ? " try" : " tries") << "\n";
}

// A folder holding a bind mount from the same disk (which Wine shows as a plain folder):
// of a folder outside, and of the program folder (a stand-in, made the program's for the
// test); a folder holding a file system of its own (which Wine shows as a link); and a
// folder on a folder of which a file system is mounted through another mount of the
// folder above it only (so that the folder itself shows a plain empty folder there, which
// could not be removed). Each way a delete goes, it is refused before anything is
// deleted, naming the mount point as one, and what the mount shows stays byte for byte.
// The fixture mounts where the system lets it, and says why where it does not.
TEST_F(PathTest, DeletingAFolderHoldingABindMountIsRefusedNamingTheMountPoint) {
    const std::wstring hostile = L"C:\\tavrin-hostile", mounts = hostile + L"\\mounts";
    if (const std::optional<std::string> why = WhyNotMounted(mounts))
        GTEST_SKIP() << "no bind mount could be made here (" << *why << "): the bind mount cases were not tested";
    ASSERT_NE(GetFileAttributesW((mounts + L"\\outside\\victim\\m\\precious.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the bind mounts are made by the CTest entry path_hostile_folders";
    const std::wstring program = hostile + L"\\program";
    wchar_t prefix[1024] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024), 0u) << "the test prefix is named by WINEPREFIX";
    const std::wstring elsewhere = win::DosFileName(win::ToUtf8(prefix) + "/tavrin-elsewhere");
    struct Case {
        const char* what;
        std::wstring victim;
        std::wstring mounted;    // what the mount shows
        std::wstring asProgram;  // the program's folder meanwhile, when not the build's
    } cases[] = {
        {"a bind mount of a folder outside", mounts + L"\\outside\\victim", hostile + L"\\outside\\mounted", L""},
        {"a bind mount of the program folder", mounts + L"\\program\\victim", program, program},
        {"a file system of its own mounted inside", mounts + L"\\tmpfs\\victim", mounts + L"\\tmpfs\\victim\\m", L""},
        // Seen only at the other mount: the folder itself shows the empty folder below it.
        {"a file system mounted inside through another mount of the folder above", mounts + L"\\through\\victim",
         elsewhere + L"\\through\\victim\\m", L""},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(way.name);
            dialogs::DeleteWayForTesting() = way.way;
            const Picture mountedBefore = Snapshot(c.mounted), victimBefore = Snapshot(c.victim);
            ASSERT_NE(mountedBefore.size(), 0u);
            ASSERT_NE(mountedBefore.find(L"\\" +
                                         std::wstring(c.asProgram.empty() ? L"precious.txt" : L"TavrinAccount.exe")),
                      mountedBefore.end());
            ASSERT_NE(victimBefore.find(L"\\m"), victimBefore.end());
            dialogs::StartPath() = c.victim.substr(0, c.victim.find_last_of(L'\\'));
            DeleteSeen seen = PlayDelete(c.victim, c.asProgram);
            core::Module().AppPath = DistDir();
            EXPECT_TRUE(seen.missed.empty());
            EXPECT_NE(seen.report.find(L"挂载点"), std::wstring::npos) << ::testing::PrintToString(seen.report);
            EXPECT_NE(seen.report.find(c.victim + L"\\m"), std::wstring::npos) << ::testing::PrintToString(seen.report);
            EXPECT_EQ(seen.shellAsked, 0);
            EXPECT_TRUE(SamePicture(Snapshot(c.mounted), mountedBefore));
            EXPECT_TRUE(SamePicture(Snapshot(c.victim), victimBefore));
        }
    }
}

// A drive letter mapped to a folder inside the chosen one (S:), or to the chosen folder
// itself (R:), made from Linux: Wine names what lies there by the drive. Each way a delete
// goes, it is refused before anything is deleted, naming the drive's root folder.
TEST_F(PathTest, DeletingAFolderThatIsOrHoldsADrivesRootIsRefusedNamingTheDrive) {
    const std::wstring drives = L"C:\\tavrin-hostile\\drives";
    ASSERT_NE(GetFileAttributesW((drives + L"\\holder\\sub\\on-s.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the folders are made by the CTest entry path_hostile_folders";
    struct Case {
        const char* what;
        std::wstring chosen, onDrive;
        std::wstring refusal;
    } cases[] = {
        {"a drive mapped to a folder inside", drives + L"\\holder", L"S:\\on-s.txt",
         L"该文件夹内有驱动器 S: 的根文件夹, 删除会删去该驱动器的内容, 无法删除: " + drives + L"\\holder\\sub"},
        {"a drive mapped to the folder itself", drives + L"\\mapped", L"R:\\on-r.txt",
         L"该文件夹是驱动器 R: 的根文件夹, 无法删除: " + drives + L"\\mapped"},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(way.name);
            if (GetFileAttributesW(c.onDrive.c_str()) == INVALID_FILE_ATTRIBUTES) {
                std::cout << "not tested: " << c.what << " (the prefix had the letter already)\n";
                continue;
            }
            dialogs::DeleteWayForTesting() = way.way;
            const Picture before = Snapshot(drives);
            dialogs::StartPath() = drives;
            DeleteSeen seen = PlayDelete(c.chosen);
            EXPECT_TRUE(seen.missed.empty());
            EXPECT_EQ(seen.report, c.refusal);
            EXPECT_EQ(seen.shellAsked, 0);
            EXPECT_TRUE(SamePicture(Snapshot(drives), before));
        }
    }
}

// Folders bound at a mount point elsewhere, outside drive C: (made by the fixture under the
// prefix's own folder): a folder inside the chosen one, and the chosen one itself; and a
// file inside the chosen one bound on a file there. Each way a delete goes, it is refused
// before anything is deleted, naming the entry (a file as a file) and the other mount
// point, and all the mounts show stays.
TEST_F(PathTest, DeletingAFolderHoldingOrBeingAFolderMountedElsewhereIsRefusedNamingIt) {
    const std::wstring mounts = L"C:\\tavrin-hostile\\mounts";
    if (const std::optional<std::string> why = WhyNotMounted(mounts))
        GTEST_SKIP() << "no bind mount could be made here (" << *why << "): the cases were not tested";
    wchar_t prefix[1024] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024), 0u) << "the test prefix is named by WINEPREFIX";
    const std::wstring elsewhere = win::DosFileName(win::ToUtf8(prefix) + "/tavrin-elsewhere");
    ASSERT_NE(GetFileAttributesW((elsewhere + L"\\src\\shared.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the bind mounts are made by the CTest entry path_hostile_folders";
    struct Case {
        const char* what;
        std::wstring chosen, at;
        const wchar_t* said;  // the refusal up to the other mount point's name
        const char* point;    // how that name ends
        const wchar_t* same;  // what the refusal calls the entry shown there
    } cases[] = {
        {"a folder inside bound elsewhere", mounts + L"\\elsewhere\\victim", mounts + L"\\elsewhere\\victim\\src",
         L"该文件夹内有与挂载点 ", "/tavrin-elsewhere/src", L" 相同的文件夹 (绑定挂载)"},
        {"the folder itself bound elsewhere", mounts + L"\\elsewhere\\whole", mounts + L"\\elsewhere\\whole",
         L"该文件夹与挂载点 ", "/tavrin-elsewhere/whole", L" 是同一文件夹 (绑定挂载)"},
        {"a file inside bound on a file elsewhere", mounts + L"\\elsewhere\\filed\\victim",
         mounts + L"\\elsewhere\\filed\\victim\\shared-file.txt", L"该文件夹内有与挂载点 ",
         "/tavrin-elsewhere/shared-file.txt", L" 相同的文件 (绑定挂载)"},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(way.name);
            dialogs::DeleteWayForTesting() = way.way;
            const Picture before = Snapshot(mounts + L"\\elsewhere"),
                          shown = Without(Snapshot(elsewhere), L"\\through");
            ASSERT_EQ(shown.size(), 5u);
            dialogs::StartPath() = c.chosen.substr(0, c.chosen.find_last_of(L'\\'));
            DeleteSeen seen = PlayDelete(c.chosen);
            EXPECT_TRUE(seen.missed.empty());
            EXPECT_EQ(seen.report.rfind(c.said, 0), 0u) << ::testing::PrintToString(seen.report);
            EXPECT_NE(seen.report.find(win::FromUtf8(c.point) + c.same), std::wstring::npos)
                << ::testing::PrintToString(seen.report);
            const std::wstring end = L", 无法删除: " + c.at;
            EXPECT_TRUE(seen.report.size() > end.size() && seen.report.substr(seen.report.size() - end.size()) == end)
                << ::testing::PrintToString(seen.report);
            EXPECT_EQ(seen.shellAsked, 0);
            EXPECT_TRUE(SamePicture(Snapshot(mounts + L"\\elsewhere"), before));
            EXPECT_EQ(Without(Snapshot(elsewhere), L"\\through"), shown);
        }
    }
}

// A folder of 20 plain files and one entry no Windows program can remove, made from Linux:
// a name with a character Windows keeps for itself, a pipe, a socket, a device, a block
// device (which Wine opens as a disk, as it opens a file). Each way a
// delete goes, it is refused before anything is deleted, naming the entry and saying why;
// all its entries are still there.
TEST_F(PathTest, DeletingAFolderHoldingWhatWindowsCannotRemoveIsRefusedBeforeAnythingGoes) {
    const std::wstring run = RunHasRecycleBin() ? L"bin" : L"nobin";
    const std::wstring unusual = L"C:\\tavrin-hostile\\unusual";
    ASSERT_NE(GetFileAttributesW((unusual + L"\\fifo-" + run + L"\\f00.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the folders are made by the CTest entry path_hostile_folders";
    const wchar_t* const neither = L"既不是文件也不是文件夹";
    struct Case {
        const char* what;
        std::wstring kind, entry;
        const wchar_t* why;
    } cases[] = {
        {"a name with a character Windows keeps", L"name", L"z?z.txt", L"Windows 不允许的字符"},
        {"a pipe", L"fifo", L"pipe", neither},
        {"a socket", L"socket", L"sock", neither},
        {"a device", L"device", L"null", neither},
        {"a block device", L"block", L"blk", neither},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(way.name);
            dialogs::DeleteWayForTesting() = way.way;
            const std::wstring folder = unusual + L"\\" + c.kind + L"-" + run;
            if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
                std::cout << "not tested: " << c.what << " (the system did not let the fixture make one)\n";
                continue;
            }
            const auto before = Entries(folder);
            ASSERT_EQ(before.size(), 21u);
            ASSERT_EQ(before.count(c.entry), 1u);
            dialogs::StartPath() = unusual;
            DeleteSeen seen = PlayDelete(folder);
            EXPECT_TRUE(seen.missed.empty());
            EXPECT_NE(seen.report.find(c.why), std::wstring::npos) << ::testing::PrintToString(seen.report);
            EXPECT_NE(seen.report.find(folder + L"\\" + c.entry), std::wstring::npos)
                << ::testing::PrintToString(seen.report);
            EXPECT_EQ(seen.shellAsked, 0);
            EXPECT_EQ(Entries(folder), before);
        }
    }
}

// The Windows way (the hold let go, then the shell with the recycle bin), reached under
// Wine as a test asks: the question says the bin is used where there is one; in the run
// with a bin the folder is in it, whole; in the run without one it is gone for good, and
// the report says its deletion cannot be confirmed (nothing under Wine can tell it went).
TEST_F(PathTest, DeletingTheWindowsWayHandsTheFolderToTheShellsRecycleBin) {
    dialogs::DeleteWayForTesting() = dialogs::DeleteWay::Windows;
    EXPECT_FALSE(dialogs::DeletesForGood());
    static int n = 0;
    const std::wstring name = L"windows-way-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n);
    const std::wstring chosen = scratch + L"\\" + name;
    ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((chosen + L"\\sub").c_str(), nullptr));
    std::ofstream(std::filesystem::path(chosen + L"\\a.txt")) << "the folder's own";
    std::ofstream(std::filesystem::path(chosen + L"\\sub\\b.txt")) << "deeper";
    const Picture before = Snapshot(chosen), scratchBefore = Snapshot(scratch);
    DeleteSeen seen = PlayDelete(chosen);
    EXPECT_NE(seen.question.find(L"回收站不可用时将直接删除"), std::wstring::npos)
        << ::testing::PrintToString(seen.question);
    EXPECT_EQ(seen.shellAsked, 0);
    EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(seen.nodeAfter, -1);
    EXPECT_TRUE(SamePicture(Snapshot(scratch), Without(scratchBefore, L"\\" + name)));
    const std::wstring inBin = RecycleBinHome() + L"\\Trash\\files\\" + name;
    if (RunHasRecycleBin()) {
        EXPECT_EQ(seen.missed, (std::vector<std::string>{"message box OK"})) << ::testing::PrintToString(seen.report);
        EXPECT_TRUE(SamePicture(Snapshot(inBin), before)) << "in the bin: " << ::testing::PrintToString(inBin);
    } else {
        // Deleted for good: the program marked the emptied folder and let go of it.
        EXPECT_TRUE(seen.missed.empty());
        EXPECT_EQ(seen.report, UnconfirmedReport(chosen));
        EXPECT_EQ(GetFileAttributesW((RecycleBinHome() + L"\\Trash").c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// The Windows way (the hold let go, then the shell, which works by name), reached under
// Wine as a test asks. A second thread of the process (another Windows program to the
// system) keeps trying, from the moment the act begins, to move the chosen folder aside in
// its own folder; it succeeds only once the hold is let go, and then moves a stand-in with
// the same file names to its name. In each of 20 runs the report follows what happened:
// the chosen folder moved away is never reported deleted, nor passed over in silence, but
// said to be moved, and where it stands; when it was not moved it is gone: in the run with
// a recycle bin whole in the bin, with nothing reported, in the run without one with the
// report that its deletion cannot be confirmed.
TEST_F(PathTest, DeletingTheWindowsWayNeverReportsTheChosenFolderDeletedWhileItStandsElsewhere) {
    dialogs::DeleteWayForTesting() = dialogs::DeleteWay::Windows;
    const bool bin = RunHasRecycleBin();
    constexpr int kRuns = 20, kFiles = 50;
    int beforeTheShell = 0, whileTheShell = 0, deleted = 0;
    for (int r = 0; r < kRuns; ++r) {
        SCOPED_TRACE(r);
        // A name of its own in the recycle bin.
        const std::wstring name = L"victim-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(r);
        const std::wstring box = scratch + L"\\race" + std::to_wstring(r), chosen = box + L"\\" + name,
                           away = chosen + L".away", standIn = box + L"\\stand-in";
        for (const std::wstring& folder : {box, chosen, standIn}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (int i = 0; i < kFiles; ++i) {
            const std::wstring file = L"\\f" + std::to_wstring(i) + L".txt";
            std::ofstream(std::filesystem::path(chosen + file)) << "the chosen folder's own " << i;
            std::ofstream(std::filesystem::path(standIn + file)) << "stand-in";
        }
        const Picture original = Snapshot(chosen), standInBefore = Snapshot(standIn);
        std::atomic<bool> finished{false}, trying{false}, standInMoved{false};
        std::thread mover;
        dialogs::BeforeTheActForTesting() = [&] {
            mover = std::thread([&] {
                while (!finished) {
                    if (!MoveFileW(chosen.c_str(), away.c_str())) {
                        trying = true;
                        continue;
                    }
                    standInMoved = MoveFileW(standIn.c_str(), chosen.c_str()) != FALSE;
                    return;
                }
            });
            // The act begins once the other program is at it: refused while the hold lasts.
            while (!trying) SwitchToThread();
        };
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        finished = true;
        if (mover.joinable()) mover.join();
        dialogs::BeforeTheActForTesting() = nullptr;
        EXPECT_EQ(seen.shellAsked, 0);
        if (GetFileAttributesW(away.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // Moved away: told so, never as deleted.
            EXPECT_TRUE(seen.missed.empty()) << "nothing reported while the chosen folder stands elsewhere";
            if (seen.report.rfind(L"所选文件夹在选定后已被移动或替换", 0) == 0) {
                // Moved before the shell was called: nothing was deleted.
                ++beforeTheShell;
                EXPECT_TRUE(SamePicture(Snapshot(away), original));
                EXPECT_TRUE(standInMoved);
                EXPECT_TRUE(SamePicture(Snapshot(chosen), standInBefore));
            } else {
                ++whileTheShell;
                EXPECT_EQ(seen.report.rfind(L"所选文件夹未被删除", 0), 0u) << ::testing::PrintToString(seen.report);
                EXPECT_NE(seen.report.find(L"现在位于: " + away + L"\n"), std::wstring::npos)
                    << ::testing::PrintToString(seen.report);
                EXPECT_NE(seen.report.find(chosen), std::wstring::npos) << ::testing::PrintToString(seen.report);
            }
        } else {
            ++deleted;
            if (bin) {
                EXPECT_EQ(seen.missed, (std::vector<std::string>{"message box OK"})) << ::testing::PrintToString(seen.report);
            } else {
                // Deleted for good: the program marked the emptied folder and let go of it.
                EXPECT_TRUE(seen.missed.empty());
                EXPECT_EQ(seen.report, UnconfirmedReport(chosen));
            }
            EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
            EXPECT_EQ(seen.nodeAfter, -1);
            EXPECT_TRUE(SamePicture(Snapshot(standIn), standInBefore));
            if (bin) {
                EXPECT_TRUE(SamePicture(Snapshot(RecycleBinHome() + L"\\Trash\\files\\" + name), original))
                    << "not whole in the bin";
            }
        }
    }
    std::cout << (bin ? "with" : "without") << " a recycle bin: moved before the shell was called " << beforeTheShell
              << ", after " << whileTheShell << ", not moved (deleted) " << deleted << " of " << kRuns << "\n";
}

// The Windows way, with the shell acting on a stand-in: another program swaps the chosen
// folder for a stand-in of the same name right before the shell is called, puts the chosen
// folder back at its name once the shell is done (the stand-in deleted, or in the bin),
// and, while the program reads what became of the folder, moves it into another folder,
// aside in its own folder, or leaves it. The chosen folder stands whole each time, so it is
// never reported deleted: the report says it was not deleted and where it stands where
// that can be told, and the tree keeps its node.
TEST_F(PathTest, DeletingTheWindowsWayReportsTheChosenFolderDeletedOnlyOnEvidence) {
    dialogs::DeleteWayForTesting() = dialogs::DeleteWay::Windows;
    struct Case {
        const char* what;
        std::wstring moveTo;  // below the box, where the chosen folder goes; empty: it stays
        std::wstring report;  // how the report begins, the box written as %
    } cases[] = {
        {"moved into another folder", L"\\elsewhere\\victim",
         L"所选文件夹未被删除 (其中的内容可能已删除一部分): 删除时它已被其他程序移走, 移到了何处无法得知"},
        {"moved aside in its own folder", L"\\victim.aside",
         L"所选文件夹未被删除 (其中的内容可能已删除一部分): 删除时它已被其他程序移走, 现在位于: %\\victim.aside"},
        {"left at its name", L"", L"文件夹未能删除, 其中的内容可能已删除一部分: %\\victim\n其中仍有 "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring box = scratch + L"\\shell" + std::to_wstring(++n), chosen = box + L"\\victim",
                           standIn = box + L"\\stand-in", hidden = box + L"\\hidden";
        for (const std::wstring& folder : {box, chosen, standIn, box + L"\\elsewhere"})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (int i = 0; i < 5; ++i) {
            const std::wstring file = L"\\f" + std::to_wstring(i) + L".txt";
            std::ofstream(std::filesystem::path(chosen + file)) << "the chosen folder's own " << i;
            std::ofstream(std::filesystem::path(standIn + file)) << "stand-in";
        }
        const Picture original = Snapshot(chosen);
        bool swapped = false, putBack = false, moved = false;
        dialogs::ShellStepForTesting() = [&](dialogs::ShellStep step) {
            switch (step) {
                case dialogs::ShellStep::BeforeTheShell:
                    swapped = MoveFileW(chosen.c_str(), hidden.c_str()) && MoveFileW(standIn.c_str(), chosen.c_str());
                    break;
                case dialogs::ShellStep::AfterTheShell: putBack = MoveFileW(hidden.c_str(), chosen.c_str()); break;
                case dialogs::ShellStep::WhileTheOutcomeIsRead:
                    moved = c.moveTo.empty() || MoveFileW(chosen.c_str(), (box + c.moveTo).c_str());
                    break;
                case dialogs::ShellStep::AfterItsOwnMark: break;
            }
        };
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        dialogs::ShellStepForTesting() = nullptr;
        ASSERT_TRUE(swapped && putBack && moved) << "swapped " << swapped << ", put back " << putBack << ", moved " << moved;
        const std::wstring standsAt = c.moveTo.empty() ? chosen : box + c.moveTo;
        EXPECT_TRUE(SamePicture(Snapshot(standsAt), original)) << "the chosen folder does not stand whole";
        EXPECT_EQ(GetFileAttributesW(standIn.c_str()), INVALID_FILE_ATTRIBUTES) << "the shell left the stand-in";
        EXPECT_TRUE(seen.missed.empty()) << "nothing reported: told as deleted while it stands";
        std::wstring expected = c.report;
        if (const size_t at = expected.find(L'%'); at != std::wstring::npos) expected.replace(at, 1, box);
        EXPECT_EQ(seen.report.rfind(expected, 0), 0u) << ::testing::PrintToString(seen.report);
        EXPECT_GT(seen.nodeAfter, 0) << "the tree dropped the chosen folder's node";
    }
}

// The Windows way on drive T: (another file system than the recycle bin: the shell deletes
// for good). The shell empties the chosen folder and marks it, which under Wine leaves it
// at its name while the program's watch holds it; the program marks it too, and right then,
// before it lets go, another program moves it: from Linux (which no hold binds) aside in
// its own folder or into another folder, or, having it open letting it be deleted, aside
// itself. The folder then stands emptied where it was moved, and is never reported deleted:
// the report names where it stands where its folder shows it, and otherwise says that it is
// gone from its place but that its deletion cannot be confirmed.
TEST_F(PathTest, DeletingTheWindowsWayNeverReportsAFolderMovedAsItWouldGoDeleted) {
    dialogs::DeleteWayForTesting() = dialogs::DeleteWay::Windows;
    ASSERT_NE(GetFileAttributesW(L"T:\\"), INVALID_FILE_ATTRIBUTES) << "drive T: is mapped by scripts/test";
    const std::wstring moved = L"所选文件夹未被删除 (其中的内容可能已删除一部分): 删除时它已被其他程序移走, 现在位于: ";
    struct Case {
        const char* what;
        std::wstring moveTo;  // below the box
        bool fromLinux;
        std::wstring report;  // how the report begins, the box written as %
    } cases[] = {
        {"renamed from Linux in its own folder", L"\\victim.aside", true, moved + L"%\\victim.aside\n"},
        {"moved from Linux into another folder", L"\\elsewhere\\victim", true, UnconfirmedReport(L"%\\victim")},
        {"renamed in its own folder by another program that has it open", L"\\victim.aside", false,
         moved + L"%\\victim.aside\n"},
    };
    const std::wstring base = L"T:\\tavrin-marked-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring box = base + L"\\" + std::to_wstring(++n), chosen = box + L"\\victim",
                           to = box + c.moveTo, done = box + L"\\moved.done";
        for (const std::wstring& folder : {box, chosen, box + L"\\elsewhere"})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (int i = 0; i < 5; ++i)
            std::ofstream(std::filesystem::path(chosen + L"\\f" + std::to_wstring(i) + L".txt")) << "the folder's own";
        HANDLE other = INVALID_HANDLE_VALUE;
        if (!c.fromLinux) {
            other = CreateFileW(chosen.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            ASSERT_NE(other, INVALID_HANDLE_VALUE);
        }
        // Written as bytes: a stream in text mode ends its lines with CR.
        WriteBytes(box + L"\\mover.sh", "mv '" + win::UnixFileName(chosen) + "' '" + win::UnixFileName(to) +
                                             "'; touch '" + win::UnixFileName(done) + "'\n");
        bool marked = false, movedThen = false;
        dialogs::ShellStepForTesting() = [&](dialogs::ShellStep step) {
            if (step != dialogs::ShellStep::AfterItsOwnMark) return;
            marked = true;
            if (c.fromLinux) {
                RunUnix(L"Z:\\bin\\sh", "\"" + win::UnixFileName(box + L"\\mover.sh") + "\"");
                movedThen = AwaitPresence(done, true);
            } else {
                movedThen = MoveFileW(chosen.c_str(), to.c_str()) != FALSE;
            }
        };
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        dialogs::ShellStepForTesting() = nullptr;
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        ASSERT_TRUE(marked) << "the program never marked the folder itself: the shell did not delete it for good";
        ASSERT_TRUE(movedThen);
        EXPECT_NE(GetFileAttributesW(to.c_str()), INVALID_FILE_ATTRIBUTES) << "the moved folder does not stand";
        EXPECT_TRUE(SamePicture(Snapshot(to), Picture{})) << "the moved folder is not the emptied one";
        EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_TRUE(seen.missed.empty()) << "nothing reported: told as deleted while it stands";
        std::wstring expected = c.report;
        if (const size_t at = expected.find(L'%'); at != std::wstring::npos) expected.replace(at, 1, box);
        EXPECT_EQ(seen.report.rfind(expected, 0), 0u) << ::testing::PrintToString(seen.report);
    }
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(base), ec);
}

// The chosen folder open in another program that lets it be deleted: all it held goes, and
// the report says it is marked for deletion, not that the delete failed; it goes when the
// other program lets go of it. So with the program's own delete, and with the Windows way
// on drive T: (another file system than the recycle bin: the shell deletes for good), there
// also with the folder open for its attributes only, which no sharing weighs.
TEST_F(PathTest, AFolderAnotherProgramHasOpenIsReportedMarkedAndGoesWhenLetGo) {
    ASSERT_NE(GetFileAttributesW(L"T:\\"), INVALID_FILE_ATTRIBUTES) << "drive T: is mapped by scripts/test";
    struct Case {
        const char* what;
        dialogs::DeleteWay way;
        DWORD access;
    } cases[] = {
        {"the program's own delete", dialogs::DeleteWay::AsTheSystemSays, FILE_LIST_DIRECTORY},
        {"the Windows way", dialogs::DeleteWay::Windows, FILE_LIST_DIRECTORY},
        {"the Windows way, open for its attributes only", dialogs::DeleteWay::Windows, FILE_READ_ATTRIBUTES},
    };
    const std::wstring base = L"T:\\tavrin-held-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs::DeleteWayForTesting() = c.way;
        const bool windowsWay = c.way == dialogs::DeleteWay::Windows;
        const std::wstring box = windowsWay ? base + L"\\" + std::to_wstring(++n) : scratch;
        const std::wstring chosen = box + L"\\gamma";
        if (windowsWay) {
            for (const std::wstring& folder : {box, chosen}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        }
        std::ofstream(std::filesystem::path(chosen + L"\\g.txt")) << "the folder's own";
        HANDLE other = CreateFileW(chosen.c_str(), c.access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        const bool thereWhileOpen = GetFileAttributesW(chosen.c_str()) != INVALID_FILE_ATTRIBUTES;
        const bool fileThere = GetFileAttributesW((chosen + L"\\g.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
        CloseHandle(other);
        EXPECT_TRUE(seen.missed.empty());
        EXPECT_EQ(seen.report, L"文件夹已标记为删除, 但正被其他程序打开, 该程序关闭它后才会消失: " + chosen);
        EXPECT_TRUE(thereWhileOpen);
        EXPECT_FALSE(fileThere);
        EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES) << "gone once let go";
    }
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(base), ec);
}

// Another program puts a file into the chosen folder once the delete has begun: the delete
// stops there and says the file was put in meanwhile (Wine's listing through a handle
// listed before never shows it, which once read as content the program cannot see).
TEST_F(PathTest, DeletingStopsAtAFilePutInMeanwhileAndSaysSo) {
    const std::wstring chosen = scratch + L"\\gamma", late = chosen + L"\\late.txt";
    constexpr int kFiles = 1000;
    std::vector<std::wstring> files;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(chosen + L"\\f" + std::to_wstring(i) + L".txt");
        std::ofstream(std::filesystem::path(files.back())) << "file " << i;
    }
    std::atomic<bool> finished{false}, put{false};
    std::thread writer([&] {
        auto present = [](const std::wstring& f) { return GetFileAttributesW(f.c_str()) != INVALID_FILE_ATTRIBUTES; };
        while (!finished && std::all_of(files.begin(), files.end(), present)) SwitchToThread();
        HANDLE f = CreateFileW(late.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return;
        put = true;
        CloseHandle(f);
    });
    DeleteSeen seen = PlayDelete(chosen);
    finished = true;
    writer.join();
    ASSERT_TRUE(put) << "the file was not put in while the delete ran";
    EXPECT_TRUE(seen.missed.empty());
    EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除, 删除停在: " + late + L"\n在删除过程中被放入", 0), 0u)
        << ::testing::PrintToString(seen.report);
    EXPECT_NE(GetFileAttributesW(late.c_str()), INVALID_FILE_ATTRIBUTES);
}

// As the program's own delete begins, with the last check done, another program renames a
// folder inside the chosen one (or one below it) and may move a folder from beside the
// chosen one in under the old name. The delete goes only into what the check saw: the
// folder moved in keeps all its files, nothing of the folder where the change was made is
// deleted, and the report names the entry and says what became of it.
TEST_F(PathTest, DeletingGoesOnlyIntoWhatTheCheckSawWhenAFolderIsRenamedOrReplacedAsTheActBegins) {
    if (!dialogs::DeletesForGood()) GTEST_SKIP() << "the program deletes the tree itself under Wine only";
    const wchar_t* const replaced = L"在删除开始后被替换 (名称相同, 已不是检查时的那一个";
    struct Case {
        const char* what;
        std::wstring folder;   // below the chosen folder: the one moved away
        std::wstring movedTo;  // below the box holding the chosen folder
        bool standIn;          // the folder from beside moved in under its name
        std::wstring stopAt;   // below the chosen folder: where the report says the delete stopped
        std::wstring why;      // and what it says happened there
    } cases[] = {
        {"a folder renamed", L"\\zsub", L"\\victim\\zsub.away", false, L"\\zsub.away",
         L"在删除开始后被改名 (检查时名为 zsub), 未删除"},
        {"a folder renamed, another moved in under its name", L"\\zsub", L"\\victim\\zsub.away", true, L"\\zsub",
         replaced + std::wstring(L"; 检查时的那一个现名为 zsub.away), 未删除")},
        {"a folder moved out, another moved in under its name", L"\\zsub", L"\\gone", true, L"\\zsub",
         replaced + std::wstring(L"), 未删除")},
        {"a folder deeper down renamed, another moved in under its name", L"\\zsub\\inner",
         L"\\victim\\zsub\\inner.away", true, L"\\zsub\\inner",
         replaced + std::wstring(L"; 检查时的那一个现名为 inner.away), 未删除")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring box = scratch + L"\\box" + std::to_wstring(++n), chosen = box + L"\\victim",
                           outside = box + L"\\outside";
        for (const std::wstring& folder : {box, chosen, chosen + L"\\zsub", chosen + L"\\zsub\\inner", outside})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        for (const wchar_t* file : {L"\\a.txt", L"\\b.txt", L"\\zsub\\z.txt", L"\\zsub\\inner\\i.txt"})
            std::ofstream(std::filesystem::path(chosen + file)) << "the chosen folder's own";
        for (int i = 0; i < 3; ++i)
            std::ofstream(std::filesystem::path(outside + L"\\o" + std::to_wstring(i) + L".txt")) << "outside " << i;
        const Picture outsideBefore = Snapshot(outside);
        // The chosen folder as the change leaves it (it is held meanwhile, and cannot be
        // listed then): the folder's entries under their new names, the folder from beside
        // under its old one.
        Picture changed;
        const std::wstring inside = L"\\victim";
        for (const auto& [entry, bytes] : Snapshot(chosen)) {
            if (entry != c.folder && entry.rfind(c.folder + L"\\", 0) != 0) changed[entry] = bytes;
            else if (c.movedTo.rfind(inside + L"\\", 0) == 0)
                changed[c.movedTo.substr(inside.size()) + entry.substr(c.folder.size())] = bytes;
        }
        if (c.standIn) {
            changed[c.folder] = "<dir>";
            for (const auto& [entry, bytes] : outsideBefore) changed[c.folder + entry] = bytes;
        }
        // Nothing of the folder the change was made in is deleted.
        const std::wstring changedIn = c.folder.substr(0, c.folder.find_last_of(L'\\'));
        auto within = [&](const Picture& picture) {
            Picture out;
            for (const auto& [entry, bytes] : picture)
                if (entry.rfind(changedIn + L"\\", 0) == 0) out[entry] = bytes;
            return out;
        };
        bool moved = false;
        dialogs::BeforeTheActForTesting() = [&] {
            moved = MoveFileW((chosen + c.folder).c_str(), (box + c.movedTo).c_str()) &&
                    (!c.standIn || MoveFileW(outside.c_str(), (chosen + c.folder).c_str()));
        };
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        dialogs::BeforeTheActForTesting() = nullptr;
        ASSERT_TRUE(moved) << "the folder was not moved as the act began";
        EXPECT_TRUE(seen.missed.empty());
        EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除, 删除停在: " + chosen + c.stopAt + L"\n" + c.why + L"\n", 0), 0u)
            << ::testing::PrintToString(seen.report);
        EXPECT_EQ(seen.shellAsked, 0);
        if (c.standIn) {
            EXPECT_TRUE(SamePicture(Snapshot(chosen + c.folder), outsideBefore)) << "the folder moved in lost files";
        }
        EXPECT_EQ(within(Snapshot(chosen)), within(changed)) << "the delete went into the folder where the change was made";
        EXPECT_FALSE(within(changed).empty());
        EXPECT_GT(seen.nodeAfter, 0);
    }
}

// Between the last check and the act another program deletes an entry of the chosen folder
// and makes one anew under its name (and may give the new file a second name), or moves in
// under that name a file made beside it, or adds a second name (a link) to a file. On ext4
// (a file system of the fixture's own) the file made anew is given the number of the one
// deleted at once, so the number alone would take it for the one the check saw; each
// change is made again until that was seen. The delete stops at the entry, telling it as
// replaced (or, for the link, as a new link to a file that still stands: never a file
// made anew and then linked), and every entry made anew stays.
TEST_F(PathTest, DeletingStopsAtAnEntryMadeAnewOrLinkedAfterTheCheckEvenUnderTheNumberItSaw) {
    if (const std::optional<std::string> why = WhyNotOnExt4()) GTEST_SKIP() << *why;
    const std::wstring ext4 = kExt4;
    ASSERT_NE(GetFileAttributesW((ext4 + L"\\on-ext4.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the ext4 file system is mounted by the CTest entry path_hostile_folders";
    auto write = [](const std::wstring& file, const char* text) { std::ofstream(std::filesystem::path(file)) << text; };
    auto read = [](const std::wstring& file) {
        std::ifstream in{std::filesystem::path(file)};
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const wchar_t* const replaced = L"替换";
    struct Case {
        const char* what;
        std::wstring root;  // where the chosen folder is made
        // The change, made in the chosen folder (beside: a folder beside it); true when
        // an entry made anew has the number of one the check saw.
        std::function<bool(const std::wstring& chosen, const std::wstring& beside)> change;
        std::vector<std::wstring> stops;  // below the chosen folder: where the delete may stop
        std::wstring why;                 // part of what the report says of it
        std::map<std::wstring, std::string> made;  // below the chosen folder: the entries made anew
        bool reuses;
    } cases[] = {
        {"a file deleted and made anew under its name", ext4,
         [&](const std::wstring& chosen, const std::wstring&) {
             const auto was = dialogs::IdentityOf(chosen + L"\\a.txt");
             DeleteFileW((chosen + L"\\a.txt").c_str());
             write(chosen + L"\\a.txt", "made anew");
             return was && dialogs::IdentityOf(chosen + L"\\a.txt") == was;
         },
         {L"\\a.txt"}, replaced, {{L"\\a.txt", "made anew"}}, true},
        {"a file deleted and made anew under its name, then given a second name", ext4,
         [&](const std::wstring& chosen, const std::wstring&) {
             const auto was = dialogs::IdentityOf(chosen + L"\\a.txt");
             DeleteFileW((chosen + L"\\a.txt").c_str());
             write(chosen + L"\\a.txt", "made anew");
             const bool reused = was && dialogs::IdentityOf(chosen + L"\\a.txt") == was;
             CreateHardLinkW((chosen + L"\\c.txt").c_str(), (chosen + L"\\a.txt").c_str(), nullptr);
             return reused;
         },
         {L"\\a.txt"}, replaced, {{L"\\a.txt", "made anew"}, {L"\\c.txt", "made anew"}}, true},
        {"a subfolder deleted and made again with a file", ext4,
         [&](const std::wstring& chosen, const std::wstring&) {
             const auto sub = dialogs::IdentityOf(chosen + L"\\sub");
             const auto x = dialogs::IdentityOf(chosen + L"\\sub\\x.txt");
             DeleteFileW((chosen + L"\\sub\\x.txt").c_str());
             RemoveDirectoryW((chosen + L"\\sub").c_str());
             CreateDirectoryW((chosen + L"\\sub").c_str(), nullptr);
             write(chosen + L"\\sub\\x.txt", "made anew");
             return (sub && dialogs::IdentityOf(chosen + L"\\sub") == sub) ||
                    (x && dialogs::IdentityOf(chosen + L"\\sub\\x.txt") == x);
         },
         {L"\\sub", L"\\sub\\x.txt"}, replaced, {{L"\\sub\\x.txt", "made anew"}}, true},
        {"a file made beside with a freed number, moved in under its name", ext4,
         [&](const std::wstring& chosen, const std::wstring& beside) {
             const auto was = dialogs::IdentityOf(chosen + L"\\a.txt");
             DeleteFileW((chosen + L"\\a.txt").c_str());
             write(beside + L"\\new.txt", "made anew");
             const bool reused = was && dialogs::IdentityOf(beside + L"\\new.txt") == was;
             MoveFileW((beside + L"\\new.txt").c_str(), (chosen + L"\\a.txt").c_str());
             return reused;
         },
         {L"\\a.txt"}, replaced, {{L"\\a.txt", "made anew"}}, true},
        {"a link to a file added", scratch,
         [&](const std::wstring& chosen, const std::wstring&) {
             return CreateHardLinkW((chosen + L"\\c.txt").c_str(), (chosen + L"\\a.txt").c_str(), nullptr) != FALSE;
         },
         {L"\\c.txt"}, L"在删除开始后被加入: 它是 a.txt 的新链接 (a.txt 仍在, 两个名称是同一个文件), 未删除",
         {{L"\\a.txt", "the chosen folder's own"}, {L"\\c.txt", "the chosen folder's own"}}, false},
    };
    static int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TryUntilReused(c.what, c.reuses, [&](bool& reused) {
            const std::wstring box = c.root + L"\\anew" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(++n),
                               chosen = box + L"\\victim", beside = box + L"\\beside";
            for (const std::wstring& folder : {box, chosen, chosen + L"\\sub", beside})
                ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            for (const wchar_t* file : {L"\\a.txt", L"\\b.txt", L"\\sub\\x.txt"})
                write(chosen + file, "the chosen folder's own");
            bool changed = false;
            dialogs::BeforeTheActForTesting() = [&] {
                reused = c.change(chosen, beside);
                changed = true;
            };
            const dialogs::DeleteOutcome outcome = dialogs::deletetest::Delete(chosen);
            dialogs::BeforeTheActForTesting() = nullptr;
            ASSERT_TRUE(changed) << "the delete ended before its act: " << ::testing::PrintToString(outcome.refusal);
            EXPECT_EQ(outcome.kind, dialogs::DeleteOutcome::Stopped)
                << ::testing::PrintToString(outcome.refusal + outcome.why);
            EXPECT_TRUE(std::any_of(c.stops.begin(), c.stops.end(),
                                    [&](const std::wstring& at) { return outcome.stoppedAt == chosen + at; }))
                << ::testing::PrintToString(outcome.stoppedAt);
            EXPECT_NE(outcome.why.find(c.why), std::wstring::npos) << ::testing::PrintToString(outcome.why);
            for (const auto& [entry, text] : c.made) EXPECT_EQ(read(chosen + entry), text) << "lost: " << entry;
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(box), ec);
        });
    }
}

// Two names of one file in two folders inside the chosen one (as a folder of hard-link
// snapshots holds them): once the delete has removed one, another program writes to the
// other, or deletes it and makes a file anew there (on ext4 under the number the two names
// had, made again until that was seen). The delete's own removal moved the file's change
// time on, and the delete still tells it from a change made after: it stops at the other
// name, telling it as changed or replaced, and what was written there stays. With nothing
// changed, a read-only file under three such names (two in one folder) is deleted with the
// rest.
TEST_F(PathTest, DeletingStopsAtAnotherNameOfAFileChangedAfterTheDeleteRemovedOne) {
    if (const std::optional<std::string> why = WhyNotOnExt4()) GTEST_SKIP() << *why;
    const std::wstring ext4 = kExt4;
    ASSERT_NE(GetFileAttributesW((ext4 + L"\\on-ext4.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the ext4 file system is mounted by the CTest entry path_hostile_folders";
    struct Case {
        const char* what;
        // The change made at the other name, if any; true when a file made anew there has
        // the number the two names had (`was`).
        std::function<bool(const std::wstring& other, const std::optional<dialogs::FileIdentity>& was)> change;
        std::string text;  // what the other name holds afterwards
        bool reuses;
    } cases[] = {
        {"nothing changed, the file read-only, a third name beside the first", nullptr, "", false},
        {"the other name written to",
         [](const std::wstring& other, const std::optional<dialogs::FileIdentity>&) {
             std::ofstream(std::filesystem::path(other), std::ios::app) << ", written after";
             return false;
         },
         "both names' own, written after", false},
        {"the other name deleted and made anew",
         [](const std::wstring& other, const std::optional<dialogs::FileIdentity>& was) {
             DeleteFileW(other.c_str());
             WriteBytes(other, "made anew");
             return was && dialogs::IdentityOf(other) == was;
         },
         "made anew", true},
    };
    static int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TryUntilReused(c.what, c.reuses, [&](bool& reused) {
            const std::wstring box = ext4 + L"\\names" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                     std::to_wstring(++n),
                               chosen = box + L"\\victim", first = chosen + L"\\a\\a0", second = chosen + L"\\b\\a2";
            for (const std::wstring& folder : {box, chosen, chosen + L"\\a", chosen + L"\\b"})
                ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            WriteBytes(first, "both names' own");
            ASSERT_TRUE(CreateHardLinkW(second.c_str(), first.c_str(), nullptr));
            if (!c.change) {
                ASSERT_TRUE(CreateHardLinkW((chosen + L"\\a\\a1").c_str(), first.c_str(), nullptr));
                ASSERT_TRUE(SetFileAttributesW(first.c_str(), FILE_ATTRIBUTE_READONLY));
            }
            for (const wchar_t* file : {L"\\f.txt", L"\\a\\f.txt", L"\\b\\f.txt"})
                WriteBytes(chosen + file, "a file of its own");
            const std::optional<dialogs::FileIdentity> was = dialogs::IdentityOf(first);
            // Whichever name the delete removes first, the change is made at the other.
            std::wstring other;
            dialogs::AfterEachRemovalForTesting() = [&](const std::wstring& file) {
                if (!other.empty() || (file != first && file != second)) return;
                other = file == first ? second : first;
                if (c.change) reused = c.change(other, was);
            };
            const dialogs::DeleteOutcome outcome = dialogs::deletetest::Delete(chosen);
            dialogs::AfterEachRemovalForTesting() = nullptr;
            ASSERT_FALSE(other.empty()) << "neither name was removed: "
                                        << ::testing::PrintToString(outcome.refusal + outcome.why);
            if (!c.change) {
                EXPECT_EQ(outcome.kind, dialogs::DeleteOutcome::Deleted)
                    << ::testing::PrintToString(outcome.stoppedAt + L": " + outcome.why);
                EXPECT_FALSE(dialogs::deletetest::Exists(chosen));
            } else {
                EXPECT_EQ(outcome.kind, dialogs::DeleteOutcome::Stopped) << ::testing::PrintToString(outcome.why);
                EXPECT_EQ(outcome.stoppedAt, other);
                EXPECT_NE(outcome.why.find(L"替换"), std::wstring::npos) << ::testing::PrintToString(outcome.why);
                EXPECT_EQ(FileBytes(other), c.text) << "lost: what was written at the other name";
            }
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(box), ec);
        });
    }
}

// A read-only file the delete removed, and at once a file made anew at its name (on ext4
// under the number it had, made again until that was seen): the delete gives the read-only
// mark back only to the file it took it from, so the file made anew keeps its attributes
// and its content, and the delete stops there telling it as put in, not as a file it
// removed that stayed for a cause it cannot tell.
TEST_F(PathTest, AFileMadeAnewWhereTheDeleteRemovedAReadOnlyOneIsLeftAsItIsAndToldSo) {
    if (const std::optional<std::string> why = WhyNotOnExt4()) GTEST_SKIP() << *why;
    const std::wstring ext4 = kExt4;
    ASSERT_NE(GetFileAttributesW((ext4 + L"\\on-ext4.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the ext4 file system is mounted by the CTest entry path_hostile_folders";
    int n = 0;
    TryUntilReused("a read-only file made anew", true, [&](bool& reused) {
        const std::wstring box = ext4 + L"\\readonly" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(++n),
                           chosen = box + L"\\victim", file = chosen + L"\\ro.txt";
        for (const std::wstring& folder : {box, chosen}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteBytes(file, "read-only");
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        for (const wchar_t* other : {L"\\f0.txt", L"\\f1.txt"}) WriteBytes(chosen + other, "a file of its own");
        const std::optional<dialogs::FileIdentity> was = dialogs::IdentityOf(file);
        DWORD made = INVALID_FILE_ATTRIBUTES;
        dialogs::AfterEachRemovalForTesting() = [&](const std::wstring& removed) {
            if (removed != file || made != INVALID_FILE_ATTRIBUTES) return;
            WriteBytes(file, "made anew");
            made = GetFileAttributesW(file.c_str());
            reused = was && dialogs::IdentityOf(file) == was;
        };
        const dialogs::DeleteOutcome outcome = dialogs::deletetest::Delete(chosen);
        dialogs::AfterEachRemovalForTesting() = nullptr;
        const DWORD attributes = GetFileAttributesW(file.c_str());
        ASSERT_NE(made, INVALID_FILE_ATTRIBUTES)
            << "no file was made anew: " << ::testing::PrintToString(outcome.refusal + outcome.why);
        EXPECT_EQ(made & FILE_ATTRIBUTE_READONLY, 0u);
        EXPECT_EQ(attributes, made) << "the attributes of the file made anew were changed";
        EXPECT_EQ(FileBytes(file), "made anew");
        EXPECT_EQ(outcome.kind, dialogs::DeleteOutcome::Stopped) << ::testing::PrintToString(outcome.why);
        EXPECT_EQ(outcome.stoppedAt, file);
        EXPECT_TRUE(outcome.why.find(L"放入") != std::wstring::npos || outcome.why.find(L"替换") != std::wstring::npos)
            << ::testing::PrintToString(outcome.why);
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(box), ec);
    });
}

// A file another program holds open, letting it be deleted: the delete marks it and goes
// on, and it stays until that program lets go. Written to by that program once the delete
// has let go of it, it is not as the delete left it, and nothing tells whether it is that
// file or one made anew at its name: the stop says what was seen, that it was changed or
// replaced and is held open, never that it was put in after the delete began. Unchanged,
// it is told as marked. Either way it goes once that program lets go.
TEST_F(PathTest, AFileHeldOpenAndWrittenToAfterTheDeleteMarkedItIsToldAsSeen) {
    if (!dialogs::DeletesForGood()) GTEST_SKIP() << "the program deletes the tree itself under Wine only";
    const struct {
        const char* what;
        bool written;
        const wchar_t* why;  // how the stop's reason begins
    } cases[] = {
        {"left as it was", false, L"已标记为删除, 但正被其他程序打开"},
        {"written to", true, L"删除后被改动或替换, 正被其他程序打开"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring chosen = scratch + L"\\held" + std::to_wstring(++n), file = chosen + L"\\held.txt";
        ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
        WriteBytes(file, "its own");
        for (const wchar_t* other : {L"\\f0.txt", L"\\f1.txt"}) WriteBytes(chosen + other, "a file of its own");
        HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        auto changeTime = [&] {
            FILE_BASIC_INFO basic{};
            return GetFileInformationByHandleEx(held, FileBasicInfo, &basic, sizeof(basic)) ? basic.ChangeTime.QuadPart
                                                                                             : -1;
        };
        bool changed = false;
        dialogs::AfterEachRemovalForTesting() = [&](const std::wstring& removed) {
            if (removed != file || !c.written) return;
            // Written until its change time moves on: the file system stamps it by steps of
            // its clock, a whole second on some.
            const long long before = changeTime();
            for (const ULONGLONG until = GetTickCount64() + 30000; !changed && GetTickCount64() < until;) {
                DWORD wrote = 0;
                SetFilePointer(held, 0, nullptr, FILE_END);
                WriteFile(held, ", written after", 15, &wrote, nullptr);
                changed = changeTime() != before;
                if (!changed) Sleep(20);
            }
        };
        const dialogs::DeleteOutcome outcome = dialogs::deletetest::Delete(chosen);
        dialogs::AfterEachRemovalForTesting() = nullptr;
        const bool thereWhileHeld = GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
        CloseHandle(held);
        if (c.written) ASSERT_TRUE(changed) << "the file's change time never moved on";
        EXPECT_EQ(outcome.kind, dialogs::DeleteOutcome::Stopped) << ::testing::PrintToString(outcome.why);
        EXPECT_EQ(outcome.stoppedAt, file);
        EXPECT_EQ(outcome.why.rfind(c.why, 0), 0u) << ::testing::PrintToString(outcome.why);
        EXPECT_EQ(outcome.why.find(L"删除开始时还不在"), std::wstring::npos) << ::testing::PrintToString(outcome.why);
        EXPECT_TRUE(thereWhileHeld);
        EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES) << "not gone once let go";
    }
}

// As the act begins a Linux program (not bound by the program's holds) moves the chosen
// folder away and puts something else at its name: a folder, or a link to a folder
// outside; or moves it into another folder. The delete stops, and its report says where
// what it left lies: under the folder's new name where it still lies in its own folder,
// else that the chosen path no longer leads to it; never that it still lies at the
// chosen path.
TEST_F(PathTest, AStopNamesWhereTheRestLiesWhenTheChosenPathNoLongerLeadsToTheFolder) {
    if (!dialogs::DeletesForGood()) GTEST_SKIP() << "the program deletes the tree itself under Wine only";
    const wchar_t* const closing = L"\n停下前已删除的内容无法恢复, ";
    struct Case {
        const char* what;
        std::string move;  // a shell command: $v the chosen folder, $b the folder it lies in
        std::wstring at;   // below the folder it lay in: where it lies now, empty when the report cannot tell
    } cases[] = {
        {"renamed, a folder made at its name", "mv \"$v\" \"$b/away\" && mkdir \"$v\"", L"\\away"},
        {"renamed, a link to a folder outside put at its name",
         "mv \"$v\" \"$b/away\" && ln -s \"$b/outside\" \"$v\"", L"\\away"},
        {"moved into another folder, a folder made at its name",
         "mv \"$v\" \"$b/elsewhere/victim\" && mkdir \"$v\"", L""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring box = scratch + L"\\lies" + std::to_wstring(++n), chosen = box + L"\\victim",
                           done = box + L"\\moved.done";
        for (const std::wstring& folder : {box, chosen, chosen + L"\\sub", box + L"\\outside", box + L"\\elsewhere"})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteBytes(chosen + L"\\own.txt", "the folder's own");
        WriteBytes(chosen + L"\\sub\\own.txt", "the folder's own");
        const std::string b = win::UnixFileName(box);
        ASSERT_FALSE(b.empty());
        // Written as bytes: a stream in text mode ends its lines with CR.
        WriteBytes(box + L"\\mover.sh", "b='" + b + "'; v=\"$b/victim\"; " + c.move + "; touch \"$b/moved.done\"\n");
        dialogs::BeforeTheActForTesting() = [&] {
            RunUnix(L"Z:\\bin\\sh", "\"" + win::UnixFileName(box + L"\\mover.sh") + "\"");
            EXPECT_TRUE(AwaitPresence(done, true)) << "the move did not end";
        };
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        dialogs::BeforeTheActForTesting() = nullptr;
        const std::wstring lies = c.at.empty() ? box + L"\\elsewhere\\victim" : box + c.at;
        const std::string own = FileBytes(lies + L"\\sub\\own.txt");
        RunUnix(L"Z:\\bin\\rm", "-rf \"" + b + "\"");
        EXPECT_TRUE(AwaitPresence(box, false)) << "the scratch folder was not taken away";
        EXPECT_TRUE(seen.missed.empty()) << "no report: the delete was told done";
        EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除, 删除停在: " + chosen + L"\n", 0), 0u)
            << ::testing::PrintToString(seen.report);
        const std::wstring rest =
            c.at.empty() ? L"其余内容已不在 " + chosen + L" (所选文件夹已被移走, 该路径处已不是它), 现在位于何处无法得知"
                         : L"其余内容仍在: " + box + c.at + L" (所选文件夹已被移到这里, " + chosen + L" 处已不是它)";
        EXPECT_TRUE(seen.report.ends_with(closing + rest)) << ::testing::PrintToString(seen.report);
        EXPECT_EQ(seen.report.find(L"其余内容仍在: " + chosen), std::wstring::npos)
            << ::testing::PrintToString(seen.report);
        EXPECT_EQ(own, "the folder's own") << "what was left is not where the report says";
    }
}

// A second thread (another Windows program to the system) tries to rename the folders
// above the chosen one: once as the act begins, with the last check done, and once more
// while the act runs, after the chosen folder has lost an entry. Each way a delete
// goes, every rename is refused and the delete ends whole, with no report.
TEST_F(PathTest, TheFoldersAboveCannotBeMovedWhileTheChosenOneIsDeleted) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        dialogs::DeleteWayForTesting() = way.way;
        const std::wstring box = scratch + L"\\box" + way.suffix, above = box + L"\\a", chosen = above + L"\\victim";
        for (const std::wstring& folder : {box, above, chosen, chosen + L"\\sub"})
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        constexpr int kFiles = 300;
        for (int i = 0; i < kFiles; ++i)
            std::ofstream(std::filesystem::path(chosen + (i % 2 ? L"\\sub" : L"") + L"\\f" + std::to_wstring(i) + L".txt"))
                << "file " << i;
        // Some of the folder's first entries: one of them goes early in the act, whatever
        // order the system lists them in.
        std::vector<std::wstring> early;
        for (int i = 0; i < 20; i += 2) early.push_back(chosen + L"\\f" + std::to_wstring(i) + L".txt");
        std::atomic<int> refused{0}, moved{0}, midway{0};
        // One try of every rename; a rename that went through is undone at once.
        auto tryRenames = [&] {
            for (const std::wstring& folder : {above, box}) {
                const std::wstring away = folder + L"-moved";
                if (MoveFileExW(folder.c_str(), away.c_str(), 0)) {
                    ++moved;
                    MoveFileExW(away.c_str(), folder.c_str(), 0);
                } else {
                    ++refused;
                }
            }
        };
        std::thread other;
        std::atomic<bool> begun{false}, finished{false};
        dialogs::BeforeTheActForTesting() = [&] {
            other = std::thread([&] {
                tryRenames();
                begun = true;
                auto present = [](const std::wstring& f) { return GetFileAttributesW(f.c_str()) != INVALID_FILE_ATTRIBUTES; };
                while (!finished && std::all_of(early.begin(), early.end(), present)) SwitchToThread();
                // Counted only while the act still runs: entries of the folder are left.
                if (!finished && present(chosen + L"\\sub")) {
                    tryRenames();
                    if (present(chosen + L"\\sub")) ++midway;
                }
            });
            while (!begun) SwitchToThread();
        };
        dialogs::StartPath() = above;
        DeleteSeen seen = PlayDelete(chosen);
        finished = true;
        if (other.joinable()) other.join();
        dialogs::BeforeTheActForTesting() = nullptr;
        EXPECT_EQ(moved, 0) << "a folder above was moved while the chosen one was deleted";
        EXPECT_GE(refused, 2);
        EXPECT_EQ(seen.missed, (std::vector<std::string>{"message box OK"})) << ::testing::PrintToString(seen.report);
        EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(GetFileAttributesW(above.c_str()), INVALID_FILE_ATTRIBUTES);
        std::cout << way.name << ": renames refused " << refused << ", of them while the act ran " << 2 * midway << "\n";
    }
}

// A read-only file written to while the delete has its mark off: through a handle another
// program opened before the file was made read-only, or by root from Linux, whom no mark
// stops. The delete stops there, telling it as changed; the file keeps what was written,
// and its mark.
TEST_F(PathTest, AReadOnlyFileWrittenWhileItsMarkIsOffStopsTheDeleteAndKeepsTheWrite) {
    if (!dialogs::DeletesForGood()) GTEST_SKIP() << "the program deletes the tree itself under Wine only";
    struct Case {
        const char* what;
        bool fromLinux;
    } cases[] = {{"through a handle opened before", false}, {"by root from Linux", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring box = scratch + L"\\marks" + std::to_wstring(++n), chosen = box + L"\\victim",
                           file = chosen + L"\\ro.txt", done = box + L"\\written";
        for (const std::wstring& folder : {box, chosen}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteBytes(file, "read-only");
        WriteBytes(chosen + L"\\f0.txt", "a file of its own");
        HANDLE writer =
            CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        WriteBytes(box + L"\\writer.sh", "printf ', written' >> '" + win::UnixFileName(file) + "' && : > '" +
                                             win::UnixFileName(done) + "'\n");
        int gated = 0;
        bool written = false;
        dialogs::WhileAMarkIsOffForTesting() = [&](const std::wstring& at) {
            if (at != file || gated++) return;
            if (c.fromLinux) {
                RunUnix(L"Z:\\bin\\sh", "\"" + win::UnixFileName(box + L"\\writer.sh") + "\"");
                written = AwaitPresence(done, true);
            } else {
                DWORD wrote = 0;
                written = WriteFile(writer, ", written", 9, &wrote, nullptr) && wrote == 9;
            }
        };
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        dialogs::WhileAMarkIsOffForTesting() = nullptr;
        CloseHandle(writer);
        EXPECT_EQ(gated, 1) << "the delete never took the file's mark off";
        EXPECT_TRUE(written);
        EXPECT_TRUE(seen.missed.empty()) << "nothing reported: told as deleted";
        EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除, 删除停在: " + file + L"\n", 0), 0u)
            << ::testing::PrintToString(seen.report);
        EXPECT_NE(seen.report.find(L"改动"), std::wstring::npos) << ::testing::PrintToString(seen.report);
        EXPECT_EQ(FileBytes(file), "read-only, written") << "lost: what was written while the mark was off";
        const DWORD attributes = GetFileAttributesW(file.c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "the file that stayed lost its read-only mark";
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A file its owner has no right to read (mode 000, 100 or 111), with another name outside
// the chosen folder, deleted as root: under Wine the read-only mark is the file's write
// rights on Linux, and taking it off gives the owner the rights to read and write, while
// giving it back takes the write rights away only. The name outside keeps the file with its
// content, its mark and its rights, the owner's right to read added.
TEST_F(PathTest, AFileWithNoReadRightKeepsItsOtherNamesWithTheOwnersReadRightAdded) {
    if (!dialogs::DeletesForGood()) GTEST_SKIP() << "the program deletes the tree itself under Wine only";
    struct Case {
        const char* mode;
        std::string before, after;  // as stat prints them
    } cases[] = {{"000", "0", "400"}, {"100", "100", "500"}, {"111", "111", "511"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::wstring box = scratch + L"\\modes" + std::to_wstring(++n), chosen = box + L"\\victim",
                           file = chosen + L"\\no-read.txt", outside = box + L"\\outside.txt";
        for (const std::wstring& folder : {box, chosen}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteBytes(file, "no read right");
        WriteBytes(chosen + L"\\f0.txt", "a file of its own");
        ASSERT_TRUE(CreateHardLinkW(outside.c_str(), file.c_str(), nullptr));
        // The mode as stat prints it, written to `to` once it is read.
        auto modeOf = [&](const std::wstring& of, const std::wstring& to, const std::string& before) {
            const std::wstring script = to + L".sh";
            WriteBytes(script, before + "stat -c %a '" + win::UnixFileName(of) + "' > '" + win::UnixFileName(to) +
                                   ".part' && mv '" + win::UnixFileName(to) + ".part' '" + win::UnixFileName(to) +
                                   "'\n");
            RunUnix(L"Z:\\bin\\sh", "\"" + win::UnixFileName(script) + "\"");
            EXPECT_TRUE(AwaitPresence(to, true)) << "the mode was never read";
            std::string mode = FileBytes(to);
            while (!mode.empty() && mode.back() == '\n') mode.pop_back();
            return mode;
        };
        ASSERT_EQ(modeOf(outside, box + L"\\before",
                         "chmod " + std::string(c.mode) + " '" + win::UnixFileName(file) + "' && "),
                  c.before);
        dialogs::StartPath() = box;
        DeleteSeen seen = PlayDelete(chosen);
        EXPECT_EQ(seen.report, L"") << "not deleted";
        EXPECT_EQ(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(modeOf(outside, box + L"\\after", ""), c.after);
        EXPECT_EQ(FileBytes(outside), "no read right");
        SetFileAttributesW(outside.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A read-only file in a folder that cannot be written (made so from Linux: the folder is
// immutable, which stops even root), on drive T:: the delete stops there, naming the
// folder as one that cannot be written, and the file that stays is still read-only.
TEST_F(PathTest, AReadOnlyFileTheDeleteLeavesKeepsItsMark) {
    const std::wstring base = L"T:\\tavrin-ro-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring chosen = base + L"\\victim", locked = chosen + L"\\locked", kept = locked + L"\\kept.txt";
    for (const std::wstring& folder : {base, chosen, locked}) ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::ofstream(std::filesystem::path(kept)) << "read-only, in a folder that cannot be written";
    ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string lockedOnLinux = win::UnixFileName(locked);
    ASSERT_FALSE(lockedOnLinux.empty());
    // Whether a file can be made in the folder now (the probe is removed at once). Each
    // probe has a name of its own: one made just as the folder turns immutable cannot be
    // removed, and stays until the folder is writable again.
    int probes = 0;
    auto writable = [&] {
        const std::wstring probe = locked + L"\\probe-" + std::to_wstring(probes++);
        HANDLE f = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (f == INVALID_HANDLE_VALUE) return false;
        CloseHandle(f);
        return true;
    };
    // Bounded only against a hang: chattr, started from here, may start late on a busy machine.
    auto await = [&](bool wanted) {
        for (const ULONGLONG until = GetTickCount64() + 120000; writable() != wanted && GetTickCount64() < until;)
            Sleep(25);
        return writable() == wanted;
    };
    RunUnix(L"Z:\\usr\\bin\\chattr", "+i \"" + lockedOnLinux + "\"");
    if (!await(false)) {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(base), ec);
        GTEST_SKIP() << "the folder could not be made immutable here (chattr +i): not tested";
    }
    dialogs::StartPath() = base;
    DeleteSeen seen = PlayDelete(chosen);
    const DWORD attributes = GetFileAttributesW(kept.c_str());
    RunUnix(L"Z:\\usr\\bin\\chattr", "-i \"" + lockedOnLinux + "\"");
    EXPECT_TRUE(await(true)) << "the folder stayed immutable: " << lockedOnLinux;
    EXPECT_TRUE(seen.missed.empty());
    EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除, 删除停在: " + locked + L"\n", 0), 0u)
        << ::testing::PrintToString(seen.report);
    EXPECT_NE(seen.report.find(L"无法写入"), std::wstring::npos) << ::testing::PrintToString(seen.report);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the file in the folder that cannot be written is gone";
    EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u) << "the file that stayed lost its read-only mark";
    SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(base), ec);
}

// The chosen folder moved away from Linux and another put in its place (a Linux program is
// not bound by the program's holds): as the act begins, and while it runs (once it has lost
// an entry; its subfolders each hold a folder). The delete follows the folder it
// holds, never the stand-in, and its report says the folder was moved or replaced: never
// that the stand-in's file was put in, nor that the folder was deleted.
TEST_F(PathTest, AChosenFolderMovedAwayAndReplacedFromLinuxIsToldSo) {
    if (!dialogs::DeletesForGood()) GTEST_SKIP() << "the program deletes the tree itself under Wine only";
    struct Case {
        const char* what;
        bool asTheActBegins;
    } cases[] = {{"as the act begins", true}, {"while the act runs", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool raced = false;
        // The move while the act runs may come too late, once the folder is gone: tried again.
        for (int attempt = 0; attempt < 3 && !raced; ++attempt) {
            const std::wstring box = scratch + L"\\moved-" + std::to_wstring(attempt) + (c.asTheActBegins ? L"a" : L"b");
            const std::wstring chosen = box + L"\\victim", away = box + L"\\away", done = box + L"\\moved.done";
            ASSERT_TRUE(CreateDirectoryW(box.c_str(), nullptr));
            ASSERT_TRUE(CreateDirectoryW(chosen.c_str(), nullptr));
            // Many only where the move has to land while the act runs, so that it lasts.
            const int subfolders = c.asTheActBegins ? 3 : 1000;
            for (int i = 0; i < subfolders; ++i) {
                wchar_t name[16];
                swprintf(name, 16, L"\\s%04d", i);
                ASSERT_TRUE(CreateDirectoryW((chosen + name).c_str(), nullptr));
                ASSERT_TRUE(CreateDirectoryW((chosen + name + L"\\d").c_str(), nullptr));
            }
            std::ofstream(std::filesystem::path(chosen + L"\\own.txt")) << "the folder's own";
            const std::string v = win::UnixFileName(chosen), a = win::UnixFileName(box) + "/away",
                              d = win::UnixFileName(box) + "/moved.done";
            ASSERT_FALSE(v.empty());
            // Waits (spinning: the act is quick) until the folder has lost an entry, then moves.
            const std::string wait =
                c.asTheActBegins ? "" : "while [ $(ls -A '" + v + "' | wc -l) -gt " + std::to_string(subfolders) +
                                            " ]; do :; done; ";
            // Written as bytes: a stream in text mode ends its lines with CR, which the shell
            // takes as part of the last name.
            WriteBytes(box + L"\\mover.sh", wait + "mv '" + v + "' '" + a + "' && mkdir '" + v +
                                                 "' && echo stand-in > '" + v + "/standin.txt'; touch '" + d + "'\n");
            dialogs::BeforeTheActForTesting() = [&] {
                RunUnix(L"Z:\\bin\\sh", "\"" + win::UnixFileName(box + L"\\mover.sh") + "\"");
                if (c.asTheActBegins) {
                    EXPECT_TRUE(AwaitPresence(done, true)) << "the move before the act did not end";
                }
            };
            dialogs::StartPath() = box;
            DeleteSeen seen = PlayDelete(chosen);
            dialogs::BeforeTheActForTesting() = nullptr;
            ASSERT_TRUE(AwaitPresence(done, true)) << "the move did not end";
            raced = GetFileAttributesW(away.c_str()) != INVALID_FILE_ATTRIBUTES;
            std::string standIn;
            std::getline(std::ifstream(std::filesystem::path(chosen + L"\\standin.txt")), standIn);
            // Taken away from Linux, as it was moved: Wine still holds on to the folders it
            // was told to delete after their names had gone.
            RunUnix(L"Z:\\bin\\rm", "-rf \"" + win::UnixFileName(box) + "\"");
            EXPECT_TRUE(AwaitPresence(box, false)) << "the scratch folder was not taken away";
            if (!raced) {
                ASSERT_FALSE(c.asTheActBegins) << "the folder was not moved as the act began";
                continue;
            }
            EXPECT_TRUE(seen.missed.empty()) << "no report: the delete was told done";
            EXPECT_EQ(seen.report.rfind(L"文件夹未能全部删除, 删除停在: " + chosen, 0), 0u)
                << ::testing::PrintToString(seen.report);
            EXPECT_NE(seen.report.find(L"被移到别处, 或被另一文件夹替换"), std::wstring::npos)
                << ::testing::PrintToString(seen.report);
            EXPECT_EQ(seen.report.find(L"放入"), std::wstring::npos) << ::testing::PrintToString(seen.report);
            EXPECT_NE(seen.report.find(L"其余内容仍在: " + away + L" ("), std::wstring::npos)
                << "the rest is not named where it lies: " << ::testing::PrintToString(seen.report);
            EXPECT_EQ(standIn, "stand-in") << "the stand-in lost its file";
        }
        EXPECT_TRUE(raced) << "the folder was never moved while the act ran";
    }
}

// The file pane no window of the program switches on: pictures of the chosen folder,
// a click that takes a file (and previews it), OK that hands the file back.
TEST_F(PathTest, TheFilePaneListsPicturesAndHandsBackTheClickedFile) {
    const std::wstring bmp = DistDir() + L"Skin\\ListView\\jpg0.bmp";
    for (const wchar_t* name : {L"\\beta\\one.bmp", L"\\beta\\a,b.jpg", L"\\beta\\notes.txt"})
        ASSERT_TRUE(CopyFileW(bmp.c_str(), (scratch + name).c_str(), FALSE));
    browser().ShowFiles(1);
    browser().ShowPreview(1);
    std::vector<std::wstring> rows;
    std::wstring fileAfterClick, previewTag;
    bool paneShown = false;
    auto missed = Play([] { browser().ShowModal(); },
                       {{"list and click", Shown(browser()), [&] {
                             Tall();
                             Choose(Node(scratch + L"\\beta"));
                             dialogs::HostedListView& view = *browser().FileView;
                             paneShown = view.Visible() && IsWindowVisible(view.ControlWindow());
                             for (long p = 0, n = 0; n < view.GetItemCount() && p < 100; ++p) {
                                 const std::wstring text = view.GetItemData(p);
                                 if (text == L"-1") continue;
                                 rows.push_back(text.substr(0, text.find(L',', text.find(L'.'))));
                                 ++n;
                             }
                             // The picture of a JPG row: a click on it takes that file.
                             auto at = Find(RenderControl(view), ReadBitmapFile(DistDir() + L"Skin\\ListView\\jpg0.bmp"));
                             ASSERT_EQ(at.size(), 1u);
                             ClickAt(view.ControlWindow(), {at[0].x + 24, at[0].y + 24});
                             fileAfterClick = browser().SelectedFile;
                             previewTag = browser().Image1->Tag();
                             Press(*browser().BtnEnter);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_TRUE(paneShown);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"a,b.jpg", L"one.bmp"}));  // no .txt
    EXPECT_EQ(fileAfterClick, scratch + L"\\beta\\a,b.jpg");  // the whole name, comma and all
    EXPECT_EQ(previewTag, fileAfterClick);
    EXPECT_EQ(SelectedPath(), fileAfterClick);
}

// Wine's Z: has no volume name: it is listed under its kind, and the picture shows it.
TEST_F(PathTest, Screenshot) {
    std::wstring unlabelled;
    auto missed = Play([] { browser().ShowModal(); },
                       {{"shot", Shown(browser()), [&] {
                             Tall();  // tall enough to show the drives below C: too
                             if (const long z = Node(L"Z:"); z > 0) unlabelled = tree().GetNodeData(z, 0);
                             Choose(Node(scratch + L"\\beta"));
                             Toggle(Node(scratch + L"\\beta"));
                             EXPECT_TRUE(SaveScreenshot(browser(), L"folder-browser.png"));
                             Press(*browser().BtnEnter);
                         }}});
    ASSERT_TRUE(missed.empty());
    EXPECT_EQ(SelectedPath(), scratch + L"\\beta");
    EXPECT_EQ(unlabelled, L"本地磁盘 (Z:)");
}

}  // namespace
