// The Win32 side of the spreadsheet layer: workbooks on disk, copies of
// templates, atomic saves, export file names.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/sheet/ExportName.h"
#include "platform/sheet/Utf.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/tests/SheetFixtures.h"

namespace {

using namespace sheet;

// Gives each test its own empty folder under the user's temp path, and removes that folder and the
// plain files directly in it when the test ends.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"tavrin_sheet_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(counter_++) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        // The plain files that Files lists are deleted first, because RemoveDirectoryW removes
        // only an empty folder.
        for (const std::wstring& f : Files()) DeleteFileW((path_ + f).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring operator/(const std::wstring& name) const { return path_ + name; }
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path_ + L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            // Directories are skipped, including the "." and ".." entries, so counts such as 2u in
            // the tests mean exactly the template and the target.
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return names;
    }
    const std::wstring& path() const { return path_; }

private:
    // Shared by every TempFolder and bumped once per construction, so two folders in one test
    // never collide.
    static inline int counter_ = 0;
    std::wstring path_;
};

// Writes through the same atomic writer that the code under test uses. A failed ASSERT here ends
// only this helper, and gtest still marks the calling test as failed.
void WriteFile(const std::wstring& path, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomically(path, bytes)); }

std::string ReadFile(const std::wstring& path) {
    std::string bytes;
    // When the read fails, the empty string comes back and the caller's comparison fails as well.
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

// True for any file or folder at the path.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One sheet with styled cells A1 (style 1) and A3 (style 2), no row 2, and A1 merged across to M1.
// The tests check that the A1 style survives filling.
const std::string kTemplateSheet = fixtures::Worksheet(
    "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/></row><row r=\"3\"><c r=\"A3\" s=\"2\"/></row></sheetData>",
    "", "<mergeCells count=\"1\"><mergeCell ref=\"A1:M1\"/></mergeCells>");

// A template of one sheet as t.xlsx in the folder; its path.
std::wstring TemplateIn(const TempFolder& dir) {
    const std::wstring templ = dir / L"t.xlsx";
    WriteFile(templ, fixtures::SimpleBook(kTemplateSheet).Bytes());
    return templ;
}

// Copies the template over an existing target, fills cells of each kind, saves, and reads the
// target back to check every value and style as written.
TEST(WorkbookFiles, FillACopyOfATemplateAndReadItBack) {
    TempFolder dir;
    const std::wstring templ = dir / L"BillMs.xlsx";
    const std::wstring target = dir / L"2024-5-3订单汇总表.xlsx";
    const std::string templateBytes = fixtures::SimpleBook(kTemplateSheet).Bytes();
    WriteFile(templ, templateBytes);
    // The target already holds bytes that are no workbook, and OpenCopy must replace them with the
    // template rather than fail.
    WriteFile(target, "an older export of the same day");

    std::wstring error;
    auto book = Workbook::OpenCopy(templ, target, &error);
    ASSERT_TRUE(book) << std::string(error.begin(), error.end());
    Worksheet* ws = book->FirstSheet();
    ASSERT_NE(ws, nullptr);
    EXPECT_TRUE(ws->SetCell(L"A1", L"订单汇总表"));
    EXPECT_TRUE(ws->SetCell(L"A2", std::wstring(kExportFooter) + L"2024-5-3 10:00:00          单位：元"));
    EXPECT_TRUE(ws->SetCell(L"A4", 1));
    // Text that starts with '=' goes in as a plain string; the read-back below checks that it is
    // text with no formula.
    EXPECT_TRUE(ws->SetCell(L"B4", L"=cmd|' /C calc'!A0"));
    EXPECT_TRUE(ws->SetCell(L"A6", 3));
    // A reference with its letters after its digits is refused, and the refusal leaves a message
    // in LastError.
    EXPECT_FALSE(ws->SetCell(L"4A", L"x"));
    EXPECT_FALSE(book->LastError().empty());
    ASSERT_TRUE(book->Save());
    book->Close();
    // After Close the book has no sheet, and a further Save fails instead of writing.
    EXPECT_EQ(book->FirstSheet(), nullptr);
    EXPECT_FALSE(book->Save());

    EXPECT_EQ(ReadFile(templ), templateBytes);  // the template itself is never written
    auto back = Workbook::Open(target, &error);
    ASSERT_TRUE(back);
    Worksheet* rs = back->FirstSheet();
    EXPECT_EQ(rs->Text(L"A1"), L"订单汇总表");
    // The style the template gave A1 is kept when its value is replaced.
    EXPECT_EQ(rs->Cell(L"A1").style, 1u);
    EXPECT_EQ(rs->Cell(L"A4").kind, CellKind::Number);
    EXPECT_EQ(rs->Text(L"A4"), L"1");
    EXPECT_EQ(rs->Cell(L"B4").kind, CellKind::Text);
    EXPECT_FALSE(rs->Cell(L"B4").hasFormula);
    EXPECT_EQ(rs->Text(L"B4"), L"=cmd|' /C calc'!A0");
    // A row that was never written, lying between two written rows, reads as Empty.
    EXPECT_EQ(rs->Cell(L"A5").kind, CellKind::Empty);
    EXPECT_EQ(rs->Text(L"A6"), L"3");
    // Saved in place once more, and no temporary file is left behind.
    EXPECT_TRUE(rs->SetCell(L"C5", L"in place"));
    ASSERT_TRUE(back->Save());
    back->Close();
    EXPECT_EQ(Workbook::Open(target)->FirstSheet()->Text(L"C5"), L"in place");
    // Only the template and the target remain, so the in-place save removed whatever it wrote on
    // the way.
    EXPECT_EQ(dir.Files().size(), 2u);
}

// Each unreadable template must fail with an error, both when the target is absent and when an
// older target exists, and the target must end as it began.
TEST(WorkbookFiles, BadTemplatesFailBeforeAnythingIsWritten) {
    TempFolder dir;
    const std::wstring target = dir / L"target.xlsx";
    const std::string good = fixtures::SimpleBook(kTemplateSheet).Bytes();
    // Four kinds of failure: plain text, zero bytes, the first two thirds of a good workbook (e.g.
    // 600 of 900 bytes), and a fixed eight-byte header followed by 512 zero bytes.
    const std::pair<const wchar_t*, std::string> templates[] = {
        {L"garbage.xlsx", "this is no workbook"},
        {L"empty.xlsx", ""},
        {L"cut.xlsx", good.substr(0, good.size() * 2 / 3)},
        {L"legacy.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0')},
    };
    for (const auto& [name, bytes] : templates) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        WriteFile(dir / name, bytes);
        for (bool targetExists : {false, true}) {
            if (targetExists) WriteFile(target, "earlier export");
            std::wstring error;
            EXPECT_FALSE(Workbook::OpenCopy(dir / name, target, &error));
            EXPECT_FALSE(error.empty());
            // The target neither appears nor vanishes, and an existing one keeps its bytes.
            EXPECT_EQ(Exists(target), targetExists);
            if (targetExists) {
                EXPECT_EQ(ReadFile(target), "earlier export");
            }
        }
        // Removed so that the next template's first pass starts without a target.
        DeleteFileW(target.c_str());
    }
    std::wstring error;
    EXPECT_FALSE(Workbook::OpenCopy(dir / L"missing.xlsx", target, &error));
    // The message names the template that could not be found.
    EXPECT_NE(error.find(L"missing.xlsx"), std::wstring::npos);
    EXPECT_FALSE(Exists(target));
}

TEST(WorkbookFiles, AFailedSaveLeavesTheTargetAsItWas) {
    TempFolder dir;
    const std::wstring templ = TemplateIn(dir);

    // The target is held open without sharing, as a spreadsheet program holding it would.
    const std::wstring target = dir / L"busy.xlsx";
    WriteFile(target, "the good old file");
    auto book = Workbook::OpenCopy(templ, target);
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->FirstSheet()->SetCell(L"A1", L"new"));
    // With share mode 0 no other handle can open the file, so the save cannot replace it while
    // lock stays open.
    HANDLE lock = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(book->Save());
    EXPECT_FALSE(book->LastError().empty());
    CloseHandle(lock);
    EXPECT_EQ(ReadFile(target), "the good old file");
    // Only t.xlsx and busy.xlsx should remain.
    EXPECT_EQ(dir.Files().size(), 2u) << "temporary file left behind";
    // Once the file is free again the same workbook saves.
    EXPECT_TRUE(book->Save());
    EXPECT_EQ(Workbook::Open(target)->FirstSheet()->Text(L"A1"), L"new");

    // A missing Export folder is reported and creates nothing.
    const std::wstring nowhere = dir / L"Export\\x.xlsx";
    // SaveAs does not create missing folders, and the Export folder under dir was never made.
    EXPECT_FALSE(book->SaveAs(nowhere));
    EXPECT_FALSE(Exists(dir / L"Export"));
}

