#include "platform/controls/core/TextRules.h"

#include <algorithm>
#include <cstdlib>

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

}  // namespace

bool TakesDecimalPoint(const TextRules& rules) {
    return rules.accept.find(L'.') != std::wstring::npos && rules.accept.find(L'*') == std::wstring::npos;
}

bool RulesAllow(const TextRules& rules, std::wstring_view text) {
    if (rules.maxCount > 0 && text.size() > static_cast<size_t>(rules.maxCount)) return false;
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

TypingResult ApplyTyping(const TextRules& rules, std::wstring_view text, size_t selStart, size_t selEnd,
                         std::wstring_view typed) {
    selStart = std::min(selStart, text.size());
    selEnd = std::clamp(selEnd, selStart, text.size());
    std::wstring head(text.substr(0, selStart));
    std::wstring tail(text.substr(selEnd));
    size_t accepted = 0;
    auto lead = ParseTemplate(rules.leading);
    auto tailRule = ParseTemplate(rules.trailing);
    const bool point = TakesDecimalPoint(rules);
    size_t refused = 0;
    for (wchar_t c : typed) {
        if (c == L'\r' || c == L'\n') continue;
        if (point && c == rules.decimalMark) c = L'.';
        std::wstring candidate = head + c + tail;
        if (RulesAllow(rules, candidate)) {
            head += c;
            ++accepted;
            continue;
        }
        // Fill in the separator that a template expects at the caret.
        const std::vector<RuleSlot>* tpl = !lead.empty() ? &lead : (!tailRule.empty() && !tailRule.front().literal ? &tailRule : nullptr);
        if (tpl && head.size() < tpl->size() && (*tpl)[head.size()].literal && (*tpl)[head.size()].ch != c) {
            std::wstring withLiteral = head + (*tpl)[head.size()].ch + c + tail;
            if (RulesAllow(rules, withLiteral)) {
                head += (*tpl)[head.size()].ch;
                head += c;
                ++accepted;
                continue;
            }
        }
        ++refused;
    }
    TypingResult r;
    r.refused = refused;
    if (!typed.empty() && accepted == 0) {
        // Nothing typed was taken: the selection stays as it was.
        r.text = std::wstring(text);
        r.caret = selEnd;
        return r;
    }
    r.text = head + tail;
    r.caret = head.size();
    r.changed = r.text != text;
    return r;
}

}  // namespace tavrin::controls
