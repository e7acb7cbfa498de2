#include "dialogs/path/HeldFolders.h"

#include <winioctl.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "common/win/Win32.h"
#include "dialogs/path/PathRules.h"

namespace tavrin::dialogs {

namespace {

constexpr NTSTATUS kDirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101);
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kSharingViolation = static_cast<NTSTATUS>(0xC0000043);
constexpr NTSTATUS kWriteProtected = static_cast<NTSTATUS>(0xC00000A2);
constexpr NTSTATUS kNoSuchDevice = static_cast<NTSTATUS>(0xC000000E);
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

using win::FactsOf;
using win::HandleFacts;
using win::kHeldAccess;
using win::kHeldSharing;
using win::MarkForDelete;
using win::ObjectNameOf;
using win::OpenIn;

// A folder above that the user may pass through but not list is held with what the
// system grants there: the right to read its attributes, which keeps nothing from moving
// it (a handle with no other right takes no part in sharing).
constexpr DWORD kAttributesOnly = FILE_READ_ATTRIBUTES | SYNCHRONIZE;

UniqueHandle HoldChild(HANDLE parent, const std::wstring& name) {
    UniqueHandle h;
    if (name.size() > 255) return h;
    OpenIn(parent, name, kHeldAccess, kHeldSharing, FILE_DIRECTORY_FILE, h);
    return h;
}

struct DirEntry {
    std::wstring name;
    DWORD attributes = 0;
    long long number = 0;
    long long size = 0;
    long long changed = 0;  // the change time
    long long written = 0;  // the last write
};
// Every entry of the held folder, "." and ".." left out; false when it cannot be listed.
// buffer: room for the listing, reused from folder to folder.
bool ListHeld(HANDLE folder, std::vector<DirEntry>& out, std::vector<unsigned char>& buffer) {
    buffer.resize(64 * 1024);
    for (bool first = true;; first = false) {
        if (!GetFileInformationByHandleEx(folder, first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                                          buffer.data(), static_cast<DWORD>(buffer.size())))
            return GetLastError() == ERROR_NO_MORE_FILES;
        for (size_t at = 0;;) {
            const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            std::wstring name(e->FileName, e->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..")
                out.push_back({std::move(name), e->FileAttributes, e->FileId.QuadPart, e->EndOfFile.QuadPart,
                               e->ChangeTime.QuadPart, e->LastWriteTime.QuadPart});
            if (e->NextEntryOffset == 0) break;
            at += e->NextEntryOffset;
        }
    }
}

// The full path of a walked folder, from the held folder down.
struct WalkedFolder {
    size_t parent;
    std::wstring name;
};
std::wstring WalkedPath(const std::vector<WalkedFolder>& folders, size_t at, const std::wstring& root) {
    std::vector<const std::wstring*> names;
    for (; at != 0; at = folders[at].parent) names.push_back(&folders[at].name);
    std::wstring out = root;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out = WithBackslash(out, **it);
    return out;
}

// The system's text for a failed open or delete.
std::wstring StatusText(NTSTATUS st, const std::wstring& subject) {
    return win::SystemReason(RtlNtStatusToDosError(st), subject);
}

// Wine acts on a file by its full path on the Linux side, which the system there limits
// to 4,096 bytes with the closing zero.
constexpr size_t kLinuxPathMax = 4096;
constexpr const wchar_t* kTooLong = L"完整路径超出系统能处理的长度, 无法删除";
constexpr const wchar_t* kMovedOrLink = L"这是链接, 或在删除过程中被移动或替换; 删除不会跟随它";
constexpr const wchar_t* kFolderMoved =
    L"该文件夹在删除过程中被移到别处, 或被另一文件夹替换 (其名称处已不是原来的文件夹); 删除不会跟随它";

size_t Utf8Bytes(const std::wstring& text) {
    return static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr));
}

// The length in bytes of the Linux path Wine acts on for a full name ("\??\C:\a"); 0 when
// it cannot be told.
size_t LinuxPathBytes(const std::wstring& name) {
    return name.rfind(L"\\??\\", 0) == 0 ? win::UnixFileName(name.substr(4)).size() : 0;
}

// True when the system refuses to make a file in the folder: no right to write there, or
// a disk that is read-only. The file made to ask goes when it is let go.
bool CannotWriteIn(HANDLE folder) {
    UniqueHandle probe;
    const NTSTATUS st = OpenIn(
        folder, L".tavrin-write-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()),
        FILE_WRITE_DATA | DELETE, 0, FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE, probe, FILE_CREATE,
        FILE_ATTRIBUTE_HIDDEN);
    return st == kAccessDenied || st == kWriteProtected;
}

// Opened with no sharing, an entry another program has open for its content is refused
// (an open for attributes only is not checked against the others).
constexpr ACCESS_MASK kAloneAccess = FILE_READ_DATA;

constexpr const wchar_t* kPutIn = L"在删除过程中被放入 (删除开始时还不在), 未删除";

// The change time each file the delete removed a name of had as the delete last left it,
// by file number (see DeleteHeldTree).
using LeftTimes = std::unordered_map<long long, long long>;

// The change time the file numbered `number` must show now: the one the delete left it at
// where it removed a name of it, else the one the check saw (`checked`).
long long ExpectedChange(const LeftTimes& left, long long number, long long checked) {
    const auto known = left.find(number);
    return known != left.end() ? known->second : checked;
}

