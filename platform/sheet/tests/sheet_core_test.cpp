// Portable core of the spreadsheet layer: zip container, cell addresses, cell
// text escaping, worksheet editing and the workbook package.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/sheet/CellAddress.h"
#include "platform/sheet/Package.h"
#include "platform/sheet/SheetXml.h"
#include "platform/sheet/Utf.h"
#include "platform/sheet/Xml.h"
#include "platform/sheet/Zip.h"
#include "platform/sheet/tests/SheetFixtures.h"

namespace {

using namespace sheet;
using fixtures::Book;
using fixtures::SimpleBook;
using fixtures::Worksheet;

// ---------------------------------------------------------------- zip

TEST(Zip, EntriesRoundTripAndUntouchedDataIsCopied) {
    zip::Archive a;
    std::string big(200000, 'x');
    // Every seventh byte becomes a letter 'a' + i % 26, so the content is not one repeated byte.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(a.Put("[Content_Types].xml", "<Types/>"));
    // An empty part under a non-ASCII name checks that zero-length content and UTF-8 names survive
    // a write and a read.
    ASSERT_TRUE(a.Put("xl/空.xml", ""));
    ASSERT_TRUE(a.Put("xl/big.bin", big));
    std::string bytes;
    ASSERT_TRUE(a.Write(bytes));

    zip::Archive b;
    ASSERT_TRUE(b.Read(bytes));
    ASSERT_EQ(b.entries().size(), 3u);
    std::string out;
    ASSERT_TRUE(b.Extract("XL/BIG.BIN", out));  // part names ignore ASCII case
    EXPECT_EQ(out, big);
    ASSERT_TRUE(b.Extract("xl/空.xml", out));
    EXPECT_EQ(out, "");
    // Writing again without changes gives the same bytes.
    std::string again;
    // Identical bytes require Read to keep every header field and each entry's compressed data,
    // and Write to emit the entries in their stored order.
    ASSERT_TRUE(b.Write(again));
    EXPECT_EQ(again, bytes);
}

TEST(Zip, DamagedArchivesFailCleanly) {
    zip::Archive a;
    ASSERT_TRUE(a.Put("a.xml", std::string(5000, 'q')));
    ASSERT_TRUE(a.Put("b.xml", "hello hello hello"));
    std::string good;
    ASSERT_TRUE(a.Write(good));

    // XOR with 0x55 always changes the byte, so every flipped copy differs from good.
    auto flip = [&](size_t at) { std::string s = good; s[at] = static_cast<char>(s[at] ^ 0x55); return s; };
    // This assumes a.xml's local header has no extra field, so offset 38 lies inside its
    // compressed data.
    const size_t dataOfA = 30 + 5;  // local header + name "a.xml"
    // Offset 16 of a central directory record is its CRC. size − 22 − 50 is one byte past the
    // start of the last directory record: 46 fixed bytes plus the 5-byte name b.xml, just before
    // the 22-byte end record. That puts it inside that record's signature.
    std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"not a zip", "PK\x03\x04 this is not really a zip file at all, just text"},
        {"cut before the end record", good.substr(0, good.size() - 10)},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"compressed data damaged", flip(dataOfA + 3)},
        {"crc damaged", flip(good.find("PK\x01\x02") + 16)},
        {"directory signature damaged", flip(good.size() - 22 - 50)},
    };
    // Prefixes every 97 bytes from one byte upward cut the archive inside headers, data and the
    // directory.
    for (size_t cut = 1; cut < good.size(); cut += 97) cases.push_back({"prefix", good.substr(0, cut)});
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        zip::Archive b;
        // A Read failure is an accepted outcome for every case.
        if (!b.Read(bytes)) continue;
        // When the directory still reads, the damage shows when the data is taken out.
        bool allGood = true;
        std::string out;
        // Extract is called before the &&, so every entry is extracted even after one fails.
        for (const auto& e : b.entries()) allGood = b.Extract(e, out) && allGood;
        // Every case differs from good, so any case whose directory still reads must fail at least
        // one Extract.
        EXPECT_FALSE(allGood && bytes != good) << "damage went unnoticed";
    }
}

