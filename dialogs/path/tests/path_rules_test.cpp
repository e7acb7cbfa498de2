// The folder browser's portable rules: drives, listings, paths, the checks before a
// folder is created or deleted, and the file view's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/path/PathRules.h"

namespace {

using namespace tavrin::dialogs;
using Strings = std::vector<std::wstring>;

TEST(PathRules, DriveStringsAndDriveNodes) {
    const std::wstring buffer(L"C:\\\0D:\\\0E:\\\0\0", 13);
    EXPECT_EQ(ParseDriveStrings(buffer), (Strings{L"C:\\", L"D:\\", L"E:\\"}));
    EXPECT_EQ(ParseDriveStrings(std::wstring(255, L'\0')), Strings{});
    EXPECT_EQ(CutAtNull(std::wstring(L"Data\0junk", 9)), L"Data");
    EXPECT_EQ(CutAtNull(L"whole"), L"whole");

    struct Case {
        const wchar_t* piece;
        int type;
        const wchar_t* label;
        int16_t previous;
        bool shown;
        const wchar_t* text;
        int16_t icon;
        bool children;
    } cases[] = {
        {L"C:\\", DriveFixed, L"Windows", 0, true, L"系统盘 (C:)", 4, true},  // the system drive, whatever its name
        {L"D:\\", DriveFixed, L"Data", 0, true, L"Data(D:)", 4, true},
        {L"F:\\", DriveFixed, L"", 0, false, L"", 4, true},  // a fixed drive without a name is not listed
        {L"E:\\", DriveCdRom, L"", 0, true, L"光驱 (E:)", 6, false},  // no disc: listed, nothing to open
        {L"E:\\", DriveCdRom, L"DISC", 0, true, L"DISC(E:)", 6, true},
        {L"G:\\", DriveRemovable, L"USB", 0, true, L"USB(G:)", 8, true},
        {L"H:\\", DriveRemote, L"share", 0, true, L"share(H:)", 4, true},
        {L"R:\\", DriveRamDisk, L"RAM", 8, true, L"RAM(R:)", 8, true},  // takes the drive before's icon
        {L"Z:\\", 1, L"odd", 0, false, L"", 0, true},
        {L"   ", DriveFixed, L"x", 0, false, L"", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.piece)) + " " + std::to_string(c.type));
        DriveNode d = MakeDriveNode(c.piece, c.type, L"C:", c.label, c.previous);
        EXPECT_EQ(d.shown, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.key, std::wstring(c.piece).substr(0, 2));
        EXPECT_EQ(d.icon, c.icon);
        EXPECT_EQ(d.children, c.children);
    }
    // The comparison with the system drive is exact.
    EXPECT_EQ(MakeDriveNode(L"C:\\", DriveFixed, L"c:", L"Win", 0).text, L"Win(C:)");
}

TEST(PathRules, ListingsAdmitByMask) {
    struct Case {
        uint32_t attributes;
        bool plain, hidden, hiddenSystem;
    } cases[] = {
        {kAttrDirectory, true, true, true},
        {kAttrDirectory | kAttrHidden, false, true, true},
        {kAttrDirectory | kAttrSystem, false, false, true},
        {kAttrDirectory | kAttrHidden | kAttrSystem, false, false, true},
        {kAttrReadOnly, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Admitted(L"a", c.attributes, kMaskPlain), c.plain);
        EXPECT_EQ(Admitted(L"a", c.attributes, kMaskHidden), c.hidden);
        EXPECT_EQ(Admitted(L"a", c.attributes, kMaskHiddenSystem), c.hiddenSystem);
    }
    EXPECT_FALSE(Admitted(L".", kAttrDirectory, kMaskHiddenSystem));
    EXPECT_FALSE(Admitted(L"..", kAttrDirectory, kMaskHiddenSystem));
    EXPECT_TRUE(Admitted(L"...", kAttrDirectory, kMaskHiddenSystem));
}

