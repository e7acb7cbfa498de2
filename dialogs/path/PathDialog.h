#pragma once
// Module PathDialog: the folder browser's shared state and its helpers over the
// shell and the file system. Every call uses the wide-character forms.
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/path/HeldFolders.h"
#include "dialogs/path/PathRules.h"

namespace tavrin::dialogs {

// Shared state of the folder browser (one for the program).
std::wstring& StartPath();     // folder to open the tree at; nothing in the program sets it
std::wstring& TipText();       // shown after "提示：" at load
int16_t& ShowHiddenFolders();  // non-zero: listings also admit system folders
// The browser's answer: the chosen folder (or file), "-1" when cancelled or closed.
std::wstring& SelectedPath();

// An item identifier list of the shell, freed when dropped.
struct PidlFree {
    void operator()(ITEMIDLIST* p) const { CoTaskMemFree(p); }
};
using Pidl = std::unique_ptr<ITEMIDLIST, PidlFree>;

// The special folder's identifier list (no owner window is passed); null on any failure.
Pidl GetSpecialFolderPidl(HWND owner, int csidl);
// The item's file-system path, empty when it has none.
std::wstring GetPidlPath(const ITEMIDLIST* pidl);
// The name the shell shows for the item, empty when it cannot say.
std::wstring GetPidlDisplayName(const ITEMIDLIST* pidl);

struct SpecialFolder {
    std::wstring path, name;  // both empty when the folder cannot be resolved
};
SpecialFolder ResolveSpecialFolder(int csidl);
// The same as one text: path "," name (a lone "," when unresolved).
std::wstring GetSpecialFolder(int csidl);
// A folder a delete keeps away from, and how far (PathRules' Guard).
struct GuardedFolder {
    std::wstring path;
    Guard guard = Guard::Sealed;
};
// The resolved system folders (sealed) and the user's own places (own).
const std::vector<GuardedFolder>& ProtectedFolders();

// The logical drives ("C:\", ...).
std::vector<std::wstring> GetDriveList();
// The volume name of a drive ("C:"), asked of its root ("C:\"): empty for a volume
// without a name, nothing when the volume cannot be read (no medium, not ready).
std::optional<std::wstring> GetVolumeLabel(const std::wstring& drive);
int DriveTypeOf(const std::wstring& piece);
// The environment variable SystemDrive ("C:").
std::wstring SystemDrive();

struct FolderEntry {
    std::wstring name;
    uint32_t attributes = 0;
    unsigned long long size = 0;
};
// The entries of a folder (with its trailing backslash) that the mask admits, in the
// file system's order; stops at an entry that cannot be read.
std::vector<FolderEntry> ListFolder(const std::wstring& folder, int16_t mask);
// True when the folder holds at least one admitted subfolder.
bool HasSubfolders(const std::wstring& path, int16_t mask);
bool PathExists(const std::wstring& path);
bool IsPlainFileAt(const std::wstring& path);

// True when the path's last name is a reparse point (symbolic link, junction, mount
// point), as the directory entry reports it.
bool IsReparsePoint(const std::wstring& path);
// The final path of what the path reaches, links resolved and long names throughout,
// without the "\\?\" prefix; empty when it cannot be had.
std::wstring FinalPathOf(const std::wstring& path);

// A folder as the user chose it: its path exactly as shown and its identity then.
struct ChosenFolder {
    std::wstring path;
    std::optional<FileIdentity> identity;
};
ChosenFolder TakeChosenFolder(const std::wstring& path);

// Why the chosen folder cannot be deleted (or a folder made inside it), empty when it
// can, as far as the folder itself tells. Both refuse a folder that is gone, has become
// another folder since it was chosen, is a reparse point or has a name the system would
// rewrite. A delete also refuses what the program folder's or a protected folder's guard
// keeps (GuardRefusal), all judged by identity. What lies below the folder is walked by
// DeleteChosenFolder only, right before it acts.
enum class FolderAction { Delete, CreateInside };
std::wstring CheckFolderAction(const ChosenFolder& chosen, FolderAction action, const std::wstring& programFolder,
                               const std::vector<GuardedFolder>& guarded);

// The last check and the act of a delete, with nothing between them that waits for a
// person: the chosen folder is opened and held (nobody can move, rename or delete it
// meanwhile), the folders above it are held as well (PinnedAncestors) until the act is
// done, and it is checked as CheckFolderAction does and walked to its bottom for hazards
// (under Wine a drive's root and the mounts that reach it among them, which Wine shows
// as plain folders: IsDriveRootName, MountReachingUnderWine). On Windows it is then let
// go and handed at once to the shell with the flags given, once the path is seen to lead
// to it still; the shell works by name, so what it acts on is what stands at the path
// then, and the outcome is told by what the checked folder, watched meanwhile, shows of
// itself (WhereTheWatchedFolderWent): deleted only where it is seen deleted or in the
// recycle bin.
// Under Wine the program deletes the tree itself, for good (DeleteHeldTree): Wine's shell
// follows links and, for a path beyond 260 characters, deletes in the program's current
// folder instead.
// Marked: under Wine, all of it was deleted but the folder itself, which another program
// has open; it goes when that program lets go of it. So either way a delete goes: on the
// Windows way both the shell and the program marked it.
// Moved: on the Windows way, another program moved the chosen folder away before the
// shell acted on it (or while it did, or after); the shell acted on what stood at its
// path then.
// Unconfirmed: on the Windows way under Wine, the folder was marked for deletion and is
// no longer at its path, but nothing tells whether it was deleted or moved away unseen in
// the moment before (WhereTheWatchedFolderWent).
struct DeleteOutcome {
    enum Kind { Refused, Deleted, Failed, Stopped, Marked, Moved, Unconfirmed } kind = Refused;
    std::wstring refusal;    // why, when refused
    std::wstring stoppedAt;  // when stopped part-way: the entry the delete could not remove
    std::wstring why;        // and why; when failed under Wine, what was seen
    std::wstring nowAt;      // when moved: the chosen folder's path now, empty when unknown; when
                             // stopped: where what was left lies (the chosen path while it
                             // leads to the folder), empty when unknown
};
DeleteOutcome DeleteChosenFolder(const ChosenFolder& chosen, const std::wstring& programFolder,
                                 const std::vector<GuardedFolder>& guarded, int16_t flags);
// True when a delete goes for good, past the recycle bin: under Wine, unless a test asks
// for the Windows way.
bool DeletesForGood();
// The way a delete goes: as the system decides (on Windows the shell's, under Wine the
// program's own), or the Windows way wherever it runs (the hold let go, then the shell),
// which the tests under Wine ask for to reach it.
enum class DeleteWay { AsTheSystemSays, Windows };
DeleteWay& DeleteWayForTesting();
// Called, when a test sets it, once a delete's last check is done and right before the
// act, with the folders above held: tests reach the moment the act begins through it.
std::function<void()>& BeforeTheActForTesting();
// Called, when a test sets it, under Wine's own delete as soon as each file it removes is
// let go, with the file's path: tests reach the moments between removals through it.
std::function<void(const std::wstring&)>& AfterEachRemovalForTesting();
// Called, when a test sets it, under Wine's own delete while a read-only file it removes
// is without its mark, with the file's path: tests reach that moment through it.
std::function<void(const std::wstring&)>& WhileAMarkIsOffForTesting();
// Called, when a test sets it, at each of these moments of the Windows way: right before
// the shell is called (the path seen to lead to the checked folder), once the shell is
// done, while what became of the folder is read (WhereTheWatchedFolderWent), and, under
// Wine, once the program has marked the emptied folder itself, before it lets go of it.
enum class ShellStep { BeforeTheShell, AfterTheShell, WhileTheOutcomeIsRead, AfterItsOwnMark };
std::function<void(ShellStep)>& ShellStepForTesting();

// One shell delete operation of the folder with the flags given (FOF_ALLOWUNDO: to the
// recycle bin; FOF_NOCONFIRMATION: the shell asks nothing). Refuses a path holding a
// wildcard. True only when the shell reports success and the folder is gone.
bool DeleteFolder(const std::wstring& path, int16_t flags);

// Creation, last write and last access time of a file, local time, as the file view
// writes them; the zero file time when they cannot be read.
struct FileTimes {
    std::wstring created, written, accessed;
};
FileTimes GetFileTimes(const std::wstring& file);

}  // namespace tavrin::dialogs
