#pragma once
// The full-width forms a Chinese input method types for the characters of a
// number ("１０", "，", "．", the ideographic full stop "。"): one mapping for
// the reading of a typed count and for the boxes that take digits.
namespace tavrin::text {

// The plain character a full-width digit, sign, mark or exponent letter of a
// number stands for; every other character as itself.
constexpr wchar_t PlainNumberChar(wchar_t c) {
    if (c >= L'\uFF10' && c <= L'\uFF19') return static_cast<wchar_t>(L'0' + (c - L'\uFF10'));
    switch (c) {
        case L'\uFF0E':  // ．
        case L'\u3002':  // 。
            return L'.';
        case L'\uFF0C': return L',';  // ，
        case L'\uFF0B': return L'+';
        case L'\uFF0D': return L'-';
        case L'\uFF45': return L'e';
        case L'\uFF25': return L'E';
        default: return c;
    }
}

}  // namespace tavrin::text
