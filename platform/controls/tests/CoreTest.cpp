// The portable cores of the controls: grid model, input rules, calendar,
// tab and tree models, skin descriptions.
#include <gtest/gtest.h>

#include "platform/controls/core/CalendarMath.h"
#include "platform/controls/core/GridModel.h"
#include "platform/controls/core/PageTabModel.h"
#include "platform/controls/core/SkinIni.h"
#include "platform/controls/core/TextRules.h"
#include "platform/controls/core/TreeModel.h"

using namespace tavrin::controls;

namespace {

GridModel ThreeColumns() {
    GridModel g;
    g.SetColumns(4, L"ID,名称,备注,id", L"30,100,150,0", L"2,0,1,0");
    return g;
}

TEST(GridModel, RowTextSplitsAtCommasAndCellListsKeepThem) {
    GridModel g = ThreeColumns();
    g.AddRowText(L",纸,a,7");
    g.AddRow({L"", L"铜版纸", L"大,小", L"8"});
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.CellText(0, 2), L"a");
    EXPECT_EQ(g.CellText(1, 2), L"大,小");
    EXPECT_EQ(g.CellText(1, 3), L"8");
    EXPECT_EQ(g.CellText(1, 0), L"2");  // serial column
    g.SetCell(0, 2, L"x,y,z");
    EXPECT_EQ(g.CellText(0, 2), L"x,y,z");
    EXPECT_EQ(g.CellText(0, 3), L"7");
    g.SetRowText(1, L"新,值,9");
    EXPECT_EQ(g.RowCells(1), (std::vector<std::wstring>{L"", L"新", L"值", L"9"}));
}

TEST(GridModel, InsertAfterARowAndAppendOtherwise) {
    struct Case {
        std::optional<long> after;
        long expectAt;
    } cases[] = {{std::nullopt, 3}, {0, 1}, {2, 3}, {7, 3}, {-1, 3}};
    for (const auto& c : cases) {
        GridModel g = ThreeColumns();
        for (int i = 0; i < 3; ++i) g.AddRowText(L"," + std::to_wstring(i));
        long at = g.AddRowText(L",new", c.after);
        EXPECT_EQ(at, c.expectAt);
        EXPECT_EQ(g.CellText(c.expectAt, 1), L"new");
        EXPECT_EQ(g.RowCount(), 4);
    }
}

TEST(GridModel, TicksSelectDeleteAndKeepTheCurrentRowOnItsRow) {
    GridModel g = ThreeColumns();
    for (int i = 0; i < 5; ++i) g.AddRowText(L"," + std::to_wstring(i));
    g.SelectRow(1, true);
    g.SelectRow(3, true);
    g.SetCurrentRow(4);
    EXPECT_EQ(g.GetSelectedRows(), L"1,3");
    EXPECT_TRUE(g.IsRowSelected(3));
    EXPECT_FALSE(g.IsRowSelected(9));
    g.DeleteSelectedRows();
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.GetSelectedRows(), L"");
    EXPECT_EQ(g.CurrentRow(), 2);
    EXPECT_EQ(g.CellText(g.CurrentRow(), 1), L"4");
    g.SelectAllRows(1);
    EXPECT_EQ(g.GetSelectedRows(), L"0,1,2");
    g.SelectAllRows(0);
    EXPECT_EQ(g.GetSelectedRows(), L"");
}

TEST(GridModel, ColumnsComeFromTheCaptionsWhateverTheCount) {
    GridModel g;
    g.SetColumns(10, L"ID,名称", L"30,120", L"2,1");
    EXPECT_EQ(g.ColumnCount(), 2u);
    EXPECT_EQ(g.RequestedColumnCount(), 10);
    EXPECT_EQ(g.Column(1).width, 120);
    EXPECT_EQ(g.Column(1).align, 1);
    g.SetEditableColumns(L"1, 4,x,0");
    EXPECT_TRUE(g.IsEditable(1));
    EXPECT_FALSE(g.IsEditable(4));  // no such column
    EXPECT_FALSE(g.IsEditable(0));
}