TEST(Zip, EncryptedAndOversizedEntriesAreRefused) {
    zip::Archive a;
    ASSERT_TRUE(a.Put("a.xml", "content"));
    std::string good;
    ASSERT_TRUE(a.Write(good));
    // With one entry named a.xml and no archive comment, its 46-byte central record plus the
    // 5-byte name sits just before the 22-byte end record.
    size_t central = good.size() - 22 - (46 + 5);
    {
        std::string s = good;
        // Bit 0 of the general-purpose flags, at offset 8 of the record, is the encryption bit.
        s[central + 8] |= 1;  // encrypted flag in the directory
        zip::Archive b;
        EXPECT_FALSE(b.Read(s));
    }
    {
        // A tiny entry that claims to inflate to 200 MB is damage, not a buffer to fill.
        std::string s = good;
        // Offset 24 holds the little-endian uncompressed size. Setting its top byte to 0x0C makes
        // the size at least 0x0C000000 = 201326592 bytes.
        s[central + 24 + 3] = 0x0C;
        zip::Archive b;
        std::string out;
        // Either Read or Extract may refuse it; the test only needs one of them to.
        EXPECT_FALSE(b.Read(s) && b.Extract("a.xml", out));
    }
}

// ---------------------------------------------------------------- addresses

TEST(CellAddress, ParsesA1FormAndRefusesTheRest) {
    // Columns are letters counted from 1 without a zero digit: AA is 26 + 1 = 27 and XFD is 24·676
    // + 6·26 + 4 = 16384, the largest column accepted. 1048576 is the largest row. A leading-zero
    // row, surrounding spaces, signs and ranges are refused.
    struct Case {
        const char* text;
        bool ok;
        uint32_t col, row;
    } cases[] = {
        {"A1", true, 1, 1},       {"a2", true, 1, 2},         {"C5", true, 3, 5},
        {"Z9", true, 26, 9},      {"AA10", true, 27, 10},     {"$B$3", true, 2, 3},
        {"XFD1048576", true, 16384, 1048576},                 {"M46", true, 13, 46},
        {"", false, 0, 0},        {"A", false, 0, 0},         {"1", false, 0, 0},
        {"A0", false, 0, 0},      {"A01", false, 0, 0},       {"XFE1", false, 0, 0},
        {"A1048577", false, 0, 0}, {"AAAA1", false, 0, 0},    {"A1 ", false, 0, 0},
        {" A1", false, 0, 0},     {"A-1", false, 0, 0},       {"A1:B2", false, 0, 0},
    };
    // Each accepted reference must also go through FormatCellRef and parse back to the same value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = ParseCellRef(std::string_view(c.text));
        ASSERT_EQ(r.has_value(), c.ok);
        if (!r) continue;
        EXPECT_EQ(r->col, c.col);
        EXPECT_EQ(r->row, c.row);
        EXPECT_EQ(ParseCellRef(std::string_view(FormatCellRef(*r))), r);
    }
    // The fullwidth letter is not an ASCII column letter, so the wide overload refuses it.
    EXPECT_FALSE(ParseCellRef(std::wstring_view(L"Ａ1")).has_value());
    // 702 = 26·26 + 26 is ZZ, the last two-letter column; 703 starts the three-letter ones.
    EXPECT_EQ(ColumnName(702), "ZZ");
    EXPECT_EQ(ColumnName(703), "AAA");
}

// ---------------------------------------------------------------- cell text