// While it lives, a save's temporary file takes the first half of what it is
// given, and then the disk is full.
class FullDisk {
public:
    FullDisk() {
        // The hook takes each piece write of a save. The first call writes size / 2 bytes and
        // reports that short count as a success; every later call fails with ERROR_DISK_FULL. For
        // example, a 70000-byte piece writes 35000 bytes and the next call fails.
        SetWritePiece([this](void* file, const char* data, unsigned long size, unsigned long* wrote) {
            // pieces_ counts the refused calls too, so pieces() is 2 when one short write was
            // followed by one refused call.
            if (pieces_++ > 0) {
                SetLastError(ERROR_DISK_FULL);
                return false;
            }
            DWORD done = 0;
            const bool ok = ::WriteFile(file, data, size / 2, &done, nullptr) != 0;
            *wrote = done;
            return ok;
        });
    }
    // Clearing the hook lets the later saves in the same test write normally.
    ~FullDisk() { SetWritePiece(nullptr); }
    int pieces() const { return pieces_; }

private:
    int pieces_ = 0;
};

// Runs twice in one folder: first with no target, then over an older export written just before.
// Both times the failed save must leave the folder as it was.
TEST(WorkbookFiles, ASaveThatFailsPartWayLeavesTheFolderAsItWas) {
    TempFolder dir;
    const std::wstring templ = TemplateIn(dir);
    const std::wstring target = dir / L"export.xlsx";
    for (bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "over an older export" : "a new export");
        if (targetExists) WriteFile(target, "the good old file");
        // A snapshot of the folder, compared after the failed save to show that no file was added
        // or removed.
        const std::vector<std::wstring> before = dir.Files();
        auto book = Workbook::OpenCopy(templ, target);
        ASSERT_TRUE(book);
        // 5000 characters make the file large enough for the write to reach a second piece under
        // FullDisk, which the pieces() check confirms.
        ASSERT_TRUE(book->FirstSheet()->SetCell(L"A1", std::wstring(5000, L'满')));
        {
            FullDisk disk;
            EXPECT_FALSE(book->Save());
            EXPECT_EQ(disk.pieces(), 2) << "the write did not fail part-way";
        }
        // ToUtf8 makes the message readable in gtest's failure output.
        EXPECT_NE(book->LastError().find(L"无法写入文件"), std::wstring::npos) << ToUtf8(book->LastError());
        EXPECT_EQ(dir.Files(), before) << "a temporary file was left behind";
        EXPECT_EQ(Exists(target), targetExists);
        if (targetExists) {
            EXPECT_EQ(ReadFile(target), "the good old file");
        }
        // With room on the disk again the same workbook saves, and leaves nothing else.
        EXPECT_TRUE(book->Save());
        EXPECT_EQ(Workbook::Open(target)->FirstSheet()->Text(L"A1"), std::wstring(5000, L'满'));
        // The template and the target, which this save wrote.
        EXPECT_EQ(dir.Files().size(), 2u);
    }
}