struct RuleCase {
    const wchar_t* accept;
    const wchar_t* leading;
    const wchar_t* trailing;
    double maxValue;
    const wchar_t* before;
    const wchar_t* typed;
    const wchar_t* after;
};

TEST(TextRules, TypingKeepsTheRules) {
    const RuleCase cases[] = {
        {L"n", L"", L"", 0, L"12", L"3a4", L"1234"},
        {L"n.", L"n\\0", L"(.),n\\0,n\\0", 0, L"", L".5", L"0.5"},
        {L"n.", L"n\\0", L"(.),n\\0,n\\0", 0, L"12", L".345", L"12.34"},
        {L"n.", L"", L"", 0, L"1.5", L".", L"1.5"},
        {L"n-", L"", L"", 0, L"", L"-3-", L"-3-"},
        {L"n-", L"", L"", 0, L"", L"021-5555x", L"021-5555"},
        {L"*", L"", L"", 0, L"", L"客户,名", L"客户,名"},
        {L"n", L"n\\2,n\\0,n\\1,n\\0,(-),n\\0,n\\1,(-),n\\0,n\\1", L"", 0, L"", L"20100503", L"2010-05-03"},
        {L"n", L"n\\2,n\\0,n\\1,n\\0,(-),n\\0,n\\1,(-),n\\0,n\\1", L"", 0, L"2010-05-03", L"1", L"2010-05-03"},
        {L"n", L"", L"", 32767, L"3276", L"78", L"32767"},
    };
    for (const auto& c : cases) {
        TextRules r;
        r.accept = c.accept;
        r.leading = c.leading;
        r.trailing = c.trailing;
        r.maxValue = c.maxValue;
        std::wstring before = c.before;
        TypingResult t = ApplyTyping(r, before, before.size(), before.size(), c.typed);
        EXPECT_EQ(t.text, c.after) << "typing " << std::wstring(c.typed).size() << " chars into a box with " << c.accept;
    }
}

// The rules (accept, leading, trailing) of the program's kinds of box.
const wchar_t* const money[] = {L"n.", L"n\\0", L"(.),n\\0,n\\0"};
const wchar_t* const date[] = {L"n", L"n\\2,n\\0,n\\1,n\\0,(-),n\\0,n\\1,(-),n\\0,n\\1", L""};
const wchar_t* const count[] = {L"n", L"n\\0", L""};
const wchar_t* const any[] = {L"*", L"", L""};
const wchar_t* const tel[] = {L"n-", L"", L""};

TextRules RulesOf(const wchar_t* const* rules) {
    TextRules r;
    r.accept = rules[0];
    r.leading = rules[1];
    r.trailing = rules[2];
    return r;
}

TEST(TextRules, TheRegionsDecimalMarkTypesThePointAndRefusedCharactersAreCounted) {
    const struct {
        const wchar_t* const* rules;
        wchar_t mark;
        const wchar_t* typed;
        const wchar_t* after;
        size_t refused;
    } cases[] = {
        {money, L',', L"2,5", L"2.5", 0},
        {money, L',', L"1.234,50", L"1.23", 4},  // a third decimal and a second point: heard, not taken
        {money, L'.', L"2,5", L"2,5", 0},        // where the mark is ".", a comma is kept for the form to judge
        {money, L'.', L"2.5", L"2.5", 0},
        {count, L',', L"1,5", L"15", 1},  // a count takes no point in any region
        {count, L'.', L"1.5", L"15", 1},
        {any, L',', L"2,5", L"2,5", 0},  // a text box keeps its commas
        {tel, L',', L"021-5,5", L"021-55", 1},
        {date, L'.', L"20100503", L"2010-05-03", 0},  // the filled-in dashes refuse nothing
        {count, L'.', L"3\r\n4", L"34", 2},           // line breaks typed are refused and heard, never skipped
    };
    for (const auto& c : cases) {
        TextRules r = RulesOf(c.rules);
        r.decimalMark = c.mark;
        TypingResult t = ApplyTyping(r, L"", 0, 0, c.typed);
        EXPECT_EQ(t.text, c.after) << "rule " << c.rules[0] << ", mark " << static_cast<char>(c.mark) << ", typed " << c.typed;
        EXPECT_EQ(t.refused, c.refused) << "rule " << c.rules[0] << ", typed " << c.typed;
    }
    TextRules r;
    r.accept = L"n.";
    EXPECT_TRUE(TakesDecimalPoint(r));
    for (const wchar_t* accept : {L"n", L"*", L"n.*", L"", L"n-"}) {
        r.accept = accept;
        EXPECT_FALSE(TakesDecimalPoint(r)) << accept;
    }
}

