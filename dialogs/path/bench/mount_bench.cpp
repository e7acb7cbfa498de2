// Benchmark of the look through Linux's list of the mounts a delete makes under Wine
// (FirstMountReaching), natively, on lists of thousands of bind mounts of one disk, none
// of which reaches the chosen folder C:\data\victim (so that the whole list is looked
// through): mounts of as many folders (the reference of the same run), of one folder,
// nested (half of them binds of one folder W, half binds of as many folders below W, one
// each), and covered (a third of them binds of W, a third file systems mounted each on a
// folder d<k> below one of those binds, covering that folder there, and a third binds of
// as many folders W/d<k>/data/victim, which lie wholly below W's points as a chosen
// folder's path does, so that each is a question through the binds of W, and through the
// one where d<k> is covered a question of its own), each also with every mount point
// ending as the chosen folder's path does, which makes each point a question. Beside them, the reading of the same list
// from its text, which any look costs anyway. Each figure is the median of a few runs.
// Ends with status 1 when a shape takes more than kBound times the mounts of as many
// folders, or when a look finds what is not there.
//   mount_bench [mounts ...]   (default: 1000 2000 4000 6000)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/bench/MedianTime.h"
#include "dialogs/path/MountList.h"

using namespace tavrin::dialogs;

namespace {

constexpr int kRuns = 5;
constexpr double kBound = 5;

// One line of /proc/self/mountinfo, as the system writes it.
std::string Line(const std::string& id, const std::string& root, const std::string& point) {
    return id + " 1 254:0 " + root + " " + point + " rw,relatime shared:1 - ext4 /dev/vda rw\n";
}

enum class Shape { Distinct, OneFolder, Nested, Covered };

// The list: the disk at "/", then `count` binds of it in the shape given.
std::string MountList(Shape shape, int count, bool ends) {
    std::string text = "1 0 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n";
    const std::string tail = ends ? "/data/victim" : "";
    for (int k = 0; k < count; ++k) {
        const std::string n = std::to_string(k), id = std::to_string(100 + k);
        switch (shape) {
            case Shape::Distinct: text += Line(id, "/srv/s" + n, "/mnt/b" + n + tail); break;
            case Shape::OneFolder: text += Line(id, "/srv/shared", "/mnt/b" + n + tail); break;
            case Shape::Nested:
                text += Line(id, k % 2 == 0 ? "/srv/w" : "/srv/w/s" + n, "/mnt/b" + n + tail);
                break;
            case Shape::Covered: {
                const std::string bind = std::to_string(k - k % 3);
                if (k % 3 == 0) text += Line(id, "/srv/w", "/mnt/b" + n + tail);
                if (k % 3 == 1)
                    text += id + " " + std::to_string(100 + k - 1) + " 0:" + std::to_string(100 + k) + " / /mnt/b" +
                            bind + tail + "/d" + n + " rw,relatime - tmpfs tmpfs rw\n";
                if (k % 3 == 2)
                    text += Line(id, "/srv/w/d" + std::to_string(k - 1) + "/data/victim", "/mnt/b" + n + tail);
                break;
            }
        }
    }
    return text;
}

const char* Name(Shape shape) {
    switch (shape) {
        case Shape::Distinct: return "as many folders";
        case Shape::OneFolder: return "one folder";
        case Shape::Nested: return "nested";
        case Shape::Covered: return "covered";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1000, 2000, 4000, 6000};
    // The folder C:\data\victim, the root of C: lying at /p/drive_c.
    const std::vector<std::string> tail{"data", "victim"};
    long long questions = 0;
    const auto isParent = [&](const std::string& path) {
        ++questions;
        return path == "/p/drive_c/data" ? Answer::Yes : Answer::No;
    };
    bool ok = true;
    std::printf("mount list look (FirstMountReaching), median of %d runs; ratio = shape / as many folders\n", kRuns);
    std::printf("%7s %-24s %-15s %10s %8s %10s\n", "mounts", "points", "shape", "ms", "ratio", "questions");
    for (const int count : counts) {
        for (const bool ends : {false, true}) {
            const char* points = ends ? "ending as the folder's" : "elsewhere";
            double reference = 0;
            for (const Shape shape : {Shape::Distinct, Shape::OneFolder, Shape::Nested, Shape::Covered}) {
                const std::string text = MountList(shape, count, ends);
                const std::vector<MountEntry> mounts = ParseMountInfo(text);
                bool found = false;
                questions = 0;
                const double ms = tavrin::bench::MedianMs(kRuns, [&] {
                    found = found || FirstMountReaching(mounts, tail, isParent).kind != MountReach::None;
                });
                if (shape == Shape::Distinct) {
                    reference = ms;
                    const double parse = tavrin::bench::MedianMs(kRuns, [&] { (void)ParseMountInfo(text); });
                    std::printf("%7d %-24s %-15s %10.2f %8s %10s\n", count, points, "(read the list)", parse, "", "");
                }
                const double ratio = ms / reference;
                std::printf("%7d %-24s %-15s %10.2f %8.2f %10lld%s\n", count, points, Name(shape), ms, ratio,
                            questions / kRuns, found ? "  FOUND A MOUNT THAT IS NOT THERE" : "");
                if (found || ratio > kBound) ok = false;
            }
        }
    }
    std::printf("%s: every shape within %.0f times the mounts of as many folders\n", ok ? "ok" : "FAILED", kBound);
    return ok ? 0 : 1;
}
