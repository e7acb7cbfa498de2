// Linux's list of the mounts, and where the mounts reach a folder, told from the list
// alone: the folder's parent is the only thing asked of the system, and only for a path
// that ends as the parent's path does; a question not answered ends the search naming
// the mount it was about.
#include <gtest/gtest.h>

#include <algorithm>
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
        "99 28 0:45 / relative rw - tmpfs tmpfs rw\n"   // not a path
        "100 28 0:46 / /net rw - autofs systemd-1 rw";  // no line end after the last line
    const std::vector<MountEntry> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 6u);
    EXPECT_EQ(mounts[0].point, "/proc");
    EXPECT_EQ(mounts[0].kind, "proc");
    EXPECT_EQ(mounts[1].device, "254:0");
    EXPECT_EQ(mounts[1].id, "28");
    EXPECT_EQ(mounts[1].parent, "1");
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
            return path == "/p/drive_c/data" ? Answer::Yes : Answer::No;
        });
    }
};

TEST(MountList, AMountAtTheFolderOrBelowItIsFoundFromTheListAlone) {
    const MountEntry root{"254:0", "/", "/", "ext4", "", ""};
    const MountEntry dead{"0:42", "/", "/mnt/dead", "fuse.sshfs", "", ""};  // never answers
    const MountEntry automount{"0:43", "/", "/net", "autofs", "", ""};
    struct Case {
        const char* what;
        MountEntry mount;
        MountReach::Kind kind;
        std::string inside, point;
    } cases[] = {
        {"a bind mount inside",
         {"254:0", "/outside", "/p/drive_c/data/victim/m", "ext4", "", ""},
         MountReach::MountPoint,
         "m",
         "/p/drive_c/data/victim/m"},
        {"five levels deep",
         {"0:50", "/", "/p/drive_c/data/victim/a/b/c/d/e", "tmpfs", "", ""},
         MountReach::MountPoint,
         "a/b/c/d/e",
         "/p/drive_c/data/victim/a/b/c/d/e"},
        {"the folder itself",
         {"254:0", "/outside", "/p/drive_c/data/victim", "ext4", "", ""},
         MountReach::MountPoint,
         "",
         "/p/drive_c/data/victim"},
        {"an automount point inside",
         {"0:51", "/", "/p/drive_c/data/victim/auto", "autofs", "", ""},
         MountReach::MountPoint,
         "auto",
         "/p/drive_c/data/victim/auto"},
        {"a folder inside bound elsewhere",
         {"254:0", "/p/drive_c/data/victim/src", "/srv/elsewhere", "ext4", "", ""},
         MountReach::MountedElsewhere,
         "src",
         "/srv/elsewhere"},
        {"the folder itself bound elsewhere",
         {"254:0", "/p/drive_c/data/victim", "/srv/whole", "ext4", "", ""},
         MountReach::MountedElsewhere,
         "",
         "/srv/whole"},
        {"the folder's parent bound elsewhere",
         {"254:0", "/p/drive_c/data", "/srv/above", "ext4", "", ""},
         MountReach::None,
         "",
         ""},
        {"a neighbour bound elsewhere",
         {"254:0", "/p/drive_c/data/victim2", "/srv/beside", "ext4", "", ""},
         MountReach::None,
         "",
         ""},
        {"another file system's folder of the same path",
         {"0:60", "/p/drive_c/data/victim", "/srv/other", "ext4", "", ""},
         MountReach::None,
         "",
         ""},
        {"a mount whose path ends as the folder's does, elsewhere",
         {"0:61", "/", "/mnt/backup/data/victim/m", "ext4", "", ""},
         MountReach::None,
         "",
         ""},
        {"a mount beside the folder",
         {"0:62", "/", "/p/drive_c/data/victim2", "tmpfs", "", ""},
         MountReach::None,
         "",
         ""},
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
        {{"0:50", "/", "/", "overlay", "", ""},
         {"254:0", "/host/work", "/work", "ext4", "", ""},
         {"254:0", "/host/work/drive_c/data/victim/src", "/srv/e", "ext4", "", ""}},
        folder.tail, [&](const std::string& path) { return path == "/work/drive_c/data" ? Answer::Yes : Answer::No; });
    EXPECT_EQ(reach.kind, MountReach::MountedElsewhere);
    EXPECT_EQ(reach.inside, "src");
    EXPECT_EQ(reach.point, "/srv/e");
    // A drive's root folder has no path below it to tell it by: nothing is found or asked.
    Folder root;
    root.tail.clear();
    EXPECT_EQ(root.Reach({{"254:0", "/", "/", "ext4", "", ""}, {"0:51", "/", "/x", "tmpfs", "", ""}}).kind,
              MountReach::None);
    EXPECT_TRUE(root.asked.empty());
}