// Why an entry the delete removed from the held folder is still there, as far as can be
// told: it was not there when the folder was listed, or a file stands at its name that
// the delete did not leave there (made anew under its name and number: its change time is
// another; where another program has it open, it may as well be the file the delete
// marked, written to since); another program has it open (it was marked, and goes when
// that program lets go); the folder cannot be written; or, when none of that is seen, what was seen and what
// may have caused it. `listed`: the folder's listing the delete worked through; `left`:
// the change times the delete left files at; `bytes`: the Linux path's length of the entry.
struct Stop {
    std::wstring at, why;
};
Stop WhyStillThere(HANDLE folder, const std::wstring& shown, const DirEntry& still, const std::vector<DirEntry>& listed,
                   const LeftTimes& left, size_t bytes) {
    const std::wstring at = WithBackslash(shown, still.name);
    if (bytes >= kLinuxPathMax) return {at, kTooLong};
    const auto was = std::find_if(listed.begin(), listed.end(),
                                  [&](const DirEntry& e) { return e.name == still.name && e.number == still.number; });
    if (was == listed.end()) return {at, kPutIn};
    UniqueHandle alone;
    const bool inUse = OpenIn(folder, still.name, kAloneAccess, 0, 0, alone) == kSharingViolation;
    if (!(still.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        still.changed != ExpectedChange(left, still.number, was->changed)) {
        // Not as the delete left it. Held by nobody, the file the delete marked went as it
        // was let go: this one was made anew. Held open, it may be that file, written to
        // since by the program that holds it, or one made anew: which cannot be told.
        if (!inUse) return {at, kPutIn};
        return {at, L"删除后被改动或替换, 正被其他程序打开: 若它仍是删除的那一个, 该程序关闭它后它才会消失, "
                    L"否则它会留下"};
    }
    if (inUse) return {at, L"已标记为删除, 但正被其他程序打开, 该程序关闭它后才会消失"};
    if (still.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // It was empty when it was marked: what it holds now came later.
        UniqueHandle listing;
        std::vector<DirEntry> inside;
        std::vector<unsigned char> buffer;
        if (NT_SUCCESS(OpenIn(folder, still.name, FILE_LIST_DIRECTORY, kShareAll, FILE_DIRECTORY_FILE, listing)) &&
            ListHeld(listing.get(), inside, buffer) && !inside.empty())
            return {WithBackslash(at, inside.front().name), kPutIn};
    }
    alone.reset();
    if (CannotWriteIn(folder))
        return {shown, L"该文件夹无法写入 (可能没有写入权限, 或所在磁盘只读), 其中的 " + still.name + L" 删除后仍在"};
    return {at, L"删除后仍在, 原因无法确定: 可能正被其他程序使用, 或所在文件夹无法写入 (例如没有权限)"};
}

// True when the name leads to the folder the handle holds (`opened`: what it leads to).
bool StillAt(HANDLE held, const std::wstring& name, UniqueHandle& opened) {
    if (!NT_SUCCESS(OpenIn(nullptr, name, FILE_LIST_DIRECTORY, kShareAll, FILE_DIRECTORY_FILE, opened))) return false;
    const std::optional<HandleFacts> was = FactsOf(held), now = FactsOf(opened.get());
    return was && now && was->number == now->number;
}

// The folder's entries as they are now: Wine's listing through a handle it has listed
// before never shows what was added since, so the folder is opened anew by its name.
// Replaced when the name leads to another folder (moved away, another put in its place);
// Unlisted when neither can be listed.
enum class Listing { Listed, Replaced, Unlisted };
Listing ListNow(HANDLE held, const std::wstring& name, std::vector<DirEntry>& out, std::vector<unsigned char>& buffer) {
    UniqueHandle fresh;
    if (StillAt(held, name, fresh)) return ListHeld(fresh.get(), out, buffer) ? Listing::Listed : Listing::Unlisted;
    if (fresh) return Listing::Replaced;
    return ListHeld(held, out, buffer) ? Listing::Listed : Listing::Unlisted;
}

// The Windows name Wine gives Linux paths, asked on a thread of its own: to name a path
// Wine looks at it and at every folder above it, and on a mount that does not answer
// that look waits for good. Each answer is waited for at most kMountPatienceMs, the
// asking thread answering its windows' messages meanwhile; a question not answered by
// then leaves its thread waiting on the mount, holding what it shares, and nothing more
// is asked. That thread ends as soon as the mount answers.
class DosNameAsker {
public:
    DosNameAsker() = default;
    DosNameAsker(const DosNameAsker&) = delete;
    DosNameAsker& operator=(const DosNameAsker&) = delete;
    ~DosNameAsker() {
        if (!worker_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->quit = true;
        }
        SetEvent(shared_->asked.get());
        // A thread still waiting on a mount is not waited for: it ends once answered.
        if (stuck_)
            worker_.detach();
        else
            worker_.join();
    }
    // Nothing when no answer came in time.
    std::optional<std::wstring> Ask(const std::string& unixPath) {
        if (stuck_ || !shared_->asked || !shared_->answered) return std::nullopt;
        if (!worker_.joinable()) worker_ = std::thread(Work, shared_);
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->path = unixPath;
        }
        SetEvent(shared_->asked.get());
        if (!win::WaitAnswering(shared_->answered.get(), kMountPatienceMs)) {
            stuck_ = true;
            return std::nullopt;
        }
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->dos;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::string path;
        std::wstring dos;
        bool quit = false;
        UniqueHandle asked{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
        UniqueHandle answered{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    };
    static void Work(std::shared_ptr<Shared> shared) {
        for (;;) {
            WaitForSingleObject(shared->asked.get(), INFINITE);
            std::string path;
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                if (shared->quit) return;
                path = shared->path;
            }
            std::wstring dos = win::DosFileName(path);
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                // Given up on meanwhile: nobody asks again.
                if (shared->quit) return;
                shared->dos = std::move(dos);
            }
            SetEvent(shared->answered.get());
        }
    }
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread worker_;
    bool stuck_ = false;
};

constexpr const wchar_t* kChangedOrNew =
    L"在删除开始后被改动或替换 (名称和文件编号与检查时相同, 但改动时间不同: 它在检查后被改动过, "
    L"或已是新建的同名项目), 未删除";
constexpr const wchar_t* kFolderChangedOrNew =
    L"在删除开始后被改动或替换 (名称和文件编号与检查时相同, 但改动时间不同, 且其中已空: "
    L"可能已是新建的同名文件夹), 未删除";

