#pragma once
// Files and folders reached through handles the program holds, and the one way the
// program removes a file it found on disk rather than made itself.
//
// Under Wine a symbolic link made on the Linux side is listed as a plain file, is opened
// as the file it leads to, and a delete through it (DeleteFileW, or a handle marked for
// deletion) removes that file, wherever it is, while the link stays. A file found by its
// name is therefore opened by that name inside its folder and removed only when the file
// opened stands at that name in that folder.
#include <windows.h>
#include <winternl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrin::win {

struct HandleClose {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using UniqueHandle = std::unique_ptr<void, HandleClose>;

// The access and sharing of a held folder: it may be listed, read and written by anyone,
// but nobody can move, rename or delete it while it is held (each of those opens it for
// deletion, which the sharing refuses).
inline constexpr DWORD kHeldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
inline constexpr DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens `name` inside the folder `parent` holds (with no parent, `name` is the system's
// full name, "\??\C:\a"). The reparse point itself is asked for: where the system honours
// that, a link is opened as a link and shows as one; Wine opens what it leads to, which
// the callers catch by the file number or the name. `disposition` and `attributes` as
// NtCreateFile takes them, for a file made anew.
NTSTATUS OpenIn(HANDLE parent, const std::wstring& name, ACCESS_MASK access, ULONG sharing, ULONG options,
                UniqueHandle& out, ULONG disposition = FILE_OPEN, ULONG attributes = 0);

// A handle's attributes and file number, in the two queries that stay cheap under Wine
// (its GetFileInformationByHandle also asks the mount manager for the volume, three
// times the cost of the open itself).
struct HandleFacts {
    DWORD attributes = 0;
    long long number = 0;
};
std::optional<HandleFacts> FactsOf(HANDLE h);

// When what the handle holds last changed: its content, its attributes or its names (the
// system's change time, which no program can set). A file made anew has its own even where
// the system gives it the number of one deleted before (Linux does at once). Nothing when
// it cannot be read.
std::optional<long long> ChangeTimeOf(HANDLE h);

// The system's full name of what the handle holds ("\??\C:\a\b"); under Wine the place
// on disk every later act on the handle goes to, a link's target for a file opened
// through a link. Empty when it has none.
std::wstring ObjectNameOf(HANDLE h);

// Marks what the handle holds for deletion; it goes when the last handle to it does.
NTSTATUS MarkForDelete(HANDLE h);

// What became of a file the program found and meant to remove.
struct FoundFileRemoval {
    enum Outcome {
        Removed,
        Elsewhere,  // a link, or not the file found there: left as it is
        Changed,    // the file found there, by its number, but changed or made anew since: left
        TooLong,    // it has no full name Wine can act on
        Failed,     // not removed; `status` says why (in use, gone, not allowed, ...)
    } outcome = Failed;
    NTSTATUS status = 0;
    // When removed: how many names the file had, this one included (a file with more
    // stays under the others, its change time moved on by this removal).
    unsigned links = 0;
    // When removed: the file's change time as the program let go of it, the name not yet
    // gone; a name that stays (its folder cannot be written, or another program has the
    // file open) keeps it.
    long long leftAt = 0;
    // When removed from a file with more names, one of which `another` opened: its change
    // time once this name was gone, as seen through that one; nothing unless the file shows
    // there as this removal left it (one name fewer, its content, last write and
    // attributes as they were).
    std::optional<long long> changedAfter = std::nullopt;
};

// Removes the file `name` inside the folder `folder` holds, `folderName` being that
// folder's full name (ObjectNameOf). The file is opened by its name there, for deletion
// and without letting anyone else delete it meanwhile, so a file another holds open
// without allowing its deletion (a restore's staged copy, the engine's journal) is in use
// and stays. It is removed only when it shows no reparse point, its full name is its
// folder's followed by exactly its own name, letter case included (so that, under Wine,
// it is not what a link leads to, a link whose name differs only in case among them),
// and, when `number` is given, it is the file a listing gave that number, and, when
// `changed` is given too, it has that listing's change time (Linux gives a new file the
// number of one deleted before at once). A read-only file loses the mark first, as the
// shell deletes one, and is given it back through the same handle before the name is let
// go: the file keeps it under its other names, or at this one where it stays (its folder
// cannot be written), and nothing made at the name afterwards is touched. A file written
// while it was without its mark (its last write or size no longer what they were before
// the mark came off) is Changed and stays, its mark given back. `another`, when given, is
// called once the name is let go, whatever the file's names: it opens the file by another
// of its names (for reading its attributes), or gives null. `whileUnmarked`, when given, is
// called while a read-only file is without its mark, marked for deletion (tests reach
// that moment).
FoundFileRemoval RemoveFoundFileIn(HANDLE folder, const std::wstring& folderName, const std::wstring& name,
                                   std::optional<long long> number = std::nullopt,
                                   std::optional<long long> changed = std::nullopt,
                                   const std::function<UniqueHandle()>& another = {},
                                   const std::function<void()>& whileUnmarked = {});

// The same for a file named by its path, its folder held while the file is checked and
// removed. True when it was removed; false when nothing was there, what was there was a
// link or anything that leads elsewhere, or it could not be removed (in use, not allowed).
bool RemoveFoundFile(const std::wstring& path);

}  // namespace tavrin::win