TEST(WorkbookFiles, ATargetMarkedReadOnlyIsRefusedAndKeepsItsBytesAndMark) {
    TempFolder dir;
    const std::wstring templ = TemplateIn(dir);
    const std::wstring target = dir / L"kept.xlsx";
    WriteFile(target, "the user's own copy");
    // The user's read-only mark must make Save fail, rather than be cleared so the file can be
    // written over.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::vector<std::wstring> before = dir.Files();

    auto book = Workbook::OpenCopy(templ, target);
    ASSERT_TRUE(book);
    ASSERT_TRUE(book->FirstSheet()->SetCell(L"A1", L"new"));
    // The result, the attributes and the bytes are all taken before the mark is removed, so the
    // checks below see the state the save left.
    const bool saved = book->Save();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const std::string bytes = ReadFile(target);
    // With the mark still on, DeleteFileW in the TempFolder destructor cannot remove the file, and
    // the later Save would be refused again.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go

    EXPECT_FALSE(saved);
    EXPECT_NE(book->LastError().find(L"只读"), std::wstring::npos);
    // The message names the full target path.
    EXPECT_NE(book->LastError().find(target), std::wstring::npos);
    EXPECT_EQ(bytes, "the user's own copy");
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY) << "the read-only mark was lost";
    EXPECT_EQ(dir.Files(), before) << "a temporary file was left behind";
    // Once the user takes the mark off, the same workbook saves.
    EXPECT_TRUE(book->Save());
    EXPECT_EQ(Workbook::Open(target)->FirstSheet()->Text(L"A1"), L"new");
}