// The first entry of a folder's listing now that the check did not see there as it is:
// one under a name the check saw with another file number (replaced), or with the same
// number but another change time (changed, or made anew: Linux gives a new file the
// number of one just deleted); one the check saw under another name while that name
// still leads to it (a new link to it) or no longer does (renamed); one it did not see at
// all (put in). A replacement is told first: the delete would go into what took the
// checked entry's place; a change that a new link to the entry explains (a link moves its
// change time on, and nothing else of it: not its last write, not its size) is told as
// the link. An entry the check saw that is gone now is none of
// these: there is nothing of it left to delete. A folder's change time moves on with what
// it holds: one whose time did is not told here but named in `changedFolders`, and
// entered and compared in turn. `left`: the change times the delete itself left files at
// whose names it removed, which such a file's other names must show instead of the
// check's. `shown`: the folder's path as the user knows it.
Stop ChangedSinceTheCheck(const std::vector<DirEntry>& now, const std::vector<CheckedEntry>& then,
                          const std::wstring& shown, const LeftTimes& left,
                          std::unordered_set<std::wstring>& changedFolders) {
    std::unordered_map<std::wstring, const CheckedEntry*> checkedAs;
    std::unordered_map<long long, const std::wstring*> nameOf;
    for (const CheckedEntry& e : then) {
        checkedAs.emplace(e.name, &e);
        nameOf.emplace(e.number, &e.name);
    }
    // Numbers that show now under a name the check did not see.
    std::unordered_set<long long> underNewNames;
    for (const DirEntry& e : now)
        if (!checkedAs.count(e.name)) underNewNames.insert(e.number);
    const DirEntry* linked = nullptr;
    const DirEntry* renamed = nullptr;
    const DirEntry* putIn = nullptr;
    for (const DirEntry& e : now) {
        const auto named = checkedAs.find(e.name);
        if (named != checkedAs.end() && named->second->number == e.number) {
            const CheckedEntry& was = *named->second;
            if (e.changed == ExpectedChange(left, e.number, was.changed)) continue;
            if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
                changedFolders.insert(e.name);
                continue;
            }
            if (underNewNames.count(e.number) && e.written == was.written && e.size == was.size) continue;
            return {WithBackslash(shown, e.name), kChangedOrNew};
        }
        if (named != checkedAs.end()) {
            std::wstring why = L"在删除开始后被替换 (名称相同, 已不是检查时的那一个";
            const long long was = named->second->number;
            const auto original =
                std::find_if(now.begin(), now.end(), [&](const DirEntry& o) { return o.number == was; });
            if (original != now.end()) why += L"; 检查时的那一个现名为 " + original->name;
            return {WithBackslash(shown, e.name), why + L"), 未删除"};
        }
        if (const auto seen = nameOf.find(e.number); seen != nameOf.end()) {
            const bool stillThere = std::any_of(now.begin(), now.end(), [&](const DirEntry& o) {
                return o.name == *seen->second && o.number == e.number;
            });
            const DirEntry*& first = stillThere ? linked : renamed;
            if (!first) first = &e;
        } else if (!putIn) {
            putIn = &e;
        }
    }
    if (putIn) return {WithBackslash(shown, putIn->name), kPutIn};
    if (linked) {
        const std::wstring& first = *nameOf.at(linked->number);
        return {WithBackslash(shown, linked->name),
                L"在删除开始后被加入: 它是 " + first + L" 的新链接 (" + first + L" 仍在, 两个名称是同一个文件), 未删除"};
    }
    if (renamed)
        return {WithBackslash(shown, renamed->name),
                L"在删除开始后被改名 (检查时名为 " + *nameOf.at(renamed->number) + L"), 未删除"};
    return {};
}

// The names the check saw of each file it saw under more than one inside the held
// folder, each by the number of the folder it lies in, so that such a file can be looked
// at through another of them once the delete removed one. A folder is reached by its
// names from the nearest folder the delete holds, each the folder the check saw there;
// those opened so stay open until Forget, which the delete calls as it enters or leaves a
// folder: under Wine a folder open anywhere is not removed when the delete lets go of it.
class OtherNames {
public:
    // `held`: the handle the delete holds on the folder of that number, null for none.
    OtherNames(const CheckedTree& checked, std::function<HANDLE(long long)> held) : held_(std::move(held)) {
        std::unordered_map<long long, unsigned> count;
        for (const auto& [folder, entries] : checked)
            for (const CheckedEntry& e : entries) {
                if (checked.count(e.number))
                    placeOf_.emplace(e.number, Place{folder, &e.name});
                else
                    ++count[e.number];
            }
        for (const auto& [folder, entries] : checked)
            for (const CheckedEntry& e : entries)
                if (const auto n = count.find(e.number); n != count.end() && n->second > 1)
                    namesOf_[e.number].push_back({folder, &e.name});
    }
    // The file `number` once its name `name` in the folder numbered `folder` was removed,
    // opened by another name the check saw, to read its attributes; null when none opens.
    UniqueHandle OpenAfterRemoving(long long number, long long folder, const std::wstring& name) {
        const auto names = namesOf_.find(number);
        if (names == namesOf_.end()) return {};
        std::vector<Place>& places = names->second;
        std::erase_if(places, [&](const Place& p) { return p.folder == folder && *p.name == name; });
        for (const Place& p : places) {
            UniqueHandle h;
            if (const HANDLE in = Folder(p.folder);
                in && NT_SUCCESS(OpenIn(in, *p.name, FILE_READ_ATTRIBUTES, kShareAll, FILE_NON_DIRECTORY_FILE, h)))
                return h;
        }
        return {};
    }
    void Forget() { opened_.clear(); }

private:
    struct Place {
        long long folder;
        const std::wstring* name;
    };
    HANDLE Known(long long number) const {
        if (const HANDLE h = held_(number)) return h;
        for (const auto& [n, h] : opened_)
            if (n == number) return h.get();
        return nullptr;
    }
    // The folder the check saw under the number; null where it cannot be reached so.
    HANDLE Folder(long long number) {
        std::vector<std::pair<long long, const std::wstring*>> down;
        HANDLE at = Known(number);
        for (long long n = number; !at;) {
            const auto up = placeOf_.find(n);
            if (up == placeOf_.end() || down.size() > placeOf_.size()) return nullptr;
            down.emplace_back(n, up->second.name);
            n = up->second.folder;
            at = Known(n);
        }
        for (auto it = down.rbegin(); it != down.rend(); ++it) {
            UniqueHandle h;
            if (!NT_SUCCESS(OpenIn(at, *it->second, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll,
                                   FILE_DIRECTORY_FILE, h)))
                return nullptr;
            const std::optional<HandleFacts> facts = FactsOf(h.get());
            if (!facts || (facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) || facts->number != it->first)
                return nullptr;
            at = h.get();
            opened_.emplace_back(it->first, std::move(h));
        }
        return at;
    }
    std::function<HANDLE(long long)> held_;
    // Each folder's parent and its name there, by the folder's number.
    std::unordered_map<long long, Place> placeOf_;
    // The names of each file seen under more than one, by its number; a name leaves as the
    // delete removes it.
    std::unordered_map<long long, std::vector<Place>> namesOf_;
    std::vector<std::pair<long long, UniqueHandle>> opened_;
};

