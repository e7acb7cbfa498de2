// The folder browser's portable rules: drives, listings, paths, the checks before a
// folder is created or deleted, and the file view's texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/path/PathRules.h"

namespace {

using namespace tavrin::dialogs;
using Strings = std::vector<std::wstring>;

TEST(PathRules, DriveStringsAndDriveNodes) {
    // The length 13 keeps the inner nulls: three strings of three characters each with its null
    // make 12, and the closing null makes 13; ParseDriveStrings stops at the empty string, so a
    // buffer of nulls alone yields no drive.
    const std::wstring buffer(L"C:\\\0D:\\\0E:\\\0\0", 13);
    EXPECT_EQ(ParseDriveStrings(buffer), (Strings{L"C:\\", L"D:\\", L"E:\\"}));
    EXPECT_EQ(ParseDriveStrings(std::wstring(255, L'\0')), Strings{});
    // CutAtNull keeps what stands before the first null, and returns a string without one whole.
    EXPECT_EQ(CutAtNull(std::wstring(L"Data\0junk", 9)), L"Data");
    EXPECT_EQ(CutAtNull(L"whole"), L"whole");

    // A label of nullptr stands for a drive not asked for its name, an empty label for one that
    // answered without a name; when shown is false the node is left out and no other field of the
    // row is checked.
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
        {L"C:\\", DriveFixed, nullptr, 0, true, L"系统盘 (C:)", 4, true},     // not even asked for its name
        {L"D:\\", DriveFixed, L"Data", 0, true, L"Data(D:)", 4, true},
        {L"F:\\", DriveFixed, L"", 0, true, L"本地磁盘 (F:)", 4, true},   // ready without a name: under its kind
        {L"F:\\", DriveFixed, nullptr, 0, false, L"", 4, true},           // not ready
        {L"E:\\", DriveCdRom, nullptr, 0, true, L"光驱 (E:)", 6, false},  // no disc: listed, nothing to open
        {L"E:\\", DriveCdRom, L"", 0, true, L"光驱 (E:)", 6, true},       // a disc without a name
        {L"E:\\", DriveCdRom, L"DISC", 0, true, L"DISC(E:)", 6, true},
        {L"G:\\", DriveRemovable, L"USB", 0, true, L"USB(G:)", 8, true},
        {L"G:\\", DriveRemovable, L"", 0, true, L"可移动磁盘 (G:)", 8, true},  // an unlabelled stick
        {L"G:\\", DriveRemovable, nullptr, 0, false, L"", 8, true},            // a card reader without a card
        {L"H:\\", DriveRemote, L"share", 0, true, L"share(H:)", 4, true},
        {L"H:\\", DriveRemote, L"", 0, true, L"网络驱动器 (H:)", 4, true},
        {L"R:\\", DriveRamDisk, L"RAM", 8, true, L"RAM(R:)", 8, true},  // takes the drive before's icon
        {L"R:\\", DriveRamDisk, L"", 8, true, L"内存盘 (R:)", 8, true},
        {L"Z:\\", 1, L"odd", 0, false, L"", 0, true},
        {L"   ", DriveFixed, L"x", 0, false, L"", 0, true},
    };
    for (const Case& c : cases) {
        // Several rows share a drive letter, so the trace names the piece and the kind to tell
        // which row failed.
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.piece)) + " " + std::to_string(c.type));
        // nullptr becomes std::nullopt, which MakeDriveNode tells apart from an empty label: F:
        // with nullopt is not shown, while F: with L"" is shown as 本地磁盘 (F:).
        const std::optional<std::wstring> label = c.label ? std::optional<std::wstring>(c.label) : std::nullopt;
        // L"C:" is passed as the system drive for every row; the expected key is the piece's first
        // two characters, e.g. "D:" from "D:\\".
        DriveNode d = MakeDriveNode(c.piece, c.type, L"C:", label, c.previous);
        EXPECT_EQ(d.shown, c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.key, std::wstring(c.piece).substr(0, 2));
        EXPECT_EQ(d.icon, c.icon);
        EXPECT_EQ(d.children, c.children);
    }
    // The comparison with the system drive is exact.
    EXPECT_EQ(MakeDriveNode(L"C:\\", DriveFixed, L"c:", std::wstring(L"Win"), 0).text, L"Win(C:)");
}

// The rows show how the three masks differ: plain admits neither hidden nor system folders, hidden
// admits hidden ones but no system one, hiddenSystem admits both; read-only alone never keeps an
// entry out.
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
}

