/*
 * Implements the folder browser's rules as functions of their arguments alone, with no shared
 * state. Drive strings are cut into pieces and turned into tree nodes. Name and path checks decide
 * which entries a listing shows and which paths may be listed or deleted. CheckNewFolderName and
 * CheckDeleteFolder return a message, or empty when allowed, and the delete check upper-cases
 * paths through Normal before its root test. The rest builds file-view rows and fits the preview's
 * size.
 */
#include "dialogs/path/PathRules.h"

#include <algorithm>

#include "common/text/Trim.h"

namespace tavrin::dialogs {

namespace {

// Only ASCII a-z is mapped, so case is ignored for ASCII letters only and other letters compare
// exactly.
wchar_t Upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

std::wstring UpperText(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = Upper(c);
    return out;
}

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Without trailing backslashes, except a root's own ("C:\").
std::wstring Normal(std::wstring_view path) {
    // Upper-casing and turning '/' into '\' make "c:/" and "C:\" compare alike.
    std::wstring p = UpperText(path);
    std::replace(p.begin(), p.end(), L'/', L'\\');
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    // A bare "C:" gets its root backslash, so every drive root normalizes to three characters.
    if (p.size() == 2 && p[1] == L':') p += L'\\';
    return p;
}

}  // namespace

std::wstring CutAtNull(std::wstring_view text) { return std::wstring(text.substr(0, text.find(L'\0'))); }

std::vector<std::wstring> ParseDriveStrings(std::wstring_view buffer) {
    std::vector<std::wstring> out;
    // Pieces start every four characters, skipping each NUL separator. For "C:\", NUL, "D:\", NUL,
    // NUL (9 characters), pieces are read at 0 and 4, and the loop ends at 8 because fewer than
    // three characters remain.
    for (size_t at = 0; at + 3 <= buffer.size(); at += 4) {
        std::wstring_view piece = buffer.substr(at, 3);
        if (piece == std::wstring_view(L"\0\0\0", 3)) break;
        out.emplace_back(CutAtNull(piece));
        // A piece that starts with NUL cuts to empty, which marks the end of the list.
        if (out.back().empty()) {
            out.pop_back();
            break;
        }
    }
    return out;
}

DriveNode MakeDriveNode(std::wstring_view piece, int type, std::wstring_view systemDrive,
                        const std::optional<std::wstring>& label, int16_t previousIcon) {
    DriveNode d;
    // A blank piece yields an unshown node, so the key is never cut from an empty text.
    if (text::Trim(piece, text::kSpace).empty()) return d;
    // The last character (the backslash) is dropped: "C:\" gives the key "C:".
    d.key = std::wstring(piece.substr(0, piece.size() - 1));
    const wchar_t* kind = nullptr;  // the text of a ready drive without a name
    switch (type) {
        case DriveRemovable:
            kind = L"可移动磁盘 ";
            d.icon = 8;
            break;
        case DriveFixed:
            kind = L"本地磁盘 ";
            d.icon = 4;
            break;
        case DriveRemote:
            kind = L"网络驱动器 ";
            d.icon = 4;
            break;
        case DriveCdRom:
            kind = L"光驱 ";
            d.icon = 6;
            break;
        case DriveRamDisk:
            kind = L"内存盘 ";
            d.icon = previousIcon;
            break;
        default:
            return d;
    }
    std::wstring text;
    // Only a fixed drive whose key equals systemDrive exactly, letter case included, gets the
    // system drive text.
    if (type == DriveFixed && d.key == systemDrive) {
        text = L"系统盘 ";
    } else if (label) {
        // A ready drive with an empty volume name falls back to its kind.
        text = label->empty() ? std::wstring(kind) : *label;
    } else if (type == DriveCdRom) {
        text = kind;
        // A CD-ROM drive that is not ready is shown but offers nothing to expand.
        d.children = false;
    } else {
        // Any other drive that is not ready stays unshown.
        return d;
    }
    d.shown = true;
    // Each kind text ends in a blank, so a drive without a name reads "本地磁盘 (D:)", while a label
    // "Data" gives "Data(D:)".
    d.text = text + L"(" + d.key + L")";
    return d;
}

bool IsRewrittenName(std::wstring_view name) { return !name.empty() && (name.back() == L' ' || name.back() == L'.'); }

bool HasCharacterWindowsRefuses(std::wstring_view name) {
    return std::any_of(name.begin(), name.end(), [](wchar_t c) {
        return c < 0x20 || std::wstring_view(L"\\*?\"<>|").find(c) != std::wstring_view::npos;
    });
}

bool HasRewrittenPiece(std::wstring_view path) {
    const std::vector<std::wstring> pieces = SplitPath(path);
    // The first piece (the drive, or the empty start of a UNC path) is skipped. An empty piece is
    // never a rewritten name, so doubled backslashes pass.
    return std::any_of(pieces.begin() + (pieces.empty() ? 0 : 1), pieces.end(),
                       [](const std::wstring& piece) { return IsRewrittenName(piece); });
}

bool Admitted(std::wstring_view name, uint32_t attributes, int16_t mask) {
    if (name.empty() || IsRewrittenName(name)) return false;
    // With kMaskPlain (16) hidden and system entries are dropped; with kMaskHidden (18) hidden
    // ones are admitted.
    if ((attributes & kAttrHidden) && !(mask & kAttrHidden)) return false;
    if ((attributes & kAttrSystem) && !(mask & kAttrSystem)) return false;
    return true;
}

bool IsAbsolutePath(std::wstring_view path) {
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
    // A UNC path needs two backslashes, then a character that is not one, and at least five
    // characters, as in "\\s\x".
    if (path.size() >= 5 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\') return true;
    return false;
}

std::wstring ListingFolder(std::wstring_view path) {
    std::wstring p(path);
    if (p.empty() || p.back() != L'\\') p += L'\\';
    // A UNC path keeps its two leading backslashes; a single one is dropped.
    if (p.size() > 1 && p[0] == L'\\' && p[1] != L'\\') p.erase(0, 1);
    return IsAbsolutePath(p) ? p : std::wstring();
}

std::wstring WithBackslash(std::wstring_view folder, std::wstring_view name) {
    std::wstring out(folder);
    if (out.empty() || out.back() != L'\\') out += L'\\';
    return out + std::wstring(name);
}

std::vector<std::wstring> SplitPath(std::wstring_view path) {
    std::vector<std::wstring> out;
    for (size_t start = 0;;) {
        const size_t at = path.find(L'\\', start);
        // The last piece runs to the end because substr is given npos.
        out.emplace_back(path.substr(start, at == std::wstring_view::npos ? std::wstring_view::npos : at - start));
        if (at == std::wstring_view::npos) return out;
        start = at + 1;
    }
}

std::wstring CheckNewFolderName(std::wstring_view base, std::wstring_view name) {
    if (name.empty()) return L"目录名不能为空";
    if (base.empty()) return L"未指定有效创建路径!";
    if (name.find_first_of(L"\\/") != std::wstring_view::npos) return L"目录名不能包含路径分隔符 \\ 或 /";
    if (name == L"." || name == L"..") return L"目录名不能是 . 或 ..";
    for (wchar_t c : name)
        if (c < 32 || std::wstring_view(L":*?\"<>|").find(c) != std::wstring_view::npos)
            return L"目录名不能包含以下字符: : * ? \" < > |";
    if (IsRewrittenName(name)) return L"目录名不能以点或空格结尾";
    // Device names stay devices whatever extension follows them.
    const std::wstring stem = UpperText(name.substr(0, name.find(L'.')));
    static const std::vector<std::wstring> reserved = {L"CON", L"PRN", L"AUX", L"NUL"};
    bool device = std::find(reserved.begin(), reserved.end(), stem) != reserved.end();
    // COM1 to COM9 and LPT1 to LPT9 are devices; COM0 and COM10 are not.
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) && stem[3] >= L'1' &&
        stem[3] <= L'9')
        device = true;
    if (device) return L"目录名不能使用系统保留的设备名 " + stem;
    // The full length counts the joining backslash. Base "C:\x" with a 243-character name gives
    // 248 characters, which is over the 247 limit.
    if (name.size() > 255 || WithBackslash(base, name).size() > kMaxFolderPath)
        return L"目录名太长: 完整路径不能超过 " + std::to_wstring(kMaxFolderPath) + L" 个字符";
    return {};
}