bool ReadWhole(const std::wstring& name, std::string& out) {
    UniqueHandle h;
    if (!NT_SUCCESS(OpenIn(nullptr, name, FILE_READ_DATA, kShareAll, FILE_NON_DIRECTORY_FILE, h))) return false;
    char buf[16384];
    for (DWORD got = 0; ReadFile(h.get(), buf, sizeof(buf), &got, nullptr);) {
        if (got == 0) return true;
        out.append(buf, got);
    }
    return false;
}
}  // namespace

std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h || !GetFileInformationByHandle(h, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

UniqueHandle OpenForIdentity(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
    if (path.empty()) return std::nullopt;
    UniqueHandle h = OpenForIdentity(path);
    return IdentityOfHandle(h.get());
}

UniqueHandle HoldFolder(const std::wstring& path, bool forDelete) {
    HANDLE h = CreateFileW(path.c_str(), kHeldAccess | (forDelete ? DELETE : 0), kHeldSharing, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

bool IsDriveRootName(const std::wstring& name) {
    return name.size() == 7 && name.rfind(L"\\??\\", 0) == 0 && name[5] == L':' && name[6] == L'\\';
}

MountFound MountReachingUnderWine(const std::wstring& name, const std::wstring& path) {
    // "\??\C:\a\b": the folder lies at a/b below the root of C:.
    const size_t root = name.rfind(L"\\??\\", 0) == 0 ? name.find(L'\\', 4) : std::wstring::npos;
    if (root == std::wstring::npos) return {};
    const std::wstring below = name.substr(root + 1);
    const size_t depth = below.empty() ? 0 : static_cast<size_t>(std::count(below.begin(), below.end(), L'\\')) + 1;
    // Its names below the root as Linux has them: the last ones of the path Wine acts on.
    std::vector<std::string> tail = PathNames(win::UnixFileName(L"\\\\?\\" + name.substr(4)));
    if (depth == 0 || tail.size() < depth) return {};
    tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(depth));
    std::string text;
    if (!ReadWhole(L"\\??\\unix\\proc\\self\\mountinfo", text)) return {};
    // A Linux path is the parent when Wine gives it the parent's name: asking touches
    // that path and the folders above it, never what is mounted below them, and a path
    // on a mount that does not answer holds up the asker's thread, not this one.
    std::wstring parent = name.substr(0, name.rfind(L'\\'));
    if (parent.size() == root) parent += L'\\';
    DosNameAsker asker;
    const auto isParent = [&](const std::string& unixPath) {
        const std::optional<std::wstring> dos = asker.Ask(unixPath);
        if (!dos) return Answer::NoAnswer;
        return !dos->empty() &&
                       (dos->rfind(L"\\\\?\\", 0) == 0 ? L"\\??\\" + dos->substr(4) : L"\\??\\" + *dos) == parent
                   ? Answer::Yes
                   : Answer::No;
    };
    const MountReach reach = FirstMountReaching(ParseMountInfo(text), tail, isParent);
    if (reach.kind == MountReach::None) return {};
    if (reach.kind == MountReach::Unanswered) return {reach.kind, path, win::FromUtf8(reach.point)};
    std::wstring inside = win::FromUtf8(reach.inside);
    std::replace(inside.begin(), inside.end(), L'/', L'\\');
    return {reach.kind, inside.empty() ? path : WithBackslash(path, inside), win::FromUtf8(reach.point)};
}

namespace {

// An empty non-folder entry is opened to see what it is: pipes, sockets and devices all
// list as empty files, and Wine opens none of them as a file (a socket not at all). A
// block device opens as a disk, as a file does, but Wine tells its kind of device apart:
// a disk itself rather than a file on a disk's file system (which Windows calls a disk).
Hazard EmptyEntryHazard(HANDLE folder, const std::wstring& name, const std::wstring& shown) {
    UniqueHandle h;
    const NTSTATUS st = OpenIn(folder, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_NON_DIRECTORY_FILE, h);
    if (st == kNoSuchDevice || (NT_SUCCESS(st) && GetFileType(h.get()) != FILE_TYPE_DISK))
        return {Hazard::NotAFile, shown, {}};
    if (!NT_SUCCESS(st)) return {Hazard::Unopenable, shown, StatusText(st, shown)};
    if (win::UnderWine()) {
        FILE_FS_DEVICE_INFORMATION device{};
        IO_STATUS_BLOCK io{};
        if (NT_SUCCESS(NtQueryVolumeInformationFile(h.get(), &io, &device, sizeof(device), FileFsDeviceInformation)) &&
            device.DeviceType == FILE_DEVICE_DISK)
            return {Hazard::NotAFile, shown, {}};
    }
    return {};
}

}  // namespace

Hazard FirstHazardBelow(HANDLE folder, const std::wstring& path, const std::wstring& nameOnDisk, CheckedTree* seen) {
    // Depth first, holding only the folders on the way down: each folder is listed once,
    // and its subfolders are opened one after the other from it.
    struct Level {
        UniqueHandle handle;
        size_t at;  // in `folders`
        std::vector<DirEntry> subfolders;
        size_t next = 0;
    };
    std::vector<WalkedFolder> folders{{0, {}}};
    std::vector<Level> levels;
    std::vector<unsigned char> buffer;
    std::vector<DirEntry> entries;
    // Under Wine a folder is named from the drive whose root lies nearest above it, so a
    // drive's root below the held folder shows in the names of all that lies below it.
    // A folder holding no folders is asked for its name; only where that differs from the
    // name its path gives are the folders above it asked, from the top, for the first that
    // differs. Where the system has no name (a path too long for it), the nearest folder
    // above that has one is asked instead.
    auto handleOf = [&](size_t level) { return levels[level].handle ? levels[level].handle.get() : folder; };
    auto misplaced = [&]() -> Hazard {
        for (size_t i = levels.size(); i-- > 1;) {
            const std::wstring name = ObjectNameOf(handleOf(i));
            if (name.empty()) continue;
            if (name == WalkedPath(folders, levels[i].at, nameOnDisk)) return {};
            for (size_t j = 1; j <= i; ++j) {
                const std::wstring above = j == i ? name : ObjectNameOf(handleOf(j));
                if (above == WalkedPath(folders, levels[j].at, nameOnDisk)) continue;
                const std::wstring shown = WalkedPath(folders, levels[j].at, path);
                if (IsDriveRootName(above)) return {Hazard::DriveRoot, shown, above.substr(4, 2)};
                return {Hazard::Link, shown, {}};
            }
            return {};
        }
        return {};
    };
    auto enter = [&](UniqueHandle owned, HANDLE h, size_t at, long long number) -> Hazard {
        entries.clear();
        if (!ListHeld(h, entries, buffer)) return {Hazard::Unreadable, WalkedPath(folders, at, path), {}};
        if (seen) {
            std::vector<CheckedEntry>& listed = (*seen)[number];
            listed.clear();
            listed.reserve(entries.size());
            for (const DirEntry& e : entries) listed.push_back({e.name, e.number, e.changed, e.written, e.size});
        }
        Level level{std::move(owned), at, {}};
        for (DirEntry& e : entries) {
            auto shown = [&] { return WithBackslash(WalkedPath(folders, at, path), e.name); };
            if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {Hazard::Link, shown(), {}};
            if (IsRewrittenName(e.name)) return {Hazard::RewrittenName, shown(), {}};
            if (HasCharacterWindowsRefuses(e.name)) return {Hazard::RefusedName, shown(), {}};
            if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
                level.subfolders.push_back(std::move(e));
            } else if (e.size == 0) {
                if (Hazard found = EmptyEntryHazard(h, e.name, shown()); found.kind != Hazard::None) return found;
            }
        }
        const bool leaf = level.subfolders.empty();
        levels.push_back(std::move(level));
        if (leaf && !nameOnDisk.empty()) return misplaced();
        return {};
    };
    if (seen) seen->clear();
    const std::optional<HandleFacts> self = FactsOf(folder);
    if (Hazard h = enter(nullptr, folder, 0, self ? self->number : 0); h.kind != Hazard::None) return h;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.subfolders.size()) {
            levels.pop_back();
            continue;
        }
        DirEntry& sub = level.subfolders[level.next++];
        const HANDLE parent = handleOf(levels.size() - 1);
        folders.push_back({level.at, std::move(sub.name)});
        const size_t at = folders.size() - 1;
        UniqueHandle child = HoldChild(parent, folders[at].name);
        if (!child) return {Hazard::Unreadable, WalkedPath(folders, at, path), {}};
        // What was opened must be what the listing named: not a link put in its place
        // since, nor another folder moved there. The listing's file id and the handle's
        // file number are the same number.
        const std::optional<HandleFacts> facts = FactsOf(child.get());
        if (facts && ((facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                      (facts->number != 0 && sub.number != 0 && facts->number != sub.number)))
            return {Hazard::Link, WalkedPath(folders, at, path), {}};
        const HANDLE h = child.get();
        if (Hazard found = enter(std::move(child), h, at, facts ? facts->number : sub.number);
            found.kind != Hazard::None)
            return found;
    }
    return {};
}

