// The text box typed into like a user: rules, mask, lock and Change.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>

#include "platform/controls/Controls.h"
#include "platform/controls/tests/TestSupport.h"

using namespace tavrin::controls;
using namespace tavrin::controls::test;

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildSkins();
        form = std::make_unique<Form>(L"TextHost");
        form->Show();
    }
    void TearDown() override { form->Unload(); }
    TavrinText& Box(const wchar_t* accept, const wchar_t* lead = L"", const wchar_t* tail = L"") {
        auto& t = form->Add<TavrinText>(L"txt", 300, 300, 1800, 300);
        t.srulea = accept;
        t.sruleb = lead;
        t.srulec = tail;
        t.Change = [this] { ++changes; };
        return t;
    }
    std::unique_ptr<Form> form;
    int changes = 0;
};

TEST_F(TextTest, TypedCharactersFollowTheRulesAndRaiseChange) {
    TavrinText& price = Box(L"n.", L"n\\0", L"(.),n\\0,n\\0");
    TypeText(price.EditHwnd(), L"1a2.345");
    EXPECT_EQ(price.Text(), L"12.34");
    EXPECT_EQ(changes, 5);  // 1, 2, ., 3 and 4 each changed the text; a and 5 did not
    TavrinText& date = Box(L"n", L"n\\2,n\\0,n\\1,n\\0,(-),n\\0,n\\1,(-),n\\0,n\\1");
    TypeText(date.EditHwnd(), L"20100503");
    EXPECT_EQ(date.Text(), L"2010-05-03");
}

TEST_F(TextTest, ProgramTextRaisesChangeOnlyWhenItDiffers) {
    TavrinText& t = Box(L"n");
    t.Text(L"客户A");  // the program may set any text
    EXPECT_EQ(t.Text(), L"客户A");
    EXPECT_EQ(changes, 1);
    t.Text(L"客户A");
    EXPECT_EQ(changes, 1);
}

