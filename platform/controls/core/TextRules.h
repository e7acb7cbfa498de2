#pragma once
// Input rules of the text box, kept apart from the window so they can be
// checked on their own.
//
// Rule texts (design settings of a box):
//   accept   ("srulea")  characters the box takes: 'n' digits, '.' one decimal
//            point, '-' a leading minus sign, 'a' ASCII letters, '*' anything;
//            any other character stands for itself. Empty: anything.
//   leading  ("sruleb")  a position template from the first character on.
//   trailing ("srulec")  a position template; when it begins with a literal
//            "(c)" it applies to what follows the first c of the text and
//            bounds its length (money boxes: "(.),n\0,n\0" = two decimals).
// A template is a comma-separated list of slots: "n\k" is one digit (k is a
// width class kept from the designs and has no effect here), "(c)" is the
// literal c, filled in by itself when a digit is typed where it belongs. A
// template that holds a literal also bounds the text's length (date boxes).
// A box that takes a decimal point stores it as '.', whatever the user's
// region writes: the region's decimal mark, typed, goes in as that point.
// A box that holds a count takes digits and keeps every mark a number may be
// written with as typed (see HoldsCount below): the form reads the count and
// refuses one that is not whole, so 10,5 never becomes 105. A box that takes
// a decimal point keeps the other marks as typed the same way (a comma where
// the region's mark is the point: 1,5 stays 1,5 for the form to read or
// refuse, never 15), and takes its point typed where a digit must come first
// as "0." (.35 is 0.35, never 35).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::controls {

struct RuleSlot {
    bool literal = false;
    wchar_t ch = 0;  // the literal
};

std::vector<RuleSlot> ParseTemplate(std::wstring_view rule);

struct TextRules {
    std::wstring accept;
    std::wstring leading;
    std::wstring trailing;
    int maxCount = 0;       // longest text in characters, 0 = no limit
    double maxValue = 0;    // largest number a numeric box takes, 0 = no limit
    wchar_t decimalMark = L'.';  // the user's decimal mark ("," in a decimal-comma region)
    wchar_t groupMark = L',';    // the user's group mark (0: none)
    // The box holds a count: the marks a number may be written with (IsNumberMark)
    // are kept wherever they are typed, and the other rules judge the text without them.
    bool holdsCount = false;
};

// True for a box whose accepted characters name digits and not anything.
bool TakesDigits(const TextRules& rules);

// True for a box whose accepted characters name the decimal point.
bool TakesDecimalPoint(const TextRules& rules);

// A mark a count box keeps as typed: the point and the comma, the region's
// decimal and group marks, and the full-width and ideographic forms an input
// method types for them (．。，).
bool IsNumberMark(const TextRules& rules, wchar_t c);

// A character the box keeps as typed, outside its other rules: every number
// mark in a count box, every one but the point in a box that takes a point.
bool KeepsAsTyped(const TextRules& rules, wchar_t c);

// The character a key gives in the box: in a box that takes digits, a
// full-width digit or mark (an input method's "１", "，", "．", "。") types the
// plain one; in a box that takes a decimal point, the region's decimal mark
// and the keypad's decimal key type the point; in a count box the keypad's
// decimal key types the region's decimal mark.
wchar_t TypedCharacter(const TextRules& rules, wchar_t c, bool keypadDecimal);

// True when the whole text keeps every rule.
bool RulesAllow(const TextRules& rules, std::wstring_view text);

struct TypingResult {
    std::wstring text;
    size_t caret = 0;
    // Where the selection the caret starts ends: past the caret where a key
    // typed over a part of a date leaves the rest of that part selected.
    size_t selectionEnd = 0;
    // Some of what was typed went in: the selection it was typed over is
    // gone and the caret stands after it, even where the text is the same
    // ("0" typed over a selected "0").
    bool taken = false;
    bool changed = false;
    size_t refused = 0;  // typed characters the rules did not take
};

// What the box holds after `typed` replaced [selStart, selEnd) of `text`,
// character by character as keys type it. Characters the rules refuse are
// dropped one by one and counted, so the box can say so (a line break is no
// character of a one-line box: refused too); a digit typed where a template
// wants its literal gets the literal put in front of it. In a text of fixed
// places a key typed over a selection that it cannot replace whole takes the
// selection's first place, as keys over a date's selected month do
// (2025-[01]-15, then 0 and 3, is 2025-03-15).
TypingResult ApplyTyping(const TextRules& rules, std::wstring_view text, size_t selStart, size_t selEnd,
                         std::wstring_view typed);

// What the box holds after `pasted` replaced [selStart, selEnd) of `text`: all
// of it, or nothing (refused 1) when the rules would drop any character of it
// or it holds a line break (two cells copied from a column would otherwise
// run together: "3\r\n4" is not 34). The one line end a spreadsheet puts
// after a single copied cell is not part of the paste. Judged once, at a cost
// linear in the text's length.
TypingResult ApplyPaste(const TextRules& rules, std::wstring_view text, size_t selStart, size_t selEnd,
                        std::wstring_view pasted);

}  // namespace tavrin::controls