// A count box: digits, and every mark a number may be written with kept as
// typed wherever it stands, so the form reads 10,5 and refuses it rather than
// the box turning it into 105.
TEST(TextRules, ACountBoxKeepsTheMarksANumberIsWrittenWith) {
    const struct {
        wchar_t decimal, group;
        const wchar_t* typed;
        const wchar_t* after;
        size_t refused;
    } cases[] = {
        {L',', L'.', L"10,5", L"10,5", 0},
        {L',', L'.', L"1.234", L"1.234", 0},
        {L',', L' ', L"10.5", L"10.5", 0},   // not this region's mark, but no 105 either
        {L',', L' ', L"1 234", L"1 234", 0},
        {L'.', L',', L"10.5", L"10.5", 0},
        {L'.', L',', L"10,5", L"10,5", 0},
        {L'.', L',', L",5", L",5", 0},        // a leading mark stays, the first-digit template notwithstanding
        {L'.', L',', L"10。5", L"10.5", 0},  // a Chinese input method's full stop, as the plain one
        {L'.', L',', L"10．5，0", L"10.5,0", 0},
        {L'.', L',', L"1a0", L"10", 1},       // a letter is no mark: refused and heard
        {L'.', L',', L"1 0", L"10", 1},       // nor is a blank where it groups nothing
        {L'.', L',', L"-3", L"3", 1},
    };
    for (const auto& c : cases) {
        TextRules r = RulesOf(count);
        r.decimalMark = c.decimal;
        r.groupMark = c.group;
        r.holdsCount = true;
        TypingResult t = ApplyTyping(r, L"", 0, 0, c.typed);
        EXPECT_EQ(t.text, c.after) << "typed " << c.typed << " with decimal " << static_cast<char>(c.decimal);
        EXPECT_EQ(t.refused, c.refused) << "typed " << c.typed;
        // The same text pasted goes in whole, or not at all.
        TypingResult p = ApplyPaste(r, L"", 0, 0, c.typed);
        EXPECT_EQ(p.text, c.refused == 0 ? std::wstring(c.after) : std::wstring()) << "pasted " << c.typed;
    }
    // The keypad's decimal key types the region's mark into a count box, the point into a money box.
    TextRules count;
    count.accept = L"n";
    count.decimalMark = L',';
    count.holdsCount = true;
    EXPECT_EQ(TypedCharacter(count, L'.', true), L',');
    EXPECT_EQ(TypedCharacter(count, L'.', false), L'.');
    TextRules money;
    money.accept = L"n.";
    money.decimalMark = L',';
    EXPECT_EQ(TypedCharacter(money, L',', true), L'.');
    EXPECT_EQ(TypedCharacter(money, L',', false), L'.');
    TextRules digits;
    digits.accept = L"n";
    digits.decimalMark = L',';
    EXPECT_EQ(TypedCharacter(digits, L',', true), L',');  // a box that holds no count: the rules refuse it
}