PinnedAncestors::PinnedAncestors(HANDLE folder) {
    name_ = ObjectNameOf(folder);
    const std::optional<HandleFacts> self = FactsOf(folder);
    // "\??\C:\a\b" (Wine) or "\Device\HarddiskVolume2\a\b" (Windows): the ancestors are
    // the volume's root ("\??\C:\") and "\??\C:\a"; the root ends at the first backslash
    // after the device's name.
    if (!self || name_.empty() || name_.back() == L'\\') return;
    const size_t device = name_.rfind(L"\\??\\", 0) == 0 ? 4 : name_.rfind(L"\\Device\\", 0) == 0 ? 8 : 0;
    const size_t root = device ? name_.find(L'\\', device) : std::wstring::npos;
    if (root == std::wstring::npos) return;
    std::vector<std::wstring> above{name_.substr(0, root + 1)};
    for (size_t at = name_.find(L'\\', root + 1); at != std::wstring::npos; at = name_.find(L'\\', at + 1))
        above.push_back(name_.substr(0, at));
    for (const std::wstring& ancestor : above) {
        UniqueHandle h;
        NTSTATUS st = OpenIn(nullptr, ancestor, kHeldAccess, kHeldSharing, FILE_DIRECTORY_FILE, h);
        if (st == kAccessDenied) st = OpenIn(nullptr, ancestor, kAttributesOnly, kHeldSharing, FILE_DIRECTORY_FILE, h);
        parent_ = h.get();
        if (NT_SUCCESS(st)) {
            held_.push_back(std::move(h));
            continue;
        }
        // A folder the user may pass through but not read (mode 711): Wine opens every
        // folder it holds, which the system refuses there, whatever access is asked. No
        // Windows program of this user can open it either, and so none can move it.
        if (st != kAccessDenied) return;
    }
    // With every folder above held, the folder's name leads to the folder now and goes on
    // leading to it.
    UniqueHandle again;
    if (!NT_SUCCESS(OpenIn(nullptr, name_, FILE_READ_ATTRIBUTES, kShareAll, FILE_DIRECTORY_FILE, again))) return;
    const std::optional<HandleFacts> there = FactsOf(again.get());
    pinned_ = there && there->number == self->number;
}

