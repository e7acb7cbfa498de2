#pragma once
// A folder tree seen through handles the program holds: each folder opened by its one
// name inside the folder opened before it, so that what is checked and what is acted on
// are the same folders whatever another program renames meanwhile. The walk a delete
// makes below the chosen folder, and under Wine the delete itself.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/win/FileHandles.h"
#include "dialogs/path/MountList.h"

namespace tavrin::dialogs {

using win::UniqueHandle;

// What a path names on disk, whatever text reaches it: the volume and the file number.
// Two paths name the same folder exactly when their identities are equal (short and
// long names, links and their targets alike).
struct FileIdentity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOfHandle(HANDLE h);
// What the path reaches, opened for its attributes only, sharing everything (a folder in
// use still answers); null when it cannot be opened.
UniqueHandle OpenForIdentity(const std::wstring& path);
// The identity of what opening the path reaches (a link is followed, as the shell
// follows it); nothing when it cannot be opened.
std::optional<FileIdentity> IdentityOf(const std::wstring& path);
// The final path of what the handle holds, links resolved and long names throughout,
// without the "\\?\" prefix; empty when it cannot be had. Windows keeps a handle's name
// as what it holds is moved; Wine keeps the name it was opened by.
std::wstring FinalPathOfHandle(HANDLE h);

// The folder at path itself (a link is not followed where the system can say so), held:
// it may be listed, read and written by anyone, but nobody can move, rename or delete it
// while it is held. forDelete: the holder may delete it through this handle.
UniqueHandle HoldFolder(const std::wstring& path, bool forDelete);

// True for the system's full name of a drive's root folder ("\\??\\R:\\"). Under Wine the name
// of what a handle holds is told from the drive whose root lies nearest above it on disk,
// so a folder that is a drive's root is named as that root, whatever path reached it.
bool IsDriveRootName(const std::wstring& name);

// Where Linux's mounts reach the held folder (under Wine only), told from Linux's list of
// the mounts without opening any mount point or drive (MountList.h): a mount point at the
// folder or below it, or the folder or a folder below it shown again at a mount point
// elsewhere. To place the folder among the listed paths Wine is asked the Windows name of
// a listed path that ends as the folder's parent's path does, which makes it look at that
// path and every folder above it: each question is asked on a thread of its own, and one
// not answered within kMountPatienceMs (a mount that does not answer) ends the search as
// Unanswered, naming that mount, while the calling thread goes on answering its windows'
// messages. `name` is the folder's full name on disk (ObjectNameOf); `path` its path as
// the user knows it, for `at`. None where the list cannot be read.
inline constexpr DWORD kMountPatienceMs = 10000;
struct MountFound {
    MountReach::Kind kind = MountReach::None;
    std::wstring at;     // the folder reached: `path`, or a folder below it
    std::wstring point;  // the mount point, for MountedElsewhere the other one, for Unanswered
                         // the one that did not answer, as Linux names it
};
MountFound MountReachingUnderWine(const std::wstring& name, const std::wstring& path);

// The first entry below the folder the handle holds that a delete must not go through
// or would stop at, found before anything is deleted:
// - a reparse point (a delete would reach what it leads to);
// - a name the system would rewrite (a delete would reach its neighbour);
// - a folder that cannot be opened and listed (what it holds cannot be known);
// - a name with a character Windows keeps for itself (no Windows call can open it);
// - an entry that is neither file nor folder (a pipe, a socket, a device), or an empty
//   file that cannot be opened (its `detail` is the system's reason);
// - given the held folder's full name on disk, `nameOnDisk` (ObjectNameOf; under Wine): a
//   drive's root folder (`detail` names the drive), told by the names the system gives
//   the folders, or a folder that is no longer where its path says.
// Every folder is opened once, by its name in the folder opened before it, and must be
// the folder its listing named. `path` is the held folder's path, for the text. Empty
// when there is none. Given `seen`, every folder walked is recorded there as it was
// listed (CheckedTree).
struct Hazard {
    enum Kind { None, Link, RewrittenName, Unreadable, RefusedName, NotAFile, Unopenable, DriveRoot } kind = None;
    std::wstring path;
    std::wstring detail;
};
// What the check saw below the held folder: for each folder it walked, keyed by the
// folder's own file number (unique on the volume: a folder holding a mount or another
// disk is refused before anything is deleted), its entries by name, file number and
// change time. A number alone does not tell an entry: Linux gives a file made anew the
// number of one deleted just before; the change time, which no program can set, is the
// new file's own unless it was made within the same step of the file system's clock
// (about 4 ms on ext4, a whole second where the inodes keep no finer time). Its last
// write and size tell a file that was only given another name since (which moves its
// change time on) from one written or made anew.
struct CheckedEntry {
    std::wstring name;
    long long number = 0;
    long long changed = 0;
    long long written = 0;
    long long size = 0;
};
using CheckedTree = std::unordered_map<long long, std::vector<CheckedEntry>>;
Hazard FirstHazardBelow(HANDLE folder, const std::wstring& path, const std::wstring& nameOnDisk = {},
                        CheckedTree* seen = nullptr);

// The folders above a held folder, held in turn, from the drive's root down, as long as
// the folder is acted on: under Wine a folder's place is the path it was opened by, so
// renaming a folder above it would send every later act to whatever then stands at the
// old path, and the shell acts on the path it is given. Released when dropped.
class PinnedAncestors {
public:
    // Each is held as a held folder is (kHeldAccess, kHeldSharing): a hold with the right
    // to list takes part in sharing, so no program can open the folder to move or delete
    // it. One the user may pass through but not list is held with the right to read its
    // attributes only, which keeps nothing from moving it (the system grants no more);
    // one that cannot be opened at all (under Wine, a folder the user may pass through but
    // not list) stays unheld: no Windows program of the user can open it to move it either.
    // Empty (pinned() false) when one of them cannot be held for another reason, or when
    // the path the held folder was opened by no longer leads to it.
    explicit PinnedAncestors(HANDLE folder);
    bool pinned() const { return pinned_; }
    // The held folder's own name on disk (the system's full name of the object).
    const std::wstring& name() const { return name_; }
    // The folder just above, held; null when it is one the user may pass through but not
    // open (see the constructor).
    HANDLE parent() const { return parent_; }

private:
    std::vector<UniqueHandle> held_;
    std::wstring name_;
    HANDLE parent_ = nullptr;
    bool pinned_ = false;
};

// Deletes for good all that lies below the held folder, then marks the folder itself for
// deletion, which happens when the caller lets go of it. Depth first: each folder is
// opened by its name inside its parent, must be the folder the parent's listing named and
// stays held until its entries are gone; each file is opened the same way and must be the
// file named there, not a link to another; a link is never entered. Only what the check
// saw is deleted: each folder is listed afresh and compared with `checked` before any of
// its entries goes, and an entry the check did not see there under that name, file
// number and change time (put in, linked, renamed, replaced or changed since) stops the
// delete, naming it. A folder is changed when what it holds is: one whose change time
// moved on is entered and compared all the same, and stops the delete only when it is
// empty now (a folder made anew has nothing the check saw). A file with more names
// inside stays compared after the delete removed one of them: the delete reads, through
// another of them, the change time its own removal gave the file, and compares the
// others with that. Used under
// Wine, whose shell follows links and, for a path beyond 260 characters, deletes in the
// current folder; the ancestors must be pinned. `name` is the held folder's name on disk,
// `path` its path as the user knows it, for the texts. `removed`, when set, is called
// with the path of each file the delete removes, as soon as its name is let go, and
// `unmarked` with the path of each read-only file while it is without its mark (tests
// reach those moments).
struct TreeDelete {
    bool done = false;
    std::wstring stoppedAt;  // when not done: the entry the delete could not remove
    std::wstring why;        // and why
};
TreeDelete DeleteHeldTree(HANDLE folder, const std::wstring& name, const std::wstring& path, const CheckedTree& checked,
                          const std::function<void(const std::wstring&)>& removed = {},
                          const std::function<void(const std::wstring&)>& unmarked = {});

// Where the held folder lies now, as the user knows paths: `path` while it leads to the
// folder; under the name it was given in its own folder when another program renamed it
// there (the folders above are pinned); empty when it cannot be told. `pins`: the folders
// above it, held.
std::wstring WhereTheHeldFolderIs(HANDLE held, const PinnedAncestors& pins, const std::wstring& path);

// A watch on a held folder, taken before the hold is let go for an act by its path (the
// shell's): opened by the folder's name on disk with the right to read its attributes
// only, which takes no part in sharing, so that it keeps nobody from moving or deleting
// the folder. Null unless the name leads to the held folder.
UniqueHandle WatchHeldFolder(HANDLE held, const std::wstring& name);

// Where the watched folder stands once the shell's act by its path is over, told only from
// what the folder itself shows, never from where it is not: gone (the watch says it is
// deleted, or it is in the recycle bin, the folder named `binName`, the system's full
// name, none when empty); marked for deletion and waiting for another program that has it
// open; still at its name (what was seen in `why`); moved away by another program (its
// path now in `nowAt`, empty when the system cannot tell); or, under Wine, unconfirmed.
// The watch follows the folder wherever it goes: Windows keeps its name as the folder
// moves, and under Wine the folder it lies in can be told through it (Wine keeps the name
// it was opened by).
// Under Wine a handle never says that what it holds is marked for deletion or deleted (a
// folder has one name to it whatever became of it), and a folder marked goes only when the
// last handle on it is let go, the watch's too, so the watch keeps it at its name either
// way. A folder the shell reported deleted that is still at its name, empty, is held
// alone there (or, when another program keeps it open letting it be deleted, with that
// program), marked by the program too and let go: Wine then removes it by that name,
// unless another program has it open (Marked: it goes when that one lets go) or moved it
// away in the moment before (a Linux program, which no hold binds), and nothing that could
// tell which is left. So once let go it is told by where it still stands: at its name,
// its folder under another name (MovedAway), or nowhere to be seen (Unconfirmed: deleted,
// or moved away unseen). `pins`: the folders above it, held; `path` its path as the user
// knows it, `was` its identity; `midway`, when set, is called once the recycle bin has been
// looked in, and `marked` once the program has marked the folder, before it lets go (tests
// reach those moments).
struct WatchedEnd {
    enum Kind { Gone, Marked, StillThere, MovedAway, Unconfirmed } kind = StillThere;
    std::wstring nowAt;
    std::wstring why;
};
WatchedEnd WhereTheWatchedFolderWent(UniqueHandle watch, const PinnedAncestors& pins, const std::wstring& path,
                                     const FileIdentity& was, const std::wstring& binName, bool shellDone,
                                     const std::function<void()>& midway = {},
                                     const std::function<void()>& marked = {});

// What became of the chosen folder once the delete marked it and let it go: gone; marked
// and waiting for another program that has it open; or still there, with what was seen
// (`why`). The folders above are still pinned.
struct FolderEnd {
    enum Kind { Gone, Marked, Stayed } kind = Stayed;
    std::wstring why;
};
FolderEnd EndOfDeletedFolder(const PinnedAncestors& pins, const FileIdentity& was);

}  // namespace tavrin::dialogs