// An input method in full-width mode types "１０": every box that takes digits
// takes them, and its marks, as the plain ones, typed or pasted, without a beep.
TEST(TextRules, FullWidthDigitsAndMarksGoInAsThePlainOnes) {
    const struct {
        const wchar_t* const* rules;
        bool holdsCount;
        wchar_t decimal;
        const wchar_t* typed;
        const wchar_t* after;
    } cases[] = {
        {count, true, L'.', L"１０", L"10"},
        {count, true, L',', L"１０，０００", L"10,000"},  // kept for the form to refuse, as typed plain
        {count, true, L'.', L"１０。５", L"10.5"},
        {count, false, L'.', L"４２", L"42"},
        {money, false, L'.', L"１２．５", L"12.5"},
        {money, false, L'.', L"１２。５", L"12.5"},
        {money, false, L',', L"２，５", L"2.5"},  // the region's decimal mark, full-width, types the point
        {date, false, L'.', L"２０１００５０３", L"2010-05-03"},
        {any, false, L'.', L"１０号", L"１０号"},  // a box for any text keeps what was typed
    };
    for (const auto& c : cases) {
        TextRules r = RulesOf(c.rules);
        r.decimalMark = c.decimal;
        r.groupMark = c.decimal == L',' ? L'.' : L',';
        r.holdsCount = c.holdsCount;
        const TypingResult t = ApplyTyping(r, L"", 0, 0, c.typed);
        EXPECT_EQ(t.text, c.after) << "typed " << c.typed;
        EXPECT_EQ(t.refused, 0u) << "typed " << c.typed;
        EXPECT_EQ(ApplyPaste(r, L"", 0, 0, c.typed).text, c.after) << "pasted " << c.typed;
    }
}

// A paste is all or nothing: two cells copied from a spreadsheet column do not
// run together, and nothing the rules refuse is dropped from it quietly.
TEST(TextRules, APasteWithALineBreakOrARefusedCharacterIsRefusedWhole) {
    const struct {
        const wchar_t* const* rules;
        const wchar_t* before;
        const wchar_t* pasted;
        const wchar_t* after;
        size_t refused;
    } cases[] = {
        {count, L"", L"3\r\n4", L"", 1},
        {count, L"7", L"3\n4", L"7", 1},
        {money, L"", L"1.5\r\n2", L"", 1},
        {any, L"备注", L"第一行\r\n第二行", L"备注", 1},
        {count, L"", L"25\r\n", L"25", 0},      // the line end after one copied cell is no part of it
        {count, L"", L"25\n", L"25", 0},
        {count, L"", L"25\r\n\r\n", L"", 1},  // two are an empty second cell
        {count, L"", L"\r\n", L"", 0},
        {count, L"", L"1.5", L"", 1},
        {money, L"", L"2.345", L"", 1},
        {money, L"", L"2.34", L"2.34", 0},
        {date, L"", L"20100503", L"2010-05-03", 0},
        {date, L"", L"2010050399", L"", 1},
        {any, L"ab", L"客户,1.5", L"ab客户,1.5", 0},
    };
    for (const auto& c : cases) {
        const TextRules r = RulesOf(c.rules);
        const std::wstring before = c.before;
        TypingResult t = ApplyPaste(r, before, before.size(), before.size(), c.pasted);
        EXPECT_EQ(t.text, std::wstring(c.refused ? c.before : c.after)) << "pasted into a box with " << c.rules[0];
        EXPECT_EQ(t.refused, c.refused) << "pasted into a box with " << c.rules[0];
        EXPECT_EQ(t.changed, t.text != before);
    }
    // A paste over a selection replaces it, the caret after what went in.
    TextRules r;
    r.accept = L"n";
    TypingResult t = ApplyPaste(r, L"12345", 1, 4, L"09");
    EXPECT_EQ(t.text, L"1095");
    EXPECT_EQ(t.caret, 3u);
}

TEST(TextRules, RefusedTypingLeavesTheSelectionAndLimitsCount) {
    TextRules r;
    r.accept = L"n";
    TypingResult t = ApplyTyping(r, L"123", 0, 3, L"x");
    EXPECT_EQ(t.text, L"123");
    EXPECT_FALSE(t.changed);
    t = ApplyTyping(r, L"123", 0, 3, L"9");
    EXPECT_EQ(t.text, L"9");
    r.maxCount = 4;
    t = ApplyTyping(r, L"123", 3, 3, L"456");
    EXPECT_EQ(t.text, L"1234");
    EXPECT_FALSE(RulesAllow(r, L"12a"));
}

