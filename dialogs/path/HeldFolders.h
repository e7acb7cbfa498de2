#pragma once
// A folder tree seen through handles the program holds: each folder opened by its one
// name inside the folder opened before it, so that what is checked and what is acted on
// are the same folders whatever another program renames meanwhile. The walk a delete
// makes below the chosen folder, and under Wine the delete itself.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "common/win/FileHandles.h"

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

// The folder at path itself (a link is not followed where the system can say so), held:
// it may be listed, read and written by anyone, but nobody can move, rename or delete it
// while it is held. forDelete: the holder may delete it through this handle.
UniqueHandle HoldFolder(const std::wstring& path, bool forDelete);

// What a place on disk is to the system below Wine: the device and the number there
// (Linux's st_dev and st_ino, which Wine hands on). Two names lead to the same folder
// exactly when these are equal, a bind mount and what it shows included.
struct PlaceId {
    unsigned long long device = 0, number = 0;
    bool operator==(const PlaceId&) const = default;
};
std::optional<PlaceId> PlaceOf(HANDLE h);

// Folders a delete must never go into or remove, known by what they are rather than by
// how Wine shows them (under Wine only): every mount point the system lists, since a bind
// mount from the same disk looks like a plain folder to every Windows call, and every
// drive's root folder, since a drive mapped to a folder gives what it holds another name.
// Where Linux's list of the mounts cannot be read, only the drives are known.
struct OtherPlace {
    PlaceId id;
    std::wstring name;  // the mount point as Linux names it ("/mnt/x"), or the drive ("T:")
    bool drive = false;
};
struct OtherPlaces {
    std::vector<OtherPlace> places;
    const OtherPlace* Find(const PlaceId& id) const;
    bool MayBe(long long number) const;
};
OtherPlaces OtherPlacesUnderWine();

// The first entry below the folder the handle holds that a delete must not go through
// or would stop at, found before anything is deleted:
// - a reparse point (a delete would reach what it leads to);
// - a name the system would rewrite (a delete would reach its neighbour);
// - a folder that cannot be opened and listed (what it holds cannot be known);
// - a name with a character Windows keeps for itself (no Windows call can open it);
// - an entry that is neither file nor folder (a pipe, a socket, a device), or an empty
//   file that cannot be opened (its `detail` is the system's reason);
// - one of `others` (a mount point or a drive's root; `detail` names it).
// Every folder is opened once, by its name in the folder opened before it, and must be
// the folder its listing named. `path` is the held folder's path, for the text. Empty
// when there is none.
struct Hazard {
    enum Kind {
        None,
        Link,
        RewrittenName,
        Unreadable,
        RefusedName,
        NotAFile,
        Unopenable,
        MountPoint,
        DriveRoot
    } kind = None;
    std::wstring path;
    std::wstring detail;
};
Hazard FirstHazardBelow(HANDLE folder, const std::wstring& path, const OtherPlaces* others = nullptr);

// The folders above a held folder, held in turn, from the drive's root down: under Wine
// a folder's place is the path it was opened by, so renaming a folder above it would send
// every later act to whatever then stands at the old path. Released when dropped.
class PinnedAncestors {
public:
    // Each is held with no more access than blocks its move. Empty (pinned() false) when
    // one of them cannot be held, or when the path the held folder was opened by no longer
    // leads to it; one the user may pass through but not open stays unheld (see there).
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
// file named there, not a link to another; a link is never entered. Used under Wine,
// whose shell follows links and, for a path beyond 260 characters, deletes in the
// current folder; the ancestors must be pinned. `name` is the held folder's name on disk,
// `path` its path as the user knows it, for the texts.
struct TreeDelete {
    bool done = false;
    std::wstring stoppedAt;  // when not done: the entry the delete could not remove
    std::wstring why;        // and why
};
TreeDelete DeleteHeldTree(HANDLE folder, const std::wstring& name, const std::wstring& path);

// What became of the chosen folder once the delete marked it and let it go: gone; marked
// and waiting for another program that has it open; or still there, with what was seen
// (`why`). The folders above are still pinned.
struct FolderEnd {
    enum Kind { Gone, Marked, Stayed } kind = Stayed;
    std::wstring why;
};
FolderEnd EndOfDeletedFolder(const PinnedAncestors& pins, const FileIdentity& was);

}  // namespace tavrin::dialogs