TreeDelete DeleteHeldTree(HANDLE folder, const std::wstring& name, const std::wstring& path, const CheckedTree& checked,
                          const std::function<void(const std::wstring&)>& removed,
                          const std::function<void(const std::wstring&)>& unmarked) {
    struct Level {
        UniqueHandle owned;  // null for the chosen folder, which the caller holds
        HANDLE handle;
        long long number;    // its file number
        std::wstring name;   // on disk, as the system names it
        std::wstring shown;  // as the user knows it
        size_t bytes;        // the Linux path's length, 0 when unknown
        std::vector<DirEntry> entries;
        std::unordered_set<std::wstring> changedFolders;  // of its entries, see ChangedSinceTheCheck
        size_t next = 0;
    };
    std::vector<unsigned char> buffer;
    std::vector<Level> levels;
    // Each removal moves the file's change time on, and the file stays under any other name
    // it has. What the delete itself left each file at, by number: once a name went, as
    // another of its names inside showed the file right after (RemoveFoundFileIn), else as
    // the delete let go of the name. Another name of the file, or that name where it stays,
    // must show that time rather than the check's: a later write, or a file made anew under
    // the number, stops the delete.
    LeftTimes left;
    OtherNames others(checked, [&](long long number) -> HANDLE {
        for (const Level& l : levels)
            if (l.number == number) return l.handle;
        return nullptr;
    });
    auto stop = [](std::wstring at, std::wstring why) { return TreeDelete{false, std::move(at), std::move(why)}; };
    auto below = [](size_t bytes, const std::wstring& entry) { return bytes ? bytes + 1 + Utf8Bytes(entry) : 0; };
    // A folder is entered with its entries as they are now, each of them as the check
    // saw it: otherwise nothing of it is deleted, and the stop says what changed. The
    // chosen folder was listed by the check through the handle held, and Wine's listing
    // through a handle listed before gives the first listing's names again: it is listed
    // through a handle opened anew by its name (ListNow). The others are opened anew.
    // `changed`: the folder's change time is not the one the check saw.
    const std::vector<CheckedEntry> none;
    auto enter = [&](UniqueHandle owned, HANDLE h, long long number, std::wstring onDisk, std::wstring shown,
                     size_t bytes, bool changed) -> std::optional<TreeDelete> {
        others.Forget();
        Level level{std::move(owned), h, number, std::move(onDisk), std::move(shown), bytes, {}, {}};
        const Listing listed = levels.empty() ? ListNow(h, level.name, level.entries, buffer)
                               : ListHeld(h, level.entries, buffer) ? Listing::Listed
                                                                     : Listing::Unlisted;
        if (listed == Listing::Replaced) return stop(level.shown, kFolderMoved);
        if (listed == Listing::Unlisted) return stop(level.shown, L"无法读取该文件夹的内容");
        const auto then = checked.find(number);
        if (Stop s = ChangedSinceTheCheck(level.entries, then == checked.end() ? none : then->second, level.shown,
                                          left, level.changedFolders);
            !s.at.empty())
            return stop(std::move(s.at), std::move(s.why));
        if (changed && level.entries.empty()) return stop(level.shown, kFolderChangedOrNew);
        levels.push_back(std::move(level));
        return std::nullopt;
    };
    // A name the system cannot give is told as too long only when it is.
    auto nameless = [](size_t bytes) {
        return bytes >= kLinuxPathMax
                   ? std::wstring(kTooLong)
                   : std::wstring(L"无法得知它现在在磁盘上的位置 (可能在删除时被其他程序移动或改名); 删除不会跟随它");
    };
    // The first folder on the way down that its name no longer leads to: moved away, or
    // replaced, from Linux (Wine's holds bind no Linux program). Each later act by a name
    // below it would reach what stands there now. A name too long for Wine tells nothing.
    auto misplaced = [&]() -> const Level* {
        for (const Level& l : levels) {
            if (l.bytes >= kLinuxPathMax) break;
            if (UniqueHandle there; !StillAt(l.handle, l.name, there)) return &l;
        }
        return nullptr;
    };
    // A stop that may come of such a move names the folder moved.
    auto stopUnlessMoved = [&](std::wstring at, std::wstring why) {
        if (const Level* moved = misplaced()) return stop(moved->shown, kFolderMoved);
        return stop(std::move(at), std::move(why));
    };
    const std::optional<HandleFacts> self = FactsOf(folder);
    if (!self) return stop(path, L"无法读取该文件夹的内容");
    if (auto stopped = enter(nullptr, folder, self->number, name, path, LinuxPathBytes(name), false))
        return *stopped;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            // Its entries are gone: the folder goes when its handle is let go, by the name
            // it was opened by. The chosen folder must still be there: moved away from
            // Linux, its removal would reach what now stands at that name.
            if (UniqueHandle there; levels.size() == 1 && !StillAt(level.handle, level.name, there))
                return stop(level.shown, kFolderMoved);
            if (const NTSTATUS st = MarkForDelete(level.handle); !NT_SUCCESS(st)) {
                if (st != kDirectoryNotEmpty) return stop(level.shown, StatusText(st, level.shown));
                if (const Level* moved = misplaced()) return stop(moved->shown, kFolderMoved);
                std::vector<DirEntry> still;
                const Listing now = ListNow(level.handle, level.name, still, buffer);
                if (now == Listing::Replaced) return stop(level.shown, kFolderMoved);
                if (now == Listing::Listed && !still.empty()) {
                    Stop s = WhyStillThere(level.handle, level.shown, still.front(), level.entries, left,
                                           below(level.bytes, still.front().name));
                    return stop(std::move(s.at), std::move(s.why));
                }
                if (level.bytes >= kLinuxPathMax) return stop(level.shown, kTooLong);
                return stop(level.shown,
                            L"其中有本程序看不到的内容 (例如目标已不存在的链接), 无法清空; 请在其他程序中查看");
            }
            others.Forget();
            levels.pop_back();
            continue;
        }
        const DirEntry& e = level.entries[level.next++];
        const std::wstring shown = WithBackslash(level.shown, e.name);
        const std::wstring onDisk = level.name + L"\\" + e.name;
        const size_t bytes = below(level.bytes, e.name);
        if (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return stop(shown, L"这是链接 (符号链接、联接或挂载点), 删除不会进入它");
        if (IsRewrittenName(e.name)) return stop(shown, L"名称以点或空格结尾, 系统会按另一名称处理");
        if (!(e.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // A file must stand where the listing named it: a link to a file elsewhere is
            // opened as that file, and a delete would remove it there.
            // And it must be the one listed, not one made anew since under the number.
            const win::FoundFileRemoval r = win::RemoveFoundFileIn(
                level.handle, level.name, e.name, e.number, ExpectedChange(left, e.number, e.changed),
                [&] {
                    if (removed) removed(shown);
                    return others.OpenAfterRemoving(e.number, level.number, e.name);
                },
                [&] {
                    if (unmarked) unmarked(shown);
                });
            switch (r.outcome) {
                case win::FoundFileRemoval::Removed:
                    left[e.number] = r.changedAfter ? *r.changedAfter : r.leftAt;
                    continue;
                case win::FoundFileRemoval::TooLong: return stopUnlessMoved(shown, nameless(bytes));
                case win::FoundFileRemoval::Elsewhere: return stopUnlessMoved(shown, kMovedOrLink);
                case win::FoundFileRemoval::Changed: return stop(shown, kChangedOrNew);
                case win::FoundFileRemoval::Failed: return stop(shown, StatusText(r.status, shown));
            }
        }
        UniqueHandle h;
        const NTSTATUS opened =
            OpenIn(level.handle, e.name, kHeldAccess | DELETE, kHeldSharing, FILE_DIRECTORY_FILE, h);
        if (!NT_SUCCESS(opened)) return stop(shown, StatusText(opened, shown));
        // What was opened must be what the listing named.
        const std::optional<HandleFacts> facts = FactsOf(h.get());
        if (!facts || (facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) || facts->number != e.number)
            return stop(shown, kMovedOrLink);
        const bool changed = level.changedFolders.count(e.name) > 0 || win::ChangeTimeOf(h.get()) != e.changed;
        const HANDLE raw = h.get();
        if (auto stopped = enter(std::move(h), raw, facts->number, onDisk, shown, bytes, changed)) return *stopped;
    }
    return {true, {}, {}};
}