// A key the rules take ends the selection it was typed over, whether or not
// it changed the text: the caret stands after it, so "0" typed over a
// selected "0" leaves the ".35" that follows to go in after it.
TEST(TextRules, AKeyTakenOverASelectionIsTakenEvenWhereTheTextStaysTheSame) {
    const struct {
        const wchar_t* const* rules;
        const wchar_t* before;
        size_t selStart, selEnd;
        const wchar_t* typed;
        const wchar_t* after;
        size_t caret;
        bool taken, changed;
    } cases[] = {
        {money, L"0", 0, 1, L"0", L"0", 1, true, false},
        {money, L"1", 0, 1, L"1", L"1", 1, true, false},
        {count, L"1", 0, 1, L"1", L"1", 1, true, false},
        {date, L"2024-05-1", 8, 9, L"1", L"2024-05-1", 9, true, false},
        {money, L"0", 0, 1, L"5", L"5", 1, true, true},
        {money, L"0", 0, 1, L"x", L"0", 1, false, false},  // refused: the selection stays
        {money, L"1.25", 0, 4, L".", L"0.", 2, true, true},
    };
    for (const auto& c : cases) {
        const TypingResult t = ApplyTyping(RulesOf(c.rules), c.before, c.selStart, c.selEnd, c.typed);
        EXPECT_EQ(t.text, c.after) << "typed " << c.typed << " over " << c.before;
        EXPECT_EQ(t.caret, c.caret) << "typed " << c.typed << " over " << c.before;
        EXPECT_EQ(t.taken, c.taken) << "typed " << c.typed << " over " << c.before;
        EXPECT_EQ(t.changed, c.changed) << "typed " << c.typed << " over " << c.before;
    }
    // A paste of the selected text itself is taken alike; one the rules refuse is not.
    TypingResult p = ApplyPaste(RulesOf(money), L"0", 0, 1, L"0");
    EXPECT_TRUE(p.taken);
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.caret, 1u);
    p = ApplyPaste(RulesOf(money), L"0", 0, 1, L"0.345");
    EXPECT_FALSE(p.taken);
    EXPECT_EQ(p.text, L"0");
}

// A decimal mark typed where a money box wants a digit first is the clerk's
// "0" and the mark, in the region's mark, over an empty box or a selection:
// the digits after it never make a number a hundred times larger.
TEST(TextRules, AMarkWhereADigitMustComeFirstIsTakenAsZeroAndThePoint) {
    const struct {
        wchar_t decimal;
        const wchar_t* before;
        size_t selStart, selEnd;
        const wchar_t* typed;
        const wchar_t* after;
    } cases[] = {
        {L'.', L"", 0, 0, L".35", L"0.35"},
        {L'.', L"0", 0, 1, L".35", L"0.35"},
        {L'.', L"0.00", 0, 4, L".35", L"0.35"},
        {L'.', L"2.35", 0, 4, L".5", L"0.5"},
        {L'.', L"5", 0, 0, L".", L"0.5"},
        {L',', L"", 0, 0, L",5", L"0.5"},
        {L',', L"0.35", 0, 4, L",5", L"0.5"},
        {L'.', L"12", 2, 2, L".5", L"12.5"},  // after a digit the point is just the point
        {L'.', L"0.5", 0, 0, L".", L"0.5"},   // a second point stays refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed " << c.typed << " over [" << c.selStart << "," << c.selEnd << ") of "
                                        << c.before << ", decimal mark " << static_cast<char>(c.decimal));
        TextRules r = RulesOf(money);
        r.decimalMark = c.decimal;
        r.groupMark = c.decimal == L',' ? L'.' : L',';
        const TypingResult t = ApplyTyping(r, c.before, c.selStart, c.selEnd, c.typed);
        EXPECT_EQ(t.text, c.after);
        EXPECT_EQ(t.refused, std::wstring(c.after) == c.before ? 1u : 0u);
    }
}

