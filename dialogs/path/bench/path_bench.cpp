// Benchmark of the walk a delete makes below the chosen folder (FirstHazardBelow), on
// trees scripts/bench makes beforehand: chains of folders one inside the other, and the
// same number of folders side by side as the reference of the same run. Beside it, the
// walk by full paths (FindFirstFileW per folder) the browser made before, on the same
// trees. After --delete, each folder is deleted as the browser deletes it (under Wine by
// the program itself: the same walk, then the tree), beside the walk by paths made on it
// just before. Prints figures; asserts nothing.
//   path_bench <folder> ... [--delete <folder> ...]
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/path/PathDialog.h"

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Folders and entries below the folder, walked by full paths: one listing per folder,
// each opened by its whole path from the drive down.
struct Count {
    long long folders = 0, entries = 0;
};
Count WalkByPaths(const std::wstring& root) {
    Count c;
    std::vector<std::wstring> pending{root};
    while (!pending.empty()) {
        const std::wstring dir = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((L"\\\\?\\" + dir + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            ++c.entries;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                ++c.folders;
                pending.push_back(dir + L"\\" + name);
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return c;
}

double WalkHeld(const std::wstring& root, bool& clean) {
    HANDLE h = CreateFileW(root.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        clean = false;
        return -1;
    }
    const auto t0 = Clock::now();
    const tavrin::dialogs::Hazard hazard =
        tavrin::dialogs::FirstHazardBelow(h, root, tavrin::win::ObjectNameOf(h));
    const double s = Seconds(Clock::now() - t0);
    CloseHandle(h);
    clean = hazard.kind == tavrin::dialogs::Hazard::None;
    return s;
}

double DeleteAsTheBrowserDoes(const std::wstring& root, std::wstring& outcome) {
    using namespace tavrin::dialogs;
    const ChosenFolder chosen = TakeChosenFolder(root);
    const auto t0 = Clock::now();
    const DeleteOutcome done = DeleteChosenFolder(chosen, L"C:\\nowhere\\", ProtectedFolders(),
                                                  FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT);
    const double s = Seconds(Clock::now() - t0);
    outcome = done.kind == DeleteOutcome::Deleted ? L"" : L"  (not deleted)";
    return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    bool deleting = false;
    std::printf("%-40s %9s %9s %12s %12s\n", "tree", "folders", "entries", "walk (s)", "by paths (s)");
    for (int i = 1; i < argc; ++i) {
        const std::wstring root = argv[i];
        if (root == L"--delete") {
            deleting = true;
            std::printf("\n%-40s %9s %9s %12s %12s\n", "tree", "folders", "entries", "delete (s)", "by paths (s)");
            continue;
        }
        // The walk by paths goes before a delete and after a walk, so that each finds the
        // system's caches as warm as the other did.
        bool clean = false;
        std::wstring outcome;
        double measured = deleting ? 0 : WalkHeld(root, clean);
        const auto t0 = Clock::now();
        const Count c = WalkByPaths(root);
        const double paths = Seconds(Clock::now() - t0);
        if (deleting) measured = DeleteAsTheBrowserDoes(root, outcome);
        if (!deleting && !clean) outcome = L"  (refused)";
        std::printf("%-40ls %9lld %9lld %12.3f %12.3f%ls\n", root.c_str(), c.folders, c.entries, measured, paths,
                    outcome.c_str());
        std::fflush(stdout);
    }
    return 0;
}
