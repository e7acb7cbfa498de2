// The skin-file reader and the PNG size reader, on files held in memory.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "frametab/core/Skin.h"

using namespace tavrin::frametab;

namespace {

// Holds the skin's files in memory, keyed by exact path.
class FakeFiles : public SkinFiles {
public:
    std::map<std::wstring, std::string> files;
    // Counts WriteDefaultSkin calls, so tests can see whether the reader asked for the default
    // files.
    int defaultWrites = 0;
    std::map<std::wstring, std::string> defaults;  // what WriteDefaultSkin puts in place
    bool FileExists(const std::wstring& p) override { return files.count(p) > 0; }
    std::optional<std::string> ReadFile(const std::wstring& p) override {
        auto it = files.find(p);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    // Turns each byte below 0x80 into the same wide character and any other byte into '?', so
    // non-ASCII bytes never reach the parser as themselves.
    std::wstring Decode(const std::string& b) override {
        std::wstring w;
        for (unsigned char c : b) w.push_back(c < 0x80 ? wchar_t(c) : L'?');
        return w;
    }
    // Copies every default file into files and always reports success.
    bool WriteDefaultSkin() override {
        ++defaultWrites;
        for (auto& [k, v] : defaults) files[k] = v;
        return true;
    }
};

// Big-endian, highest byte first. Each char keeps only the low byte of its shift, so 13 becomes
// three zero bytes followed by 13.
std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A PNG file with the given IHDR size; the chunks carry no real image.
std::string Png(uint32_t w, uint32_t h, bool truncateIhdr = false) {
    std::string s = "\x89PNG\r\n\x1a\n";
    std::string ihdr = Be32(w) + Be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    // The length field says 13 in both forms. The truncated form carries only the first 6 data
    // bytes and ends there, so the width is whole but the height is cut.
    s += Be32(13) + "IHDR" + (truncateIhdr ? ihdr.substr(0, 6) : ihdr + "CRC!");
    if (!truncateIhdr) s += Be32(0) + "IEND" + "CRC!";
    return s;
}

// The folder ends in a doubled backslash, and the expected paths are this string with the
// upper-cased file name appended directly.
const std::wstring kFolder = L"C:\\lib\\Skin\\\\";

// Decodes through FakeFiles first, as a caller would, and parses into a fresh SkinData.
SkinData Parse(const std::string& text, FakeFiles& f) {
    SkinData s;
    ParseSkinText(s, f, kFolder, f.Decode(text));
    return s;
}

TEST(SkinFileTest, RectangleLines) {
    struct Case { const char* line; int index; SkinRect r; };
    // File lines give left, right, top, bottom, while SkinRect stores Left, Top, Right, Bottom and
    // then the inclusive sizes. So 120,120,0,21 gives width 1 and height 22. A fifth number is
    // ignored, and a comment needs no blank before it.
    const Case cases[] = {
        {"3: 120,120,0,21  //FillPic1", 3, {120, 0, 120, 21, 1, 22}},
        {"1: 13,0,0,21     //BRect, left, top", 1, {13, 0, 0, 21, -12, 22}},
        {"10:197,200,0,21", 10, {197, 0, 200, 21, 4, 22}},
        {"  25 : 1, 2, 3, 4, 99", 25, {1, 3, 2, 4, 2, 2}},
        {"0: 0,213,0,10//TabRect", 0, {0, 0, 213, 10, 214, 11}},
    };
    for (const auto& c : cases) {
        FakeFiles f;
        // Each line sits between Start and End under the [Tab] header, with CRLF line endings.
        SkinData s = Parse(std::string("Start\r\n[Tab]\r\n") + c.line + "\r\nEnd\r\n", f);
        const SkinRect& r = s.Rects[c.index];
        EXPECT_EQ(r.Left, c.r.Left) << c.line;
        EXPECT_EQ(r.Top, c.r.Top) << c.line;
        EXPECT_EQ(r.Right, c.r.Right) << c.line;
        EXPECT_EQ(r.Bottom, c.r.Bottom) << c.line;
        EXPECT_EQ(r.Width, c.r.Width) << c.line;
        EXPECT_EQ(r.Height, c.r.Height) << c.line;
    }
}

TEST(SkinFileTest, MalformedLinesAreSkippedAndKeepEarlierValues) {
    FakeFiles f;
    // Only the first line applies. The others have three numbers, an index past 25, a negative or
    // non-numeric index, letters, no numbers, or an index too large to read; none of them
    // overwrites Rects[2].
    SkinData s = Parse("Start\n[Tab]\n2: 1,2,3,4\n2: 9,9,9\n26: 1,1,1,1\n-1: 1,1,1,1\nx: 1,1,1,1\n"
                       "2: a,b,c,d\n2:\n99999999999: 1,1,1,1\nEnd\n", f);
    EXPECT_EQ(s.Rects[2].Left, 1);
    EXPECT_EQ(s.Rects[2].Right, 2);
    EXPECT_EQ(s.Rects[2].Bottom, 4);
}

TEST(SkinFileTest, StartEndSectionsAndComments) {
    FakeFiles f;
    EXPECT_EQ(Parse("[Tab]\n2: 1,2,3,4\n", f).Rects[2].Width, 0) << "nothing before START";
    EXPECT_EQ(Parse("End\nStart\n[Tab]\n2: 1,2,3,4\n", f).Rects[2].Width, 0) << "END before START";
    EXPECT_EQ(Parse("Start\n[Tab] //x\n2: 1,2,3,4\n", f).Rects[2].Width, 0) << "section with a comment";
    EXPECT_EQ(Parse("Start\n[Other]\n2: 1,2,3,4\n", f).Rects[2].Width, 0);
    // Section names match regardless of case and surrounding blanks, and a line starting with //
    // is skipped.
    EXPECT_EQ(Parse("Start\n[ tab ]\n//2: 5,5,5,5\n2: 1,2,3,4\n", f).Rects[2].Width, 2);
    SkinData s = Parse("Start\n[Tab]\nFile: Skin2.bmp\n", f);
    // The file name is upper-cased and appended to the folder.
    EXPECT_EQ(s.BitmapPath, kFolder + L"SKIN2.BMP");
    s = Parse("Start\n[Tab]\nFile : other.bmp\n", f);
    EXPECT_EQ(s.BitmapPath, L"") << "a blank before the colon is not the FILE key";
}

TEST(SkinFileTest, IconTableAndSpecialIcons) {
    FakeFiles f;
    f.files[kFolder + L"DELETE1.PNG"] = Png(12, 12);
    f.files[kFolder + L"BAR0.PNG"] = Png(10, 17);
    f.files[kFolder + L"ZERO.PNG"] = Png(0, 5);
    f.files[kFolder + L"HUGE.PNG"] = Png(40000, 0x80000000u);
    SkinData s = Parse("Start\n[Icon]\nSun: sun.png\ndeletebutton:delete1.png //x\nLeftButton:bar0.png\n"
                       "RightButton:missing.png\nMenuBar:zero.png\nSun: other.png\n", f);
    // Every [Icon] line adds a record, the repeated Sun included, which makes six.
    ASSERT_EQ(s.IconCount(), 6);
    EXPECT_EQ(s.Icons[0].Key, L"SUN");
    EXPECT_EQ(s.Icons[0].Width, -1);
    EXPECT_EQ(s.DeleteIcon, 1);
    EXPECT_EQ(s.Icons[1].Width, 12);
    EXPECT_EQ(s.LeftIcon, 2);
    EXPECT_EQ(s.Icons[2].Height, 17);
    EXPECT_EQ(s.RightIcon, 3);
    EXPECT_EQ(s.Icons[3].Width, 10) << "a missing file keeps the last sizes read";
    EXPECT_EQ(s.Icons[3].Height, 17);
    EXPECT_EQ(s.MenuIcon, 4);
    EXPECT_EQ(s.Icons[4].Width, 10) << "width 0 becomes 10";
    EXPECT_EQ(s.Icons[4].Height, 5);
    EXPECT_EQ(s.FindIcon(L"SUN"), 0) << "the first record with the key";
    EXPECT_EQ(s.FindIcon(L"sun"), -1) << "lookups are exact";
    EXPECT_EQ(s.Icons[1].Path, kFolder + L"DELETE1.PNG");
    SkinData h;
    // A width of 40000 ends as 32767, the int16_t maximum. The height 0x80000000 ends as 10, the
    // same value a zero width gets.
    ReadPngSize(h, f, kFolder + L"HUGE.PNG");
    EXPECT_EQ(h.PngWidth, 32767);
    EXPECT_EQ(h.PngHeight, 10);
}

TEST(SkinFileTest, WithoutSpecialIconsTheIndexesStayNone) {
    FakeFiles f;
    SkinData s = Parse("Start\n[Icon]\nSun: sun.png\n", f);
    EXPECT_EQ(s.DeleteIcon, -1);
    EXPECT_EQ(s.LeftIcon, -1);
    EXPECT_EQ(s.RightIcon, -1);
    EXPECT_EQ(s.MenuIcon, -1);
    // Icon with the -1 index returns null.
    EXPECT_EQ(s.Icon(s.DeleteIcon), nullptr);
}

TEST(SkinFileTest, PngWalkStopsAtDamage) {
    FakeFiles f;
    f.files[L"a"] = "not a png at all";
    f.files[L"b"] = Png(7, 9, true);
    // 8 signature bytes, 8 for length and type, then 13 bytes of data: the IHDR data is whole, but
    // its four trailing bytes and everything after are gone, and the sizes still stay unset.
    f.files[L"c"] = Png(7, 9).substr(0, 8 + 8 + 13);  // data but nothing after it
    f.files[L"d"] = Png(7, 9);
    std::string big = Png(7, 9);
    // Offset 8 is the IHDR length field, right after the signature.
    big.replace(8, 4, Be32(0xFFFFFFF0u));  // a length far past the end
    f.files[L"e"] = big;
    SkinData s;
    // Nonzero starting sizes show that a failed read leaves them alone rather than zeroing them.
    s.PngWidth = 3;
    s.PngHeight = 4;
    for (const wchar_t* p : {L"a", L"b", L"c", L"e", L"nofile"}) {
        ReadPngSize(s, f, p);
        EXPECT_EQ(s.PngWidth, 3) << p;
        EXPECT_EQ(s.PngHeight, 4) << p;
    }
    ReadPngSize(s, f, L"d");
    EXPECT_EQ(s.PngWidth, 7);
    EXPECT_EQ(s.PngHeight, 9);
}

// Reads the whole file as bytes; a missing file gives an empty string, which the test rejects.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SkinFileTest, TheDefaultSkinFile) {
    // TAVRIN_DEFAULT_SKIN_DIR must be defined by the build as the folder holding the default skin
    // files.
    const std::string dir = TAVRIN_DEFAULT_SKIN_DIR;
    FakeFiles f;
    const std::wstring temp = L"C:\\lib\\Temp\\";
    for (const auto& d : DefaultSkinFiles()) {
        std::wstring upper;
        for (const wchar_t* p = d.fileName; *p; ++p) upper.push_back(static_cast<wchar_t>(towupper(*p)));
        std::string name(d.fileName, d.fileName + wcslen(d.fileName));
        std::string bytes = ReadAll(dir + "/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        f.defaults[temp + d.fileName] = bytes;
        f.defaults[temp + upper] = bytes;  // the reader upper-cases the names it finds
    }
    SkinData s;
    std::wstring skinPath = L"Skin\\";
    // skin.ini is not under C:\lib\Skin\, so the reader asks for the default files once. As the
    // checks show, it then switches skinPath to Temp and reads from there.
    ASSERT_TRUE(ReadSkinFile(s, f, L"C:\\lib", skinPath, L"skin.ini"));
    EXPECT_EQ(f.defaultWrites, 1);
    EXPECT_EQ(skinPath, L"Temp");
    struct R { int l, r, t, b; };
    // Each row gives left, right, top, bottom for rectangles 0 to 22, in file order.
    const R table[23] = {
        {0, 213, 0, 10},      {13, 0, 0, 21},      {79, 79, 0, 21},     {120, 120, 0, 21},   {120, 120, 0, 21},
        {13, 16, 0, 21},      {0, 3, 166, 187},    {0, 3, 166, 187},    {206, 210, 166, 187}, {197, 200, 0, 21},
        {197, 200, 0, 21},    {61, 61, 166, 187},  {115, 115, 0, 21},   {115, 115, 0, 21},   {0, 5, 10, 15},
        {208, 213, 10, 15},   {0, 5, 150, 155},    {208, 213, 150, 155}, {7, 7, 20, 20},     {11, 11, 10, 12},
        {50, 50, 155, 155},   {0, 0, 60, 60},      {213, 213, 40, 40},
    };
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(s.Rects[i].Left, table[i].l) << i;
        EXPECT_EQ(s.Rects[i].Right, table[i].r) << i;
        EXPECT_EQ(s.Rects[i].Top, table[i].t) << i;
        EXPECT_EQ(s.Rects[i].Bottom, table[i].b) << i;
    }
    // Rectangle 23 is not in the file and stays zero.
    EXPECT_EQ(s.Rects[23].Width, 0);
    EXPECT_EQ(s.BitmapPath, temp + L"SKIN2.BMP");
    ASSERT_EQ(s.IconCount(), 6);
    const wchar_t* keys[] = {L"HANDNO", L"SUN", L"DELETEBUTTON", L"LEFTBUTTON", L"RIGHTBUTTON", L"MENUBAR"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.Icons[i].Key, keys[i]);
    EXPECT_EQ(s.Icons[s.DeleteIcon].Width, 12);
    EXPECT_EQ(s.Icons[s.DeleteIcon].Height, 12);
    EXPECT_EQ(s.Icons[s.LeftIcon].Width, 10);
    EXPECT_EQ(s.Icons[s.LeftIcon].Height, 17);
    EXPECT_EQ(s.Icons[s.RightIcon].Height, 17);
    EXPECT_EQ(s.Icons[s.MenuIcon].Width, 11);
    // A second read in the same folder appends icons and finds the file without writing again.
    ASSERT_TRUE(ReadSkinFile(s, f, L"C:\\lib", skinPath, L"skin.ini"));
    EXPECT_EQ(f.defaultWrites, 1);
    EXPECT_EQ(s.IconCount(), 12);
    // The second batch starts at index 6, so its delete icon is 6 + 2 = 8, while FindIcon still
    // returns the first SUN, at index 1.
    EXPECT_EQ(s.DeleteIcon, 8);
    EXPECT_EQ(s.FindIcon(L"SUN"), 1);
}

TEST(SkinFileTest, AnUnreadableSkinLeavesTheTables) {
    FakeFiles f;  // no default files appear either
    SkinData s;
    s.Rects[5].Width = 44;
    std::wstring skinPath = L"Skin\\";
    // Nothing exists under either path, so the read fails. The tables stay untouched, though
    // skinPath still moves to Temp.
    EXPECT_FALSE(ReadSkinFile(s, f, L"C:\\lib", skinPath, L"other.ini"));
    EXPECT_EQ(s.Rects[5].Width, 44);
    EXPECT_EQ(skinPath, L"Temp");
}

// Damaged skins of every shape: the reader keeps its tables consistent and never
// points a special icon outside the icon table.
TEST(SkinFileTest, DamagedSkinsKeepTheTablesConsistent) {
    const char* tokens[] = {"Start", "End", "[Tab]", "[Icon]", "[", "]", ":", ",", "//", "\r\n", "\n", " ",
                            "0", "7", "25", "26", "-3", "99999999999", "File", "DeleteButton", "LeftButton",
                            "MenuBar", "RightButton", "a.png", "\xB4\xCB", "\x89PNG"};
    // A fixed seed makes every run build the same texts; next is a linear congruential step
    // returning 15 bits of the state.
    uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    FakeFiles f;
    f.files[kFolder + L"A.PNG"] = Png(5, 6);
    for (int round = 0; round < 300; ++round) {
        // Every text begins with Start, so the random tokens are parsed rather than skipped as
        // text before it.
        std::string text = "Start\r\n";
        const int n = static_cast<int>(next() % 60);
        for (int i = 0; i < n; ++i) text += tokens[next() % std::size(tokens)];
        SkinData s = Parse(text, f);
        for (const auto& r : s.Rects) {
            // Untouched rectangles are skipped. Any other must keep Width and Height equal to the
            // inclusive spans of its coordinates.
            if (r.Width == 0 && r.Height == 0) continue;
            EXPECT_EQ(r.Width, r.Right - r.Left + 1) << text;
            EXPECT_EQ(r.Height, r.Bottom - r.Top + 1) << text;
        }
        for (int16_t idx : {s.DeleteIcon, s.LeftIcon, s.RightIcon, s.MenuIcon})
            EXPECT_TRUE(idx == -1 || (idx >= 0 && idx < s.IconCount())) << text;
    }
    // Damaged PNG files: any cut of a good file, and random bytes after the signature.
    const std::string good = Png(300, 200);
    // Every prefix of the good file, from empty to whole, must give either both full sizes or
    // neither, never partial values.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        f.files[L"cut"] = good.substr(0, cut);
        SkinData s;
        ReadPngSize(s, f, L"cut");
        EXPECT_TRUE((s.PngWidth == 0 && s.PngHeight == 0) || (s.PngWidth == 300 && s.PngHeight == 200)) << cut;
    }
    for (int round = 0; round < 200; ++round) {
        // Random bytes follow a real signature, so the walk reaches chunk reading with arbitrary
        // lengths and types.
        std::string junk = "\x89PNG\r\n\x1a\n";
        const int n = static_cast<int>(next() % 64);
        for (int i = 0; i < n; ++i) junk.push_back(static_cast<char>(next() & 0xFF));
        f.files[L"junk"] = junk;
        SkinData s;
        ReadPngSize(s, f, L"junk");
        EXPECT_EQ(s.PngWidth == 0, s.PngHeight == 0) << "a header sets both sizes or neither";
    }
}

}  // namespace
