// Linux's list of the mounts, and where the mounts reach a folder, told from the list
// alone: the folder's parent is the only thing asked of the system, and only for a path
// that ends as the parent's path does; a question not answered ends the search naming
// the mount it was about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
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

// The look in its plainest form, to hold the list's own against: the mount point of each
// mount, through every mount of the file system it lies on that shows the folder it lies
// on, then what each mount shows, through every mount of its file system that shows it;
// every such path asked about in the list's order, each question once.
MountReach AskingEveryMount(const std::vector<MountEntry>& mounts, const Names& tail,
                            const std::function<Answer(const std::string&)>& isParent) {
    if (tail.empty()) return {};
    const size_t n = tail.size();
    std::map<std::string, Answer> answers;
    std::string unanswered;
    // How many of the names lead to the folder, when they lie at it or below it.
    auto depth = [&](const Names& names) -> std::optional<size_t> {
        for (size_t end = n; end <= names.size() && unanswered.empty(); ++end) {
            if (!std::equal(tail.begin(), tail.end(), names.begin() + static_cast<std::ptrdiff_t>(end - n))) continue;
            std::string parent;
            for (size_t i = 0; i + 1 < end; ++i) parent += "/" + names[i];
            if (parent.empty()) parent = "/";
            if (!answers.count(parent)) answers[parent] = isParent(parent);
            if (answers[parent] == Answer::Yes) return end;
            if (answers[parent] == Answer::NoAnswer) unanswered = parent;
        }
        return std::nullopt;
    };
    auto below = [](const Names& names, const Names& prefix) -> std::optional<Names> {
        if (prefix.size() > names.size() || !std::equal(prefix.begin(), prefix.end(), names.begin()))
            return std::nullopt;
        return Names(names.begin() + static_cast<std::ptrdiff_t>(prefix.size()), names.end());
    };
    auto joined = [](const Names& names, size_t from) {
        std::string out;
        for (size_t i = from; i < names.size(); ++i) out += (i > from ? "/" : "") + names[i];
        return out;
    };
    auto holding = [&](const Names& names) {
        std::optional<size_t> best;
        for (size_t i = 0; i < mounts.size(); ++i)
            if (below(names, PathNames(mounts[i].point)) &&
                (!best || PathNames(mounts[i].point).size() >= PathNames(mounts[best.value()].point).size()))
                best = i;
        return best ? mounts[*best].point : std::string("/");
    };
    struct Found {
        Names there;
        size_t depth = 0;
    };
    // A folder of a file system, through every mount of that file system that shows it.
    auto reaching = [&](const std::string& device, const Names& at) -> std::optional<Found> {
        for (size_t count = 0; count <= at.size(); ++count) {
            for (const MountEntry& m : mounts) {
                if (m.device != device || PathNames(m.root) != Names(at.begin(), at.begin() + count)) continue;
                Names there = PathNames(m.point);
                there.insert(there.end(), at.begin() + static_cast<std::ptrdiff_t>(count), at.end());
                if (const std::optional<size_t> d = depth(there)) return Found{there, *d};
                if (!unanswered.empty()) return std::nullopt;
            }
        }
        return std::nullopt;
    };
    std::map<std::string, size_t> byId;
    for (size_t i = 0; i < mounts.size(); ++i)
        if (!mounts[i].id.empty()) byId[mounts[i].id] = i;
    for (size_t i = 0; i < mounts.size(); ++i) {
        std::optional<Found> found;
        const auto on = byId.find(mounts[i].parent);
        const std::optional<Names> rest = on == byId.end() || on->second == i
                                              ? std::nullopt
                                              : below(PathNames(mounts[i].point), PathNames(mounts[on->second].point));
        if (rest) {
            Names at = PathNames(mounts[on->second].root);
            at.insert(at.end(), rest->begin(), rest->end());
            found = reaching(mounts[on->second].device, at);
        } else if (const std::optional<size_t> d = depth(PathNames(mounts[i].point))) {
            found = Found{PathNames(mounts[i].point), *d};
        }
        if (!unanswered.empty()) return {MountReach::Unanswered, {}, holding(PathNames(unanswered))};
        if (found) return {MountReach::MountPoint, joined(found->there, found->depth), mounts[i].point};
    }
    for (size_t i = 0; i < mounts.size(); ++i) {
        const std::optional<Found> found = reaching(mounts[i].device, PathNames(mounts[i].root));
        if (!unanswered.empty()) return {MountReach::Unanswered, {}, holding(PathNames(unanswered))};
        if (found) return {MountReach::MountedElsewhere, joined(found->there, found->depth), mounts[i].point};
    }
    return {};
}

