#pragma once
// Linux's list of the mounts (/proc/self/mountinfo, which a Windows program under Wine
// reads as a file), and where the mounts reach a folder, told from the list alone.
//
// Under Wine a bind mount from the same disk looks like a plain folder to every Windows
// call, so only the list tells it. Nothing listed is opened to tell it either: opening a
// mount point reaches the file system mounted there, which may never answer (a network
// share whose server is gone), and opening an automount point mounts what it stands for.
//
// Paths here are Linux paths, in the system's bytes.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::dialogs {

struct MountEntry {
    std::string device;  // the file system's "major:minor"
    std::string root;    // the folder of that file system the mount shows ("/": all of it)
    std::string point;   // where it is mounted
    std::string kind;    // the kind of file system ("ext4", "autofs", "fuse.sshfs", ...)
    std::string id;      // the mount's number in the list
    std::string parent;  // the number of the mount its point lies on
};
// Each line of the list ("36 35 98:0 /src /mnt/x rw,relatime shared:1 - ext4 /dev/sda rw"),
// its paths unescaped (the list writes a blank, tab, line end or backslash as \ooo).
// A line not of that shape is left out.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// The names of a path: "/a//b/" gives "a", "b".
std::vector<std::string> PathNames(std::string_view path);

// What the system said to "is this Linux path the folder's parent?": NoAnswer when it
// did not answer in time (the path lies on a mount that does not answer).
enum class Answer { No, Yes, NoAnswer };

// Where the mounts reach a folder: a mount point at the folder or below it, or the folder
// or a folder below it shown again at a mount point elsewhere (bound there, or mounted
// from the same file system). A folder of a file system shows at every mount of that file
// system whose root holds it, so a mount point is looked for at each place the folder it
// lies on shows, as a mount's root is. The folder is given by the names of its path below
// its drive's root (`tail`, not empty), and by `isParent`, which tells whether a Linux
// path is the folder's parent; it is asked only of a path ending as the parent's path
// does, each path once. `inside`: the path below the folder ("a/b"), empty for the folder
// itself; `point`: the mount point, for MountedElsewhere the other one; for Unanswered
// the mount point of the mount the path that was not answered lies on, the search then
// ending there, as nothing can be told of that path.
struct MountReach {
    enum Kind { None, MountPoint, MountedElsewhere, Unanswered } kind = None;
    std::string inside;
    std::string point;
};
MountReach FirstMountReaching(const std::vector<MountEntry>& mounts, const std::vector<std::string>& tail,
                              const std::function<Answer(const std::string& path)>& isParent);

}  // namespace tavrin::dialogs