// A mark a money box does not take as its point (the comma where the region's
// mark is the point, the region's group mark) stays as typed, by key or
// paste, so that 1,5 is shown as 1,5 for the save to read or refuse naming
// the box, never 15.
TEST(TextRules, AMoneyBoxKeepsAMarkItDoesNotTakeAsThePointAsTyped) {
    const struct {
        wchar_t decimal, group;
        const wchar_t* typed;
        const wchar_t* after;  // typed, and pasted
    } cases[] = {
        {L'.', L',', L"1,5", L"1,5"},  {L'.', L',', L",5", L",5"},   {L'.', L',', L"1,234.56", L"1,234.56"},
        {L'.', L',', L"1，5", L"1,5"}, {L',', L'.', L"1,5", L"1.5"}, {L',', L' ', L"1 500,25", L"1 500.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " over a selected 2.35, decimal mark "
                                        << static_cast<char>(c.decimal));
        TextRules r = RulesOf(money);
        r.decimalMark = c.decimal;
        r.groupMark = c.group;
        const TypingResult t = ApplyTyping(r, L"2.35", 0, 4, c.typed);
        EXPECT_EQ(t.text, c.after);
        EXPECT_EQ(t.refused, 0u);
        EXPECT_EQ(ApplyPaste(r, L"2.35", 0, 4, c.typed).text, c.after);
    }
    // Letters are no marks: refused, typed or pasted.
    const TypingResult t = ApplyTyping(RulesOf(money), L"2.35", 0, 4, L"abc");
    EXPECT_EQ(t.text, L"2.35");
    EXPECT_EQ(t.refused, 3u);
    EXPECT_EQ(ApplyPaste(RulesOf(money), L"2.35", 0, 4, L"abc").refused, 1u);
    EXPECT_FALSE(KeepsAsTyped(RulesOf(money), L'.'));
    EXPECT_FALSE(KeepsAsTyped(RulesOf(any), L','));
}

// A part of a date selected and typed over is replaced as any selection is,
// the dashes staying where the box puts them; what it then holds is the
// save's to check.
TEST(TextRules, KeysOverASelectedPartOfADateReplaceThatPart) {
    const struct {
        size_t selStart, selEnd;
        const wchar_t* typed;
        const wchar_t* after;
    } cases[] = {
        {5, 7, L"03", L"2025-03-15"},    // the month
        {0, 4, L"2024", L"2024-01-15"},  // the year
        {8, 10, L"28", L"2025-01-28"},   // the day
        {4, 7, L"03", L"2025-03-15"},    // the month with the dash before it
        {5, 7, L"1", L"2025-11-15"},     // the month's first place; its second is still selected
        {0, 10, L"20240229", L"2024-02-29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " over [" << c.selStart << "," << c.selEnd << ")");
        const TypingResult t = ApplyTyping(RulesOf(date), L"2025-01-15", c.selStart, c.selEnd, c.typed);
        EXPECT_EQ(t.text, c.after);
        EXPECT_EQ(t.refused, 0u);
        EXPECT_EQ(ApplyPaste(RulesOf(date), L"2025-01-15", c.selStart, c.selEnd, c.typed).text, c.after);
    }
    // One key over the month: its first place taken, the second left selected for the next key.
    TypingResult t = ApplyTyping(RulesOf(date), L"2025-01-15", 5, 7, L"0");
    EXPECT_EQ(t.text, L"2025-01-15");
    EXPECT_TRUE(t.taken);
    EXPECT_EQ(t.caret, 6u);
    EXPECT_EQ(t.selectionEnd, 7u);
    t = ApplyTyping(RulesOf(date), L"2025-01-15", t.caret, t.selectionEnd, L"3");
    EXPECT_EQ(t.text, L"2025-03-15");
    EXPECT_EQ(t.caret, t.selectionEnd);
    // A letter over the month is refused, the selection kept.
    t = ApplyTyping(RulesOf(date), L"2025-01-15", 5, 7, L"x");
    EXPECT_EQ(t.text, L"2025-01-15");
    EXPECT_EQ(t.refused, 1u);
    EXPECT_FALSE(t.taken);
}

TEST(CalendarMath, MonthsLeapYearsAndGrids) {
    EXPECT_EQ(DaysInMonth(2012, 2), 29);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2010, 4), 30);
    EXPECT_EQ(DayOfWeek(2010, 5, 3), 1);  // a Monday
    EXPECT_EQ(DayOfWeek(2050, 12, 31), 6);
    auto grid = MonthGrid(2010, 5);  // 1 May 2010 was a Saturday
    EXPECT_FALSE(grid[5].inMonth);
    EXPECT_EQ(grid[6].date, (SimpleDate{2010, 5, 1}));
    EXPECT_EQ(grid[8].date, (SimpleDate{2010, 5, 3}));
    EXPECT_EQ(grid[0].date, (SimpleDate{2010, 4, 25}));
    EXPECT_EQ(AddMonths({2010, 1, 31}, 1, 2010, 2050), (SimpleDate{2010, 2, 28}));
    EXPECT_EQ(AddMonths({2010, 1, 15}, -1, 2010, 2050), (SimpleDate{2010, 1, 15}));
    EXPECT_EQ(AddMonths({2050, 12, 1}, 12, 2010, 2050), (SimpleDate{2050, 12, 1}));
    EXPECT_EQ(ClampDate({2009, 13, 40}, 2010, 2050), (SimpleDate{2010, 12, 31}));
}

