// A restore and a backup whose working files a program of another Wine prefix sweeps
// away while they run. Wine keeps the sharing modes of open files within one wineserver,
// and each prefix has a wineserver of its own: the holds that keep a running restore's
// or backup's files from every sweep of a program of the same prefix keep nothing from
// a program of another prefix started on the same folder. Such a program takes the
// files; the run must then fail with a message and leave the database (or the older
// backup) as it was, whole.
//
// Each run works in a process of its own in this prefix, stopped at one of its files while
// a program of the other prefix sweeps beside them, or, for contrast, a program of this
// prefix, which must take none of them. Run by other_prefix.sh, which gives this prefix
// in TAVRIN_OWN_PREFIX, the other one (its wineserver kept running) in
// TAVRIN_OTHER_PREFIX and Wine's path in TAVRIN_WINE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/WorkingFiles.h"
#include "app/settings/DatabaseBackup.h"
#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/testing/WindowTesting.h"

namespace {

using namespace tavrin;
using namespace tavrin::wintest;

const wchar_t* const kKey = core::kDefaultDatabaseKey;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Env(const wchar_t* name) {
    wchar_t value[1024] = L"";
    GetEnvironmentVariableW(name, value, 1024);
    return value;
}

// A line of UTF-8 per entry.
std::vector<std::wstring> Lines(const std::string& bytes) {
    std::vector<std::wstring> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(win::FromUtf8(bytes.substr(at, end - at)));
        at = end + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::wstring>& lines) {
    std::string bytes;
    for (const std::wstring& l : lines) bytes += win::ToUtf8(l) + "\n";
    return bytes;
}

// A folder under the build's test output, which both prefixes reach by the same path on
// drive Z:, emptied and removed at the end.
class Place {
public:
    explicit Place(const std::wstring& name) {
        static int n = 0;
        path_ = OutDir() + L"other-prefix-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++n);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~Place() {
        for (const std::wstring& name : FilesIn(path_)) DeleteFileW(file(name).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return -1;
    return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

db::Ptr<IDataConnection> Open(const std::wstring& file) {
    db::Ptr<IDataConnection> conn = db::NewConnection(core::Builder().Get());
    if (!conn || !db::OpenDatabase(conn.Get(), file, kKey)) return {};
    return conn;
}

// A copy of the shipped database at `file` holding the customer `customer`, `clerks`
// accounts with passwords in the clear (a restore hashes them in a transaction of its
// staged copy) and `ballastMb` megabytes beside them (so that a copy of it takes a while).
bool MakeDatabase(const std::wstring& file, const std::wstring& customer, int clerks, int ballastMb) {
    if (!CopyFileW((DistDir() + L"..\\shipped\\print.sh").c_str(), file.c_str(), FALSE)) return false;
    db::Ptr<IDataConnection> conn = Open(file);
    if (!conn) return false;
    bool ok = db::Execute(conn.Get(), L"insert into tcustom (s_name) values (?)", {customer}) == S_OK;
    for (int i = 0; ok && i < clerks; ++i)
        ok = db::Execute(conn.Get(), L"insert into toperator (s_name, s_password) values (?, ?)",
                         {L"clerk" + std::to_wstring(i), L"clear-pw-" + std::to_wstring(i)}) == S_OK;
    if (ok && ballastMb > 0) ok = db::Execute(conn.Get(), L"create table ballast (b blob)") == S_OK;
    for (int i = 0; ok && i < ballastMb; ++i)
        ok = db::Execute(conn.Get(), L"insert into ballast values (randomblob(1048576))") == S_OK;
    return ok;
}

std::wstring Customers(const std::wstring& file) {
    db::Ptr<IDataConnection> conn = db::NewConnection(core::Builder().Get());
    if (!conn || !db::OpenDatabase(conn.Get(), file, kKey, false)) return L"(does not open)";
    auto rs = db::NewRecordset(core::Builder().Get());
    if (FAILED(db::Open(rs.Get(), L"select group_concat(s_name) from tcustom", conn.Get(), {}, true)))
        return L"(cannot be read)";
    return db::GetText(rs.Get(), 0L);
}

// ------------------------------------------------------------ in processes of their own

// In the other prefix: the sweep of a start (or of a restore, or of a backup) beside the
// file its environment names; the files it removed are written, one a line, where the
// environment says.
TEST(OtherPrefixChild, DISABLED_SweepsBesideTheFileItIsGiven) {
    const std::wstring beside = Env(L"TAVRIN_SWEEP_BESIDE"), swept = Env(L"TAVRIN_SWEPT");
    ASSERT_FALSE(beside.empty() || swept.empty());
    const auto kind = Env(L"TAVRIN_SWEEP_KIND") == L"backup" ? app::WorkKind::BackupPart : app::WorkKind::Restore;
    WriteBytes(swept + L".part", Joined(app::SweepWorkingFiles(beside, kind)));
    ASSERT_TRUE(MoveFileExW((swept + L".part").c_str(), swept.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// In the other prefix: the removal of the one file its environment names, as any program
// may remove a file it finds; the file is written where the environment says once it is
// gone.
TEST(OtherPrefixChild, DISABLED_RemovesTheFileItIsGiven) {
    const std::wstring file = Env(L"TAVRIN_REMOVE"), swept = Env(L"TAVRIN_SWEPT");
    ASSERT_FALSE(file.empty() || swept.empty());
    WriteBytes(swept + L".part", DeleteFileW(file.c_str()) ? Joined({file}) : std::string());
    ASSERT_TRUE(MoveFileExW((swept + L".part").c_str(), swept.c_str(), MOVEFILE_REPLACE_EXISTING));
}

// In this prefix: a restore into the database its environment names, from the folder it
// names, or a backup of the database into the folder; what it ended with is written (a
// first line "ok" or "failed", then the message; for a restore its safety copy and the
// closing message the user reads, its line breaks shown as " / ") where the environment
// says.
TEST(OtherPrefixChild, DISABLED_RunsTheRunItIsGiven) {
    const std::wstring database = Env(L"TAVRIN_RUN_DATABASE"), folder = Env(L"TAVRIN_RUN_FOLDER"),
                       result = Env(L"TAVRIN_RUN_RESULT");
    ASSERT_FALSE(database.empty() || folder.empty() || result.empty());
    UseBuildProgramFolder();
    ASSERT_TRUE(core::GetFactory());
    db::Ptr<IDataConnection> conn = Open(database);
    ASSERT_NE(conn.Get(), nullptr);
    // Paused at the step its environment names until the file it writes then is removed
    // (bounded only against a hang), for a program of another prefix to act meanwhile.
    const std::wstring pauseAt = Env(L"TAVRIN_RUN_PAUSE");
    if (!pauseAt.empty()) {
        app::RestoreStepForTesting() = [&](app::RestoreStep step, const std::wstring&) {
            if (pauseAt != (step == app::RestoreStep::BeforeTheHashing ? L"hashing" : L"check")) return;
            const std::wstring paused = result + L".paused";
            WriteBytes(paused, "paused");
            for (const ULONGLONG end = GetTickCount64() + 900000; Exists(paused) && GetTickCount64() < end;) Sleep(20);
        };
    }
    std::vector<std::wstring> said;
    if (Env(L"TAVRIN_RUN") == L"backup") {
        const app::BackupResult r = app::BackupDatabase(conn.Get(), folder, kKey);
        said = {r.ok ? L"ok" : L"failed", r.error};
    } else {
        const app::RestoreResult r = app::RestoreDatabase(conn.Get(), folder, kKey);
        std::wstring closing = app::RestoreMessage(r);
        for (size_t at = closing.find(L"\r\n"); at != std::wstring::npos; at = closing.find(L"\r\n", at))
            closing.replace(at, 2, L" / ");
        said = {r.status == app::RestoreStatus::Restored ? L"ok" : L"failed", r.error, r.safetyCopy, closing};
    }
    WriteBytes(result, Joined(said));
}

// ------------------------------------------------------------ the runs

// Runs a program of the other prefix (or of this one) that sweeps beside `target` or, with
// `only`, removes the one file `only`, and waits for it to end (bounded only against a
// hang: a first start on a wineserver of its own takes a minute or more on a busy
// machine). The files it removed, or why there are none.
bool SweepFrom(const wchar_t* prefixVariable, const std::wstring& target, const wchar_t* kind, const std::wstring& only,
               std::vector<std::wstring>& removed, std::string& why) {
    const std::wstring prefix = Env(prefixVariable), wine = Env(L"TAVRIN_WINE");
    if (prefix.empty() || wine.empty()) {
        why = "no prefixes given (other_prefix.sh runs these tests)";
        return false;
    }
    Place place(L"sweep");
    const std::wstring swept = place.file(L"swept"), done = place.file(L"done");
    const std::string script =
        "export WINEPREFIX='" + win::ToUtf8(prefix) + "'\nexport TAVRIN_SWEEP_BESIDE='" + win::ToUtf8(target) +
        "' TAVRIN_SWEEP_KIND='" + win::ToUtf8(kind) + "' TAVRIN_REMOVE='" + win::ToUtf8(only) + "' TAVRIN_SWEPT='" +
        win::ToUtf8(swept) + "'\n'" + win::ToUtf8(wine) + "' '" + win::UnixFileName(win::ModuleFileName()) +
        "' --gtest_color=no --gtest_also_run_disabled_tests --gtest_filter=OtherPrefixChild.DISABLED_" +
        (only.empty() ? "SweepsBesideTheFileItIsGiven" : "RemovesTheFileItIsGiven") + " >'" +
        win::UnixFileName(place.file(L"log")) + "' 2>&1\necho $? >'" + win::UnixFileName(done) + "'\n";
    WriteBytes(place.file(L"sweep.sh"), script);
    RunUnix(L"Z:\\bin\\sh", "\"" + win::UnixFileName(place.file(L"sweep.sh")) + "\"");
    for (const ULONGLONG end = GetTickCount64() + 900000; !Exists(done) && GetTickCount64() < end;) Sleep(50);
    if (!Exists(done)) {
        why = "the sweeping program did not end";
        return false;
    }
    if (!Exists(swept)) {
        why = "the sweeping program did not sweep: " + FileBytes(place.file(L"log"));
        return false;
    }
    removed = Lines(FileBytes(swept));
    return true;
}

struct Outcome {
    bool started = false, stopped = false, swept = false, ended = false;
    DWORD process = 0;  // the run's
    std::string why;
    std::vector<std::wstring> removed;  // by the other prefix's sweep
    std::vector<std::wstring> said;     // "ok" or "failed", the message, a restore's safety copy and closing message
};

// Starts the run (`run` "restore" or "backup") in a process of its own; with `stop`, stops
// it once `stop` holds of the name of its set of working files (with `pauseAt`, waits
// until it has paused itself at that step of a restore: "hashing" or "check"), lets a
// program of the other prefix (or of this one) sweep beside `target` (or, with `only`,
// remove the one file of the set whose name ends so), and lets it go on. Its outcome once
// it has ended.
Outcome RunStopped(const wchar_t* run, const std::wstring& database, const std::wstring& folder,
                   const std::wstring& target, const std::function<bool(const std::wstring&)>& stop,
                   bool samePrefix = false, const wchar_t* only = nullptr, const wchar_t* pauseAt = nullptr) {
    Outcome o;
    Place place(L"result");
    const std::wstring result = place.file(L"result"), paused = result + L".paused";
    SetEnvironmentVariableW(L"TAVRIN_RUN_PAUSE", pauseAt);
    SetEnvironmentVariableW(L"TAVRIN_RUN", run);
    SetEnvironmentVariableW(L"TAVRIN_RUN_DATABASE", database.c_str());
    SetEnvironmentVariableW(L"TAVRIN_RUN_FOLDER", folder.c_str());
    SetEnvironmentVariableW(L"TAVRIN_RUN_RESULT", result.c_str());
    PROCESS_INFORMATION child = StartTestProgram({}, L"OtherPrefixChild.DISABLED_RunsTheRunItIsGiven");
    for (const wchar_t* name :
         {L"TAVRIN_RUN", L"TAVRIN_RUN_DATABASE", L"TAVRIN_RUN_FOLDER", L"TAVRIN_RUN_RESULT", L"TAVRIN_RUN_PAUSE"})
        SetEnvironmentVariableW(name, nullptr);
    if (!child.hProcess) return o;
    o.started = true;
    o.process = child.dwProcessId;
    const bool backup = std::wstring(run) == L"backup";
    const std::wstring set = target + (backup ? L".part-" : L".restore-") + std::to_wstring(child.dwProcessId) + L"-0";
    auto sweep = [&] {
        o.swept = SweepFrom(samePrefix ? L"TAVRIN_OWN_PREFIX" : L"TAVRIN_OTHER_PREFIX", target,
                            backup ? L"backup" : L"restore", only ? set + only : std::wstring(), o.removed, o.why);
    };
    if (pauseAt) {
        // The run waits by itself: no thread of it is suspended. Bounded only against a hang.
        for (const ULONGLONG end = GetTickCount64() + 900000; !o.stopped && GetTickCount64() < end;) {
            o.stopped = Exists(paused);
            if (!o.stopped && WaitForSingleObject(child.hProcess, 20) == WAIT_OBJECT_0) break;
        }
        if (o.stopped) sweep();
        DeleteFileW(paused.c_str());
    } else if (stop) {
        o.stopped = StopWhen(child, [&] { return stop(set); });
        if (o.stopped) {
            sweep();
            ResumeThread(child.hThread);
        }
    }
    o.ended = WaitForSingleObject(child.hProcess, 900000) == WAIT_OBJECT_0;
    if (!o.ended) TerminateProcess(child.hProcess, 9);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    o.said = Lines(FileBytes(result));
    o.said.resize(4);
    return o;
}

class OtherPrefix : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildProgramFolder();
        ASSERT_TRUE(core::GetFactory());
    }
    Place live{L"db"}, offered{L"offered"};
    std::wstring database = live.file(L"print.sh");
};

std::wstring Name(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// A message as the test expects it, "{set}" standing for the path of the run's set and
// "{folder}" for the folder of a backup.
std::wstring Expected(const wchar_t* message, const std::wstring& set, const std::wstring& folder = {}) {
    std::wstring text = message;
    for (const auto& [mark, path] : {std::pair{L"{set}", set}, std::pair{L"{folder}", folder}}) {
        for (size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + path.size()))
            text.replace(at, wcslen(mark), path);
    }
    return text;
}

// Whether the files of the run's set `set` that the other program took are `wanted`, by
// the ends of their names.
void ExpectTaken(const Outcome& o, const std::wstring& set, const std::vector<const wchar_t*>& wanted) {
    std::vector<std::wstring> taken, ends(wanted.begin(), wanted.end());
    for (const std::wstring& file : o.removed) {
        if (Name(file).starts_with(Name(set))) taken.push_back(Name(file).substr(Name(set).size()));
    }
    std::sort(taken.begin(), taken.end());
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(taken, ends) << "the files of the run the other program took, by their ends";
}

// Where a run is stopped for the sweep.
enum class At {
    Nowhere,           // not stopped: no sweep
    StagedCopy,        // the engine writes the staged copy (of an offered file of 40 MB)
    Hashing,           // the clear passwords are hashed in the staged copy, one transaction for all
    Rebuild,           // the staged copy (of an offered file of 40 MB) is rebuilt
    SafetyCopy,        // the safety copy's draft is written (of a database of 40 MB)
    BeforeTheHashing,  // the staged copy is whole, and about to be opened for the hashing
    BeforeTheCheck,    // the staged copy is rebuilt, and about to be opened for its check
};

// The step of a restore a run pauses at for `at`, where it pauses rather than is caught.
const wchar_t* PauseFor(At at) {
    return at == At::BeforeTheHashing ? L"hashing" : at == At::BeforeTheCheck ? L"check" : nullptr;
}

// Whether the restore whose set of working files is named `set` is at `at`.
bool RestoreIsAt(At at, const std::wstring& set, const std::wstring& offeredFile) {
    switch (at) {
        // Part of the copy is written, in the engine's transaction.
        case At::StagedCopy:
            return WrittenFileStands(set) && WrittenFileStands(set + L"-journal") &&
                   FileSize(set) < FileSize(offeredFile);
        // The copy is whole (as large as the offered file) and the engine's journal holds
        // a page of it, not its header alone (512 bytes here, all that the engine's copy
        // into a new file journals).
        case At::Hashing: return FileSize(set + L"-journal") > 4096 && FileSize(set) == FileSize(offeredFile);
        // The rebuilt file is written back into the copy, in one transaction: its journal
        // holds more than the few pages the hashing changes.
        case At::Rebuild: return FileSize(set + L"-journal") > (1 << 20);
        case At::SafetyCopy: return WrittenFileStands(set + L"-safety");
        case At::Nowhere:
        case At::BeforeTheHashing:
        case At::BeforeTheCheck: break;
    }
    return false;
}

// The same restore, stopped at one of its files while a program of another prefix (or of
// this one) sweeps beside the database (or removes the staged copy alone), or not at all.
// Swept from the other prefix, it fails with a message at the step that next needs the
// files taken, naming the file taken, and the database is as it was, byte for byte, and
// whole; swept from this prefix, or not at all, it installs the offered file. Nothing of
// the run is left beside the database but the safety copy of a run that made one before
// it failed, a whole copy of the database as it was.
TEST_F(OtherPrefix, ARestoreWhoseFilesAnotherPrefixTookFailsAndLeavesTheDatabaseWhole) {
    const std::wstring offeredFile = offered.file(L"print.sh");
    struct Case {
        At at;
        bool samePrefix;                    // the sweep is made by a program of this prefix
        std::vector<const wchar_t*> taken;  // the run's files the sweep takes, by their ends
        const wchar_t* message;             // how the message begins (empty: restored)
        bool stagedCopyOnly = false;        // the other program removes the staged copy alone
    } const cases[] = {
        {At::Nowhere, false, {}, L""},
        {At::StagedCopy, true, {}, L""},
        {At::SafetyCopy, true, {}, L""},
        // The engine's copy fails as it ends its transaction: its journal is gone. The
        // offered file is whole; the copy of it is what failed, and the set's mark is seen
        // taken (what the engine wrote it removes itself).
        {At::StagedCopy,
         false,
         {L"", L"-journal", L"-lock"},
         L"无法写入导入的副本: {set} (the backup did not complete (disk I/O error)); 本次导入的标记文件 {set}-lock "
         L"已被其他程序删除或移走"},
        // The hashing, and the rebuild, fail as they end their transaction, and the copy is
        // seen gone from its name: a failed step, not a failed check.
        {At::Hashing,
         false,
         {L"", L"-journal", L"-lock"},
         L"无法加密导入文件中的口令: {set} 已被其他程序删除或移走 (disk I/O error)"},
        {At::Rebuild,
         false,
         {L"", L"-journal", L"-lock"},
         L"无法重建导入的副本: {set} 已被其他程序删除或移走 (disk I/O error)"},
        // Taken between the steps, while no journal of it stands: the step that next opens
        // it finds it gone, and says so, not that the copy failed its check or the key.
        {At::BeforeTheHashing, true, {}, L""},
        {At::BeforeTheHashing, false, {L"", L"-lock"}, L"无法打开导入的副本: {set} 已被其他程序删除或移走"},
        {At::BeforeTheCheck, true, {}, L""},
        {At::BeforeTheCheck, false, {L"", L"-lock"}, L"无法校验导入的副本: {set} 已被其他程序删除或移走"},
        // The safety copy cannot take its name: its draft is gone.
        {At::SafetyCopy, false, {L"", L"-safety", L"-lock"}, L"无法保存当前数据库的安全副本: 找不到文件"},
        // The safety copy is made whole; the move into place finds no staged copy, and the
        // database stands as it was.
        {At::SafetyCopy,
         false,
         {L""},
         L"无法替换数据库文件: 导入的副本 {set} 已被其他程序删除或移走, 数据库文件未改变",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stopped at " << static_cast<int>(c.at) << ", swept from "
                                        << (c.samePrefix ? "this" : "the other") << " prefix");
        std::string before;
        Outcome o;
        // The stop is the test's race with the run: a run that got past the file before it
        // was seen is run again, from the start.
        for (int attempt = 0; attempt < 5 && !o.stopped; ++attempt) {
            for (const std::wstring& name : FilesIn(live.path())) DeleteFileW(live.file(name).c_str());
            ASSERT_TRUE(MakeDatabase(database, L"当前的客户", 0, c.at == At::SafetyCopy ? 40 : 0));
            ASSERT_TRUE(
                MakeDatabase(offeredFile, L"导入的客户", 30, c.at == At::StagedCopy || c.at == At::Rebuild ? 40 : 0));
            before = FileBytes(database);
            std::function<bool(const std::wstring&)> stop;
            if (c.at != At::Nowhere && !PauseFor(c.at))
                stop = [&](const std::wstring& set) { return RestoreIsAt(c.at, set, offeredFile); };
            o = RunStopped(L"restore", database, offered.path(), database, stop, c.samePrefix,
                           c.stagedCopyOnly ? L"" : nullptr, PauseFor(c.at));
            ASSERT_TRUE(o.started);
            ASSERT_TRUE(o.ended) << "the restore did not end";
            if (c.at == At::Nowhere) break;
        }
        if (c.at != At::Nowhere) {
            ASSERT_TRUE(o.stopped) << "the restore ended before it could be stopped at its file, five times";
            ASSERT_TRUE(o.swept) << o.why;
        }
        const std::wstring set = database + L".restore-" + std::to_wstring(o.process) + L"-0";
        ExpectTaken(o, set, c.taken);

        const std::wstring status = o.said[0], message = o.said[1];
        std::cout << "[ stopped at " << static_cast<int>(c.at) << (c.samePrefix ? ", this" : ", the other")
                  << " prefix ] " << win::ToUtf8(status) << " " << win::ToUtf8(message) << "\n";
        if (!*c.message) {
            EXPECT_EQ(status, L"ok") << win::ToUtf8(message);
            EXPECT_EQ(Customers(database), L"导入的客户");
        } else {
            EXPECT_EQ(status, L"failed");
            EXPECT_TRUE(message.starts_with(Expected(c.message, set))) << win::ToUtf8(message);
            // Every one of these failed before the database file changed, and the user is
            // told so: nothing was put back.
            const std::wstring& closing = o.said[3];
            EXPECT_TRUE(closing.starts_with(L"导入不成功, 原有数据未改变. " + message)) << win::ToUtf8(closing);
            EXPECT_EQ(closing.find(L"已恢复原有数据"), std::wstring::npos) << win::ToUtf8(closing);
            EXPECT_EQ(FileBytes(database), before) << "the database changed";
            EXPECT_EQ(Customers(database), L"当前的客户");
            // A run that failed after its safety copy was made keeps it: the database as it was.
            if (c.stagedCopyOnly) {
                EXPECT_NE(o.said[2], L"") << "no safety copy was made";
                EXPECT_EQ(FileBytes(o.said[2]), before) << "the safety copy is not the database as it was";
            } else {
                EXPECT_EQ(o.said[2], L"") << "a safety copy was made";
            }
        }
        EXPECT_EQ(app::CheckDatabaseFile(database, kKey), L"");
        // Nothing of the run is left beside the database but what it keeps: a safety copy.
        std::vector<std::wstring> left = FilesIn(live.path());
        std::erase_if(left, [&](const std::wstring& name) {
            return name == L"print.sh" || (!o.said[2].empty() && name == Name(o.said[2]));
        });
        EXPECT_EQ(left, std::vector<std::wstring>{});
    }
}

// A backup stopped while the engine writes its copy, or once the copy is written and not
// yet moved into place, a program of another prefix (or of this one) sweeping beside its
// target. Swept from the other prefix, it fails with a message and the older backup is as
// it was; swept from this prefix, the new backup takes its place. Either way the folder
// holds the backup alone afterwards.
TEST_F(OtherPrefix, ABackupWhoseCopyAnotherPrefixTookFailsAndLeavesTheOlderBackup) {
    ASSERT_TRUE(MakeDatabase(database, L"新备份的客户", 0, 40));
    struct Case {
        bool written;  // stopped once the engine has written the copy (else while it writes it)
        bool samePrefix;
        std::vector<const wchar_t*> taken;
        const wchar_t* message;  // how the message begins (empty: backed up)
    } const cases[] = {
        {false, true, {}, L""},
        // The engine's copy fails as it ends its transaction: its journal is gone. What the
        // engine wrote it removes itself; the backup's mark is seen taken.
        {false,
         false,
         {L"", L"-journal", L"-lock"},
         L"无法写入备份文件: {set} (the backup did not complete (disk I/O error)); 本次备份的标记文件 {set}-lock "
         L"已被其他程序删除或移走, 原有的 print.sh 未改变"},
        {true, true, {}, L""},
        // The copy is held, checked or moved into place: whichever step finds it gone
        // names it.
        {true,
         false,
         {L"", L"-lock"},
         L"无法写入 {folder}\\print.sh: 备份的副本 {set} 已被其他程序删除或移走, 原有的 print.sh 未改变"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << (c.written ? "stopped once written" : "stopped while written")
                               << (c.samePrefix ? ", swept from this prefix" : ", swept from the other prefix"));
        Place folder(L"backup");
        std::string older;
        Outcome o;
        for (int attempt = 0; attempt < 5 && !o.stopped; ++attempt) {
            for (const std::wstring& name : FilesIn(folder.path())) DeleteFileW(folder.file(name).c_str());
            ASSERT_TRUE(MakeDatabase(folder.file(L"print.sh"), L"旧备份的客户", 0, 0));
            older = FileBytes(folder.file(L"print.sh"));
            // The engine writes the copy only while its journal stands, and removes the
            // journal as it ends: a copy with bytes and no journal is written whole.
            o = RunStopped(
                L"backup", database, folder.path(), folder.file(L"print.sh"),
                [&](const std::wstring& set) {
                    return WrittenFileStands(set) && Exists(set + L"-journal") != c.written;
                },
                c.samePrefix);
            ASSERT_TRUE(o.started);
            ASSERT_TRUE(o.ended) << "the backup did not end";
        }
        ASSERT_TRUE(o.stopped) << "the backup ended before it could be stopped at its copy, five times";
        ASSERT_TRUE(o.swept) << o.why;
        const std::wstring set = folder.file(L"print.sh.part-" + std::to_wstring(o.process) + L"-0");
        ExpectTaken(o, set, c.taken);

        std::cout << "[ backup " << (c.written ? "written" : "being written") << ", "
                  << (c.samePrefix ? "this" : "the other") << " prefix ] " << win::ToUtf8(o.said[0]) << " "
                  << win::ToUtf8(o.said[1]) << "\n";
        if (!*c.message) {
            EXPECT_EQ(o.said[0], L"ok") << win::ToUtf8(o.said[1]);
            EXPECT_EQ(Customers(folder.file(L"print.sh")), L"新备份的客户");
        } else {
            EXPECT_EQ(o.said[0], L"failed");
            EXPECT_TRUE(o.said[1].starts_with(Expected(c.message, set, folder.path()))) << win::ToUtf8(o.said[1]);
            EXPECT_EQ(FileBytes(folder.file(L"print.sh")), older) << "the older backup changed";
            EXPECT_EQ(Customers(folder.file(L"print.sh")), L"旧备份的客户");
        }
        EXPECT_EQ(app::CheckDatabaseFile(folder.file(L"print.sh"), kKey), L"");
        EXPECT_EQ(FilesIn(folder.path()), std::vector<std::wstring>{L"print.sh"});
    }
}

}  // namespace
