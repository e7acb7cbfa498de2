#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppInfo.h"
#include "app/Startup.h"
#include "app/bench/StartTimer.h"
#include "app/settings/DatabaseBackup.h"
#include "common/win/FileHandles.h"
#include "common/win/Win32.h"
#include "core/ModuleState.h"
#include "core/testing/WindowTesting.h"

using namespace tavrin::app;
using namespace tavrin::core;
namespace fs = std::filesystem;

namespace {

// The program folder of the build, as a Windows path.
std::wstring DistDir() {
    std::wstring p = fs::path(TAVRIN_DIST_DIR).wstring();
    for (auto& c : p) if (c == L'/') c = L'\\';
    if (p.size() > 1 && p[0] == L'\\') p = L"Z:" + p;
    if (p.back() != L'\\') p += L'\\';
    return p;
}

// A scratch folder under the system temp folder, removed afterwards.
class Scratch {
public:
    Scratch() {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        path_ = fs::path(tmp) / (L"tavrin-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n_));
        fs::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(path_, ec)) SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path_, ec);
    }
    std::wstring Dir() const { return path_.wstring() + L"\\"; }
    void Touch(const std::wstring& rel) const {
        fs::create_directories((path_ / rel).parent_path());
        HANDLE h = CreateFileW((path_ / rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }
private:
    fs::path path_;
    static inline int n_ = 0;
};

struct MessageCatcher {
    std::vector<std::wstring> texts;
    MessageCatcher() {
        SetPlainMessageHandler([this](const std::wstring& t, const std::wstring& caption) {
            EXPECT_EQ(caption, L"TavrinAccount");
            texts.push_back(t);
        });
    }
    ~MessageCatcher() { SetPlainMessageHandler(nullptr); }
};

TEST(CheckFiles, MessageNamesEveryMissingFileInOrder) {
    const std::wstring head = L"程序加载失败, 缺少以下文件: \r\n";
    const std::vector<std::wstring> all = RequiredFiles();
    ASSERT_EQ(all.size(), 5u);

    struct Case {
        std::vector<int> present;
        std::wstring want;
    } cases[] = {
        {{0, 1, 2, 3, 4}, L""},
        {{0, 2, 4}, head + L"dll\\dhRichClient.dll\r\ndll\\res.dll\r\n"},
        {{}, head + L"db\\print.sh\r\ndll\\dhRichClient.dll\r\ndll\\sqlite35_engine.dll\r\ndll\\res.dll\r\ndll\\directCOM.dll\r\n"},
    };
    for (const auto& c : cases) {
        Scratch dir;
        for (int i : c.present) dir.Touch(all[i]);
        EXPECT_EQ(MissingFilesMessage(dir.Dir()), c.want);

        MessageCatcher catcher;
        Module().AppPath = dir.Dir();
        EXPECT_EQ(CheckFiles(), c.want.empty());
        EXPECT_EQ(catcher.texts.size(), c.want.empty() ? 0u : 1u);
        if (!catcher.texts.empty()) {
            EXPECT_EQ(catcher.texts[0], c.want);
        }
    }
}

TEST(CheckFiles, FoldersHiddenAndSystemFilesCountAsMissing) {
    Scratch dir;
    for (const auto& f : RequiredFiles()) dir.Touch(f);
    fs::remove(dir.Dir() + L"db\\print.sh");
    fs::create_directories(dir.Dir() + L"db\\print.sh");  // a folder standing in for the file
    SetFileAttributesW((dir.Dir() + L"dll\\res.dll").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((dir.Dir() + L"dll\\directCOM.dll").c_str(), FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(MissingFilesMessage(dir.Dir()),
              L"程序加载失败, 缺少以下文件: \r\ndb\\print.sh\r\ndll\\res.dll\r\ndll\\directCOM.dll\r\n");
}

// Start-up against a copy of the shipped database, so the tests can change it.
class StartupDb : public ::testing::Test {
protected:
    void SetUp() override {
        Module().AppPath = DistDir();
        ASSERT_NE(GetFactory(), nullptr) << "the data library did not load";
        file_ = dir_.Dir() + L"print.sh";
        ASSERT_TRUE(CopyFileW((DistDir() + L"..\\shipped\\print.sh").c_str(), file_.c_str(), FALSE));
    }
    db::Ptr<IDataConnection> Open(const std::wstring& key) {
        auto c = db::NewConnection(Builder().Get());
        problem_ = OpenDatabase(c.Get(), file_, key);
        return c;
    }
    Scratch dir_;
    std::wstring file_;
    std::wstring problem_;
};

TEST_F(StartupDb, FactoryIsMadeOnceAndTheFolderStays) {
    wchar_t before[MAX_PATH], after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    IFactory* a = GetFactory();
    IFactory* b = GetFactory();
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(before, after);
}

TEST_F(StartupDb, KeyFromSettingsOrDefault) {
    Scratch dir;
    EXPECT_EQ(DatabaseKey(dir.Dir()), kDefaultDatabaseKey);
    WritePrivateProfileStringW(L"Database", L"Key", L"11223344", (dir.Dir() + L"TavrinAccount.ini").c_str());
    EXPECT_EQ(DatabaseKey(dir.Dir()), L"11223344");
    // The shipped settings file carries the shipped key.
    EXPECT_EQ(DatabaseKey(DistDir()), kDefaultDatabaseKey);
}

TEST_F(StartupDb, OpensWithTheKeyAndRefusesOthers) {
    auto good = Open(kDefaultDatabaseKey);
    EXPECT_EQ(problem_, L"");
    good = nullptr;

    Open(L"87654321");
    EXPECT_NE(problem_.find(L"数据库密钥不符或文件已损坏"), std::wstring::npos) << problem_;

    // A damaged file: the same size, other bytes.
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<char> junk(4096, 'x');
    DWORD n = 0;
    WriteFile(h, junk.data(), static_cast<DWORD>(junk.size()), &n, nullptr);
    CloseHandle(h);
    Open(kDefaultDatabaseKey);
    EXPECT_NE(problem_.find(L"db\\print.sh"), std::wstring::npos) << problem_;
}

TEST_F(StartupDb, MissingTableIsNamed) {
    {
        auto c = Open(kDefaultDatabaseKey);
        ASSERT_EQ(problem_, L"");
        ASSERT_TRUE(SUCCEEDED(db::Execute(c.Get(), L"drop table tcost")));
    }
    Open(kDefaultDatabaseKey);
    EXPECT_EQ(problem_, L"程序加载失败, 无法打开数据库文件 db\\print.sh (缺少数据表 tcost)");
}

TEST_F(StartupDb, LoginSwitch) {
    auto c = Open(kDefaultDatabaseKey);
    ASSERT_EQ(problem_, L"");
    DbConnection() = c;
    const struct { const wchar_t* memo; bool keepRow; bool required; } cases[] = {
        {L"1", true, true}, {L"0", true, false}, {L"yes", true, true}, {L" 0", true, true}, {L"0", false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "memo1 '" << k.memo << "' row " << k.keepRow);
        Module().CurrentUser.clear();
        ASSERT_TRUE(SUCCEEDED(db::Execute(c.Get(), L"delete from tset where keyword='LogType'")));
        if (k.keepRow) {
            ASSERT_TRUE(SUCCEEDED(db::Execute(c.Get(), L"insert into tset (keyword, memo1) values ('LogType', ?)", {k.memo})));
        }
        EXPECT_EQ(LoginRequired(), k.required);
        EXPECT_EQ(Module().CurrentUser, k.required ? L"" : L"Custom");
    }
    DbConnection() = nullptr;
}

TEST_F(StartupDb, ShippedDatabaseHoldsItsSettingsRows) {
    auto c = Open(kDefaultDatabaseKey);
    ASSERT_EQ(problem_, L"");
    auto rs = db::NewRecordset(Builder().Get());
    ASSERT_TRUE(SUCCEEDED(db::Open(rs.Get(), L"select keyword, memo1 from tset order by keyword", c.Get())));
    ASSERT_EQ(db::Count(rs.Get()), 4);
    std::vector<std::wstring> keys;
    std::wstring admin;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
        keys.push_back(db::GetText(rs.Get(), L"keyword"));
        if (keys.back() == L"AdminPass") admin = db::GetText(rs.Get(), L"memo1");
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"AdminPass", L"LogType", L"PaperColor", L"PaperType"}));
    EXPECT_EQ(admin.rfind(L"pbkdf2-sha256$", 0), 0u) << "the administrator password is never stored in the clear";
    ASSERT_TRUE(SUCCEEDED(db::Open(rs.Get(), L"select id from tAutoId where stname='tBill'", c.Get())));
    EXPECT_EQ(db::GetInt(rs.Get(), L"id"), 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// The real program started in a damaged copy of its folder.

namespace {

using tavrin::wintest::RunUnix;
using tavrin::win::UnixFileName;

bool CanMakeFileIn(const std::wstring& folder) {
    HANDLE h = CreateFileW((folder + L"probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// Waits until making a file in `folder` is possible or not, as wanted; bounded only
// against a hang (the Linux tool that changes the folder starts late on a busy machine).
bool AwaitFolder(const std::wstring& folder, bool writable) {
    for (const ULONGLONG until = GetTickCount64() + 120000;;) {
        if (CanMakeFileIn(folder) == writable) return true;
        if (GetTickCount64() > until) return false;
        Sleep(50);
    }
}

// A folder nobody can add a file to. A folder's read-only mark means nothing
// under Windows, and permission bits do not bind an administrator: the folder
// is made immutable, or, where that is not allowed, its write bits taken away.
bool LockFolder(const std::wstring& folder) {
    const std::string unix = UnixFileName(folder);
    if (unix.empty()) return false;
    RunUnix(L"Z:\\usr\\bin\\chattr", "+i \"" + unix + "\"");
    if (AwaitFolder(folder, false)) return true;
    RunUnix(L"Z:\\bin\\chmod", "a-w \"" + unix + "\"");
    return AwaitFolder(folder, false);
}

void UnlockFolder(const std::wstring& folder) {
    const std::string unix = UnixFileName(folder);
    RunUnix(L"Z:\\usr\\bin\\chattr", "-i \"" + unix + "\"");
    RunUnix(L"Z:\\bin\\chmod", "u+w \"" + unix + "\"");
    AwaitFolder(folder, true);
}

std::vector<char> Bytes(const std::wstring& file) {
    std::vector<char> b;
    HANDLE h =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return b;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    b.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!b.empty()) ReadFile(h, b.data(), static_cast<DWORD>(b.size()), &got, nullptr);
    b.resize(got);
    CloseHandle(h);
    return b;
}

void CutToHalf(const std::wstring& file) {
    std::vector<char> b = Bytes(file);
    ASSERT_GT(b.size(), 2u) << tavrin::win::ToUtf8(file);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(h, b.data(), static_cast<DWORD>(b.size() / 2), &put, nullptr);
    CloseHandle(h);
}

void MakeEmpty(const std::wstring& file) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

// The texts of a message box's static controls, the longest first.
std::wstring BoxText(HWND box) {
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM lp) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(child, cls, 32);
            if (_wcsicmp(cls, L"Static") == 0) {
                std::wstring t = tavrin::win::GetWindowString(child);
                auto* out = reinterpret_cast<std::wstring*>(lp);
                if (t.size() > out->size()) *out = t;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

struct ProgramRun {
    std::wstring message;  // the one message box's text, if one showed
    int messages = 0;
    bool windowShown = false;  // the awaited window
    bool ended = false;        // the process ended by itself
};

// Starts the program in `folder`, answers a message box, and ends it once the
// window titled `await` shows. Bounded waits only guard against a hang.
ProgramRun StartProgram(const std::wstring& folder, const std::wstring& await) {
    ProgramRun r;
    const std::wstring exe = folder + L"TavrinAccount.exe";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        ADD_FAILURE() << "the program did not start";
        return r;
    }
    // A first start takes a minute or more on a machine whose every core is taken.
    for (const ULONGLONG until = GetTickCount64() + 300000; GetTickCount64() <= until;) {
        if (HWND box = tavrin::bench::FindProcessWindow(pi.dwProcessId, L"TavrinAccount")) {
            r.message = BoxText(box);
            ++r.messages;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            Sleep(200);
            continue;
        }
        if (tavrin::bench::FindProcessWindow(pi.dwProcessId, await)) {
            r.windowShown = true;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) {
            r.ended = true;
            break;
        }
    }
    if (!r.ended) {
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 10000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return r;
}

// A copy of the program folder with the shipped database, for one case to damage.
class ProgramCopy {
public:
    ProgramCopy() : folder_(dir_.Dir()) {
        const fs::path from = tavrin::win::WithoutTrailingBackslash(DistDir());
        for (const auto& e : fs::recursive_directory_iterator(from)) {
            const fs::path to = fs::path(folder_) / fs::relative(e.path(), from);
            if (e.is_directory()) fs::create_directories(to);
            else CopyFileW(e.path().c_str(), to.c_str(), FALSE);
        }
        fs::create_directories(fs::path(folder_ + L"db"));
        CopyFileW((DistDir() + L"..\\shipped\\print.sh").c_str(), Db().c_str(), FALSE);
        shipped_ = Bytes(Db());
    }
    ~ProgramCopy() {
        if (locked_) UnlockFolder(folder_ + L"db\\");
    }
    const std::wstring& Folder() const { return folder_; }
    std::wstring Db() const { return folder_ + L"db\\print.sh"; }
    const std::vector<char>& Shipped() const { return shipped_; }
    bool LockDbFolder() { return locked_ = LockFolder(folder_ + L"db\\"); }
    void UnlockDbFolder() {
        if (locked_) UnlockFolder(folder_ + L"db\\");
        locked_ = false;
    }
    void SetLogin(bool on) {
        auto c = db::NewConnection(Builder().Get());
        ASSERT_EQ(OpenDatabase(c.Get(), Db(), kDefaultDatabaseKey), L"");
        ASSERT_TRUE(
            SUCCEEDED(db::Execute(c.Get(), L"update tset set memo1=? where keyword='LogType'", {on ? L"1" : L"0"})));
        c->CloseDatabase();
    }

private:
    Scratch dir_;
    std::wstring folder_;
    std::vector<char> shipped_;
    bool locked_ = false;
};

class DamagedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        Module().AppPath = DistDir();
        ASSERT_NE(GetFactory(), nullptr) << "the data library did not load";
    }
};

// Each damaged piece is named in a message of its own before any window, the
// program ends, and the database is left as it was.
TEST_F(DamagedProgram, EachBrokenPieceHasItsOwnMessageAndTheDatabaseStaysAsItWas) {
    struct Case {
        const char* what;
        std::function<void(ProgramCopy&)> damage;
        std::wstring head;  // the message's first line
        std::wstring says;  // a piece of the library's or the system's reason
    } cases[] = {
        {"an empty engine", [](ProgramCopy& t) { MakeEmpty(t.Folder() + L"dll\\sqlite35_engine.dll"); },
         L"程序加载失败, 无法载入数据库引擎 dll\\sqlite35_engine.dll", L"sqlite35_engine.dll"},
        {"an empty loader", [](ProgramCopy& t) { MakeEmpty(t.Folder() + L"dll\\directCOM.dll"); },
         L"程序加载失败, 无法载入组件加载器 dll\\directCOM.dll", L"dll\\directCOM.dll"},
        {"an empty data library", [](ProgramCopy& t) { MakeEmpty(t.Folder() + L"dll\\dhRichClient.dll"); },
         L"程序加载失败, 无法载入数据组件 dll\\dhRichClient.dll", L"dll\\dhRichClient.dll"},
        {"a read-only database file",
         [](ProgramCopy& t) { ASSERT_TRUE(SetFileAttributesW(t.Db().c_str(), FILE_ATTRIBUTE_READONLY)); },
         L"程序加载失败, 数据库文件无法写入: ", L"只读"},
        {"a read-only database folder",
         [](ProgramCopy& t) {
             if (!t.LockDbFolder()) GTEST_SKIP() << "no way to make a folder unwritable here";
         },
         L"程序加载失败, 数据库文件夹无法写入: ", L""},
        {"another key",
         [](ProgramCopy& t) {
             WritePrivateProfileStringW(L"Database", L"Key", L"87654321", (t.Folder() + L"TavrinAccount.ini").c_str());
         },
         L"程序加载失败, 无法打开数据库文件 db\\print.sh (数据库密钥不符或文件已损坏)", L"print.sh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramCopy copy;
        ASSERT_FALSE(copy.Shipped().empty());
        c.damage(copy);
        if (IsSkipped()) return;
        ASSERT_FALSE(HasFatalFailure());

        ProgramRun r = StartProgram(copy.Folder(), kLoginTitle);
        EXPECT_EQ(r.messages, 1);
        EXPECT_FALSE(r.windowShown) << "the login window opened";
        EXPECT_TRUE(r.ended) << "the program did not end after its message";
        const size_t lineEnd = r.message.find(L"\r\n");
        const std::wstring first = r.message.substr(0, lineEnd);
        EXPECT_EQ(first.substr(0, c.head.size()), c.head) << tavrin::win::ToUtf8(r.message);
        // The reason follows on its own line, in the words of whoever gave it.
        ASSERT_NE(lineEnd, std::wstring::npos) << tavrin::win::ToUtf8(r.message);
        const std::wstring reason = r.message.substr(lineEnd + 2);
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(c.says), std::wstring::npos) << tavrin::win::ToUtf8(r.message);
        // A system reason names what it speaks of: no placeholder such as %1 is left.
        for (size_t i = 0; i + 1 < reason.size(); ++i)
            EXPECT_FALSE(reason[i] == L'%' && iswdigit(reason[i + 1])) << tavrin::win::ToUtf8(r.message);
        if (c.head.back() == L' ') {
            // The path is the one the program found its database at.
            EXPECT_NE(first.find(L"\\db\\"), std::wstring::npos) << tavrin::win::ToUtf8(first);
        }

        copy.UnlockDbFolder();
        SetFileAttributesW(copy.Db().c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(Bytes(copy.Db()) == copy.Shipped()) << "the database changed";
        EXPECT_FALSE(fs::exists(fs::path(copy.Db() + L"-journal")));
    }
}

// A cut skin bitmap is a missing picture: the login window, and the main
// window when login is off, come up all the same; nothing is written.
TEST_F(DamagedProgram, ACutSkinBitmapIsAMissingPictureAndTheWindowsStillOpen) {
    const wchar_t* const skins[] = {L"skin\\menu\\ico.bmp", L"skin\\menu\\menubk.bmp", L"skin\\msgbox\\msgbox.bmp",
                                    L"skin\\statusbar\\bar.bmp"};
    for (const wchar_t* skin : skins) {
        for (bool login : {true, false}) {
            SCOPED_TRACE(tavrin::win::ToUtf8(skin) + (login ? " login" : " no login"));
            ProgramCopy copy;
            CutToHalf(copy.Folder() + skin);
            if (!login) copy.SetLogin(false);
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<char> before = Bytes(copy.Db());
            ProgramRun r = StartProgram(copy.Folder(), login ? kLoginTitle : kMainTitle);
            EXPECT_TRUE(r.windowShown) << "no window: " << (r.ended ? "the program ended" : "it hung");
            EXPECT_EQ(r.messages, 0) << tavrin::win::ToUtf8(r.message);
            if (login) {
                EXPECT_TRUE(Bytes(copy.Db()) == before) << "the database changed";
            }
        }
    }
}

// A restore killed after staging left its copy (the offered file with its
// clear passwords) and the copy's journal beside the database: the next start
// removes them, and nothing else.
TEST_F(DamagedProgram, AStartRemovesWhatAKilledRestoreLeftAndKeepsTheSafetyCopies) {
    // A process that has ended named the leftovers; its handle stays open, so
    // no other process takes its id meanwhile.
    wchar_t exe[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --gtest_list_tests";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION ended{};
    ASSERT_TRUE(CreateProcessW(exe, cmd.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &ended));
    TerminateProcess(ended.hProcess, 9);
    WaitForSingleObject(ended.hProcess, 30000);
    CloseHandle(ended.hThread);
    const std::wstring id = std::to_wstring(ended.dwProcessId);

    ProgramCopy copy;
    const std::wstring db = copy.Db();
    const struct {
        std::wstring file;
        bool removed;
    } planted[] = {
        {db + L".restore-" + id + L"-0", true},
        {db + L".restore-" + id + L"-0-journal", true},
        {db + L".before-restore-20240101-093000", false},
        {db + L".restore-" + id + L"-0.txt", false},
    };
    for (const auto& p : planted) {
        ASSERT_TRUE(CopyFileW(db.c_str(), p.file.c_str(), FALSE)) << tavrin::win::ToUtf8(p.file);
    }
    ProgramRun r = StartProgram(copy.Folder(), kLoginTitle);
    CloseHandle(ended.hProcess);
    EXPECT_TRUE(r.windowShown) << "no window: " << (r.ended ? "the program ended" : "it hung");
    EXPECT_EQ(r.messages, 0) << tavrin::win::ToUtf8(r.message);
    for (const auto& p : planted)
        EXPECT_EQ(GetFileAttributesW(p.file.c_str()) == INVALID_FILE_ATTRIBUTES, p.removed) << tavrin::win::ToUtf8(p.file);
    EXPECT_TRUE(Bytes(db) == copy.Shipped()) << "the database changed";
}

// ---------------------------------------------------------------------------
// What restores leave beside the database, met by the real program's start.

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The files whose names match `pattern` ("…\print.sh.before-restore-*"), with their folder.
std::vector<std::wstring> FilesLike(const std::wstring& pattern) {
    std::vector<std::wstring> found;
    const std::wstring folder = pattern.substr(0, pattern.find_last_of(L'\\') + 1);
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW(pattern.c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return found;
    do found.push_back(folder + f.cFileName);
    while (FindNextFileW(h, &f));
    FindClose(h);
    return found;
}

// A folder offering the shipped database to a restore, with `clerks` accounts
// whose passwords it keeps in the clear: the restore hashes them in one
// transaction of its staged copy, the copy's journal beside it meanwhile.
class Offered {
public:
    explicit Offered(int clerks) {
        const std::wstring file = dir_.Dir() + L"print.sh";
        EXPECT_TRUE(CopyFileW((DistDir() + L"..\\shipped\\print.sh").c_str(), file.c_str(), FALSE));
        auto c = db::NewConnection(Builder().Get());
        EXPECT_EQ(OpenDatabase(c.Get(), file, kDefaultDatabaseKey), L"");
        for (int i = 0; i < clerks; ++i)
            EXPECT_EQ(db::Execute(c.Get(), L"insert into toperator (s_name, s_password) values (?, ?)",
                                  {L"clerk" + std::to_wstring(i), L"clear-pw-" + std::to_wstring(i)}),
                      S_OK);
        c->CloseDatabase();
    }
    std::wstring Folder() const { return dir_.Dir(); }

private:
    Scratch dir_;
};

// A restore of the program's own, in a process of its own: the settings
// window's test program (beside this one) running only its restore into
// `database` from `folder`.
PROCESS_INFORMATION StartRestore(const std::wstring& database, const std::wstring& folder) {
    const std::wstring self = tavrin::win::ModuleFileName();
    const std::wstring settingsTests = self.substr(0, self.find_last_of(L'\\') + 1) + L"settings_tests.exe";
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_INTO", database.c_str());
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_FROM", folder.c_str());
    PROCESS_INFORMATION pi = tavrin::wintest::StartTestProgram(settingsTests, L"KilledRestore.*");
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_INTO", nullptr);
    SetEnvironmentVariableW(L"TAVRIN_RESTORE_FROM", nullptr);
    return pi;
}

void EndProcess(PROCESS_INFORMATION& pi) {
    if (!pi.hProcess) return;
    TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    pi = {};
}

// The id a name carries decides nothing: a start removes what a child of this
// test left under its id while it runs and sleeps, restoring nothing. What a
// restore that runs holds, its staged copy and the journal of its transaction,
// stays.
TEST_F(DamagedProgram, AStartKeepsOnlyWhatARunningRestoreHolds) {
    ProgramCopy copy;
    const std::wstring db = copy.Db();
    PROCESS_INFORMATION sleeper = tavrin::wintest::StartTestProgram({}, L"NoTestAtAll", CREATE_SUSPENDED);
    ASSERT_NE(sleeper.hProcess, nullptr);
    const std::wstring asleep = db + L".restore-" + std::to_wstring(sleeper.dwProcessId) + L"-0";
    ASSERT_TRUE(CopyFileW(db.c_str(), asleep.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(db.c_str(), (asleep + L"-journal").c_str(), FALSE));

    // A restore into the program's folder, stopped while the engine has a
    // journal of its staged copy: while it stages the copy or hashes the
    // offered passwords in it.
    Offered offered(30);
    PROCESS_INFORMATION restore = StartRestore(db, offered.Folder());
    ASSERT_NE(restore.hProcess, nullptr);
    const std::wstring staged = db + L".restore-" + std::to_wstring(restore.dwProcessId) + L"-0";
    const bool stopped =
        tavrin::wintest::StopWhen(restore, [&] { return tavrin::wintest::WrittenFileStands(staged + L"-journal"); });
    ASSERT_TRUE(stopped) << "the restore ended before its staged copy had a journal";

    ProgramRun r = StartProgram(copy.Folder(), kLoginTitle);
    EXPECT_TRUE(r.windowShown) << "no window: " << (r.ended ? "the program ended" : "it hung");
    EXPECT_EQ(r.messages, 0) << tavrin::win::ToUtf8(r.message);
    EXPECT_FALSE(Exists(asleep)) << "the sleeping process's id kept its leftover";
    EXPECT_FALSE(Exists(asleep + L"-journal")) << "the sleeping process's id kept its leftover's journal";
    EXPECT_TRUE(Exists(staged)) << "the running restore's staged copy was taken";
    EXPECT_TRUE(Exists(staged + L"-journal")) << "the running restore's journal was taken";
    EndProcess(restore);
    EndProcess(sleeper);
}

// Links a neighbour made on the Linux side, named as a killed restore's
// leftovers, lead to files outside db\: the start removes none of those files,
// and the leftover beside them.
TEST_F(DamagedProgram, AStartRemovesNoFileThroughALink) {
    ProgramCopy copy;
    const std::wstring db = copy.Db();
    Scratch outside;
    const std::wstring names[] = {L".restore-999-0", L".restore-991-0-journal", L".restore-985-0-wal"};
    std::vector<std::vector<char>> kept;
    for (const std::wstring& name : names) {
        const std::wstring target = outside.Dir() + L"kept" + name;
        ASSERT_TRUE(CopyFileW(db.c_str(), target.c_str(), FALSE));
        kept.push_back(Bytes(target));
        ASSERT_TRUE(tavrin::wintest::LinkFromLinux(db + name, target)) << tavrin::win::ToUtf8(name);
    }
    const std::wstring leftover = db + L".restore-4294967292-0";
    ASSERT_TRUE(CopyFileW(db.c_str(), leftover.c_str(), FALSE));

    ProgramRun r = StartProgram(copy.Folder(), kLoginTitle);
    EXPECT_TRUE(r.windowShown) << "no window: " << (r.ended ? "the program ended" : "it hung");
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(tavrin::win::ToUtf8(names[i]));
        EXPECT_TRUE(Bytes(outside.Dir() + L"kept" + names[i]) == kept[i]) << "the file outside db\\ changed";
        EXPECT_TRUE(Exists(db + names[i])) << "the link is left";
        EXPECT_TRUE(tavrin::wintest::UnlinkFromLinux(db + names[i]));
    }
    EXPECT_FALSE(Exists(leftover));
    EXPECT_TRUE(Bytes(db) == copy.Shipped()) << "the database changed";
}

// Whether `folder`'s listing shows `name`, exactly as written, once it does (or no
// longer does, as `shown` asks), waiting a bounded while for it.
bool AwaitListed(const std::wstring& folder, const std::wstring& name, bool shown) {
    for (const ULONGLONG until = GetTickCount64() + 120000; GetTickCount64() <= until;) {
        bool found = false;
        WIN32_FIND_DATAW f;
        HANDLE h = FindFirstFileW((folder + L"*").c_str(), &f);
        if (h != INVALID_HANDLE_VALUE) {
            do found = found || name == f.cFileName;
            while (FindNextFileW(h, &f));
            FindClose(h);
        }
        if (found == shown) return true;
        Sleep(25);
    }
    return false;
}

// A link made on the Linux side whose name differs from a killed restore's leftover only
// in letter case leads to that leftover: to Windows the two are one name, and which file
// it reaches is not sure. The start removes neither, and nothing through the link; a
// leftover of another name beside them goes.
TEST_F(DamagedProgram, AStartLeavesACaseVariantLinkAndTheLeftoverItLeadsTo) {
    ProgramCopy copy;
    const std::wstring db = copy.Db();
    const std::wstring folder = copy.Folder() + L"db\\";
    const std::wstring leftover = db + L".restore-960-0";
    ASSERT_TRUE(CopyFileW(db.c_str(), leftover.c_str(), FALSE));
    const std::vector<char> kept = Bytes(leftover);
    // Named from the Linux side: Wine would find the leftover for the link's name.
    const std::string link = UnixFileName(folder.substr(0, folder.size() - 1)) + "/PRINT.SH.RESTORE-960-0";
    RunUnix(L"Z:\\bin\\ln", "-s \"" + UnixFileName(leftover) + "\" \"" + link + "\"");
    ASSERT_TRUE(AwaitListed(folder, L"PRINT.SH.RESTORE-960-0", true)) << "no link was made";
    const std::wstring other = db + L".restore-961-0";
    ASSERT_TRUE(CopyFileW(db.c_str(), other.c_str(), FALSE));

    ProgramRun r = StartProgram(copy.Folder(), kLoginTitle);
    EXPECT_TRUE(r.windowShown) << "no window: " << (r.ended ? "the program ended" : "it hung");
    EXPECT_TRUE(AwaitListed(folder, L"print.sh.restore-960-0", true)) << "the leftover the link leads to was removed";
    EXPECT_TRUE(AwaitListed(folder, L"PRINT.SH.RESTORE-960-0", true)) << "the link was removed";
    EXPECT_TRUE(Bytes(leftover) == kept) << "the leftover changed";
    EXPECT_FALSE(Exists(other)) << "the leftover of another name stayed";
    EXPECT_TRUE(Bytes(db) == copy.Shipped()) << "the database changed";
    // Nor does the checked removal, asked for the link by its name.
    EXPECT_FALSE(tavrin::win::RemoveFoundFile(folder + L"PRINT.SH.RESTORE-960-0"));
    EXPECT_TRUE(Bytes(leftover) == kept) << "the leftover was removed through the link";
    RunUnix(L"Z:\\bin\\rm", "-f \"" + link + "\"");
    EXPECT_TRUE(AwaitListed(folder, L"PRINT.SH.RESTORE-960-0", false));
}

// A restore killed while it copies the database it is about to replace (40 MB
// of it, so that the copy takes a while) leaves no file under a safety copy's
// name that is not a whole database: only the copy's draft, which the next
// start removes.
TEST_F(DamagedProgram, ARestoreKilledWhileItCopiesTheDatabaseLeavesNoBrokenSafetyCopy) {
    ProgramCopy copy;
    const std::wstring db = copy.Db();
    {
        auto c = db::NewConnection(Builder().Get());
        ASSERT_EQ(OpenDatabase(c.Get(), db, kDefaultDatabaseKey), L"");
        ASSERT_EQ(db::Execute(c.Get(), L"create table ballast (b blob)"), S_OK);
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(db::Execute(c.Get(), L"insert into ballast values (randomblob(1048576))"), S_OK);
        c->CloseDatabase();
    }
    const std::vector<char> before = Bytes(db);
    Offered offered(0);
    PROCESS_INFORMATION restore = StartRestore(db, offered.Folder());
    ASSERT_NE(restore.hProcess, nullptr);
    const std::wstring draft = db + L".restore-" + std::to_wstring(restore.dwProcessId) + L"-0-safety";
    const std::wstring safetyCopies = db + L".before-restore-*";
    // Killed as soon as the copy shows under either name, with bytes in it.
    std::wstring killedAt;
    auto copyShows = [&] {
        std::vector<std::wstring> named = FilesLike(safetyCopies);
        killedAt = tavrin::wintest::WrittenFileStands(draft) ? draft : named.empty() ? L"" : named[0];
        return !killedAt.empty();
    };
    if (!tavrin::wintest::StopWhen(restore, copyShows)) killedAt.clear();
    EndProcess(restore);
    ASSERT_FALSE(killedAt.empty()) << "the restore ended before its safety copy showed";
    for (const std::wstring& named : FilesLike(safetyCopies))
        EXPECT_EQ(tavrin::app::CheckDatabaseFile(named, kDefaultDatabaseKey), L"") << tavrin::win::ToUtf8(named);
    EXPECT_EQ(killedAt, draft) << "the copy was written under a safety copy's name";
    EXPECT_TRUE(Bytes(db) == before) << "the killed restore reached the database";

    ProgramRun r = StartProgram(copy.Folder(), kLoginTitle);
    EXPECT_TRUE(r.windowShown) << "no window: " << (r.ended ? "the program ended" : "it hung");
    EXPECT_FALSE(Exists(draft)) << "the start left the draft";
    EXPECT_TRUE(Bytes(db) == before) << "the database changed";
}

}  // namespace