std::wstring CheckDeleteFolder(std::wstring_view path) {
    if (path.empty()) return L"未选定";
    const std::wstring n = Normal(path);
    // "C:" ends in ':', "c:/" normalizes to "C:\", and "\" or "\\" end in a backslash within three
    // characters, so all count as roots.
    if (path.back() == L':' || (n.size() == 3 && n[1] == L':') || (n.size() <= 3 && n.back() == L'\\'))
        return L"根盘无法删除";
    if (path.find_first_of(L"*?") != std::wstring_view::npos) return L"路径含有通配符 * 或 ?, 无法删除";
    if (!IsAbsolutePath(path)) return L"路径无效, 无法删除";
    if (HasRewrittenPiece(path))
        return L"路径中有以点或空格结尾的文件夹名, 系统会按另一名称处理, 无法删除: " + std::wstring(path);
    return {};
}

std::wstring GuardRefusal(Guard guard, Relation relation, bool program, std::wstring_view path) {
    const std::wstring p(path);
    switch (relation) {
        case Relation::Is:
            return program ? L"该文件夹含有本程序, 无法删除: " + p : L"系统文件夹无法删除: " + p;
        case Relation::Holds:
            return program ? L"该文件夹含有本程序, 无法删除: " + p : L"该文件夹含有系统文件夹, 无法删除: " + p;
        case Relation::Inside:
            // Under an Own guard, folders inside the protected one may be deleted.
            if (guard == Guard::Own) return {};
            return program ? L"该文件夹位于本程序的文件夹内, 无法删除: " + p : L"该文件夹位于系统文件夹内, 无法删除: " + p;
        case Relation::None:
            break;
    }
    return {};
}

