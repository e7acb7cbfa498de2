#include "platform/controls/core/TextRules.h"

#include <algorithm>
#include <cstdlib>

#include "common/text/FullWidth.h"
#include "common/text/Trim.h"
#include "platform/controls/core/TextUtil.h"

namespace tavrin::controls {

std::vector<RuleSlot> ParseTemplate(std::wstring_view rule) {
    std::vector<RuleSlot> slots;
    std::wstring t(text::Trim(rule, text::kTypedBlanks));
    if (t.empty()) return slots;
    for (const auto& raw : Split(t, L',')) {
        std::wstring item(text::Trim(raw, text::kTypedBlanks));
        RuleSlot s;
        if (item.size() >= 3 && item.front() == L'(' && item.back() == L')') {
            s.literal = true;
            s.ch = item[1];
        } else if (item.size() == 3 && item == L"(,)") {
            s.literal = true;
            s.ch = L',';
        }
        slots.push_back(s);
    }
    return slots;
}

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool SlotTakes(const RuleSlot& s, wchar_t c) { return s.literal ? c == s.ch : IsDigit(c); }

bool HasLiteral(const std::vector<RuleSlot>& slots) {
    return std::any_of(slots.begin(), slots.end(), [](const RuleSlot& s) { return s.literal; });
}

bool AcceptChar(const std::wstring& accept, const std::vector<RuleSlot>& lead, size_t pos, wchar_t c,
                std::wstring_view text) {
    if (accept.empty() || accept.find(L'*') != std::wstring::npos) return true;
    // A literal that the leading template puts here is always welcome.
    if (pos < lead.size() && lead[pos].literal && lead[pos].ch == c) return true;
    if (IsDigit(c)) return accept.find(L'n') != std::wstring::npos;
    if (c == L'.') {
        if (accept.find(L'.') == std::wstring::npos) return false;
        return std::count(text.begin(), text.end(), L'.') <= 1;
    }
    // "n-" serves telephone and fax boxes: the minus may stand anywhere.
    if (c == L'-') return accept.find(L'-') != std::wstring::npos;
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) {
        if (accept.find(L'a') != std::wstring::npos) return true;
    }
    return c != L'n' && c != L'a' && accept.find(c) != std::wstring::npos;
}

bool TemplateAllows(const std::vector<RuleSlot>& slots, std::wstring_view text) {
    if (slots.empty()) return true;
    if (HasLiteral(slots) && text.size() > slots.size()) return false;
    for (size_t i = 0; i < text.size() && i < slots.size(); ++i)
        if (!SlotTakes(slots[i], text[i])) return false;
    return true;
}

bool NumberWithin(std::wstring_view text, double maxValue) {
    if (maxValue <= 0) return true;
    std::wstring t(text::Trim(text, text::kTypedBlanks));
    if (t.empty() || t == L"-" || t == L"." || t == L"-.") return true;
    std::string narrow;
    for (wchar_t c : t) {
        if (!(IsDigit(c) || c == L'.' || c == L'-' || c == L'+')) return true;  // not a number: no limit applies
        narrow += static_cast<char>(c);
    }
    char* end = nullptr;
    double v = std::strtod(narrow.c_str(), &end);
    return v <= maxValue;
}

// Every rule but the length, on a text whose kept number marks are taken out.
bool MarklessAllowed(const TextRules& rules, std::wstring_view text) {
    auto lead = ParseTemplate(rules.leading);
    for (size_t i = 0; i < text.size(); ++i)
        if (!AcceptChar(rules.accept, lead, i, text[i], text)) return false;
    if (!TemplateAllows(lead, text)) return false;
    auto tail = ParseTemplate(rules.trailing);
    if (!tail.empty()) {
        if (tail.front().literal) {
            size_t at = text.find(tail.front().ch);
            if (at != std::wstring_view::npos) {
                std::wstring_view after = text.substr(at + 1);
                if (after.size() > tail.size() - 1) return false;
                for (size_t i = 0; i < after.size(); ++i)
                    if (!SlotTakes(tail[i + 1], after[i])) return false;
            }
        } else if (!TemplateAllows(tail, text)) {
            return false;
        }
    }
    return NumberWithin(text, rules.maxValue);
}