namespace {

// True when the name leads to the folder of that identity.
bool AtItsName(const std::wstring& name, const FileIdentity& was) {
    UniqueHandle h;
    return NT_SUCCESS(OpenIn(nullptr, name, FILE_READ_ATTRIBUTES, kShareAll, 0, h)) && IdentityOfHandle(h.get()) == was;
}

// Why a folder the program marked and let go of, seen at its name, stands there still:
// another program has it open for its content (Marked); something was put in it since it
// was marked; the folder it lies in cannot be written; otherwise `unknown`. Nothing when it
// no longer stands there after all.
std::optional<FolderEnd> WhyTheMarkedFolderStays(const PinnedAncestors& pins, const FileIdentity& was,
                                                 FolderEnd unknown) {
    const std::wstring& name = pins.name();
    {
        // Marked, it goes with the last handle on it: held by nobody else, it went when
        // this one was let go.
        UniqueHandle alone;
        if (OpenIn(nullptr, name, kAloneAccess, 0, 0, alone) == kSharingViolation) return FolderEnd{FolderEnd::Marked, {}};
    }
    if (!AtItsName(name, was)) return std::nullopt;
    std::vector<DirEntry> inside;
    std::vector<unsigned char> buffer;
    UniqueHandle listing;
    if (NT_SUCCESS(OpenIn(nullptr, name, FILE_LIST_DIRECTORY, kShareAll, FILE_DIRECTORY_FILE, listing)) &&
        IdentityOfHandle(listing.get()) == was && ListHeld(listing.get(), inside, buffer) && !inside.empty())
        return FolderEnd{FolderEnd::Stayed,
                         L"其中的 " + inside.front().name + L" 是在删除过程中被放入的 (删除开始时还不在)"};
    if (pins.parent() && CannotWriteIn(pins.parent()))
        return FolderEnd{FolderEnd::Stayed, L"它所在的文件夹无法写入 (可能没有写入权限, 或所在磁盘只读)"};
    return unknown;
}

}  // namespace

FolderEnd EndOfDeletedFolder(const PinnedAncestors& pins, const FileIdentity& was) {
    if (!AtItsName(pins.name(), was)) return {FolderEnd::Gone, {}};
    return WhyTheMarkedFolderStays(
               pins, was,
               {FolderEnd::Stayed,
                L"原因无法确定: 可能正被其他程序打开 (那样它会在该程序关闭它后消失), 或它所在的文件夹无法写入 "
                L"(例如没有权限)"})
        .value_or(FolderEnd{FolderEnd::Gone, {}});
}

UniqueHandle WatchHeldFolder(HANDLE held, const std::wstring& name) {
    UniqueHandle watch;
    if (!NT_SUCCESS(OpenIn(nullptr, name, FILE_READ_ATTRIBUTES, kShareAll, FILE_DIRECTORY_FILE, watch))) return {};
    const std::optional<FileIdentity> was = IdentityOfHandle(held), is = IdentityOfHandle(watch.get());
    if (!was || is != was) watch.reset();
    return watch;
}

std::wstring FinalPathOfHandle(HANDLE h) {
    std::wstring buf(1024, L'\0');
    const DWORD n =
        GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    if (n == 0 || n >= buf.size()) return {};
    buf.resize(n);
    if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + buf.substr(8);
    if (buf.rfind(L"\\\\?\\", 0) == 0) return buf.substr(4);
    return buf;
}