bool IsImageFile(std::wstring_view name) { return ImageKind(name) != 0; }

int16_t ImageKind(std::wstring_view name) {
    if (name.size() < 3) return 0;
    // Only the last three characters are compared, without a dot, so "abmp" counts as BMP.
    const std::wstring ext = UpperText(name.substr(name.size() - 3));
    if (ext == L"BMP") return 1;
    if (ext == L"JPG") return 3;
    if (ext == L"GIF") return 5;
    return 0;
}

// Integer division drops the remainder: 1023 bytes shows as 0 KB.
long long SizeInKb(unsigned long long bytes) { return static_cast<long long>(bytes / 1024); }

std::wstring FormatFileTime(int year, int month, int day, int hour, int minute, int second) {
    return std::to_wstring(year) + L"-" + std::to_wstring(month) + L"-" + std::to_wstring(day) + L" " +
           std::to_wstring(hour) + L":" + std::to_wstring(minute) + L":" + std::to_wstring(second);
}

std::wstring FileRowText(std::wstring_view name, unsigned long long bytes, std::wstring_view created,
                         std::wstring_view written, std::wstring_view accessed) {
    return std::wstring(name) + L"," + std::to_wstring(SizeInKb(bytes)) + L"," + std::wstring(created) + L"," +
           std::wstring(written) + L"," + std::wstring(accessed);
}

PreviewSize FitPreview(long long pictureW, long long pictureH, long long listWidth, long long freeHeight,
                       long long currentWidth) {
    // The width stays currentWidth unless the free height limits the picture.
    PreviewSize s{currentWidth, 0};
    if (pictureW <= 0 || pictureH <= 0) return s;
    // For a list 3000 wide and a 400 x 300 picture, h = 2250. With a free height of 2000, the
    // result is 2000 high and 2000*400/300 = 2666 wide.
    const long long h = listWidth * pictureH / pictureW;
    if (h > freeHeight) {
        s.height = freeHeight;
        s.width = freeHeight * pictureW / pictureH;
    } else {
        s.height = h;
    }
    return s;
}

}  // namespace tavrin::dialogs