TEST(CellText, EscapingKeepsEveryTextReadableAndLiteral) {
    // The cases mix XML-special characters, control characters, text already shaped like the
    // _xHHHH_ form, CJK text, a 4-byte emoji, an empty string and surrounding spaces.
    const std::string cases[] = {
        "=SUM(A1:A3)", "<b>&amp;</b>", "tab\tand\nnewline", "carriage\rreturn", "bell\x07", "_x0041_",
        "_x005F_x0041_", "__x12_", "订单汇总表 ∑0", "emoji \xF0\x9F\x98\x80", "", "  blanks  ", "\"quoted\" 'single'",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // The escaped form may hold no raw '<', CR or bell. XML unescaping followed by
        // DecodeCellText must give back the exact input, so literal _x0041_ text must not turn
        // into A.
        std::string escaped = EscapeCellText(text);
        EXPECT_EQ(escaped.find('<'), std::string::npos);
        EXPECT_EQ(escaped.find('\r'), std::string::npos);
        EXPECT_EQ(escaped.find('\x07'), std::string::npos);
        std::string unescaped;
        ASSERT_TRUE(xml::Unescape(escaped, unescaped));
        EXPECT_EQ(DecodeCellText(unescaped), text);
    }
    // Broken UTF-8 comes out as replacement characters, never as bad XML.
    std::string broken = EscapeCellText("a\xFF\xC3z");
    // Each bad byte becomes its own U+FFFD (EF BF BD): 0xFF, and 0xC3, a lead byte with no
    // continuation byte before 'z'.
    EXPECT_EQ(broken, "a\xEF\xBF\xBD\xEF\xBF\xBDz");
    // A lone high surrogate encodes no code point, so it also becomes U+FFFD.
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    // A character outside the Basic Multilingual Plane must round-trip whatever the width of
    // wchar_t.
    EXPECT_EQ(FromUtf8(ToUtf8(L"工作传票 \U0001F600")), L"工作传票 \U0001F600");
}

// ---------------------------------------------------------------- worksheet

std::vector<std::string> CellOrder(const std::string& sheetXml) {
    // Collects the r attribute of every c element in document order, with or without the x:
    // prefix; cells without r are left out.
    std::vector<std::string> refs;
    std::regex cell("<(?:x:)?c r=\"([A-Z]+[0-9]+)\"");
    for (auto it = std::sregex_iterator(sheetXml.begin(), sheetXml.end(), cell); it != std::sregex_iterator(); ++it)
        refs.push_back((*it)[1]);
    return refs;
}

// Dereferences the optional without a check, so it is given only valid references.
CellRef Ref(const char* a) { return *ParseCellRef(std::string_view(a)); }

TEST(Worksheet, CellsAndRowsGoInOrderWhateverTheWriteOrder) {
    // The writes come out of order. AA5 must sort after C5 by column number, 27 > 3, even though
    // "AA5" is less than "C5" as text.
    const char* writes[] = {"C5", "A2", "B5", "A5", "Z1", "AA5", "B2", "A10"};
    // The same writes run against a self-closed, an empty and an already filled sheetData.
    for (const char* before : {"<sheetData/>", "<sheetData></sheetData>",
                               "<sheetData><row r=\"5\"><c r=\"D5\"><v>4</v></c></row></sheetData>"}) {
        SCOPED_TRACE(before);
        SheetDocument doc;
        ASSERT_TRUE(doc.Load(Worksheet(before)));
        for (const char* w : writes) ASSERT_TRUE(doc.SetText(Ref(w), w));
        std::string out = doc.Serialize();
        ASSERT_TRUE(xml::CheckWellFormed(out));
        std::vector<std::string> order = CellOrder(out);
        // Rows ascend first, then columns within a row: Z1 leads because row 1 is lowest, and an
        // existing D5 falls between C5 and AA5.
        std::vector<std::string> expected = {"Z1", "A2", "B2", "A5", "B5", "C5", "AA5", "A10"};
        if (std::string(before).find("D5") != std::string::npos)
            expected = {"Z1", "A2", "B2", "A5", "B5", "C5", "D5", "AA5", "A10"};
        EXPECT_EQ(order, expected);
        SheetDocument again;
        ASSERT_TRUE(again.Load(out));
        // Reloading the output checks that each written text reads back unchanged.
        for (const char* w : writes) EXPECT_EQ(again.Read(Ref(w)).text, w);
    }
}

