#pragma once
// Portable rules of the folder browser (PathFrm): drive lists and drive nodes, which
// folder entries a listing admits, the paths of a listing and of a relocation, the
// checks before a folder is created or deleted, and the file view's texts.
//
// Paths are Windows paths ("C:\a\b"); comparisons ignore letter case the way the
// file system does.
#include <cstdint>
#include <optional>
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
// piece: "C:\"; label: the volume name, nothing when the drive is not ready (its
// volume cannot be read); previousIcon: the icon of the drive before (a RAM disk takes
// it, as no icon of its own is given). Every ready drive is shown, one without a name
// under its kind ("本地磁盘 (D:)"); a drive that is not ready only when it is a CD-ROM
// drive ("光驱 ", nothing to open).
DriveNode MakeDriveNode(std::wstring_view piece, int type, std::wstring_view systemDrive,
                        const std::optional<std::wstring>& label, int16_t previousIcon);

// True for a name the system would open under another name: one ending in a blank or a
// dot ("victim ", "victim.", and every name of dots only, "." and ".." included). Such a
// folder would be acted on as its neighbour ("victim") or its parent ("...").
bool IsRewrittenName(std::wstring_view name);
// True when a piece of the path after the drive is such a name.
bool HasRewrittenPiece(std::wstring_view path);
// True for a name no Windows program can open: it holds a character Windows keeps for
// itself (\ * ? " < > |, or a control character). Made from Linux, such a name is
// listed as it is, and every open of it fails.
bool HasCharacterWindowsRefuses(std::wstring_view name);

// A listing admits directories and plain files; hidden entries only when the mask
// holds 2, system entries only when it holds 4. Names the system would rewrite never
// (so "." and ".." neither): what is not offered cannot be chosen.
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

// How a folder stands to a protected one, by identity on disk (PathDialog finds it).
enum class Relation { None, Is, Holds, Inside };
// What a protected folder keeps from a delete. Sealed (the program's folder and the
// system's): itself, what holds it and all that lies inside it. Own (the user's own
// places: profile, desktop, documents, temp ...): itself and what holds it; what lies
// inside is the user's to delete.
enum class Guard { Sealed, Own };
// Why the guard refuses to delete a folder standing so to it, empty when it does not.
// program: the guarded folder is the program's own.
std::wstring GuardRefusal(Guard guard, Relation relation, bool program, std::wstring_view path);

// Why a path cannot be deleted, judged on its form alone, empty when the form allows it:
// nothing selected, a drive root, a wildcard, no absolute path, a piece the system would
// rewrite. Links, special folders and the program folder are judged by the folder's
// identity on disk (PathDialog), never by the path's text.
std::wstring CheckDeleteFolder(std::wstring_view path);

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
