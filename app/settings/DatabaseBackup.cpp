#include "app/settings/DatabaseBackup.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "app/Startup.h"
#include "app/WorkingFiles.h"
#include "app/settings/SettingsRules.h"
#include "common/win/FileHandles.h"
#include "common/win/Win32.h"
#include "core/Connection.h"
#include "core/DatabaseSchema.h"
#include "core/Password.h"
#include "core/Transaction.h"

namespace tavrin::app {

using core::Builder;

namespace {

bool SameFile(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(FullPath(a).c_str(), -1, FullPath(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A name beside `path` at which nothing stands yet, not even a link that leads
// nowhere, telling when it was made, so that one safety copy never takes the place
// of an earlier one, nor of anything else.
std::wstring FreshDatedName(const std::wstring& path, const wchar_t* suffix) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const std::wstring base = path + suffix + stamp;
    std::wstring candidate = base;
    for (unsigned n = 2; !NothingStandsAt(candidate); ++n) candidate = base + L"-" + std::to_wstring(n);
    return candidate;
}

// How a working file that another program took away is told: a program of another Wine
// prefix is kept out by none of a run's holds.
std::wstring TakenAway(const std::wstring& path) { return path + L" 已被其他程序删除或移走"; }

// How the engine's failed copy into `copy`, the working file of `set`, is told once the
// set's mark is seen taken. The engine removes what it wrote when it fails, so whether
// another program took the copy or its journal cannot be seen; that it took the mark can,
// and a sweep takes the mark last of a set's files. The message says what was seen.
std::wstring MarkTakenAtCopy(const std::wstring& lead, const std::wstring& copy, const std::wstring& engineError,
                             const wchar_t* run, const WorkingSet& set) {
    return lead + copy + L" (" + engineError + L"); 本次" + run + L"的标记文件 " + TakenAway(set.Mark());
}

// Integrity, tables and columns of an open connection; empty when all hold.
std::wstring CheckOpenDatabase(IDataConnection* conn) {
    auto rs = db::NewRecordset(Builder().Get());
    HRESULT hr = db::Open(rs.Get(), L"pragma integrity_check", conn, {}, true);
    if (FAILED(hr)) return L"无法检查数据文件: " + db::ErrorText(hr);
    if (db::Count(rs.Get()) != 1 || db::GetText(rs.Get(), 0L) != L"ok") return L"数据文件已损坏 (完整性检查未通过)";
    // A missing table is told before the columns of the tables that are there.
    const auto tables = core::DatabaseTables();
    std::vector<std::vector<std::wstring>> columns(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) {
        // Table names come from the program's own list, never from outside.
        if (SUCCEEDED(db::Open(rs.Get(), std::wstring(L"pragma table_info(") + tables[i].name + L")", conn, {}, true)))
            for (; !db::Eof(rs.Get()); db::Next(rs.Get())) columns[i].push_back(db::GetText(rs.Get(), L"name"));
        if (columns[i].empty()) return std::wstring(L"数据文件缺少数据表 ") + tables[i].name;
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        if (std::wstring missing = core::MissingColumn(tables[i], columns[i]); !missing.empty())
            return std::wstring(L"数据文件的数据表 ") + tables[i].name + L" 缺少字段 " + missing;
    }
    return {};
}

// The first settings row a file offered for restore lacks, told as the
// refusal; empty when it has them all. Only restore asks: a backup copies
// whatever the shop has, but a restore must not install a file that keeps
// the administrator out.
std::wstring MissingSettingRow(IDataConnection* conn) {
    auto rs = db::NewRecordset(Builder().Get());
    for (const wchar_t* keyword : core::SettingKeywords()) {
        if (FAILED(db::Open(rs.Get(), L"select keyword from tset where keyword=?", conn, {std::wstring(keyword)}, true)) ||
            db::Eof(rs.Get()))
            return std::wstring(L"数据文件的数据表 tset 缺少设置项 ") + keyword;
    }
    return {};
}

enum class FileUse { Backup, Restore };

// Why `file` cannot serve for `use`, from one read-only open of it.
std::wstring CheckFile(const std::wstring& file, const std::wstring& key, FileUse use) {
    db::Ptr<IDataConnection> conn = db::NewConnection(Builder().Get());
    if (!conn) return L"数据组件不可用";
    if (!db::OpenDatabase(conn.Get(), file, key, false)) return L"数据文件无法以本程序的密钥打开, 或文件已损坏";
    std::wstring problem = CheckOpenDatabase(conn.Get());
    if (problem.empty() && use == FileUse::Restore) problem = MissingSettingRow(conn.Get());
    return problem;
}

// What became of the cleaning of a staged copy: all empty when it is clean.
struct Cleaning {
    std::wstring problem;      // the copy did not open, or a password could not be hashed
    std::wstring failedStep;   // the step whose writing the engine refused: hashing or rebuilding
    std::wstring engineError;  // and the engine's error
};

// Replaces every password `file` still keeps in the clear by its hash, then
// rebuilds the file, so that a restored file leaves no clear password behind;
// the login compares hashes the same way.
Cleaning LeaveNoClearPassword(const std::wstring& file, const std::wstring& key) {
    db::Ptr<IDataConnection> conn = db::NewConnection(Builder().Get());
    if (!conn || !db::OpenDatabase(conn.Get(), file, key)) return {L"无法打开导入的副本", {}, {}};
    // The clear texts must not stay in the file's free pages either.
    db::Execute(conn.Get(), L"pragma secure_delete=on");
    struct Clear {
        const wchar_t* select;
        const wchar_t* update;
    } const places[] = {
        {L"select rowid, s_password from toperator", L"update toperator set s_password=? where rowid=?"},
        {L"select rowid, memo1 from tset where keyword='AdminPass'", L"update tset set memo1=? where rowid=?"},
    };
    {
        core::Transaction tx(conn.Get());
        HRESULT hr = tx.began();
        auto rs = db::NewRecordset(Builder().Get());
        for (const Clear& place : places) {
            if (SUCCEEDED(hr)) hr = db::Open(rs.Get(), place.select, conn.Get(), {}, true);
            for (; SUCCEEDED(hr) && !db::Eof(rs.Get()); db::Next(rs.Get())) {
                const std::wstring stored = db::GetText(rs.Get(), 1L);
                if (core::IsPasswordHash(stored)) continue;
                const std::wstring hash = core::HashPassword(stored);
                if (hash.empty()) return {L"口令无法加密", {}, {}};
                hr = db::Execute(conn.Get(), place.update, {hash, db::GetInt(rs.Get(), 0L)});
            }
        }
        if (SUCCEEDED(hr)) hr = tx.Commit();
        if (FAILED(hr)) return {{}, L"无法加密导入文件中的口令: ", db::ErrorText(hr)};
    }
    // The offered file keeps what was deleted or overwritten in it before,
    // earlier clear passwords among them, in its free pages and in the unused
    // room of its pages, and the engine's copy that staged it kept every page
    // as it was. Rebuilt, the file holds only its live rows.
    const HRESULT hr = db::Execute(conn.Get(), L"vacuum");
    return FAILED(hr) ? Cleaning{{}, L"无法重建导入的副本: ", db::ErrorText(hr)} : Cleaning{};
}

// Gives the file the handle holds the name `path`, unless a file has it already.
DWORD Rename(HANDLE file, const std::wstring& path) {
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    std::copy(path.begin(), path.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) ? 0
                                                                                                     : GetLastError();
}

// Copies the database file `current`, whose connection is closed, to a name at
// which nothing stands, "<current>.before-restore-<date>-<time>". The copy is
// written under its draft's name, in the restore's `set`, and takes its own
// only once it is whole and on disk: a copy cut short leaves nothing under a
// safety copy's name, only the draft, which the next start or restore removes.
// Empty, with `why`, when no copy could be made; the draft is gone then.
std::wstring WriteSafetyCopy(const std::wstring& current, const WorkingSet& set, std::wstring& why) {
    HeldFile draft = NewSafetyCopyDraft(set);
    if (!draft.ok()) {
        why = win::SystemReason(draft.error(), current);
        return {};
    }
    auto fail = [&](DWORD code, const std::wstring& subject) {
        why = win::SystemReason(code, subject);
        draft.Remove();
        return std::wstring();
    };
    HANDLE h = CreateFileW(current.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(GetLastError(), current);
    const win::UniqueHandle source(h);
    std::vector<char> buffer(1u << 20);
    for (;;) {
        DWORD got = 0, put = 0;
        if (!ReadFile(source.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return fail(GetLastError(), current);
        if (got == 0) break;
        if (!WriteFile(draft.handle(), buffer.data(), got, &put, nullptr)) return fail(GetLastError(), draft.path());
        if (put != got) return fail(ERROR_WRITE_FAULT, draft.path());
    }
    if (!FlushFileBuffers(draft.handle())) return fail(GetLastError(), draft.path());
    for (;;) {
        std::wstring name = FreshDatedName(current, L".before-restore-");
        const DWORD code = Rename(draft.handle(), name);
        if (code == 0) {
            draft.LetGo();
            return name;
        }
        // A copy made in the same second by another instance took the name.
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) return fail(code, name);
    }
}

}  // namespace

std::wstring FullPath(const std::wstring& path) {
    if (path.empty()) return path;
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    full.resize(n);
    return full;
}

std::wstring CheckDatabaseFile(const std::wstring& file, const std::wstring& key) {
    return CheckFile(file, key, FileUse::Backup);
}

BackupResult BackupDatabase(IDataConnection* conn, const std::wstring& folder, const std::wstring& key) {
    BackupResult r;
    if (folder.empty()) {
        r.error = L"未选择文件夹";
        return r;
    }
    r.path = JoinFolder(FullPath(folder), kBackupFileName);
    if (SameFile(r.path, db::FileName(conn))) {
        r.error = L"不能备份到数据库文件所在的文件夹, 请另选一个文件夹";
        return r;
    }
    // Written under another name first: a print.sh already there stays until
    // the new copy has proved itself. What backups killed before left in the
    // folder goes first; this one's files are kept from every sweep while it
    // runs, and whatever of them stands on a way out goes with its set.
    SweepWorkingFiles(r.path, WorkKind::BackupPart);
    const WorkingSet set(r.path, WorkKind::BackupPart);
    if (!set.ok()) {
        r.error = L"无法写入备份文件: " + win::SystemReason(set.error(), r.path);
        return r;
    }
    const std::wstring temp = set.File();
    // The older print.sh is untouched until the move succeeds.
    const auto olderKept = [&] { return IsPlainFile(r.path) ? L", 原有的 print.sh 未改变" : L""; };
    if (!db::BackupTo(conn, temp)) {
        r.error = set.Taken()
                      ? MarkTakenAtCopy(L"无法写入备份文件: ", temp, db::LastError(conn), L"备份", set) + olderKept()
                      : L"无法写入备份文件: " + db::LastError(conn);
        return r;
    }
    // The copy written, whichever step next finds it taken away says so.
    auto takenAway = [&] {
        r.error = L"无法写入 " + r.path + L": 备份的副本 " + TakenAway(temp) + olderKept();
        return r;
    };
    // The engine held the copy while it wrote it; the backup holds it until the move.
    HeldFile part = HoldWrittenCopy(temp);
    if (!part.ok()) {
        if (part.error() == ERROR_FILE_NOT_FOUND) return takenAway();
        r.error = L"无法读取备份文件: " + win::SystemReason(part.error(), temp);
        return r;
    }
    if (std::wstring problem = CheckDatabaseFile(temp, key); !problem.empty()) {
        if (part.Taken()) return takenAway();
        r.error = L"备份文件校验未通过: " + problem;
        return r;
    }
    part.LetGo();
    if (!MoveFileExW(temp.c_str(), r.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        if (part.Taken()) return takenAway();
        r.error = L"无法写入 " + r.path + L": " + win::SystemReason(code, r.path);
        return r;
    }
    r.ok = true;
    return r;
}

RestoreResult RestoreDatabase(IDataConnection* conn, const std::wstring& folder, const std::wstring& key) {
    RestoreResult r;
    if (folder.empty()) {
        r.status = RestoreStatus::NotFound;
        r.error = L"未选择文件夹";
        return r;
    }
    r.source = JoinFolder(FullPath(folder), kBackupFileName);
    if (!IsPlainFile(r.source)) {
        r.status = RestoreStatus::NotFound;
        r.error = L"所选文件夹中未找到需导入的数据文件 print.sh";
        return r;
    }
    const std::wstring current = FullPath(db::FileName(conn));
    if (current.empty()) {
        r.error = L"当前没有打开的数据库";
        return r;
    }
    if (SameFile(r.source, current)) {
        r.error = L"所选文件就是正在使用的数据库文件";
        return r;
    }
    std::wstring problem = CheckFile(r.source, key, FileUse::Restore);
    if (!problem.empty()) {
        r.error = problem;
        return r;
    }

    // A clean copy of the chosen file beside the database, on the same volume,
    // so that the swap below is a rename. What restores killed before left
    // there goes first. This restore's files (the copy, the engine's journals
    // of it, the safety copy's draft) are kept from every start's and
    // restore's sweep from before the first of them is made until the last is
    // gone, the moments the engine or the swap has let go of one included.
    SweepWorkingFiles(current, WorkKind::Restore);
    const WorkingSet set(current, WorkKind::Restore);
    if (!set.ok()) {
        r.error = L"无法写入导入的副本: " + win::SystemReason(set.error(), current);
        return r;
    }
    HeldFile staged;
    {
        const std::wstring name = set.File();
        db::Ptr<IDataConnection> source = db::NewConnection(Builder().Get());
        if (!db::OpenDatabase(source.Get(), r.source, key, false)) {
            r.error = L"无法读取所选数据文件: " + db::LastError(source.Get());
            return r;
        }
        if (!db::BackupTo(source.Get(), name)) {
            r.error = set.Taken()
                          ? MarkTakenAtCopy(L"无法写入导入的副本: ", name, db::LastError(source.Get()), L"导入", set)
                          : L"无法读取所选数据文件: " + db::LastError(source.Get());
            return r;
        }
        // The engine held the copy while it wrote it, the restore holds it from
        // here on, letting nobody delete it.
        staged = HoldWrittenCopy(name);
        if (!staged.ok()) {
            r.error = L"无法读取导入的副本: " + win::SystemReason(staged.error(), name);
            return r;
        }
    }
    auto step = [&](RestoreStep s) {
        if (RestoreStepForTesting()) RestoreStepForTesting()(s, staged.path());
    };
    // A copy that another program took is told as taken, naming it, wherever a step finds
    // it gone: its check would read as a copy that is not fit, or not ours.
    auto tellTaken = [&](const std::wstring& failedStep) {
        staged.Remove();
        r.error = failedStep + L": " + TakenAway(staged.path());
        return r;
    };
    step(RestoreStep::BeforeTheHashing);
    const Cleaning cleaning = LeaveNoClearPassword(staged.path(), key);
    if (!cleaning.failedStep.empty()) {
        // Told as the hashing's or the rebuild's failure, not the copy's check; that another
        // program took the copy only where it is seen: its name leads to nothing, or to
        // another file.
        const bool taken = staged.Taken();
        staged.Remove();
        r.error = cleaning.failedStep +
                  (taken ? TakenAway(staged.path()) + L" (" + cleaning.engineError + L")" : cleaning.engineError);
        return r;
    }
    if (!cleaning.problem.empty() && staged.Taken()) return tellTaken(cleaning.problem);
    problem = cleaning.problem;
    if (problem.empty()) {
        step(RestoreStep::BeforeTheCheck);
        problem = CheckDatabaseFile(staged.path(), key);
        if (!problem.empty() && staged.Taken()) return tellTaken(L"无法校验导入的副本");
    }
    if (!problem.empty()) {
        staged.Remove();
        r.error = L"导入的副本校验未通过: " + problem;
        return r;
    }

    // The current file is copied under a name no earlier copy has, before
    // anything replaces it. No failure below removes that copy: it may be the
    // only one left of the data.
    r.status = RestoreStatus::Unchanged;
    conn->CloseDatabase();
    auto reopen = [&] {
        VARIANT_BOOL opened = VARIANT_FALSE;
        return SUCCEEDED(conn->ReopenDatabase(&opened)) && opened != VARIANT_FALSE;
    };
    // Before the swap the current file is untouched.
    auto giveUp = [&](std::wstring why) {
        staged.Remove();
        r.error = std::move(why);
        if (!reopen()) r.error += L"; 数据库无法重新打开, 请重新启动程序";
        return r;
    };
    std::wstring why;
    r.safetyCopy = WriteSafetyCopy(current, set, why);
    if (r.safetyCopy.empty()) return giveUp(L"无法保存当前数据库的安全副本: " + why);
    // The rename needs the staged copy let go of; its set still keeps sweeps away.
    const std::wstring stagedPath = staged.path();
    staged.LetGo();
    if (!MoveFileExW(stagedPath.c_str(), current.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD code = GetLastError();
        if (staged.Taken())
            return giveUp(L"无法替换数据库文件: 导入的副本 " + TakenAway(stagedPath) + L", 数据库文件未改变");
        return giveUp(L"无法替换数据库文件: " + win::SystemReason(code, current));
    }

    problem = reopen() ? CheckOpenDatabase(conn) : L"导入的数据库无法打开: " + db::LastError(conn);
    if (problem.empty()) {
        r.status = RestoreStatus::Restored;
        return r;
    }
    // Put the database back as it was, from a copy of the safety copy, which stays.
    conn->CloseDatabase();
    r.status =
        CopyFileW(r.safetyCopy.c_str(), current.c_str(), FALSE) ? RestoreStatus::Failed : RestoreStatus::NotPutBack;
    if (!reopen()) problem += L"; 数据库无法重新打开, 请重新启动程序";
    r.error = problem;
    return r;
}

std::function<void(RestoreStep, const std::wstring&)>& RestoreStepForTesting() {
    static std::function<void(RestoreStep, const std::wstring&)> step;
    return step;
}

std::wstring RestoreMessage(const RestoreResult& r) {
    const std::wstring kept = r.safetyCopy.empty() ? std::wstring() : L"\r\n原有数据的安全副本: " + r.safetyCopy;
    switch (r.status) {
        case RestoreStatus::Restored: return L"已成功导入." + kept;
        case RestoreStatus::NotFound: return r.error + L".";
        case RestoreStatus::Refused:
        case RestoreStatus::Unchanged: return L"导入不成功, 原有数据未改变. " + r.error + kept;
        case RestoreStatus::Failed: return L"导入不成功, 已恢复原有数据. " + r.error + kept;
        case RestoreStatus::NotPutBack: return L"导入不成功, 原有数据未能放回, 请从安全副本恢复. " + r.error + kept;
    }
    return r.error;
}

}  // namespace tavrin::app