TEST(TabModel, KeysInfoAndTheCurrentTabAfterRemoval) {
    TabModel t;
    t.Add(L"tavrin", L"tavrin");
    t.Add(L"订单管理", L"BillMsFrm");
    t.Add(L"客户管理", L"CustomMsFrm");
    EXPECT_EQ(t.Info(L"count", 0, -1), L"3");
    EXPECT_EQ(t.Info(L"key", 1, -1), L"BillMsFrm");
    EXPECT_EQ(t.Info(L"caption", 2, -1), L"客户管理");
    EXPECT_EQ(t.Info(L"key", 3, -1), L"");
    EXPECT_EQ(t.Info(L"hotkey", 0, 1), L"BillMsFrm");
    EXPECT_EQ(t.IndexOf(L"billmsfrm"), -1);  // keys compare exactly
    t.Activate(1);
    t.Remove(0);
    EXPECT_EQ(t.Active(), 0);
    EXPECT_EQ(t.At(t.Active())->key, L"BillMsFrm");
    t.Remove(0);
    EXPECT_EQ(t.At(t.Active())->key, L"CustomMsFrm");
}

TEST(TreeModel, NumbersPathsFieldsAndRemoval) {
    TreeModel m;
    long home = m.AddNode(L"Home", L"", 0, L"home", false);
    long pc = m.AddNode(L"我的电脑", L"", home, L"Computer", false);
    long c = m.AddNode(L"系统盘 (C:)", L"C:", pc, L"4", true);
    long win = m.AddNode(L"Windows", L"Windows", c, L"0", true, L"1");
    long sys = m.AddNode(L"System32", L"System32", win, L"0", false, L"1");
    EXPECT_EQ(home, 1);
    EXPECT_EQ(pc, 2);
    EXPECT_EQ(m.Path(sys), L"C:\\Windows\\System32");
    EXPECT_EQ(m.Path(pc), L"");
    EXPECT_EQ(m.GetData(c, 13), L"True");
    EXPECT_EQ(m.GetData(c, 4), std::to_wstring(win));
    EXPECT_EQ(m.GetData(win, 7), L"-1");
    EXPECT_EQ(m.GetData(win, 14), L"1");
    EXPECT_EQ(m.GetData(c, 9), L"1");
    m.SetData(c, L"0", 13);
    EXPECT_EQ(m.GetData(c, 13), L"0");
    m.Select(sys);
    m.Remove(win);
    EXPECT_FALSE(m.Exists(sys));
    EXPECT_EQ(m.Selected(), -1);
    EXPECT_EQ(m.GetData(c, 4), L"-1");
    EXPECT_EQ(m.AddNode(L"new", L"new", c, L"0", false), 6);  // numbers are not reused
}

TEST(SkinIni, SectionsKeysColoursAndBadLines) {
    SkinIni ini;
    ini.Parse("\xEF\xBB\xBF; comment\n[Tip]\nBack = #FF8000\nsize=12\nbroken line\ncolor2=10,20,30\nbad=#12\n");
    EXPECT_EQ(ini.GetColor(L"tip", L"back", 0), 0x0080FFu);
    EXPECT_EQ(ini.GetColor(L"TIP", L"color2", 0), 0x1E140Au);
    EXPECT_EQ(ini.GetColor(L"tip", L"bad", 7), 7u);
    EXPECT_EQ(ini.GetInt(L"tip", L"size", 0), 12);
    EXPECT_EQ(ini.Get(L"none", L"x", L"dflt"), L"dflt");
}

}  // namespace
