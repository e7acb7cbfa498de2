#pragma once
// Portable rules of the folder browser (PathFrm): drive lists and drive nodes, which
// folder entries a listing admits, the paths of a listing and of a relocation, the
// checks before a folder is created or deleted, and the file view's texts.
//
// Paths are Windows paths ("C:\a\b"); comparisons ignore letter case the way the
// file system does.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::dialogs {

// Attribute bits of folder listings, as the file system reports them.
enum : uint32_t { kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrDirectory = 16 };
// Folder masks: plain folders; plus hidden ones (the start); plus system ones.
inline constexpr int16_t kMaskPlain = 16, kMaskHidden = 18, kMaskHiddenSystem = 22;

// The text before the first NUL, the whole text when it has none.
std::wstring CutAtNull(std::wstring_view text);

// The drive strings the system gives ("C:\", NUL, "D:\", NUL, ..., NUL NUL), read as
// pieces of three characters every four, up to the first empty piece.
std::vector<std::wstring> ParseDriveStrings(std::wstring_view buffer);

// What the tree shows of one drive.
struct DriveNode {
    bool shown = false;
    std::wstring text;   // label "(" drive ")"
    std::wstring key;    // "C:"
    int16_t icon = 0;
    bool children = true;
};
// Drive types as the system numbers them.
enum DriveType : int { DriveRemovable = 2, DriveFixed = 3, DriveRemote = 4, DriveCdRom = 5, DriveRamDisk = 6 };
// piece: "C:\"; label: the volume name; previousIcon: the icon of the drive before
// (a RAM disk takes it, as no icon of its own is given).
DriveNode MakeDriveNode(std::wstring_view piece, int type, std::wstring_view systemDrive, std::wstring_view label,
                        int16_t previousIcon);

// A listing admits directories and plain files; hidden entries only when the mask
// holds 2, system entries only when it holds 4. "." and ".." never.
bool Admitted(std::wstring_view name, uint32_t attributes, int16_t mask);

// A path the file system can resolve without a current folder: "X:\..." or "\\server\share...".
bool IsAbsolutePath(std::wstring_view path);
// The folder a node's subfolders are listed from: a backslash at the end, one leading
// backslash removed. Empty when that is no absolute path (a listing of a relative path
// would act inside the program's current folder).
std::wstring ListingFolder(std::wstring_view path);
// folder + "\" + name, the backslash added only when the folder lacks one.
std::wstring WithBackslash(std::wstring_view folder, std::wstring_view name);
// The pieces of a path between backslashes, empty ones included ("C:\a\" -> C:, a, "").
std::vector<std::wstring> SplitPath(std::wstring_view path);

// Why a new folder name cannot be used, empty when it can. base is the selected
// folder; the name is trimmed of blanks by the caller.
std::wstring CheckNewFolderName(std::wstring_view base, std::wstring_view name);
// Longest full path a new folder may have (the file system's limit for folders).
inline constexpr size_t kMaxFolderPath = 247;

// Why a folder cannot be deleted, empty when it can: nothing selected, a drive root,
// a wildcard, a special folder (or a folder holding one), the program folder (or a
// folder holding it). specialFolders are the resolved special folders; empty entries
// are ignored.
std::wstring CheckDeleteFolder(std::wstring_view path, std::wstring_view programFolder,
                               const std::vector<std::wstring>& specialFolders);
// True when `inner` is `outer` or lies below it.
bool IsSameOrBelow(std::wstring_view inner, std::wstring_view outer);

// The file view: images by their last three letters, sizes in KB, times as
// year-month-day hour:minute:second without leading zeros.
bool IsImageFile(std::wstring_view name);
int16_t ImageKind(std::wstring_view name);  // BMP 1, JPG 3, GIF 5, else 0
long long SizeInKb(unsigned long long bytes);
std::wstring FormatFileTime(int year, int month, int day, int hour, int minute, int second);
// The five fields of a file row joined by ",".
std::wstring FileRowText(std::wstring_view name, unsigned long long bytes, std::wstring_view created,
                         std::wstring_view written, std::wstring_view accessed);

// The preview's size below the file list: the picture (w x h) at the list's width with
// its height in proportion, or limited to the free height with the width reduced in
// proportion. Twips in and out.
struct PreviewSize {
    long long width = 0, height = 0;
};
PreviewSize FitPreview(long long pictureW, long long pictureH, long long listWidth, long long freeHeight,
                       long long currentWidth);

}  // namespace tavrin::dialogs