TEST(Worksheet, ReplacingACellKeepsItsStyleAndDropsValueAndFormula) {
    const std::string sheetData =
        "<sheetData><row r=\"1\" spans=\"1:3\" ht=\"30\" customHeight=\"1\">"
        "<c r=\"A1\" s=\"4\" t=\"s\"><v>0</v></c>"
        "<c r=\"B1\" s=\"5\"><f>1+1</f><v>2</v></c>"
        "<c r=\"C1\" s=\"6\" t=\"str\" cm=\"1\"><f>\"x\"</f><v>x</v></c></row></sheetData>";
    SheetDocument doc;
    ASSERT_TRUE(doc.Load(Worksheet(sheetData)));
    // B1 and C1 carry f elements, so the loaded sheet reports formulas.
    EXPECT_TRUE(doc.hasFormulas());
    ASSERT_TRUE(doc.SetNumber(Ref("A1"), 12.5));
    // A1 held no formula, so overwriting it leaves formulaRemoved unset; overwriting B1 sets it.
    EXPECT_FALSE(doc.formulaRemoved());
    // Text starting with '=' is stored as text, not turned into a formula.
    ASSERT_TRUE(doc.SetText(Ref("B1"), "=1+1"));
    EXPECT_TRUE(doc.formulaRemoved());
    ASSERT_TRUE(doc.SetText(Ref("C1"), "text"));

    SheetDocument again;
    ASSERT_TRUE(again.Load(doc.Serialize()));
    // Each rewritten cell keeps its s index and takes the new kind and value with no formula.
    struct Expect {
        const char* ref;
        CellKind kind;
        const char* text;
        double number;
        uint32_t style;
    } expect[] = {
        {"A1", CellKind::Number, "", 12.5, 4},
        {"B1", CellKind::Text, "=1+1", 0, 5},
        {"C1", CellKind::Text, "text", 0, 6},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(e.ref);
        CellValue v = again.Read(Ref(e.ref));
        EXPECT_EQ(v.kind, e.kind);
        EXPECT_EQ(v.text, e.text);
        EXPECT_EQ(v.number, e.number);
        EXPECT_EQ(v.style, e.style);
        EXPECT_FALSE(v.hasFormula);
    }
    std::string out = doc.Serialize();
    // The edited row loses f, cm and spans, while its height attributes stay as they were.
    EXPECT_EQ(out.find("<f>"), std::string::npos);
    EXPECT_EQ(out.find("cm="), std::string::npos);
    EXPECT_EQ(out.find("spans="), std::string::npos);
    EXPECT_NE(out.find("ht=\"30\" customHeight=\"1\""), std::string::npos);
}