TEST_F(TextTest, LockedBoxTakesNoTypingAndMaskHidesTheText) {
    TavrinText& t = Box(L"*");
    t.Locked(true);
    TypeText(t.EditHwnd(), L"abc");
    EXPECT_EQ(t.Text(), L"");
    EXPECT_NE(GetWindowLongW(t.EditHwnd(), GWL_STYLE) & ES_READONLY, 0);
    t.Locked(false);
    TypeText(t.EditHwnd(), L"abc");
    EXPECT_EQ(t.Text(), L"abc");
    t.MaskChar(L'*');
    EXPECT_EQ(SendMessageW(t.EditHwnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_EQ(t.Text(), L"abc");
}

// Keys typed over a selection as a user types them: a first key that leaves
// the text as it was ("0" over a selected "0") still ends the selection, so
// the keys after it go in after it and none replaces it.
TEST_F(TextTest, KeysTypedOverASelectionGoInOneAfterTheOtherWhenTheFirstLeavesTheTextAsItWas) {
    const wchar_t* const money[] = {L"n.", L"n\\0", L"(.),n\\0,n\\0"};
    const wchar_t* const count[] = {L"n", L"n\\0", L""};
    const wchar_t* const date[] = {L"n", L"n\\2,n\\0,n\\1,n\\0,(-),n\\0,n\\1,(-),n\\0,n\\1", L""};
    const struct {
        const wchar_t* const* rules;
        const wchar_t* before;
        int selStart, selEnd;
        const wchar_t* typed;
        const wchar_t* after;
    } cases[] = {
        {money, L"0", 0, -1, L"0.35", L"0.35"}, {money, L"0", 0, -1, L"0.01", L"0.01"},
        {money, L"0", 0, -1, L"0.5", L"0.5"},   {money, L"1", 0, -1, L"1.25", L"1.25"},
        {money, L"5", 0, -1, L"5.5", L"5.5"},   {count, L"1", 0, -1, L"10", L"10"},
        {date, L"2024-05-1", 8, 9, L"15", L"2024-05-15"},
    };
    for (const auto& c : cases) {
        TavrinText& box = Box(c.rules[0], c.rules[1], c.rules[2]);
        box.Text(c.before);
        changes = 0;
        SendMessageW(box.EditHwnd(), EM_SETSEL, c.selStart, c.selEnd);
        TypeText(box.EditHwnd(), c.typed);
        EXPECT_EQ(box.Text(), c.after) << "typed over " << c.before;
        // The first key changed nothing, each of the others did.
        EXPECT_EQ(changes, static_cast<int>(wcslen(c.typed)) - 1) << "typed over " << c.before;
    }
}

bool Paste(TavrinText& box, const std::wstring& text) { return PasteText(box.EditHwnd(), text); }

TEST_F(TextTest, ARefusedKeyBeepsAndIsNotInserted) {
    RefusalBeeps beeps;
    TavrinText& count = Box(L"n", L"n\\0");
    TypeText(count.EditHwnd(), L"1.5");
    EXPECT_EQ(count.Text(), L"15");
    EXPECT_EQ(beeps.count(), 1);  // the point: heard, not slipped past
    TavrinText& price = Box(L"n.", L"n\\0", L"(.),n\\0,n\\0");
    TypeText(price.EditHwnd(), L"1x2.3456");
    EXPECT_EQ(price.Text(), L"12.34");
    EXPECT_EQ(beeps.count(), 4);  // x, 5 and 6
    TavrinText& name = Box(L"*");
    TypeText(name.EditHwnd(), L"客户,1.5");
    EXPECT_EQ(name.Text(), L"客户,1.5");
    EXPECT_EQ(beeps.count(), 4);
    // A key that types over the selection with what it held refuses nothing.
    SendMessageW(count.EditHwnd(), EM_SETSEL, 0, 1);
    TypeText(count.EditHwnd(), L"1");
    EXPECT_EQ(count.Text(), L"15");
    EXPECT_EQ(beeps.count(), 4);
}

TEST_F(TextTest, APasteThatWouldLoseCharactersIsRefusedWholeWithABeep) {
    RefusalBeeps beeps;
    TavrinText& count = Box(L"n", L"n\\0");
    const struct {
        const wchar_t* pasted;
        const wchar_t* after;
        int beeps;
    } cases[] = {
        {L"1.5", L"", 1},       // never 15
        {L"1,234,50", L"", 2},
        {L"25\r\n", L"25", 2},  // a copied cell's line break is no character of the box
        {L"x", L"25", 3},
        {L"7", L"257", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pasting " << c.pasted);
        ASSERT_TRUE(Paste(count, c.pasted));
        EXPECT_EQ(count.Text(), c.after);
        EXPECT_EQ(beeps.count(), c.beeps);
    }
    TavrinText& price = Box(L"n.", L"n\\0", L"(.),n\\0,n\\0");
    ASSERT_TRUE(Paste(price, L"2.5"));
    EXPECT_EQ(price.Text(), L"2.5");
    ASSERT_TRUE(Paste(price, L"9.999"));  // a third decimal would be lost
    EXPECT_EQ(price.Text(), L"2.5");
    EXPECT_EQ(beeps.count(), 4);
}

// Two cells copied from a spreadsheet column hold a line break: pasted whole,
// they would run together into another number (34, 1.52).
TEST_F(TextTest, APasteHoldingALineBreakIsRefusedWholeWithABeepAndTheBoxKeepsItsText) {
    RefusalBeeps beeps;
    TavrinText& count = Box(L"n", L"n\\0");
    count.holdscount = true;
    TavrinText& price = Box(L"n.", L"n\\0", L"(.),n\\0,n\\0");
    TavrinText& memo = Box(L"*");
    const struct {
        TavrinText* box;
        const wchar_t* before;
        const wchar_t* pasted;
    } cases[] = {
        {&count, L"", L"3\r\n4"},     {&count, L"7", L"3\n4"},          {&price, L"", L"1.5\r\n2"},
        {&price, L"2.5", L"1\r2"},     {&memo, L"备注", L"一\r\n二"},
    };
    int heard = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pasting into a box holding '" << c.before << "'");
        c.box->Text(c.before);
        SendMessageW(c.box->EditHwnd(), EM_SETSEL, wcslen(c.before), wcslen(c.before));
        ASSERT_TRUE(Paste(*c.box, c.pasted));
        EXPECT_EQ(c.box->Text(), c.before);
        EXPECT_EQ(beeps.count(), ++heard);
    }
    // One copied cell brings one line end: it is no part of what is pasted.
    count.Text(L"");
    ASSERT_TRUE(Paste(count, L"34\r\n"));
    EXPECT_EQ(count.Text(), L"34");
    EXPECT_EQ(beeps.count(), heard);
}

// A count box keeps a decimal or group mark as typed, from the keyboard, the
// keypad or a paste, for the form to read: 10,5 is never turned into 105.
TEST_F(TextTest, ACountBoxKeepsTheMarkTypedIntoItForTheFormToRead) {
    RefusalBeeps beeps;
    TavrinText& count = Box(L"n", L"n\\0");
    count.holdscount = true;
    const wchar_t mark = count.Rules().decimalMark;
    TypeText(count.EditHwnd(), L"10");
    KeypadDecimal(count.EditHwnd(), L'.');  // the keypad types the region's mark
    TypeText(count.EditHwnd(), L"5");
    EXPECT_EQ(count.Text(), L"10" + std::wstring(1, mark) + L"5");
    count.Text(L"");
    TypeText(count.EditHwnd(), L"10.5,0。5x");
    EXPECT_EQ(count.Text(), L"10.5,0.5");  // the input method's full stop as the plain one
    EXPECT_EQ(beeps.count(), 1);  // the letter only
    count.Text(L"");
    ASSERT_TRUE(Paste(count, L"1,234"));
    EXPECT_EQ(count.Text(), L"1,234");
    EXPECT_EQ(beeps.count(), 1);
}

// A box takes from the user what the system's edit control takes (its limit);
// a longer paste, a megabyte copied by mistake, is refused at once and whole.
TEST_F(TextTest, APasteLongerThanTheBoxTakesIsRefusedWholeWithABeep) {
    RefusalBeeps beeps;
    TavrinText& memo = Box(L"*");
    const size_t limit = static_cast<size_t>(SendMessageW(memo.EditHwnd(), EM_GETLIMITTEXT, 0, 0));
    ASSERT_GT(limit, 0u);
    memo.Text(L"备注");
    SendMessageW(memo.EditHwnd(), EM_SETSEL, 2, 2);
    ASSERT_TRUE(Paste(memo, std::wstring(limit - 1, L'客')));
    EXPECT_EQ(memo.Text().size(), 2u);
    EXPECT_EQ(beeps.count(), 1);
    ASSERT_TRUE(Paste(memo, std::wstring(1000000, L'客')));
    EXPECT_EQ(memo.Text().size(), 2u);  // sizes, not texts: a failure prints no megabyte
    EXPECT_EQ(beeps.count(), 2);
    // What fits goes in whole.
    SendMessageW(memo.EditHwnd(), EM_SETSEL, 0, 2);
    ASSERT_TRUE(Paste(memo, std::wstring(limit, L'客')));
    EXPECT_EQ(memo.Text().size(), limit);
    EXPECT_EQ(beeps.count(), 2);
    // The program's own texts know no such limit.
    memo.Text(std::wstring(limit + 5, L'户'));
    EXPECT_EQ(memo.Text().size(), limit + 5);
}

TEST_F(TextTest, TheKeypadsDecimalKeyTypesThePointOfABoxThatTakesOne) {
    RefusalBeeps beeps;
    TavrinText& price = Box(L"n.", L"n\\0", L"(.),n\\0,n\\0");
    TypeText(price.EditHwnd(), L"2");
    KeypadDecimal(price.EditHwnd(), L',');  // a decimal-comma keyboard layout
    TypeText(price.EditHwnd(), L"5");
    EXPECT_EQ(price.Text(), L"2.5");
    EXPECT_EQ(beeps.count(), 0);
    // A box for any text keeps what the layout gives; a count box refuses the point.
    TavrinText& memo = Box(L"*");
    TypeText(memo.EditHwnd(), L"1");
    KeypadDecimal(memo.EditHwnd(), L',');
    EXPECT_EQ(memo.Text(), L"1,");
    TavrinText& count = Box(L"n");
    const int before = beeps.count();
    TypeText(count.EditHwnd(), L"1");
    KeypadDecimal(count.EditHwnd(), L',');
    EXPECT_EQ(count.Text(), L"1");
    EXPECT_EQ(beeps.count(), before + 1);
}

TEST_F(TextTest, MaxValueBoundsANumericBox) {
    TavrinText& count = Box(L"n");
    count.maxvalue = 32767;
    EXPECT_EQ(count.MaxValue(), 32767);
    TypeText(count.EditHwnd(), L"327689");
    EXPECT_EQ(count.Text(), L"3276");  // 32768 and 32769 would pass the limit
}

// Enter in a plain box presses the form's default button, as in a dialog; a box that takes
// Enter itself raises EnterKey and leaves the button alone.
TEST_F(TextTest, EnterPressesTheDefaultButtonUnlessTheBoxTakesItItself) {
    auto& ok = form->Add<TavrinButton>(L"ok", 300, 900, 900, 300);
    int pressed = 0, taken = 0;
    ok.Click = [&] { ++pressed; };
    form->DefaultButton = &ok;
    TavrinText& plain = Box(L"*");
    auto& taker = form->Add<TavrinText>(L"taker", 300, 600, 1800, 300);
    taker.EnterKey = [&] { ++taken; };
    SetFocus(plain.EditHwnd());
    PressKey(plain.EditHwnd(), VK_RETURN);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taken, 0);
    SetFocus(taker.EditHwnd());
    PressKey(taker.EditHwnd(), VK_RETURN);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taken, 1);
    TypeText(taker.EditHwnd(), L"ab");
    EXPECT_EQ(taker.Text(), L"ab");  // Enter typed nothing into the box
}

}  // namespace
