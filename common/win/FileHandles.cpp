#include "common/win/FileHandles.h"

#include <vector>

namespace tavrin::win {

namespace {

constexpr NTSTATUS kCannotDelete = static_cast<NTSTATUS>(0xC0000121);
constexpr NTSTATUS kInvalidParameter = static_cast<NTSTATUS>(0xC000000D);

UNICODE_STRING Counted(const std::wstring& text) {
    UNICODE_STRING us;
    us.Buffer = const_cast<wchar_t*>(text.c_str());
    us.Length = us.MaximumLength = static_cast<USHORT>(text.size() * sizeof(wchar_t));
    return us;
}

// A read-only file is deleted as the shell deletes it: the mark is taken off first.
NTSTATUS SetAttributes(HANDLE h, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof(basic)) ? 0 : kCannotDelete;
}

// What a handle's basic information tells of what it holds: its change time, last write
// and attributes.
struct BasicFacts {
    long long changed = 0, written = 0;
    DWORD attributes = 0;
};
std::optional<BasicFacts> BasicFactsOf(HANDLE h) {
    IO_STATUS_BLOCK io{};
    FILE_BASIC_INFO basic{};
    if (!NT_SUCCESS(NtQueryInformationFile(h, &io, &basic, sizeof(basic), FileBasicInformation))) return std::nullopt;
    return BasicFacts{basic.ChangeTime.QuadPart, basic.LastWriteTime.QuadPart, basic.FileAttributes};
}

// Whether `full` names `leaf` inside the folder named `folder`, exactly, letter case
// included (both are the system's names of what was opened). Under Wine a name that
// differs from another only in case may be a link made on the Linux side to that other
// file: opened by the one name, it shows the other's.
bool NamesLeafIn(const std::wstring& full, const std::wstring& folder, const std::wstring& leaf) {
    std::wstring head = folder;
    if (head.empty() || head.back() != L'\\') head += L'\\';
    return full == head + leaf;
}

}  // namespace

NTSTATUS OpenIn(HANDLE parent, const std::wstring& name, ACCESS_MASK access, ULONG sharing, ULONG options,
                UniqueHandle& out, ULONG disposition, ULONG attributes) {
    out.reset();
    if (name.empty() || name.size() > 32767) return kInvalidParameter;
    UNICODE_STRING us = Counted(name);
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &us, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    const NTSTATUS st = NtCreateFile(
        &h, access | SYNCHRONIZE, &oa, &io, nullptr, attributes, sharing, disposition,
        options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    if (NT_SUCCESS(st)) out.reset(h);
    return st;
}

std::optional<HandleFacts> FactsOf(HANDLE h) {
    IO_STATUS_BLOCK io{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    LARGE_INTEGER number{};
    if (!NT_SUCCESS(NtQueryInformationFile(h, &io, &tag, sizeof(tag), FileAttributeTagInformation)) ||
        !NT_SUCCESS(NtQueryInformationFile(h, &io, &number, sizeof(number), FileInternalInformation)))
        return std::nullopt;
    return HandleFacts{tag.FileAttributes, number.QuadPart};
}

std::optional<long long> ChangeTimeOf(HANDLE h) {
    const std::optional<BasicFacts> basic = BasicFactsOf(h);
    if (!basic) return std::nullopt;
    return basic->changed;
}

std::wstring ObjectNameOf(HANDLE h) {
    std::vector<unsigned char> buf(sizeof(OBJECT_NAME_INFORMATION) + 4096);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS st =
            NtQueryObject(h, ObjectNameInformation, buf.data(), static_cast<ULONG>(buf.size()), &needed);
        if (NT_SUCCESS(st)) break;
        if (needed <= buf.size() || needed > 1u << 20) return {};
        buf.resize(needed);
    }
    const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buf.data());
    return std::wstring(info->Name.Buffer ? info->Name.Buffer : L"", info->Name.Length / sizeof(wchar_t));
}

namespace {
// FILE_DISPOSITION_INFORMATION, whose one member the headers' DeleteFile macro renames.
NTSTATUS SetDisposition(HANDLE h, bool deleteFile) {
    IO_STATUS_BLOCK io{};
    BOOLEAN flag = deleteFile ? TRUE : FALSE;
    return NtSetInformationFile(h, &io, &flag, sizeof(flag), FileDispositionInformation);
}
// Takes back a handle's mark for deletion: the file stays when the handle goes.
void KeepFile(HANDLE h) { SetDisposition(h, false); }
}  // namespace

NTSTATUS MarkForDelete(HANDLE h) { return SetDisposition(h, true); }