TEST(Worksheet, NewCellsTakeTheRowOrColumnFormat) {
    // Column style 7 covers columns 2 to 4, B to D.
    const std::string before = "<cols><col min=\"2\" max=\"4\" width=\"12\" style=\"7\" customWidth=\"1\"/></cols>";
    const std::string sheetData =
        "<sheetData><row r=\"3\" s=\"9\" customFormat=\"1\"/><row r=\"4\" s=\"8\"/></sheetData>";
    SheetDocument doc;
    ASSERT_TRUE(doc.Load(Worksheet(sheetData, before)));
    struct Case {
        const char* ref;
        std::optional<uint32_t> style;
    } cases[] = {
        {"A3", 9u}, {"C3", 9u},            // row format wins
        {"C4", 7u}, {"A4", std::nullopt},  // row style without customFormat does not count
        {"D7", 7u}, {"E7", std::nullopt},
    };
    // A3 and C3 take row 3's custom format. C4 and D7 fall in B to D and get 7. A4 is column 1 and
    // E7 column 5, outside that range, so both get no style.
    for (const auto& c : cases) ASSERT_TRUE(doc.SetText(Ref(c.ref), "v"));
    SheetDocument again;
    ASSERT_TRUE(again.Load(doc.Serialize()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(again.Read(Ref(c.ref)).style, c.style);
    }
}

TEST(Worksheet, EverythingOutsideTheWrittenRowsStaysByteForByte) {
    const std::string head = "<dimension ref=\"A1:C3\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                             "<cols><col min=\"1\" max=\"3\" width=\"20\" customWidth=\"1\"/></cols>";
    const std::string row1 = "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>";
    const std::string row3 = "<row r=\"3\"><c r=\"C3\"><v>3</v></c><extLst><ext uri=\"x\"/></extLst></row>";
    const std::string tail = "<mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/></mergeCells>"
                             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                             "footer=\"0.3\"/>";
    const std::string original = Worksheet("<sheetData>" + row1 + row3 + "</sheetData>", head, tail);
    SheetDocument doc;
    ASSERT_TRUE(doc.Load(original));
    EXPECT_EQ(doc.Serialize(), original);  // nothing written: nothing changes
    ASSERT_TRUE(doc.SetText(Ref("B2"), "new"));
    ASSERT_TRUE(doc.SetNumber(Ref("A3"), 1));
    // E7 lies beyond the A1:C3 dimension, so the dimension has to grow to A1:E7.
    ASSERT_TRUE(doc.SetText(Ref("E7"), "far"));
    std::string out = doc.Serialize();
    // Row 1 is untouched and stays byte for byte. Row 3 is edited but keeps its extLst after its
    // cells.
    EXPECT_NE(out.find(row1), std::string::npos);
    EXPECT_NE(out.find("<extLst><ext uri=\"x\"/></extLst></row>"), std::string::npos);
    EXPECT_NE(out.find(tail), std::string::npos);
    EXPECT_NE(out.find("<dimension ref=\"A1:E7\"/>"), std::string::npos);
    // Everything before <dimension, the declaration and the worksheet start tag, is unchanged.
    EXPECT_EQ(out.substr(0, out.find("<dimension")), original.substr(0, original.find("<dimension")));
    // A3 goes before the existing C3 in row 3; the new rows 2 and 7 fall between and after the old
    // ones.
    EXPECT_EQ(CellOrder(out), (std::vector<std::string>{"A1", "B2", "A3", "C3", "E7"}));
}

TEST(Worksheet, PrefixedElementsAndImplicitPositions) {
    // Some writers prefix the main namespace and leave r out.
    const std::string prefixed =
        std::string("<x:worksheet xmlns:x=\"") + fixtures::kMain + "\"><x:sheetData>"
        "<x:row><x:c t=\"inlineStr\"><x:is><x:t>one</x:t></x:is></x:c><x:c><x:v>2</x:v></x:c></x:row>"
        "<x:row><x:c><x:v>3</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    SheetDocument doc;
    ASSERT_TRUE(doc.Load(prefixed));
    // A row without r takes the number after the previous row, and a cell without r the column
    // after the previous cell. That makes the second row 2 and its only cell A2.
    EXPECT_EQ(doc.Read(Ref("A1")).text, "one");
    EXPECT_EQ(doc.Read(Ref("B1")).number, 2);
    EXPECT_EQ(doc.Read(Ref("A2")).number, 3);
    // New cells and rows reuse the x: prefix. Text goes in as an inline string with
    // xml:space="preserve", and the new row 4 carries an explicit r.
    ASSERT_TRUE(doc.SetText(Ref("C1"), "three"));
    ASSERT_TRUE(doc.SetText(Ref("A4"), "four"));
    std::string out = doc.Serialize();
    EXPECT_NE(out.find("<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">three</x:t></x:is></x:c>"),
              std::string::npos);
    EXPECT_NE(out.find("<x:row r=\"4\">"), std::string::npos);
    SheetDocument again;
    ASSERT_TRUE(again.Load(out));
    EXPECT_EQ(again.Read(Ref("A1")).text, "one");
    EXPECT_EQ(again.Read(Ref("B1")).number, 2);
    EXPECT_EQ(again.Read(Ref("C1")).text, "three");
    EXPECT_EQ(again.Read(Ref("A2")).number, 3);
    EXPECT_EQ(again.Read(Ref("A4")).text, "four");
}

TEST(Worksheet, RefusedWritesAndDamagedSheets) {
    // A1 is the master of a shared formula over A1:A3 and A2 one of its followers. C1 heads an
    // array over C1:C2, and D1 is a one-cell array.
    const std::string formulas =
        "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A3\" si=\"0\">B1</f><v>0</v></c>"
        "<c r=\"C1\"><f t=\"array\" ref=\"C1:C2\">B1:B2</f><v>0</v></c>"
        "<c r=\"D1\"><f t=\"array\" ref=\"D1\">1</f><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row></sheetData>";
    SheetDocument doc;
    ASSERT_TRUE(doc.Load(Worksheet(formulas)));
    EXPECT_FALSE(doc.SetText(Ref("A1"), "x"));  // master of a shared formula
    EXPECT_FALSE(doc.SetText(Ref("C1"), "x"));  // part of a multi-cell array
    EXPECT_TRUE(doc.SetText(Ref("D1"), "x"));   // a one-cell array may go
    EXPECT_TRUE(doc.SetText(Ref("A2"), "x"));   // a shared formula's follower may go
    // Infinity and NaN have no numeric cell form and are refused.
    EXPECT_FALSE(doc.SetNumber(Ref("B9"), std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(doc.SetNumber(Ref("B9"), std::numeric_limits<double>::quiet_NaN()));

    // Each text must fail to load with a message. The list covers empty input, an unclosed or
    // foreign root, missing sheetData, an unclosed c, row 0, a non-numeric row, a cell whose row
    // differs from its row element, a col inside sheetData, a repeated attribute, an undefined
    // entity and a DOCTYPE declaring an entity.
    const std::string damaged[] = {
        "",
        "<worksheet>",
        "<notasheet xmlns=\"x\"><sheetData/></notasheet>",
        Worksheet(""),  // no sheetData
        Worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>"),
        Worksheet("<sheetData><row r=\"0\"/></sheetData>"),
        Worksheet("<sheetData><row r=\"x\"/></sheetData>"),
        Worksheet("<sheetData><row r=\"2\"><c r=\"A3\"/></row></sheetData>"),
        Worksheet("<sheetData><col/></sheetData>"),
        Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" t=\"n\"/></row></sheetData>"),
        Worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>&bogus;</v></c></row></sheetData>"),
        "<!DOCTYPE x [<!ENTITY e \"boom\">]>" + Worksheet("<sheetData/>"),
    };
    for (const std::string& d : damaged) {
        SCOPED_TRACE(d);
        SheetDocument bad;
        Status s = bad.Load(d);
        EXPECT_FALSE(s);
        EXPECT_FALSE(s.message().empty());
    }
}

// ---------------------------------------------------------------- package

std::string SheetPartOf(const std::string& bytes, const std::string& path) {
    // Uses EXPECT rather than ASSERT, so a failure is recorded and an empty or partial string is
    // still returned.
    zip::Archive a;
    std::string out;
    EXPECT_TRUE(a.Read(bytes));
    EXPECT_TRUE(a.Extract(path, out));
    return out;
}

TEST(Package, FirstWorksheetInWorkbookOrderWithSharedStrings) {
    // String 1 is rich text whose runs join while the rPh phonetic text is dropped. String 2 holds
    // _x000D_, which decodes to CR.
    const std::string shared = std::string("<sst xmlns=\"") + fixtures::kMain + "\" count=\"3\" uniqueCount=\"3\">"
                               "<si><t>标题</t></si><si><r><t>rich </t></r><r><t>text</t></r>"
                               "<rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh></si><si><t>a_x000D_b</t></si></sst>";
    // D1 points at string 9 of three, which reads as the #REF! error. E1 is boolean 1, read as
    // TRUE. G1 exists with only a style.
    const std::string first = Worksheet(
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>9</v></c><c r=\"E1\" t=\"b\"><v>1</v></c>"
        "<c r=\"F1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"G1\" s=\"3\"/></row></sheetData>");
    // The chart sheet comes first in the tab order and sheet2.xml is the first worksheet.
    Book book = Book::Make({{"Chart", "chartsheets/sheet1.xml"}, {"汇总", "worksheets/sheet2.xml"},
                            {"Other", "worksheets/sheet1.xml"}},
                           "", shared);
    // firstSheetXml was empty because the first listed sheet is the chart sheet, which never
    // receives it; the worksheet content is put in here instead.
    book.parts["xl/worksheets/sheet2.xml"] = first;
    Package p;
    ASSERT_TRUE(p.Load(book.Bytes()));
    // Chart sheets are skipped, so the first worksheet is the second tab rather than sheet1.xml.
    EXPECT_EQ(p.firstSheetPath(), "xl/worksheets/sheet2.xml");
    EXPECT_EQ(p.firstSheetName(), "汇总");
    struct Expect {
        const char* ref;
        CellKind kind;
        const char* text;
        bool exists;
    } expect[] = {
        {"A1", CellKind::Text, "标题", true},      {"B1", CellKind::Text, "rich text", true},
        {"C1", CellKind::Text, "a\rb", true},      {"D1", CellKind::Error, "#REF!", true},
        {"E1", CellKind::Boolean, "TRUE", true},   {"F1", CellKind::Error, "#DIV/0!", true},
        {"G1", CellKind::Empty, "", true},         {"H1", CellKind::Empty, "", false},
    };
    for (const auto& e : expect) {
        SCOPED_TRACE(e.ref);
        CellValue v;
        ASSERT_TRUE(p.Read(e.ref, v));
        EXPECT_EQ(v.kind, e.kind);
        EXPECT_EQ(v.text, e.text);
        // H1 has no c element, so it reads as Empty with exists false, unlike G1.
        EXPECT_EQ(v.exists, e.exists);
    }
}

TEST(Package, SavingRewritesOnlyTheSheetAndReadsBack) {
    // A1 has style 2, which must survive the text write.
    Book book = SimpleBook(Worksheet("<sheetData><row r=\"1\"><c r=\"A1\" s=\"2\"><v>1</v></c></row></sheetData>"));
    const std::string original = book.Bytes();
    Package p;
    ASSERT_TRUE(p.Load(original));
    ASSERT_TRUE(p.SetText("A1", "订单汇总表"));
    // Lowercase column letters are accepted; a reference with the row before the column is
    // refused.
    ASSERT_TRUE(p.SetText("b4", "=HYPERLINK(\"http://x\")"));
    ASSERT_TRUE(p.SetNumber("F20", 1234567.25));
    EXPECT_FALSE(p.SetText("4B", "x"));
    std::string saved;
    ASSERT_TRUE(p.Save(saved));

    zip::Archive before, after;
    ASSERT_TRUE(before.Read(original));
    ASSERT_TRUE(after.Read(saved));
    // Entry count and order are kept, and every part except the sheet keeps its compressed bytes
    // unchanged.
    ASSERT_EQ(before.entries().size(), after.entries().size());
    for (size_t i = 0; i < before.entries().size(); ++i) {
        const auto& b = before.entries()[i];
        const auto& a = after.entries()[i];
        EXPECT_EQ(a.name, b.name);
        if (b.name != "xl/worksheets/sheet1.xml") {
            EXPECT_EQ(a.compressed, b.compressed) << b.name;
        }
    }
    Package again;
    ASSERT_TRUE(again.Load(saved));
    EXPECT_EQ(again.Read(Ref("A1")).text, "订单汇总表");
    EXPECT_EQ(again.Read(Ref("A1")).style, 2u);
    EXPECT_EQ(again.Read(Ref("B4")).kind, CellKind::Text);
    EXPECT_EQ(again.Read(Ref("B4")).text, "=HYPERLINK(\"http://x\")");
    // The formula-like text reads back as plain text without a formula.
    EXPECT_FALSE(again.Read(Ref("B4")).hasFormula);
    EXPECT_EQ(again.Read(Ref("F20")).number, 1234567.25);
}

TEST(Package, OverwrittenFormulaDropsTheCalcChainAndAsksForRecalculation) {
    const std::string sheet = Worksheet(
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*2</f><v>2</v></c></row></sheetData>");
    // Writing A1, a plain value, keeps the calc chain; writing B1, which holds a formula, removes
    // it.
    struct Case {
        const char* write;
        bool chainStays;
    } cases[] = {{"A1", true}, {"B1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        // Each run builds a fresh book with a calcPr element and a calc chain.
        Book book = Book::Make({{"S", "worksheets/sheet1.xml"}}, sheet, "", "<calcPr calcId=\"191029\"/>", true);
        Package p;
        ASSERT_TRUE(p.Load(book.Bytes()));
        ASSERT_TRUE(p.SetNumber(c.write, 5));
        std::string saved;
        ASSERT_TRUE(p.Save(saved));
        zip::Archive a;
        ASSERT_TRUE(a.Read(saved));
        EXPECT_EQ(a.Find("xl/calcChain.xml") != nullptr, c.chainStays);
        std::string rels = SheetPartOf(saved, "xl/_rels/workbook.xml.rels");
        std::string types = SheetPartOf(saved, "[Content_Types].xml");
        // When the chain goes, its relationship and content-type override go too, and both
        // rewritten parts stay well formed.
        EXPECT_EQ(rels.find("calcChain") != std::string::npos, c.chainStays);
        EXPECT_EQ(types.find("calcChain") != std::string::npos, c.chainStays);
        EXPECT_TRUE(xml::CheckWellFormed(rels));
        EXPECT_TRUE(xml::CheckWellFormed(types));
        std::string wb = SheetPartOf(saved, "xl/workbook.xml");
        // Both writes set fullCalcOnLoad on the existing calcPr and keep its calcId.
        EXPECT_NE(wb.find("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"), std::string::npos) << wb;
        Package again;
        EXPECT_TRUE(again.Load(saved));
    }
    // Without a calcPr element one is placed after the sheets.
    Book book = Book::Make({{"S", "worksheets/sheet1.xml"}}, sheet, "", "<definedNames/>");
    Package p;
    ASSERT_TRUE(p.Load(book.Bytes()));
    ASSERT_TRUE(p.SetNumber("A1", 5));
    std::string saved;
    ASSERT_TRUE(p.Save(saved));
    // The new calcPr goes after definedNames, which itself follows the sheets.
    EXPECT_NE(SheetPartOf(saved, "xl/workbook.xml").find("</sheets><definedNames/><calcPr fullCalcOnLoad=\"1\"/>"),
              std::string::npos);
}

TEST(Package, DamagedWorkbooksFailWithAMessage) {
    // without erases one part and with replaces one, each starting from a valid one-sheet book.
    auto without = [](const char* part) {
        Book b = SimpleBook(Worksheet("<sheetData/>"));
        b.parts.erase(part);
        return b.Bytes();
    };
    auto with = [](const char* part, const std::string& content) {
        Book b = SimpleBook(Worksheet("<sheetData/>"));
        b.parts[part] = content;
        return b.Bytes();
    };
    // The last case's package relationship points above the package root. That target resolves to
    // no part, so Load has to fail.
    const std::pair<const char*, std::string> cases[] = {
        {"not a zip", "just some text, certainly no workbook"},
        {"no content types", without("[Content_Types].xml")},
        {"no package rels", without("_rels/.rels")},
        {"no workbook", without("xl/workbook.xml")},
        {"no workbook rels", without("xl/_rels/workbook.xml.rels")},
        {"no sheet part", without("xl/worksheets/sheet1.xml")},
        {"broken workbook", with("xl/workbook.xml", "<workbook><sheets>")},
        {"no sheets", with("xl/workbook.xml", std::string("<workbook xmlns=\"") + fixtures::kMain + "\"/>")},
        {"broken sheet", with("xl/worksheets/sheet1.xml", "<worksheet><sheetData></worksheet>")},
        {"escaping target", with("_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" "
                                                "Target=\"../../etc/workbook.xml\"/></Relationships>")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Package p;
        Status s = p.Load(bytes);
        EXPECT_FALSE(s);
        EXPECT_FALSE(s.message().empty());
    }
}

TEST(Package, RelationshipTargets) {
    // The relationship part lives in a _rels folder beside its source, named after the source with
    // .rels appended.
    EXPECT_EQ(RelsPathOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(RelsPathOf("workbook.xml"), "_rels/workbook.xml.rels");
    // Targets resolve against the source's folder. A leading slash starts from the package root,
    // .. climbs one folder and . is dropped.
    EXPECT_EQ(ResolveTarget("xl/workbook.xml", "worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(ResolveTarget("xl/workbook.xml", "/xl/worksheets/sheet1.xml"), "xl/worksheets/sheet1.xml");
    EXPECT_EQ(ResolveTarget("xl/workbook.xml", "../customXml/item.xml"), "customXml/item.xml");
    EXPECT_EQ(ResolveTarget("xl/workbook.xml", "./a/./b.xml"), "xl/a/b.xml");
    EXPECT_EQ(ResolveTarget("", "xl/workbook.xml"), "xl/workbook.xml");
    // From xl/, two .. steps climb above the root, which yields an empty path.
    EXPECT_EQ(ResolveTarget("xl/workbook.xml", "../../x.xml"), "");
}

}  // namespace