TEST(PathRules, NamesTheSystemWouldRewriteAreNeverListed) {
    // Opened by name, each of these reaches another entry: its neighbour without the
    // trailing blank or dot, or (dots only) the folder itself or its parent.
    struct Case {
        const wchar_t* name;
        bool listed;
    } cases[] = {
        {L"victim", true},   {L"a.b", true},       {L" lead", true}, {L".hidden", true}, {L"victim ", false},
        {L"victim.", false}, {L"victim. ", false}, {L"...", false},  {L".", false},      {L"..", false},
    };
    // Four views of each name must agree: a folder under the widest mask, a file under the plain
    // mask, IsRewrittenName, and the name as a middle piece of a path.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(Admitted(c.name, kAttrDirectory, kMaskHiddenSystem), c.listed);
        EXPECT_EQ(Admitted(c.name, 0, kMaskPlain), c.listed);  // files of the file view alike
        EXPECT_EQ(IsRewrittenName(c.name), !c.listed);
        // The name sits between C:\x and y, so HasRewrittenPiece has to look at every piece of the
        // path, not only the last.
        EXPECT_EQ(HasRewrittenPiece(std::wstring(L"C:\\x\\") + c.name + L"\\y"), !c.listed);
    }
    // A trailing backslash leaves an empty last piece and a bare drive is a single piece; neither
    // counts as rewritten.
    EXPECT_FALSE(HasRewrittenPiece(L"C:\\x\\"));
    EXPECT_FALSE(HasRewrittenPiece(L"C:"));
}

// Names made from Linux that Windows cannot open; ":" Wine opens as part of the name.
TEST(PathRules, NamesWithACharacterWindowsKeepsAreTold) {
    // Besides the reserved characters, control characters such as \x01 and the tab are refused;
    // ":" and an empty name are not.
    struct Case {
        std::wstring name;
        bool refused;
    } cases[] = {
        {L"z?z.txt", true}, {L"a*b", true},        {L"q\"q", true},
        {L"l<l", true},     {L"g>g", true},        {L"p|p", true},
        {L"b\\s", true},    {L"ctl\x01x", true},   {std::wstring(L"tab\tx"), true},
        {L"c:c", false},    {L"plain.txt", false}, {L"名字 (1)", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasCharacterWindowsRefuses(c.name), c.refused) << ::testing::PrintToString(c.name);
}

// ListingFolder returns an absolute folder ending in a backslash, and drops a backslash in front
// of a drive; a path that names neither a drive nor a share gives an empty string, so nothing is
// listed relative to the current folder.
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
    // WithBackslash adds a separator only when the folder does not already end in one.
    EXPECT_EQ(WithBackslash(L"C:\\a", L"b.jpg"), L"C:\\a\\b.jpg");
    EXPECT_EQ(WithBackslash(L"C:\\", L"b.jpg"), L"C:\\b.jpg");
    // SplitPath keeps empty pieces: a trailing backslash gives an empty last piece, and an empty
    // path gives one empty piece.
    EXPECT_EQ(SplitPath(L"C:\\Windows\\System32"), (Strings{L"C:", L"Windows", L"System32"}));
    EXPECT_EQ(SplitPath(L"C:\\a\\"), (Strings{L"C:", L"a", L""}));
    EXPECT_EQ(SplitPath(L""), (Strings{L""}));
}

TEST(PathRules, NewFolderNamesAreCheckedWithAReason) {
    // The last two rows trace the length limit: the base "C:\work" has 7 characters, so a name of
    // 239 (247 - 7 - 1) makes a path of 247 with the separator and is accepted, while 240 makes
    // 248 and is refused.
    const std::wstring base = L"C:\\work";
    struct Case {
        std::wstring base;
        std::wstring name;
        // con1 and COM0 pass, while CON, nul.txt, Lpt3 and com9.x are refused: case is ignored, an
        // extension after the dot does not save a device name, and the message names the device in
        // capitals.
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
            // Only the start is compared, since a message may go on after it (the character list,
            // for one).
            EXPECT_EQ(got.substr(0, wcslen(c.reason)), c.reason);
        }
    }
}