// A system whose answers agree with its list: a path leads where its deepest mount point
// on it (the last listed of those at one place) leads, to a folder of that mount's file
// system; a file system in `dead` never answers; the folder's parent is one such folder.
struct Resolving {
    std::vector<MountEntry> mounts;
    std::vector<std::string> dead;
    // The file system and the path in it a path leads to; the mount it goes through.
    std::pair<std::string, Names> Where(const Names& path, size_t* through = nullptr) const {
        size_t best = 0, bestSize = 0;
        bool any = false;
        for (size_t i = 0; i < mounts.size(); ++i) {
            const Names point = PathNames(mounts[i].point);
            if (point.size() <= path.size() && std::equal(point.begin(), point.end(), path.begin()) &&
                (!any || point.size() >= bestSize)) {
                best = i, bestSize = point.size(), any = true;
            }
        }
        if (through) *through = best;
        Names at = PathNames(mounts[best].root);
        at.insert(at.end(), path.begin() + static_cast<std::ptrdiff_t>(bestSize), path.end());
        return {mounts[best].device, at};
    }
    Answer IsParent(const std::string& path, const std::pair<std::string, Names>& parent) const {
        const std::pair<std::string, Names> at = Where(PathNames(path));
        if (std::find(dead.begin(), dead.end(), at.first) != dead.end()) return Answer::NoAnswer;
        return at == parent ? Answer::Yes : Answer::No;
    }
};

std::string Told(const MountReach& r) {
    static const char* const kinds[] = {"None", "MountPoint", "MountedElsewhere", "Unanswered"};
    return std::string(kinds[r.kind]) + " inside \"" + r.inside + "\" point \"" + r.point + "\"";
}

std::string Listed(const std::vector<MountEntry>& mounts) {
    std::ostringstream out;
    for (const MountEntry& m : mounts)
        out << "  " << m.id << " " << m.parent << " " << m.device << " " << m.root << " " << m.point << "\n";
    return out.str();
}