TEST(ExportNames, DateTextsBecomeSafeFileNames) {
    struct Case {
        const wchar_t* date;
        const wchar_t* safe;
    } cases[] = {
        {L"2024/5/3", L"2024-5-3"},
        {L"2024-05-03", L"2024-05-03"},
        {L"03.05.2024", L"03.05.2024"},
        {L"2024年5月3日", L"2024年5月3日"},
        {L"5:3*2024?\"<>|\\", L"5-3-2024------"},
        {L"a\tb", L"a-b"},
    };
    // SafeFileNamePart turns each of '/', ':', '*', '?', '"', '<', '>', '|', '\' and tab into '-',
    // and keeps digits, '.', '-' and CJK text. For example, "5:3*2024?\"<>|\\" gives 5-3-2024
    // followed by six dashes, one for each character after 2024.
    for (const auto& c : cases) EXPECT_EQ(SafeFileNamePart(c.date), c.safe);
    // A missing trailing backslash on the base is added, so both bases give C:\App\Export\. The
    // safe date goes straight before the file name with no separator.
    EXPECT_EQ(ComposeExportPath(L"C:\\App\\", L"2024/5/3", L"订单汇总表.xlsx"), L"C:\\App\\Export\\2024-5-3订单汇总表.xlsx");
    EXPECT_EQ(ComposeExportPath(L"C:\\App", L"2024/5/3", L"工作传票7.xlsx"), L"C:\\App\\Export\\2024-5-3工作传票7.xlsx");
    // Templates live in the Temple folder under the base, with the same separator rule.
    EXPECT_EQ(TemplatePath(L"C:\\App\\", kBillMsTemplate), L"C:\\App\\Temple\\BillMs.xlsx");
    EXPECT_EQ(TemplatePath(L"Z:\\印刷", kCustomMsTemplate), L"Z:\\印刷\\Temple\\CustomMs.xlsx");
    // Month and day are padded to two digits.
    EXPECT_EQ(IsoDateText(2024, 5, 3), L"2024-05-03");
    EXPECT_EQ(IsoDateText(2050, 12, 31), L"2050-12-31");

    // Today as yyyy-mm-dd, whatever the system's short date looks like.
    SYSTEMTIME now;
    // ExportFilePath uses today's local date in yyyy-mm-dd form, so the expected path is built
    // from the same clock.
    GetLocalTime(&now);
    std::wstring path = ExportFilePath(L"C:\\App\\", L"客户汇总表.xlsx");
    EXPECT_EQ(path, L"C:\\App\\Export\\" + IsoDateText(now.wYear, now.wMonth, now.wDay) + L"客户汇总表.xlsx");
    // Only the year's last digits are looked for (e.g. 24 for 2024), anywhere in the text.
    EXPECT_NE(GeneralDateTimeText().find(std::to_wstring(now.wYear % 100)), std::wstring::npos);
}

}  // namespace
