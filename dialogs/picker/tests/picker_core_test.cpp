// The item picker's portable core: which statements it runs, how it reads the column
// spec, the text of a listed row and the answer of a chosen row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/picker/PickerCore.h"

namespace {

using namespace tavrin::dialogs;

// Exact program statements run, trimmed of spaces and tabs; anything with extra text, other case
// or another table is refused.
TEST(PickerCore, RunsOnlyTheProgramsOwnPickLists) {
    struct Case {
        const wchar_t* param;
        const wchar_t* runs;  // nullptr: refused
    } cases[] = {
        {L"select s_name,s_tel from tcustom", L"select s_name,s_tel from tcustom"},
        {L"  select s_name,s_type,n_stock from tstuff \t", L"select s_name,s_type,n_stock from tstuff"},
        {L"select s_no,s_corp,s_cargoname from tbill", L"select s_no,s_corp,s_cargoname from tbill"},
        {L"select s_name,s_tel from tcustom; delete from tcustom", nullptr},
        {L"delete from tcustom", nullptr},
        {L"select s_name,s_tel from tcustom where 1=1", nullptr},
        {L"SELECT s_name,s_tel FROM tcustom", nullptr},
        {L"select * from toperator", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.param)));
        auto got = ProgramPickStatement(c.param);
        if (c.runs) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.runs);
        } else {
            EXPECT_FALSE(got.has_value());
        }
    }
    EXPECT_TRUE(IsEmptyPick(L"  \t "));
    EXPECT_TRUE(IsEmptyPick(L""));
    EXPECT_FALSE(IsEmptyPick(L"x"));
    // Blank text is not a program statement; the form checks IsEmptyPick first, so blank means an
    // empty list rather than a refusal.
    EXPECT_FALSE(ProgramPickStatement(L"   ").has_value());
}

// Only a plain number up to 32767 survives, with blanks around it trimmed; 32768, -5, abc, an
// empty width and an item without "/" all give width 0.
TEST(PickerCore, ColumnSpecGivesCaptionsAndWidthsInOrder) {
    struct Case {
        const wchar_t* spec;
        std::vector<std::pair<std::wstring, int16_t>> columns;
    } cases[] = {
        {L"单位名/100,电话/100", {{L"单位名", 100}, {L"电话", 100}}},
        {L"材料名称/100,规格/80,库存/60", {{L"材料名称", 100}, {L"规格", 80}, {L"库存", 60}}},
        {L"名/ 40 ", {{L"名", 40}}},
        {L"宽/32767,超/32768,负/-5,字/abc,空/,无", {{L"宽", 32767}, {L"超", 0}, {L"负", 0}, {L"字", 0}, {L"空", 0}, {L"无", 0}}},
        {L"", {}},
    };
    // Each parsed column is flattened to a caption/width pair so the whole list compares in one
    // check.
    for (const Case& c : cases) {
        std::vector<std::pair<std::wstring, int16_t>> got;
        for (const PickColumn& p : ParseColumnSpec(c.spec)) got.emplace_back(p.caption, p.width);
        EXPECT_EQ(got, c.columns);
    }
}

// Row text comes from the values in column order, padded or cut to count; the answer is everything
// before the first comma.
TEST(PickerCore, RowTextJoinsTheListedColumnsAndTheAnswerIsTheFirstField) {
    EXPECT_EQ(PickRowText({L"华印包装", L"01062345678", L"extra"}, 2), L"华印包装,01062345678");
    EXPECT_EQ(PickRowText({L"a"}, 3), L"a,,");  // fewer values than columns: empty texts
    EXPECT_EQ(PickRowText({L"a", L"b"}, 0), L"a");  // no column spec: the first value
    // With no values, two columns still give one separator between two empty texts.
    EXPECT_EQ(PickRowText({}, 2), L",");
    EXPECT_EQ(FirstField(L"光明日报社,020,8888"), L"光明日报社");
    EXPECT_EQ(FirstField(L"no comma"), L"no comma");
    // A leading comma makes the first field empty.
    EXPECT_EQ(FirstField(L",later"), L"");
    EXPECT_EQ(FirstField(L""), L"");
}

TEST(PickerCore, ViewMenuKeysAndPictures) {
    EXPECT_EQ(ViewOfMenuKey(L"Large"), PickView::LargeIcons);
    EXPECT_EQ(ViewOfMenuKey(L"List"), PickView::List);
    EXPECT_EQ(ViewOfMenuKey(L"Ditail"), PickView::Details);
    // Keys are matched exactly: the usual spelling and lower case map to nothing.
    EXPECT_EQ(ViewOfMenuKey(L"Detail"), PickView::None);
    EXPECT_EQ(ViewOfMenuKey(L"large"), PickView::None);
    const auto& files = PickerPictureFiles();
    // The picture numbers are 1-based indexes into this list.
    ASSERT_EQ(files.size(), 14u);
    // With the callers' numbers 1 and 2, rows show map0 and the chosen row map1.
    EXPECT_EQ(files[kPickRowPicture - 1], L"Skin\\ask\\map0.bmp");
    EXPECT_EQ(files[kPickChosenPicture - 1], L"Skin\\ask\\map1.bmp");
}

}  // namespace
