#pragma once
// The files the program makes while it works beside a file, under names of its own, and
// the one sweep of what a run that was killed left of them.
//
// A restore stages the offered file beside the database as
// "<database>.restore-<process id>-<n>", the engine keeps its journal beside that
// ("-journal", and "-wal" and "-shm" in other journal modes), and the safety copy of the
// database is written as "<staged name>-safety" until it is whole. A backup writes its
// copy beside its target as "<target>.part-<process id>-<n>", the engine's journal beside
// it. The files of one run form a set; the run makes the set's mark, "<set>-lock", before
// any other of its files, holds it open without letting anyone delete it, and lets it go
// only when the last of them is gone, so the mark stands for the whole run, also in the
// moments when the engine has closed its journal or the run has let go of its copy to
// move it. A sweep takes a set only by taking its mark, and leaves every set whose mark a
// run holds: what a killed run left goes, what a running one works on stays.
#include <windows.h>

#include <string>
#include <vector>

#include "common/win/FileHandles.h"

namespace tavrin::app {

// What a set of working files is for, and so where it lies and which names it has.
enum class WorkKind {
    Restore,     // beside the database: the staged copy, its journals, the safety copy's draft
    BackupPart,  // beside the backup's target: the copy being written and its journals
};

// A set of working files this process has claimed: its mark is held until Release.
class WorkingSet {
public:
    // Claims a new set of `kind` beside `target`, under a number no set there has and at
    // whose names nothing stands, not even a link. Empty (ok() false, error() the
    // system's code) when none could be claimed.
    WorkingSet(const std::wstring& target, WorkKind kind);
    ~WorkingSet() { Release(); }
    WorkingSet(const WorkingSet&) = delete;
    WorkingSet& operator=(const WorkingSet&) = delete;

    bool ok() const { return mark_ != nullptr; }
    DWORD error() const { return error_; }
    // The set's name followed by `suffix`: File() the working file itself,
    // File(L"-safety") the draft of a safety copy.
    std::wstring File(const wchar_t* suffix = L"") const { return head_ + suffix; }
    // Removes the set's files that still stand (as the sweep removes them), then the mark.
    void Release();
    // The mark's path: the file that stands for the set while it runs.
    std::wstring Mark() const;
    // Whether another program has taken the set: its mark is no longer at its name, as a
    // sweep that a program of another Wine prefix makes beside a running set takes it
    // last of its files. False when that cannot be told.
    bool Taken() const;

private:
    std::wstring head_;
    WorkKind kind_ = WorkKind::Restore;
    win::UniqueHandle mark_;
    long long markNumber_ = 0;
    DWORD error_ = 0;
};

// A working file held while this process works on it: others may open it as `sharing`
// allows, never to delete it, until it is let go.
class HeldFile {
public:
    HeldFile() = default;
    // `path` opened with `access` (made anew: `disposition` CREATE_NEW).
    // Empty (ok() false, error() the system's code) when it could not be.
    HeldFile(std::wstring path, DWORD access, DWORD sharing, DWORD disposition);
    bool ok() const { return handle_ != nullptr; }
    DWORD error() const { return error_; }
    HANDLE handle() const { return handle_.get(); }
    const std::wstring& path() const { return path_; }
    // The hold ends; the file stays.
    void LetGo() { handle_.reset(); }
    // The hold ends and the file goes: through the handle when it was opened
    // for deletion, else by its name, found as any other file is.
    void Remove();
    // Whether another program has removed or moved away the file this hold was made on:
    // its name leads to nothing now, or to another file. Told after LetGo too; false when
    // that cannot be told.
    bool Taken() const;

private:
    win::UniqueHandle handle_;
    std::wstring path_;
    long long number_ = 0;
    DWORD access_ = 0;
    DWORD error_ = 0;
};

// The copy the engine has just written at `path` (a staged restore, a backup's part),
// held so that the engine may go on working on it.
HeldFile HoldWrittenCopy(const std::wstring& path);
// A new empty file, the set's "-safety", where the safety copy of the database is written
// until it is whole, held for writing and deletion.
HeldFile NewSafetyCopyDraft(const WorkingSet& set);

// Whether nothing at all stands at `path`, a link that leads nowhere included (Wine shows
// none of those, and renames a file over one).
bool NothingStandsAt(const std::wstring& path);

// Removes, beside `target`, the working files of `kind` of every set no run holds the mark
// of (another instance of the program may be working beside the same file). Whose process
// id the name carries decides nothing: the id may have gone to another process since. A
// file is removed only when it stands at exactly that name in that folder: a link, or
// anything else that leads elsewhere, is left, and so are two names that differ only in
// letter case (to Windows one name, reaching either file). Nothing of another name is
// touched. Returns the files removed; one that cannot be removed is left where it is.
std::vector<std::wstring> SweepWorkingFiles(const std::wstring& target, WorkKind kind);

}  // namespace tavrin::app