FoundFileRemoval RemoveFoundFileIn(HANDLE folder, const std::wstring& folderName, const std::wstring& name,
                                   std::optional<long long> number, std::optional<long long> changed,
                                   const std::function<UniqueHandle()>& another,
                                   const std::function<void()>& whileUnmarked) {
    UniqueHandle h;
    const NTSTATUS opened = OpenIn(folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kHeldSharing,
                                   FILE_NON_DIRECTORY_FILE, h);
    if (!NT_SUCCESS(opened)) return {FoundFileRemoval::Failed, opened};
    // Wine shows no link to a file as one: what was opened must also stand where it was
    // looked for, and be what the listing named.
    const std::optional<HandleFacts> facts = FactsOf(h.get());
    const std::wstring named = ObjectNameOf(h.get());
    if (named.empty()) return {FoundFileRemoval::TooLong, 0};
    if (!facts || (facts->attributes & FILE_ATTRIBUTE_REPARSE_POINT) || (number && facts->number != *number) ||
        !NamesLeafIn(named, folderName, name))
        return {FoundFileRemoval::Elsewhere, 0};
    const std::optional<BasicFacts> before = BasicFactsOf(h.get());
    if (number && changed && (!before || before->changed != *changed)) return {FoundFileRemoval::Changed, 0};
    FILE_STANDARD_INFO standard{};
    const bool counted = GetFileInformationByHandleEx(h.get(), FileStandardInfo, &standard, sizeof(standard));
    const unsigned links = counted ? standard.NumberOfLinks : 1;
    // The file as the removal leaves it: as it was, or with the change time the mark's
    // coming off and back gave it.
    std::optional<BasicFacts> given = before;
    NTSTATUS st = MarkForDelete(h.get());
    const bool unmarked = st == kCannotDelete && (facts->attributes & FILE_ATTRIBUTE_READONLY) &&
                          NT_SUCCESS(SetAttributes(h.get(), facts->attributes & ~FILE_ATTRIBUTE_READONLY));
    if (unmarked) {
        st = MarkForDelete(h.get());
        if (whileUnmarked) whileUnmarked();
        // Given back before the name is let go, to this file alone: a file marked for
        // deletion goes with its last handle whatever its mark, and one that stays keeps it.
        SetAttributes(h.get(), facts->attributes);
        // Without its mark the file could be written by a program that had it open already,
        // or by root. Its last write and size are held against what they were before the
        // mark came off: read again now, they would take such a write for the file's own.
        given = BasicFactsOf(h.get());
        FILE_STANDARD_INFO now{};
        const bool written = !given || !before || given->written != before->written ||
                             (counted && (!GetFileInformationByHandleEx(h.get(), FileStandardInfo, &now, sizeof(now)) ||
                                          now.EndOfFile.QuadPart != standard.EndOfFile.QuadPart));
        if (written) {
            if (NT_SUCCESS(st)) KeepFile(h.get());
            return {FoundFileRemoval::Changed, 0};
        }
    }
    if (!NT_SUCCESS(st)) return {FoundFileRemoval::Failed, st};
    FoundFileRemoval removed{FoundFileRemoval::Removed, 0, links, given ? given->changed : 0, std::nullopt};
    h.reset();
    UniqueHandle other = another ? another() : UniqueHandle();
    if (other && links > 1 && before && given && counted) {
        // Seen through another name only as this removal left it: a change made there
        // meanwhile (a write, a file made anew under the freed number) shows in what the
        // removal does not touch, and its time is never taken for the removal's.
        const std::optional<HandleFacts> now = FactsOf(other.get());
        const std::optional<BasicFacts> after = BasicFactsOf(other.get());
        FILE_STANDARD_INFO left{};
        if (now && after && now->number == facts->number &&
            GetFileInformationByHandleEx(other.get(), FileStandardInfo, &left, sizeof(left)) &&
            left.NumberOfLinks + 1 == links && left.EndOfFile.QuadPart == standard.EndOfFile.QuadPart &&
            after->written == before->written &&
            // Wine tells a file hidden by the name it is opened by (a dot first).
            ((after->attributes ^ given->attributes) & ~FILE_ATTRIBUTE_HIDDEN) == 0)
            removed.changedAfter = after->changed;
    }
    return removed;
}

bool RemoveFoundFile(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 == path.size()) return false;
    // The folder as it is reached (a linked folder is the folder it leads to): only the
    // file itself must stand where it was found.
    HANDLE f = CreateFileW(path.substr(0, cut + 1).c_str(), kHeldAccess, kHeldSharing, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    const UniqueHandle folder(f);
    const std::wstring folderName = ObjectNameOf(folder.get());
    return !folderName.empty() &&
           RemoveFoundFileIn(folder.get(), folderName, path.substr(cut + 1)).outcome == FoundFileRemoval::Removed;
}

}  // namespace tavrin::win