// A mount point is a folder of the file system of the mount it lies on, and that folder
// shows wherever a mount of that file system holds it: through another mount of a folder
// above the chosen one, a mount on a folder inside it is inside it all the same.
TEST(MountList, AMountPointIsFoundWhereverTheFolderItLiesOnShows) {
    const MountEntry root{"254:0", "/", "/", "ext4", "1", "0"};
    const MountEntry parentElsewhere{"254:0", "/p/drive_c/data", "/srv/else", "ext4", "200", "1"};
    const MountEntry neighbourElsewhere{"254:0", "/p/drive_c/data/victim2", "/srv/n", "ext4", "201", "1"};
    const MountEntry otherDisk{"0:60", "/p/drive_c/data", "/srv/o", "ext4", "202", "1"};
    struct Case {
        const char* what;
        MountEntry mount;
        MountReach::Kind kind;
        std::string inside;
    } cases[] = {
        {"a mount inside, made through the parent's other mount",
         {"0:70", "/", "/srv/else/victim/m", "tmpfs", "300", "200"},
         MountReach::MountPoint,
         "m"},
        {"deeper", {"0:70", "/", "/srv/else/victim/a/b", "tmpfs", "300", "200"}, MountReach::MountPoint, "a/b"},
        {"on the folder itself, through the other mount",
         {"0:70", "/", "/srv/else/victim", "tmpfs", "300", "200"},
         MountReach::MountPoint,
         ""},
        {"inside a neighbour, through its other mount",
         {"0:70", "/", "/srv/n/m", "tmpfs", "300", "201"},
         MountReach::None,
         ""},
        {"under the same path of another file system",
         {"0:70", "/", "/srv/o/victim/m", "tmpfs", "300", "202"},
         MountReach::None,
         ""},
        {"on a mount the list does not hold",
         {"0:70", "/", "/srv/else/victim/m", "tmpfs", "300", "999"},
         MountReach::None,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        const MountReach reach = folder.Reach({root, parentElsewhere, neighbourElsewhere, otherDisk, c.mount});
        EXPECT_EQ(reach.kind, c.kind);
        EXPECT_EQ(reach.inside, c.inside);
        EXPECT_EQ(reach.point, c.kind == MountReach::None ? "" : c.mount.point);
    }
}

// A question the system does not answer in time (the path lies on a mount that does not
// answer): the search ends there, naming the mount that path lies on, and nothing more is
// asked. A share at /mnt/dead holds work/photos, bound elsewhere too, and work/nest, a
// mount point; C: lies at /p/drive_c.
TEST(MountList, AQuestionNotAnsweredEndsTheSearchNamingTheMountItWasAbout) {
    const MountEntry root{"254:0", "/", "/", "ext4", "1", "0"};
    const MountEntry dead{"0:42", "/", "/mnt/dead", "fuse.sshfs", "50", "1"};
    const MountEntry photos{"0:42", "/work/photos", "/srv/photos", "fuse.sshfs", "51", "1"};
    const MountEntry nest{"0:43", "/", "/mnt/dead/work/nest", "tmpfs", "52", "50"};
    const MountEntry nested{"0:44", "/", "/mnt/dead/work/nested", "tmpfs", "53", "50"};
    const MountEntry nestedSub{"0:44", "/sub", "/srv/sub", "tmpfs", "54", "1"};
    struct Case {
        const char* what;
        std::vector<MountEntry> mounts;
        std::string name;   // the chosen folder, C:\<name>
        std::string point;  // the mount named
    } cases[] = {
        {"a folder of the share bound elsewhere, of the chosen folder's name",
         {root, dead, photos},
         "photos",
         "/mnt/dead"},
        {"a mount point on the share, of the chosen folder's name", {root, dead, photos, nest}, "nest", "/mnt/dead"},
        {"a folder of a mount lying on the share", {root, dead, nested, nestedSub}, "sub", "/mnt/dead/work/nested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> asked;
        const MountReach reach = FirstMountReaching(c.mounts, {c.name}, [&](const std::string& path) {
            asked.push_back(path);
            if (path.rfind("/mnt/dead", 0) == 0) return Answer::NoAnswer;
            return path == "/p/drive_c" ? Answer::Yes : Answer::No;
        });
        EXPECT_EQ(reach.kind, MountReach::Unanswered);
        EXPECT_EQ(reach.point, c.point);
        EXPECT_EQ(reach.inside, "");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().rfind("/mnt/dead", 0), 0u) << "asked on after no answer: " << asked.back();
        EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                                [](const std::string& p) { return p.rfind("/mnt/dead", 0) == 0; }),
                  1);
    }
}

// Many mounts of one folder (a folder bound at thousands of places, as containers and
// sandboxes leave them) are looked at as a whole, and answer as one such mount does; how
// long the look takes beside mounts of as many folders is scripts/bench mounts' to say.
TEST(MountList, MountsOfOneFolderAreLookedAtTogether) {
    constexpr int kMounts = 6000;
    const MountEntry root{"254:0", "/", "/", "ext4", "1", "0"};
    // ends: each point ends as the chosen folder's path does, so that each is asked about.
    for (const bool ends : {false, true}) {
        SCOPED_TRACE(ends ? "each point ending as the chosen folder's path" : "points elsewhere");
        std::vector<MountEntry> mounts{root};
        for (int k = 0; k < kMounts; ++k)
            mounts.push_back({"254:0", "/srv/shared", "/mnt/b" + std::to_string(k) + (ends ? "/data/victim" : ""),
                              "ext4", std::to_string(100 + k), "1"});
        Folder folder;
        EXPECT_EQ(folder.Reach(mounts).kind, MountReach::None);
    }
    // Found among them: the chosen folder's own folder src bound at each place; the first
    // of them named, as with one.
    std::vector<MountEntry> mounts{root};
    for (int k = 0; k < kMounts; ++k)
        mounts.push_back({"254:0", "/p/drive_c/data/victim/src", "/srv/e" + std::to_string(k), "ext4",
                          std::to_string(100 + k), "1"});
    Folder folder;
    const MountReach reach = folder.Reach(mounts);
    EXPECT_EQ(reach.kind, MountReach::MountedElsewhere);
    EXPECT_EQ(reach.inside, "src");
    EXPECT_EQ(reach.point, "/srv/e0");
}

}  // namespace