// The template that a typed digit fills a literal of (a date's dashes), if any.
const std::vector<RuleSlot>* FillingTemplate(const std::vector<RuleSlot>& lead, const std::vector<RuleSlot>& tail) {
    const std::vector<RuleSlot>* tpl = !lead.empty() ? &lead : (!tail.empty() && !tail.front().literal ? &tail : nullptr);
    return tpl && HasLiteral(*tpl) ? tpl : nullptr;
}

TypingResult Unchanged(std::wstring_view text, size_t caret, size_t refused) {
    TypingResult r;
    r.text = std::wstring(text);
    r.caret = caret;
    r.selectionEnd = caret;
    r.refused = refused;
    return r;
}

// Keys typing `typed` one by one; with `wholeOrNothing` the first refused
// character ends it (a paste that cannot go in whole does not go in).
TypingResult TypeCharacters(const TextRules& rules, std::wstring_view text, size_t selStart, size_t selEnd,
                            std::wstring_view typed, bool wholeOrNothing) {
    selStart = std::min(selStart, text.size());
    selEnd = std::clamp(selEnd, selStart, text.size());
    std::wstring head(text.substr(0, selStart));
    // What is still selected of the selection typed over: in a text of fixed
    // places (a date) a key replaces the selection's first place and leaves
    // the rest selected for the next key.
    std::wstring selected(text.substr(selStart, selEnd - selStart));
    std::wstring tail(text.substr(selEnd));
    size_t accepted = 0;
    auto lead = ParseTemplate(rules.leading);
    auto tailRule = ParseTemplate(rules.trailing);
    const std::vector<RuleSlot>* tpl = FillingTemplate(lead, tailRule);
    size_t refused = 0;
    auto take = [&](std::wstring_view in, std::wstring_view stillSelected) {
        if (!RulesAllow(rules, head + std::wstring(in) + std::wstring(stillSelected) + tail)) return false;
        selected = std::wstring(stillSelected);  // a copy: it may be a part of the selection itself
        head += in;
        ++accepted;
        return true;
    };
    for (wchar_t c : typed) {
        c = TypedCharacter(rules, c, false);
        if (c != L'\r' && c != L'\n') {
            if (take(std::wstring(1, c), {})) continue;
            // Fill in the separator that a template expects at the caret.
            const bool literalHere =
                tpl && head.size() < tpl->size() && (*tpl)[head.size()].literal && (*tpl)[head.size()].ch != c;
            if (literalHere && take(std::wstring{(*tpl)[head.size()].ch, c}, {})) continue;
            if (tpl && !selected.empty()) {
                // Typed over a part of a date: the key takes the first selected
                // place (past a separator there), the rest stays selected.
                if (take(std::wstring(1, c), std::wstring_view(selected).substr(1))) continue;
                if (literalHere && selected.size() >= 2 && selected[0] == (*tpl)[head.size()].ch &&
                    take(std::wstring{selected[0], c}, std::wstring_view(selected).substr(2)))
                    continue;
            }
            // A decimal mark where the rules want a digit first is the clerk's
            // "0." (".35" is 0.35), never dropped so that the digits after it
            // make a number a hundred times larger.
            if (c == L'.' && TakesDecimalPoint(rules) && (head.empty() || head == L"-") && take(L"0.", {})) continue;
        }
        ++refused;
        if (wholeOrNothing) return Unchanged(text, selEnd, refused);
    }
    // Nothing typed was taken: the selection stays as it was.
    if (!typed.empty() && accepted == 0) return Unchanged(text, selEnd, refused);
    TypingResult r;
    r.refused = refused;
    r.text = head + selected + tail;
    r.caret = head.size();
    r.selectionEnd = head.size() + selected.size();
    r.taken = accepted > 0;
    r.changed = r.text != text;
    return r;
}

}  // namespace

bool TakesDigits(const TextRules& rules) {
    return rules.accept.find(L'n') != std::wstring::npos && rules.accept.find(L'*') == std::wstring::npos;
}