// CheckDeleteFolder judges the text alone; an empty result hands the path on to the checks on
// disk.
TEST(PathRules, DeletingRefusesPathsByTheirForm) {
    struct Case {
        const wchar_t* path;
        // A drive with or without its backslash is a root, and a piece ending in a dot or a space
        // refuses the path wherever it stands, as C:\s\a.\b shows.
        const wchar_t* reason;  // nullptr: left to the checks on disk
    } cases[] = {
        {L"C:\\work\\old", nullptr},
        {L"C:\\users\\me\\Documents", nullptr},  // special folders are known by identity, not by text
        {L"", L"未选定"},
        {L"C:", L"根盘无法删除"},
        {L"D:", L"根盘无法删除"},
        {L"C:\\", L"根盘无法删除"},
        {L"C:\\work\\*", L"路径含有通配符"},
        {L"C:\\wo?k", L"路径含有通配符"},
        {L"relative\\dir", L"路径无效"},
        {L"C:\\s\\victim ", L"路径中有以点或空格结尾的文件夹名"},
        {L"C:\\s\\victim.", L"路径中有以点或空格结尾的文件夹名"},
        {L"C:\\s\\...", L"路径中有以点或空格结尾的文件夹名"},
        {L"C:\\s\\a.\\b", L"路径中有以点或空格结尾的文件夹名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.path)));
        const std::wstring got = CheckDeleteFolder(c.path);
        if (!c.reason) {
            EXPECT_EQ(got, L"");
        } else {
            EXPECT_EQ(got.substr(0, wcslen(c.reason)), c.reason);
        }
    }
}

// The rows show that a Sealed guard refuses Is, Holds and Inside, while an Own guard lets Inside
// pass; with program set, Is and Holds are both reported as holding this program, and Inside as
// lying in the program's folder.
TEST(PathRules, ASealedFolderKeepsItsInsideTheUsersOwnPlaceGivesItUp) {
    const std::wstring path = L"C:\\x";
    struct Case {
        Guard guard;
        Relation relation;
        bool program;
        const wchar_t* reason;  // start of the refusal; nullptr: allowed
    } cases[] = {
        {Guard::Sealed, Relation::Is, false, L"系统文件夹无法删除"},
        {Guard::Sealed, Relation::Holds, false, L"该文件夹含有系统文件夹"},
        {Guard::Sealed, Relation::Inside, false, L"该文件夹位于系统文件夹内"},
        {Guard::Sealed, Relation::None, false, nullptr},
        {Guard::Own, Relation::Is, false, L"系统文件夹无法删除"},
        {Guard::Own, Relation::Holds, false, L"该文件夹含有系统文件夹"},
        {Guard::Own, Relation::Inside, false, nullptr},
        {Guard::Own, Relation::None, false, nullptr},
        {Guard::Sealed, Relation::Is, true, L"该文件夹含有本程序"},
        {Guard::Sealed, Relation::Holds, true, L"该文件夹含有本程序"},
        {Guard::Sealed, Relation::Inside, true, L"该文件夹位于本程序的文件夹内"},
        {Guard::Sealed, Relation::None, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(static_cast<int>(c.guard)) + " " +
                     ::testing::PrintToString(static_cast<int>(c.relation)) + (c.program ? " program" : ""));
        const std::wstring got = GuardRefusal(c.guard, c.relation, c.program, path);
        if (!c.reason) {
            EXPECT_EQ(got, L"");
        } else {
            EXPECT_EQ(got.substr(0, wcslen(c.reason)), c.reason);
            // The refusal must end with the path itself, checked on its last path.size()
            // characters.
            EXPECT_EQ(got.substr(got.size() - path.size()), path);  // names the folder
        }
    }
}

// The expected kinds are 1 for bmp, 3 for jpg and 5 for gif, whatever the letter case, and 0 for
// anything else; "xjpg" giving 3 shows the ending is matched without a dot, while "gi" is too
// short to match.
TEST(PathRules, FileViewTexts) {
    struct Kind {
        const wchar_t* name;
        int16_t kind;
    } kinds[] = {{L"a.bmp", 1}, {L"B.JPG", 3}, {L"c.Gif", 5}, {L"a.jpeg", 0}, {L"xjpg", 3}, {L"a.png", 0}, {L"gi", 0}};
    for (const Kind& k : kinds) {
        EXPECT_EQ(ImageKind(k.name), k.kind) << ::testing::PrintToString(std::wstring(k.name));
        EXPECT_EQ(IsImageFile(k.name), k.kind != 0);
    }
    // SizeInKb rounds down (1023 bytes give 0); 5 << 32 bytes are 5 << 22 KB, so sizes past 4 GB
    // keep their high bits.
    EXPECT_EQ(SizeInKb(1023), 0);
    EXPECT_EQ(SizeInKb(2048), 2);
    EXPECT_EQ(SizeInKb(5ull << 32), 5ll << 22);  // beyond 4 GB
    // FormatFileTime writes each field without leading zeros.
    EXPECT_EQ(FormatFileTime(2010, 3, 17, 8, 5, 9), L"2010-3-17 8:5:9");
    EXPECT_EQ(FormatFileTime(1601, 1, 1, 0, 0, 0), L"1601-1-1 0:0:0");
    // FileRowText joins the name, the size in KB (4096 bytes give 4) and three more fields with
    // commas, the comma inside the name left as it is.
    EXPECT_EQ(FileRowText(L"a,b.jpg", 4096, L"c", L"w", L"x"), L"a,b.jpg,4,c,w,x");
}

TEST(PathRules, PreviewFitsBelowTheList) {
    // A wide picture: the list's width, the height in proportion.
    PreviewSize wide = FitPreview(400, 100, 3000, 2000, 3000);
    // The picture is 400 by 100, so at the list's width of 3000 its height is 100 * 3000 / 400 =
    // 750, which fits the free 2000.
    EXPECT_EQ(wide.width, 3000);
    EXPECT_EQ(wide.height, 750);
    // A tall one: limited to the free height, the width reduced in proportion.
    PreviewSize tall = FitPreview(100, 400, 3000, 2000, 3000);
    // At the width of 3000 this 100 by 400 picture would be 12000 high, more than the free 2000,
    // so the height is held at 2000 and the width becomes 100 * 2000 / 400 = 500.
    EXPECT_EQ(tall.height, 2000);
    EXPECT_EQ(tall.width, 500);
    PreviewSize none = FitPreview(0, 400, 3000, 2000, 1234);
    // A picture of width 0 gives height 0 and takes the last argument as its width.
    EXPECT_EQ(none.width, 1234);
    EXPECT_EQ(none.height, 0);
}

}  // namespace
