#pragma once
// A restore stages the file it installs beside the database, under a name of
// its own, "<database>.restore-<process id>-<n>", so that the swap is a rename
// on one volume, and writes the safety copy of the database it replaces under
// such a name followed by "-safety" until the copy is whole. It holds each of
// these files open, the staged copy from the moment the engine has written it
// (the engine holds it while it writes), the draft from the moment it makes
// it, until it lets go of it: others may read and write it (the engine does),
// nobody may delete it. A restore that was killed leaves them behind, with the
// engine's journal: the offered file as it came, clear passwords and all, or
// half a copy. Start-up and every restore remove what such restores left; the
// safety copies (".before-restore-") are never touched.
#include <windows.h>

#include <string>
#include <vector>

#include "common/win/FileHandles.h"

namespace tavrin::app {

// A name beside `path` that no file has yet: `path`, `suffix`, this process's
// id, "-" and a number.
std::wstring FreshName(const std::wstring& path, const wchar_t* suffix);

// A file a restore made beside the database, held while it works on it:
// others may open it as `sharing` allows, never to delete it, until it is let go.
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

private:
    win::UniqueHandle handle_;
    std::wstring path_;
    DWORD access_ = 0;
    DWORD error_ = 0;
};

// A name to stage a restore of `database` under.
std::wstring NewStagedRestoreName(const std::wstring& database);
// The staged copy the engine has just written at `path`, held so that the
// engine may go on working on it.
HeldFile HoldStagedRestore(const std::wstring& path);
// A new empty file, "<staged name>-safety", where the safety copy of
// `database` is written until it is whole, held for writing and deletion.
HeldFile NewSafetyCopyDraft(const std::wstring& database);

// Removes, beside `database`, every file named as a staged copy of it, as the
// draft of a safety copy, or as the engine's journal, WAL or shared memory of
// a staged copy, that no restore still holds (another instance of the program
// may be restoring into the same folder). Whose process id the name carries
// decides nothing: the id may have gone to another process since. A file is
// removed only when it stands at that name in that folder: a link, or
// anything else that leads elsewhere, is left. Nothing of another name is
// touched. Returns the files removed; one that cannot be removed is left
// where it is.
std::vector<std::wstring> RemoveLeftStagedRestores(const std::wstring& database);

}  // namespace tavrin::app