namespace {

// The system's full name of the folder that holds the one named (a drive's root keeps its
// backslash: "\\??\\C:\\").
std::wstring ParentName(const std::wstring& name) {
    std::wstring parent = name.substr(0, name.find_last_of(L'\\'));
    if (parent.find(L'\\', parent.rfind(L"\\??\\", 0) == 0 ? 4 : 8) == std::wstring::npos) parent += L'\\';
    return parent;
}

// The name of the folder in the folder named `folderName` (opened anew, so that Wine lists
// it as it is now) that has the file number given and that `isIt` accepts, given the
// folder and the entry opened by its name there; empty when there is none.
template <class Accept>
std::wstring FolderNumbered(const std::wstring& folderName, long long number, Accept isIt) {
    UniqueHandle folder;
    std::vector<DirEntry> entries;
    std::vector<unsigned char> buffer;
    if (!NT_SUCCESS(OpenIn(nullptr, folderName, FILE_LIST_DIRECTORY, kShareAll, FILE_DIRECTORY_FILE, folder)) ||
        !ListHeld(folder.get(), entries, buffer))
        return {};
    for (const DirEntry& e : entries) {
        if (e.number != number || !(e.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        UniqueHandle entry;
        if (NT_SUCCESS(OpenIn(folder.get(), e.name, FILE_READ_ATTRIBUTES, kShareAll, FILE_DIRECTORY_FILE, entry)) &&
            isIt(folder.get(), entry.get()))
            return e.name;
    }
    return {};
}

// Under Wine, whether the watched folder lies directly in `folder`. There a handle's volume
// is named after the drive of the name it was opened by, and the watch keeps that name
// wherever the folder goes, so identities on two drives cannot be compared; but asked to
// open by file number relative to a folder, Wine opens that folder's parent when the
// number is the parent's, device and number alike.
bool LiesInUnderWine(HANDLE watch, HANDLE folder) {
    const std::optional<HandleFacts> facts = FactsOf(folder);
    if (!facts) return false;
    std::wstring id(sizeof(facts->number) / sizeof(wchar_t), L'\0');
    std::memcpy(id.data(), &facts->number, sizeof(facts->number));
    UniqueHandle parent;
    return NT_SUCCESS(
        OpenIn(watch, id, FILE_READ_ATTRIBUTES, kShareAll, FILE_DIRECTORY_FILE | FILE_OPEN_BY_FILE_ID, parent));
}

}  // namespace

WatchedEnd WhereTheWatchedFolderWent(UniqueHandle watch, const PinnedAncestors& pins, const std::wstring& path,
                                     const FileIdentity& was, const std::wstring& binName, bool shellDone,
                                     const std::function<void()>& midway, const std::function<void()>& marked) {
    const std::wstring& name = pins.name();
    const long long number = static_cast<long long>((static_cast<unsigned long long>(was.high) << 32) | was.low);
    auto isIt = [&](HANDLE, HANDLE entry) { return IdentityOfHandle(entry) == was; };
    if (!win::UnderWine()) {
        // Windows removes a deleted folder's name at once, or keeps it pending until the
        // last handle goes, and says so to the handles still open.
        FILE_STANDARD_INFO standard{};
        if (GetFileInformationByHandleEx(watch.get(), FileStandardInfo, &standard, sizeof(standard)) &&
            (standard.DeletePending || standard.NumberOfLinks == 0))
            return {WatchedEnd::Gone, {}, {}};
        if (!binName.empty() && !FolderNumbered(binName, number, isIt).empty()) return {WatchedEnd::Gone, {}, {}};
        if (midway) midway();
        if (AtItsName(name, was)) return {WatchedEnd::StillThere, {}, {}};
        std::wstring where = FinalPathOfHandle(watch.get());
        if (IdentityOf(where) != was) where.clear();
        return {WatchedEnd::MovedAway, where, {}};
    }
    const std::wstring parent = ParentName(name);
    const std::wstring parentPath = path.substr(0, path.find_last_of(L'\\'));
    auto liesIn = [&](const std::wstring& folderName) {
        UniqueHandle folder;
        return NT_SUCCESS(OpenIn(nullptr, folderName, FILE_READ_ATTRIBUTES, kShareAll, FILE_DIRECTORY_FILE, folder)) &&
               LiesInUnderWine(watch.get(), folder.get());
    };
    if (!binName.empty() && liesIn(binName)) return {WatchedEnd::Gone, {}, {}};
    if (midway) midway();
    // Held alone, by its name: nobody else has it open for its content, no Windows program
    // can move it from here on, and it is the watched folder. A program that has it open a
    // moment (to move it, say) is waited for a little.
    UniqueHandle alone;
    NTSTATUS st = 0;
    for (const ULONGLONG until = GetTickCount64() + 3000;;) {
        st = OpenIn(nullptr, name, DELETE | FILE_LIST_DIRECTORY, 0, FILE_DIRECTORY_FILE, alone);
        if (st != kSharingViolation || GetTickCount64() > until) break;
        Sleep(20);
    }
    // Another program keeps it open, letting it be deleted (the shell marked it then): it is
    // held with that program instead, which may move it meanwhile; where it then went is
    // told once it is let go.
    if (st == kSharingViolation && shellDone)
        OpenIn(nullptr, name, DELETE | FILE_LIST_DIRECTORY, kShareAll, FILE_DIRECTORY_FILE, alone);
    const std::optional<HandleFacts> facts = alone ? FactsOf(alone.get()) : std::nullopt;
    if (!facts || facts->number != number) {
        alone.reset();
        if (AtItsName(name, was))
            return {WatchedEnd::StillThere, {},
                    st == kSharingViolation
                        ? L"它仍在原处, 正被其他程序打开: 若它已被标记为删除, 该程序关闭它后它才会消失, 否则它会留下"
                        : L"它仍在原处, 无法确认它是否已被删除: " + StatusText(st, path)};
        // Moved away: in its own folder under another name, or elsewhere.
        if (liesIn(parent)) {
            if (const std::wstring now = FolderNumbered(parent, number, isIt); !now.empty())
                return {WatchedEnd::MovedAway, WithBackslash(parentPath, now), {}};
        }
        return {WatchedEnd::MovedAway, {}, {}};
    }
    if (!shellDone) return {WatchedEnd::StillThere, {}, {}};
    std::vector<DirEntry> inside;
    std::vector<unsigned char> buffer;
    if (!ListHeld(alone.get(), inside, buffer)) return {WatchedEnd::StillThere, {}, L"无法读取该文件夹的内容"};
    if (!inside.empty()) return {WatchedEnd::StillThere, {}, L"其中仍有 " + inside.front().name};
    if (const NTSTATUS mark = MarkForDelete(alone.get()); !NT_SUCCESS(mark))
        return {WatchedEnd::StillThere, {}, StatusText(mark, path)};
    if (marked) marked();
    // Wine removes a marked folder once the last handle on it goes, the watch's too, by the
    // name it was marked under and only while that name leads to it: once let go it is
    // gone, unless another program has it open (it goes when that one lets go) or moved it
    // away in the moment before (a Linux program, which no hold binds). Nothing can tell
    // afterwards that it went: whatever holds it keeps it, and Wine says nothing of a
    // folder's names through a handle (one name, deleted or not). So only where it still
    // stands is told; where it is nowhere to be seen, its end is unconfirmed.
    watch.reset();
    alone.reset();
    if (AtItsName(name, was)) {
        // Marked, empty, in a folder that can be written, it stays only while another
        // program has it open, for its attributes only as well.
        if (const std::optional<FolderEnd> end = WhyTheMarkedFolderStays(pins, was, {FolderEnd::Marked, {}}))
            return end->kind == FolderEnd::Marked ? WatchedEnd{WatchedEnd::Marked, {}, {}}
                                                  : WatchedEnd{WatchedEnd::StillThere, {}, end->why};
    }
    if (const std::wstring now = FolderNumbered(parent, number, isIt); !now.empty())
        return {WatchedEnd::MovedAway, WithBackslash(parentPath, now), {}};
    return {WatchedEnd::Unconfirmed, {}, {}};
}

std::wstring WhereTheHeldFolderIs(HANDLE held, const PinnedAncestors& pins, const std::wstring& path) {
    const std::optional<FileIdentity> was = IdentityOfHandle(held);
    if (was && IdentityOf(path) == was) return path;
    if (!win::UnderWine()) {
        // Windows keeps a handle's name as what it holds moves.
        const std::wstring where = FinalPathOfHandle(held);
        return was && IdentityOf(where) == was ? where : std::wstring();
    }
    // Wine keeps the name the handle was opened by, and names the handle's volume after
    // the drive of that name, which may lead nowhere now: the folder is looked for by its
    // number among the folders its own folder (held, on its file system) holds now.
    const std::wstring& name = pins.name();
    const std::optional<HandleFacts> facts = FactsOf(held);
    if (!facts || name.empty()) return {};
    const std::wstring now = FolderNumbered(ParentName(name), facts->number, [&](HANDLE, HANDLE entry) {
        const std::optional<HandleFacts> there = FactsOf(entry);
        return there && there->number == facts->number;
    });
    return now.empty() ? std::wstring() : WithBackslash(path.substr(0, path.find_last_of(L'\\')), now);
}

}  // namespace tavrin::dialogs
