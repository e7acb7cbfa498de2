/*
 * Reads a skin. ReadSkinFile resolves the folder, falls back to the built-in skin written into
 * Temp when the file is missing, decodes the bytes through SkinFiles and passes the text to
 * ParseSkinText. The parser keeps the lines between START and END and tracks the current bracketed
 * section. It hands TAB pairs to ParseTabLine (bitmap path and rectangles) and ICON pairs to
 * ParseIconLine. For the four button icons, ReadPngSize leaves the PNG's size in
 * PngWidth/PngHeight for copying. Results accumulate in the SkinData given, which is never cleared
 * here.
 */
#include "frametab/core/Skin.h"

#include <climits>
#include <cwctype>

#include "common/text/Trim.h"
#include "frametab/core/TabModel.h"

namespace tavrin::frametab {

const std::array<DefaultSkinFile, 8>& DefaultSkinFiles() {
    static const std::array<DefaultSkinFile, 8> files{{
        {"SUN", L"sun.png"},
        {"SKINFILE", L"skin.ini"},
        {"SKINBMP", L"skin2.bmp"},
        {"MENUBAR", L"menubar.png"},
        {"BAR0", L"bar0.png"},
        {"BAR1", L"bar1.png"},
        {"DELETE1", L"delete1.png"},
        {"HANDNO", L"handno.png"},
    }};
    return files;
}

// The search is linear and case-sensitive. The parser stores keys upper-cased, so callers must
// pass upper case.
int16_t SkinData::FindIcon(const std::wstring& key) const {
    for (size_t i = 0; i < Icons.size(); ++i)
        if (Icons[i].Key == key) return static_cast<int16_t>(i);
    return -1;
}

// Accepts blanks around the number and one leading sign; empty text, a lone sign and inner blanks
// are refused. Checking after each digit keeps int64 from overflowing, so magnitudes above
// 4294967295 return nullopt.
std::optional<int64_t> ParseWhole(const std::wstring& text) {
    std::wstring t(text::Trim(text, text::kSpace));
    if (t.empty()) return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (t[0] == L'+' || t[0] == L'-') {
        neg = t[0] == L'-';
        i = 1;
    }
    if (i >= t.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return std::nullopt;
        v = v * 10 + (t[i] - L'0');
        if (v > INT64_C(0xFFFFFFFF)) return std::nullopt;
    }
    return neg ? -v : v;
}

namespace {

bool StartsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

std::wstring UpperTrim(const std::wstring& s) { return std::wstring(text::Trim(UpperCase(s), text::kSpace)); }

}  // namespace

void ParseTabLine(SkinData& skin, const std::wstring& skinFolder, const std::wstring& key, const std::wstring& value) {
    if (key == L"FILE") {
        skin.BitmapPath = skinFolder + value;
        return;
    }
    // A key that is not a rectangle number, or a value with too few numbers, is skipped:
    // the table keeps its earlier values.
    auto index = ParseWhole(key);
    if (!index || *index < 0 || *index >= kSkinRectCount) return;
    int32_t parts[4];
    size_t start = 0;
    for (int n = 0; n < 4; ++n) {
        size_t comma = value.find(L',', start);
        // The first three numbers need a comma after them. The fourth takes the rest up to any
        // further comma, so "1,2,3,4,5" keeps 1..4.
        if (comma == std::wstring::npos && n < 3) return;
        auto v = ParseWhole(value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (!v || *v < INT32_MIN || *v > INT32_MAX) return;
        parts[n] = static_cast<int32_t>(*v);
        start = comma == std::wstring::npos ? value.size() : comma + 1;
    }
    SkinRect& r = skin.Rects[static_cast<size_t>(*index)];
    r.Left = parts[0];
    r.Right = parts[1];
    r.Top = parts[2];
    r.Bottom = parts[3];
    // Values are given as left, right, top, bottom, with both ends counted: Left 0 and Right 9
    // give Width 10.
    r.Width = static_cast<int32_t>(static_cast<int64_t>(r.Right) - r.Left + 1);
    r.Height = static_cast<int32_t>(static_cast<int64_t>(r.Bottom) - r.Top + 1);
}

// Every icon line adds a record, duplicates included; the 32767 cap keeps indexes within int16.
// For the four named keys, the last such line wins the index. If ReadPngSize stops early, the
// record takes whatever PngWidth/PngHeight held before.
void ParseIconLine(SkinData& skin, SkinFiles& files, const std::wstring& skinFolder, const std::wstring& key,
                   const std::wstring& value) {
    if (skin.Icons.size() >= 32767) return;
    IconRecord rec;
    rec.Key = key;
    rec.Path = skinFolder + value;
    skin.Icons.push_back(rec);
    const auto index = static_cast<int16_t>(skin.Icons.size() - 1);
    int16_t* special = nullptr;
    if (key == L"DELETEBUTTON") special = &skin.DeleteIcon;
    else if (key == L"LEFTBUTTON") special = &skin.LeftIcon;
    else if (key == L"RIGHTBUTTON") special = &skin.RightIcon;
    else if (key == L"MENUBAR") special = &skin.MenuIcon;
    if (!special) return;
    *special = index;
    ReadPngSize(skin, files, skin.Icons[index].Path);
    skin.Icons[index].Width = skin.PngWidth;
    skin.Icons[index].Height = skin.PngHeight;
}

// Each line is upper-cased and trimmed before use, so keys, values and paths all arrive in upper
// case.
void ParseSkinText(SkinData& skin, SkinFiles& files, const std::wstring& skinFolder, const std::wstring& text) {
    bool started = false;
    std::wstring section;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t eol = text.find(L'\n', pos);
        std::wstring raw = text.substr(pos, eol == std::wstring::npos ? std::wstring::npos : eol - pos);
        // Jumping to size + 1 still handles a last line with no newline, and an empty text gives
        // one empty line.
        pos = eol == std::wstring::npos ? text.size() + 1 : eol + 1;
        if (!raw.empty() && raw.back() == L'\r') raw.pop_back();
        std::wstring line = UpperTrim(raw);
        // Any line beginning END stops parsing, even one that comes before START.
        if (StartsWith(line, L"END")) break;
        if (started && !line.empty()) {
            if (line[0] == L'[') {
                // "[TAB]" becomes "TAB" by dropping the first and last characters. The header line
                // then holds only the section name, so it yields no pair unless that name contains
                // a colon.
                section = line.size() >= 2 ? std::wstring(text::Trim(line.substr(1, line.size() - 2), text::kSpace))
                                           : std::wstring();
                line = section;
            }
            if (!StartsWith(line, L"//")) {
                size_t comment = line.find(L"//");
                if (comment != std::wstring::npos) line.resize(comment);
                size_t colon = line.find(L':');
                if (colon != std::wstring::npos) {
                    // Blanks before the colon stay in the key: ParseWhole trims them for TAB keys,
                    // but icon keys keep them.
                    std::wstring key = line.substr(0, colon);
                    std::wstring value(text::Trim(line.substr(colon + 1), text::kSpace));
                    if (section == L"TAB") ParseTabLine(skin, skinFolder, key, value);
                    else if (section == L"ICON") ParseIconLine(skin, files, skinFolder, key, value);
                }
            }
        }
        if (StartsWith(line, L"START")) started = true;
    }
}

namespace {

uint32_t BigEndian32(const std::string& s, size_t at) {
    auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The raw value is read as signed, so a width of 0x80000000 or more counts like zero and gives 10;
// 40000 gives 32767.
int16_t IconSide(uint32_t raw) {
    auto v = static_cast<int32_t>(raw);
    if (v < 1) return 10;
    // Larger than any bitmap a 16-bit size can describe: keep the largest one that fits.
    return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

}  // namespace

void ParsePngHeader(SkinData& skin, const std::string& ihdr) {
    if (ihdr.size() < 8) return;
    skin.PngWidth = IconSide(BigEndian32(ihdr, 0));
    skin.PngHeight = IconSide(BigEndian32(ihdr, 4));
}

// Walks PNG chunks after the 8-byte signature: a 4-byte length, a 4-byte type, the data, then a
// 4-byte CRC that is skipped. Every early return leaves PngWidth/PngHeight as they were.
void ReadPngSize(SkinData& skin, SkinFiles& files, const std::wstring& path) {
    if (!files.FileExists(path)) return;
    auto bytes = files.ReadFile(path);
    if (!bytes) return;
    const std::string& f = *bytes;
    static const unsigned char kSig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (f.size() < 8) return;
    for (int i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(f[i]) != kSig[i]) return;
    size_t at = 8;
    for (;;) {
        if (at + 8 > f.size()) return;
        const uint64_t length = BigEndian32(f, at);
        const std::string type = f.substr(at + 4, 4);
        const uint64_t dataStart = at + 8;
        // At least one byte must follow the data.
        if (dataStart + length >= f.size()) return;
        const std::string data = f.substr(static_cast<size_t>(dataStart), static_cast<size_t>(length));
        if (type == "IHDR") ParsePngHeader(skin, data);
        if (type == "IEND") return;
        // A 13-byte IHDR at offset 8 puts the next chunk at 8 + 8 + 13 + 4 = 33.
        at = static_cast<size_t>(dataStart + length + 4);
    }
}

// When the file is missing, skinPath switches to Temp even if WriteDefaultSkin failed, and the
// read that follows then decides the result. Parsing uses the folder actually read, so icon and
// bitmap paths point there.
bool ReadSkinFile(SkinData& skin, SkinFiles& files, const std::wstring& libraryFolder, std::wstring& skinPath,
                  const std::wstring& skinFile) {
    auto folderOf = [&] { return libraryFolder + L"\\" + skinPath + L"\\"; };
    std::wstring path = folderOf() + skinFile;
    if (!files.FileExists(path)) {
        files.WriteDefaultSkin();
        skinPath = L"Temp";
        path = folderOf() + skinFile;
    }
    auto bytes = files.ReadFile(path);
    if (!bytes) return false;
    ParseSkinText(skin, files, folderOf(), files.Decode(*bytes));
    return true;
}

}  // namespace tavrin::frametab