TEST(PathRules, ListingFoldersAreAlwaysAbsolute) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    } cases[] = {
        {L"C:", L"C:\\"},
        {L"C:\\a\\b", L"C:\\a\\b\\"},
        {L"C:\\a\\", L"C:\\a\\"},
        {L"\\C:\\a", L"C:\\a\\"},
        {L"\\\\server\\share", L"\\\\server\\share\\"},
        {L"", L""},            // an unresolved special folder: no listing of the current folder
        {L"\\", L""},
        {L"name", L""},
        {L"a\\b", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(ListingFolder(c.path), c.folder) << ::testing::PrintToString(std::wstring(c.path));
    EXPECT_EQ(WithBackslash(L"C:\\a", L"b.jpg"), L"C:\\a\\b.jpg");
    EXPECT_EQ(WithBackslash(L"C:\\", L"b.jpg"), L"C:\\b.jpg");
    EXPECT_EQ(SplitPath(L"C:\\Windows\\System32"), (Strings{L"C:", L"Windows", L"System32"}));
    EXPECT_EQ(SplitPath(L"C:\\a\\"), (Strings{L"C:", L"a", L""}));
    EXPECT_EQ(SplitPath(L""), (Strings{L""}));
}

TEST(PathRules, NewFolderNamesAreCheckedWithAReason) {
    const std::wstring base = L"C:\\work";
    struct Case {
        std::wstring base;
        std::wstring name;
        const wchar_t* reason;  // start of the message, nullptr: accepted
    } cases[] = {
        {base, L"报表", nullptr},
        {base, L"a.b", nullptr},
        {base, L"con1", nullptr},
        {base, L"COM0", nullptr},
        {base, L"", L"目录名不能为空"},
        {L"", L"x", L"未指定有效创建路径!"},
        {base, L"a\\b", L"目录名不能包含路径分隔符"},
        {base, L"..\\x", L"目录名不能包含路径分隔符"},
        {base, L"a/b", L"目录名不能包含路径分隔符"},
        {base, L"..", L"目录名不能是 . 或 .."},
        {base, L".", L"目录名不能是 . 或 .."},
        {base, L"a*b", L"目录名不能包含以下字符"},
        {base, L"a?b", L"目录名不能包含以下字符"},
        {base, L"c:x", L"目录名不能包含以下字符"},
        {base, L"a\tb", L"目录名不能包含以下字符"},
        {base, L"name.", L"目录名不能以点或空格结尾"},
        {base, L"CON", L"目录名不能使用系统保留的设备名 CON"},
        {base, L"nul.txt", L"目录名不能使用系统保留的设备名 NUL"},
        {base, L"Lpt3", L"目录名不能使用系统保留的设备名 LPT3"},
        {base, L"com9.x", L"目录名不能使用系统保留的设备名 COM9"},
        {base, std::wstring(256, L'a'), L"目录名太长"},
        {base, std::wstring(247 - base.size() - 1, L'a'), nullptr},
        {base, std::wstring(247 - base.size(), L'a'), L"目录名太长"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        const std::wstring got = CheckNewFolderName(c.base, c.name);
        if (!c.reason) {
            EXPECT_EQ(got, L"");
        } else {
            EXPECT_EQ(got.substr(0, wcslen(c.reason)), c.reason);
        }
    }
}

TEST(PathRules, DeletingRefusesRootsSpecialFoldersAndTheProgramFolder) {
    const std::wstring program = L"C:\\Program Files\\Tavrin\\";
    const Strings special = {L"C:\\users\\Public\\Desktop", L"C:\\users\\me\\Documents", L""};
    struct Case {
        const wchar_t* path;
        const wchar_t* reason;  // nullptr: may be deleted
    } cases[] = {
        {L"C:\\work\\old", nullptr},
        {L"C:\\Program Files\\Other", nullptr},
        {L"C:\\users\\me\\Documents\\报表", nullptr},
        {L"C:\\Program Files\\Tavrin2", nullptr},
        {L"", L"未选定"},
        {L"C:", L"根盘无法删除"},
        {L"D:", L"根盘无法删除"},
        {L"C:\\", L"根盘无法删除"},
        {L"C:\\work\\*", L"路径含有通配符"},
        {L"C:\\wo?k", L"路径含有通配符"},
        {L"relative\\dir", L"路径无效"},
        {L"C:\\users\\me\\Documents", L"系统文件夹无法删除"},
        {L"c:\\USERS\\ME\\documents\\", L"系统文件夹无法删除"},
        {L"C:\\users\\me", L"系统文件夹无法删除"},  // holds a special folder
        {L"C:\\users", L"系统文件夹无法删除"},
        {L"C:\\Program Files\\Tavrin", L"该文件夹含有本程序"},
        {L"c:\\program files", L"该文件夹含有本程序"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.path)));
        const std::wstring got = CheckDeleteFolder(c.path, program, special);
        if (!c.reason) {
            EXPECT_EQ(got, L"");
        } else {
            EXPECT_EQ(got.substr(0, wcslen(c.reason)), c.reason);
        }
    }
    EXPECT_TRUE(IsSameOrBelow(L"C:\\a\\b", L"C:\\a"));
    EXPECT_TRUE(IsSameOrBelow(L"C:\\a", L"c:\\A\\"));
    EXPECT_FALSE(IsSameOrBelow(L"C:\\ab", L"C:\\a"));
    EXPECT_FALSE(IsSameOrBelow(L"C:\\a", L"C:\\a\\b"));
}

TEST(PathRules, FileViewTexts) {
    struct Kind {
        const wchar_t* name;
        int16_t kind;
    } kinds[] = {{L"a.bmp", 1}, {L"B.JPG", 3}, {L"c.Gif", 5}, {L"a.jpeg", 0}, {L"xjpg", 3}, {L"a.png", 0}, {L"gi", 0}};
    for (const Kind& k : kinds) {
        EXPECT_EQ(ImageKind(k.name), k.kind) << ::testing::PrintToString(std::wstring(k.name));
        EXPECT_EQ(IsImageFile(k.name), k.kind != 0);
    }
    EXPECT_EQ(SizeInKb(1023), 0);
    EXPECT_EQ(SizeInKb(2048), 2);
    EXPECT_EQ(SizeInKb(5ull << 32), 5ll << 22);  // beyond 4 GB
    EXPECT_EQ(FormatFileTime(2010, 3, 17, 8, 5, 9), L"2010-3-17 8:5:9");
    EXPECT_EQ(FormatFileTime(1601, 1, 1, 0, 0, 0), L"1601-1-1 0:0:0");
    EXPECT_EQ(FileRowText(L"a,b.jpg", 4096, L"c", L"w", L"x"), L"a,b.jpg,4,c,w,x");
}

TEST(PathRules, PreviewFitsBelowTheList) {
    // A wide picture: the list's width, the height in proportion.
    PreviewSize wide = FitPreview(400, 100, 3000, 2000, 3000);
    EXPECT_EQ(wide.width, 3000);
    EXPECT_EQ(wide.height, 750);
    // A tall one: limited to the free height, the width reduced in proportion.
    PreviewSize tall = FitPreview(100, 400, 3000, 2000, 3000);
    EXPECT_EQ(tall.height, 2000);
    EXPECT_EQ(tall.width, 500);
    PreviewSize none = FitPreview(0, 400, 3000, 2000, 1234);
    EXPECT_EQ(none.width, 1234);
    EXPECT_EQ(none.height, 0);
}

}  // namespace
