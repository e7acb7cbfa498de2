#pragma once
// The tab strip's skin file: a text file naming a skin bitmap, up to 26 rectangles
// cut out of it, and PNG icon files. Portable: file access goes through SkinFiles.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::frametab {

struct SkinRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0, Width = 0, Height = 0;
};

constexpr int kSkinRectCount = 26;
// The looks a painter keeps of each icon (see KeptIcons.h).
constexpr int kIconBitmapSlots = 6;

struct IconRecord {
    std::wstring Key;   // upper-case, as written before the colon
    std::wstring Path;
    int16_t Width = -1;
    int16_t Height = -1;
};

struct SkinData {
    std::array<SkinRect, kSkinRectCount> Rects{};
    std::wstring BitmapPath;
    std::vector<IconRecord> Icons;
    // Indexes into Icons; -1 until the skin names them, so a skin without them never
    // makes a painter read outside the table.
    int16_t DeleteIcon = -1, LeftIcon = -1, RightIcon = -1, MenuIcon = -1;
    int16_t PngWidth = 0, PngHeight = 0;

    int16_t IconCount() const { return static_cast<int16_t>(Icons.size()); }
    const IconRecord* Icon(int16_t index) const {
        return index >= 0 && index < IconCount() ? &Icons[static_cast<size_t>(index)] : nullptr;
    }
    // First record whose key equals key exactly; -1 when none.
    int16_t FindIcon(const std::wstring& key) const;
    // Clears the tables of a new control; the painter drops the images it kept of the icons.
    void Reset() { *this = SkinData(); }
};

// Names of the rectangles, index 0..22 (23..25 are accepted and unused).
enum SkinRectIndex {
    TabRect = 0, BRect = 1, FillPic0 = 2, FillPic1, FillPic2, LeftPic0, LeftPic1, LeftPic2,
    RightPic0, RightPic1, RightPic2, Line0, Line1, Line2, RLeftTopPic, RRightTopPic,
    RLeftBottom, RRightBottom, FBackPic, FTopLine, FBottomLine, FLeftLine, FRightLine,
};

class SkinFiles {
public:
    virtual ~SkinFiles() = default;
    virtual bool FileExists(const std::wstring& path) = 0;
    virtual std::optional<std::string> ReadFile(const std::wstring& path) = 0;
    // Text of the skin file (system ANSI code page) to wide characters.
    virtual std::wstring Decode(const std::string& bytes) = 0;
    // Writes the built-in skin into <library folder>\Temp; false when that failed.
    virtual bool WriteDefaultSkin() = 0;
};

// The eight files of the default skin, in the order they are written.
struct DefaultSkinFile {
    const char* resource;
    const wchar_t* fileName;
};
const std::array<DefaultSkinFile, 8>& DefaultSkinFiles();

// Splits on the first colon, "a, b, c, d" to a rectangle, etc.
void ParseTabLine(SkinData& skin, const std::wstring& skinFolder, const std::wstring& key, const std::wstring& value);
void ParseIconLine(SkinData& skin, SkinFiles& files, const std::wstring& skinFolder, const std::wstring& key,
                   const std::wstring& value);
void ParseSkinText(SkinData& skin, SkinFiles& files, const std::wstring& skinFolder, const std::wstring& text);
void ParsePngHeader(SkinData& skin, const std::string& ihdr);
void ReadPngSize(SkinData& skin, SkinFiles& files, const std::wstring& path);

// The whole read: falls back to the default skin in "Temp" when the file is missing
// (skinPath then becomes "Temp"). Returns false when no skin file could be read;
// the tables then keep what they held.
bool ReadSkinFile(SkinData& skin, SkinFiles& files, const std::wstring& libraryFolder, std::wstring& skinPath,
                  const std::wstring& skinFile);

// Parses a whole number with blanks around it; nullopt when the text is not one.
std::optional<int64_t> ParseWhole(const std::wstring& text);

}  // namespace tavrin::frametab
