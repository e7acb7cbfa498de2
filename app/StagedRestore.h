#pragma once
// A restore stages the file it installs beside the database, under a name of
// its own, "<database>.restore-<process id>-<n>", so that the swap is a rename
// on one volume, and removes it on every way out. A restore that was killed
// leaves it behind, with the engine's journal of it: the offered file as it
// came, clear passwords and all. Start-up and every restore remove what such
// restores left; the safety copies (".before-restore-") are never touched.
#include <string>
#include <vector>

namespace tavrin::app {

// A name beside `path` that no file has yet: `path`, `suffix`, this process's
// id, "-" and a number.
std::wstring FreshName(const std::wstring& path, const wchar_t* suffix);

// A name to stage a restore of `database` under.
std::wstring NewStagedRestoreName(const std::wstring& database);

// Removes, beside `database`, every plain file named as a staged copy of it
// or as the engine's journal, WAL or shared memory of one, unless the process
// that named it still runs (another instance of the program may be restoring
// into the same folder); this process restores nothing while it clears.
// Nothing of another name is touched. Returns the files removed; one that
// cannot be removed is left where it is.
std::vector<std::wstring> RemoveLeftStagedRestores(const std::wstring& database);

}  // namespace tavrin::app