// The smallest layout where one mount of a file system shows a path that another mount
// covers: the tmpfs 0:70 mounted at /m/tm and bound plainly at /m/view, another tmpfs
// mounted on /m/tm/t/p (through the first mount only), a drive's root at its folder /t/p
// as /m/view shows it, and the chosen folder there (victim) bound again at /m/e. Through
// /m/tm the path leads into the tmpfs on top; through /m/view, to the folder. With a file
// system mounted inside the chosen folder through /m/view, that mount point is found as
// one.
TEST(MountList, APathCoveredInOneMountOfAFolderIsLookedAtThroughEveryOther) {
    const std::vector<MountEntry> covered{
        {"8:1", "/", "/", "ext4", "1", "0"},
        {"0:70", "/", "/m/tm", "tmpfs", "100", "1"},
        {"0:70", "/", "/m/view", "tmpfs", "101", "1"},
        {"0:71", "/", "/m/tm/t/p", "tmpfs", "102", "100"},
        {"0:70", "/t/p/victim", "/m/e", "tmpfs", "103", "1"},
    };
    std::vector<MountEntry> inside = covered;
    inside.push_back({"0:72", "/", "/m/view/t/p/victim/in", "tmpfs", "104", "101"});
    struct Case {
        const char* what;
        std::vector<MountEntry> mounts;
        MountReach::Kind kind;
        std::string inside, point;
    } cases[] = {
        {"the folder bound elsewhere", covered, MountReach::MountedElsewhere, "", "/m/e"},
        {"and a file system mounted inside it", inside, MountReach::MountPoint, "in", "/m/view/t/p/victim/in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Resolving system{c.mounts, {}};
        const auto parent = system.Where(PathNames("/m/view/t/p"));
        const auto ask = [&](const std::string& path) { return system.IsParent(path, parent); };
        const MountReach plain = AskingEveryMount(c.mounts, {"victim"}, ask);
        const MountReach reach = FirstMountReaching(c.mounts, {"victim"}, ask);
        EXPECT_EQ(Told(reach), Told(plain));
        EXPECT_EQ(Told(reach), Told({c.kind, c.inside, c.point}));
    }
}

// Many small random lists whose answers agree with them, mounts of a few file systems at
// places of a few names, binds of what a path shows (a folder covered by a mount among
// them), stacked mounts, a file system that never answers: the look answers as asking
// every mount does, to the mount named and the path inside the folder.
TEST(MountList, TheLookAnswersAsAskingEveryMountDoes) {
    constexpr int kLists = 20000;
    const char* const names[] = {"a", "t", "p", "v"};
    int differ = 0;
    for (int list = 0; list < kLists && differ < 5; ++list) {
        const uint64_t seed = 0x5eed0000u + static_cast<uint64_t>(list);
        std::mt19937_64 random(seed);
        const auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
        const auto path = [&](size_t least, size_t most) {
            Names out(least + below(most - least + 1));
            for (std::string& name : out) name = names[below(std::size(names))];
            return out;
        };
        const auto text = [](const Names& p) {
            std::string out;
            for (const std::string& name : p) out += "/" + name;
            return out.empty() ? std::string("/") : out;
        };
        Resolving system{{{"8:1", "/", "/", "ext4", "1", "0"}}, {}};
        const size_t count = 1 + below(7);
        for (size_t k = 0; k < count; ++k) {
            const Names point = path(1, 4);
            size_t on = 0;
            system.Where(point, &on);
            const std::string parent = below(10) == 0 ? "999" : system.mounts[on].id;
            MountEntry m{"", "/", text(point), "x", std::to_string(100 + k), parent};
            switch (below(3)) {
                // A file system of its own; a plain bind of what a path shows; a folder of
                // a file system listed.
                case 0: m.device = "0:" + std::to_string(70 + k); break;
                case 1: {
                    const auto shown = system.Where(path(0, 3));
                    m.device = shown.first, m.root = text(shown.second);
                    break;
                }
                default: m.device = system.mounts[below(system.mounts.size())].device, m.root = text(path(0, 2));
            }
            system.mounts.push_back(m);
        }
        if (below(4) == 0) system.dead.push_back(system.mounts[below(system.mounts.size())].device);
        // The folder: its parent is what a path shows; the folder's path below its drive's
        // root ends with some of that path's names.
        const Names above = path(0, 3);
        const size_t kept = below(std::min<size_t>(above.size(), 2) + 1);
        Names tail(above.end() - static_cast<std::ptrdiff_t>(kept), above.end());
        tail.push_back(names[below(std::size(names))]);
        const auto parent = system.Where(above);
        const auto ask = [&](const std::string& p) { return system.IsParent(p, parent); };
        const MountReach plain = AskingEveryMount(system.mounts, tail, ask);
        const MountReach reach = FirstMountReaching(system.mounts, tail, ask);
        if (Told(reach) != Told(plain)) {
            ++differ;
            ADD_FAILURE() << "seed " << seed << ": the look told " << Told(reach) << ", asking every mount "
                          << Told(plain) << "\n  folder " << text(tail) << ", its parent " << text(above)
                          << (system.dead.empty() ? "" : ", " + system.dead[0] + " never answers") << "\n"
                          << Listed(system.mounts);
        }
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
