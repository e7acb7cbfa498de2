// Linux's list of the mounts, and where the mounts reach a folder, told from the list
// alone: the folder's parent is the only thing asked of the system, and only for a path
// that ends as the parent's path does, so a mount elsewhere (one that may never answer)
// is never looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/path/MountList.h"

namespace {

using namespace tavrin::dialogs;
using Names = std::vector<std::string>;

TEST(MountList, EachLineGivesItsDeviceRootPointAndKindUnescaped) {
    const std::string text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "28 1 254:0 / / rw,relatime shared:1 master:2 - ext4 /dev/vda rw\n"
        "95 28 254:0 /srv/a\\040b /mnt/with\\040blank\\011tab rw - ext4 /dev/vda rw\n"
        "96 28 0:42 / /mnt/back\\134slash\\012line rw - fuse.sshfs host: rw\n"
        "97 28 0:43 / /mnt/\xff\xfe rw - tmpfs tmpfs rw\n"
        "98 28 0:44 / /mnt/nodash rw tmpfs tmpfs rw\n"  // no " - ": not a line of the list
        "99 28 0:45 / relative rw - tmpfs tmpfs rw\n"    // not a path
        "100 28 0:46 / /net rw - autofs systemd-1 rw";   // no line end after the last line
    const std::vector<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[0].point, "/proc");
    EXPECT_EQ(mounts[0].kind, "proc");
    EXPECT_EQ(mounts[1].device, "254:0");
    EXPECT_EQ(mounts[1].kind, "ext4");
    EXPECT_EQ(mounts[2].root, "/srv/a b");
    EXPECT_EQ(mounts[2].point, "/mnt/with blank\ttab");
    EXPECT_EQ(mounts[3].point, "/mnt/back\\slash\nline");
    EXPECT_EQ(mounts[3].kind, "fuse.sshfs");
    EXPECT_EQ(mounts[4].point, "/mnt/\xff\xfe");
    EXPECT_EQ(mounts[5].point, "/net");
    EXPECT_EQ(mounts[5].kind, "autofs");
    EXPECT_EQ(PathNames("/a//b/"), (Names{"a", "b"}));
    EXPECT_EQ(PathNames("/"), Names{});
}

// The folder C:\data\victim, the root of C: lying at /p/drive_c; every path the system
// was asked about is kept.
struct Folder {
    Names tail{"data", "victim"};
    std::vector<std::string> asked;
    MountReach Reach(const std::vector<MountEntry>& mounts) {
        return FirstMountReaching(mounts, tail, [this](const std::string& path) {
            asked.push_back(path);
            return path == "/p/drive_c/data";
        });
    }
};

TEST(MountList, AMountAtTheFolderOrBelowItIsFoundFromTheListAlone) {
    const MountEntry root{"254:0", "/", "/", "ext4"};
    const MountEntry dead{"0:42", "/", "/mnt/dead", "fuse.sshfs"};  // never answers
    const MountEntry automount{"0:43", "/", "/net", "autofs"};
    struct Case {
        const char* what;
        MountEntry mount;
        MountReach::Kind kind;
        std::string inside, point;
    } cases[] = {
        {"a bind mount inside", {"254:0", "/outside", "/p/drive_c/data/victim/m", "ext4"}, MountReach::MountPoint, "m",
         "/p/drive_c/data/victim/m"},
        {"five levels deep", {"0:50", "/", "/p/drive_c/data/victim/a/b/c/d/e", "tmpfs"}, MountReach::MountPoint,
         "a/b/c/d/e", "/p/drive_c/data/victim/a/b/c/d/e"},
        {"the folder itself", {"254:0", "/outside", "/p/drive_c/data/victim", "ext4"}, MountReach::MountPoint, "",
         "/p/drive_c/data/victim"},
        {"an automount point inside", {"0:51", "/", "/p/drive_c/data/victim/auto", "autofs"}, MountReach::MountPoint,
         "auto", "/p/drive_c/data/victim/auto"},
        {"a folder inside bound elsewhere", {"254:0", "/p/drive_c/data/victim/src", "/srv/elsewhere", "ext4"},
         MountReach::MountedElsewhere, "src", "/srv/elsewhere"},
        {"the folder itself bound elsewhere", {"254:0", "/p/drive_c/data/victim", "/srv/whole", "ext4"},
         MountReach::MountedElsewhere, "", "/srv/whole"},
        {"the folder's parent bound elsewhere", {"254:0", "/p/drive_c/data", "/srv/above", "ext4"}, MountReach::None,
         "", ""},
        {"a neighbour bound elsewhere", {"254:0", "/p/drive_c/data/victim2", "/srv/beside", "ext4"}, MountReach::None,
         "", ""},
        {"another file system's folder of the same path", {"0:60", "/p/drive_c/data/victim", "/srv/other", "ext4"},
         MountReach::None, "", ""},
        {"a mount whose path ends as the folder's does, elsewhere", {"0:61", "/", "/mnt/backup/data/victim/m", "ext4"},
         MountReach::None, "", ""},
        {"a mount beside the folder", {"0:62", "/", "/p/drive_c/data/victim2", "tmpfs"}, MountReach::None, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const MountReach reach = folder.Reach({root, dead, automount, c.mount});
        EXPECT_EQ(reach.kind, c.kind);
        EXPECT_EQ(reach.inside, c.inside);
        EXPECT_EQ(reach.point, c.point);
        // Only a path ending as the folder's parent's does is asked about: never the mount
        // that does not answer, the automount point, nor what lies below them.
        for (const std::string& asked : folder.asked) {
            EXPECT_EQ(asked.size() >= 5 ? asked.substr(asked.size() - 5) : asked, "/data") << asked;
            EXPECT_EQ(asked.rfind("/mnt/dead", 0), std::string::npos) << asked;
            EXPECT_EQ(asked.rfind("/net", 0), std::string::npos) << asked;
        }
    }
}

TEST(MountList, AFolderSeenThroughAMountOfPartOfItsFileSystemIsFoundElsewhereToo) {
    // The disk 254:0 is mounted at /work from its folder /host/work, and its folder
    // /host/work/drive_c/data/victim/src is bound at /srv/e: the folder lies at
    // /work/drive_c/data/victim.
    Folder folder;
    const MountReach reach = FirstMountReaching(
        {{"0:50", "/", "/", "overlay"},
         {"254:0", "/host/work", "/work", "ext4"},
         {"254:0", "/host/work/drive_c/data/victim/src", "/srv/e", "ext4"}},
        folder.tail, [&](const std::string& path) { return path == "/work/drive_c/data"; });
    EXPECT_EQ(reach.kind, MountReach::MountedElsewhere);
    EXPECT_EQ(reach.inside, "src");
    EXPECT_EQ(reach.point, "/srv/e");
    // A drive's root folder has no path below it to tell it by: nothing is found or asked.
    Folder root;
    root.tail.clear();
    EXPECT_EQ(root.Reach({{"254:0", "/", "/", "ext4"}, {"0:51", "/", "/x", "tmpfs"}}).kind, MountReach::None);
    EXPECT_TRUE(root.asked.empty());
}

}  // namespace