bool TakesDecimalPoint(const TextRules& rules) {
    return rules.accept.find(L'.') != std::wstring::npos && rules.accept.find(L'*') == std::wstring::npos;
}

bool IsNumberMark(const TextRules& rules, wchar_t c) {
    return c == L'.' || c == L',' || c == rules.decimalMark || (rules.groupMark != 0 && c == rules.groupMark) ||
           c == L'\uFF0E' || c == L'\u3002' || c == L'\uFF0C';
}

wchar_t TypedCharacter(const TextRules& rules, wchar_t c, bool keypadDecimal) {
    // An input method in full-width mode types "１０": a box that takes digits
    // takes its digits and marks as the plain ones, and shows and stores those.
    if (TakesDigits(rules)) {
        const wchar_t plain = text::PlainNumberChar(c);
        if (IsDigit(plain) || plain == L'.' || plain == L',') c = plain;
    }
    if (TakesDecimalPoint(rules) && (keypadDecimal || c == rules.decimalMark)) return L'.';
    if (rules.holdsCount && keypadDecimal) return rules.decimalMark;
    return c;
}

bool KeepsAsTyped(const TextRules& rules, wchar_t c) {
    if (rules.holdsCount) return IsNumberMark(rules, c);
    return TakesDecimalPoint(rules) && c != L'.' && IsNumberMark(rules, c);
}

bool RulesAllow(const TextRules& rules, std::wstring_view text) {
    if (rules.maxCount > 0 && text.size() > static_cast<size_t>(rules.maxCount)) return false;
    if (!rules.holdsCount && !TakesDecimalPoint(rules)) return MarklessAllowed(rules, text);
    // The kept marks stand outside the rules: the digits keep them, the form judges the number.
    std::wstring digits;
    digits.reserve(text.size());
    for (wchar_t c : text)
        if (!KeepsAsTyped(rules, c)) digits += c;
    return MarklessAllowed(rules, digits);
}

TypingResult ApplyTyping(const TextRules& rules, std::wstring_view text, size_t selStart, size_t selEnd,
                         std::wstring_view typed) {
    return TypeCharacters(rules, text, selStart, selEnd, typed, false);
}

TypingResult ApplyPaste(const TextRules& rules, std::wstring_view text, size_t selStart, size_t selEnd,
                        std::wstring_view pasted) {
    selStart = std::min(selStart, text.size());
    selEnd = std::clamp(selEnd, selStart, text.size());
    if (pasted.size() >= 2 && pasted.substr(pasted.size() - 2) == L"\r\n") pasted.remove_suffix(2);
    else if (!pasted.empty() && (pasted.back() == L'\n' || pasted.back() == L'\r')) pasted.remove_suffix(1);
    if (pasted.empty()) return Unchanged(text, selEnd, 0);
    if (pasted.find_first_of(L"\r\n") != std::wstring_view::npos) return Unchanged(text, selEnd, 1);
    if (rules.maxCount > 0 && text.size() - (selEnd - selStart) + pasted.size() > static_cast<size_t>(rules.maxCount))
        return Unchanged(text, selEnd, 1);
    // A template with a literal bounds the text to its own few places: typed
    // as keys would type it, its literals are filled in.
    if (FillingTemplate(ParseTemplate(rules.leading), ParseTemplate(rules.trailing)))
        return TypeCharacters(rules, text, selStart, selEnd, pasted, true);
    std::wstring after;
    after.reserve(text.size() - (selEnd - selStart) + pasted.size());
    after.append(text.substr(0, selStart));
    for (wchar_t c : pasted) after += TypedCharacter(rules, c, false);
    const size_t caret = after.size();
    after.append(text.substr(selEnd));
    if (!RulesAllow(rules, after)) return Unchanged(text, selEnd, 1);
    TypingResult r;
    r.taken = true;
    r.changed = after != text;
    r.text = std::move(after);
    r.caret = caret;
    r.selectionEnd = caret;
    return r;
}

}  // namespace tavrin::controls
