/*
 * The code gives values SQLite's ordering and matching: number parsing, a three-way compare, LIKE
 * and ASCII case folding. Compare ranks values by kind and uses CompareNumbers for numbers; when
 * one side is a number, ParseNumber lets text that reads as a number be compared by value. Like
 * runs the recursive LikeAt, which steps through both strings one UTF-8 code point at a time via
 * NextCodePointLength.
 */
#include "platform/datalib/value.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dl {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Bytes of 0x80 and up, as in multibyte UTF-8, pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

int CompareNumbers(const Value& a, const Value& b) {
    if (a.kind() == Kind::Integer && b.kind() == Kind::Integer)
        return a.integer() < b.integer() ? -1 : (a.integer() > b.integer() ? 1 : 0);
    // Mixed or real pairs compare by the sign of the double difference: 3 against 2.5 gives 0.5,
    // so 1.
    return Sign(a.asDouble() - b.asDouble());
}

int Rank(Kind k) {
    switch (k) {
    case Kind::Null: return 0;
    case Kind::Integer:
    // Integer and Real share a rank, so they are ordered by value, not by kind.
    case Kind::Real: return 1;
    case Kind::Text: return 2;
    case Kind::Blob: return 3;
    }
    return 0;
}

// Decodes one UTF-8 code point; malformed bytes count as one unit each.
std::size_t NextCodePointLength(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: ASCII 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4, anything else
    // 1.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool LikeAt(std::string_view p, std::size_t pi, std::string_view t, std::size_t ti) {
    while (pi < p.size()) {
        char c = p[pi];
        if (c == '%') {
            while (pi < p.size() && p[pi] == '%') ++pi;
            if (pi == p.size()) return true;
            // It tries every code-point boundary up to and including the end: "a%c" against "abc"
            // fails at "bc" and matches at "c".
            for (std::size_t k = ti; k <= t.size(); k += (k < t.size() ? NextCodePointLength(t, k) : 1))
                if (LikeAt(p, pi, t, k)) return true;
            return false;
        }
        if (ti >= t.size()) return false;
        if (c == '_') {
            ++pi;
            // One '_' consumes a whole code point, so a two-byte letter matches a single '_'.
            ti += NextCodePointLength(t, ti);
            continue;
        }
        std::size_t pn = NextCodePointLength(p, pi), tn = NextCodePointLength(t, ti);
        if (pn != tn) return false;
        if (pn == 1) {
            // Single bytes match without case; multibyte code points must match byte for byte.
            if (Lower(p[pi]) != Lower(t[ti])) return false;
        } else if (p.compare(pi, pn, t, ti, tn) != 0) {
            return false;
        }
        pi += pn;
        ti += tn;
    }
    return ti == t.size();
}

}  // namespace

bool ParseNumber(std::string_view text, Value& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string s(text.substr(b, e - b));
    if (s.empty()) return false;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < s.size() && IsDigit(s[i])) { ++i; ++intDigits; }
    bool isReal = false;
    if (i < s.size() && s[i] == '.') {
        isReal = true;
        ++i;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++fracDigits; }
    }
    // "." and "-" have no digits and are rejected; ".5" and "5." are accepted.
    if (intDigits + fracDigits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        isReal = true;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++expDigits; }
        if (expDigits == 0) return false;
    }
    // Trailing text such as "12abc" is rejected.
    if (i != s.size()) return false;
    if (!isReal) {
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(s.c_str(), &end, 10);
        // strtoll sets ERANGE on overflow, so "9223372036854775808" falls through to Real.
        if (errno == 0 && end && *end == '\0') {
            out = Value::Integer(v);
            return true;
        }
    }
    out = Value::Real(std::strtod(s.c_str(), nullptr));
    return true;
}

int Compare(const Value& a, const Value& b) {
    // Text that fails to parse falls to ranking, so Integer 10 sorts before "abc" but after " 9 ".
    if (a.isNumber() && b.kind() == Kind::Text) {
        Value n;
        if (ParseNumber(b.text(), n)) return CompareNumbers(a, n);
    } else if (b.isNumber() && a.kind() == Kind::Text) {
        Value n;
        if (ParseNumber(a.text(), n)) return CompareNumbers(n, b);
    }
    int ra = Rank(a.kind()), rb = Rank(b.kind());
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (a.kind()) {
    case Kind::Null: return 0;
    case Kind::Integer:
    case Kind::Real: return CompareNumbers(a, b);
    case Kind::Text: {
        // std::string compares bytes as unsigned char, so UTF-8 text sorts by code point.
        int c = a.text().compare(b.text());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Blob: {
        const auto& x = a.blob();
        const auto& y = b.blob();
        std::size_t n = x.size() < y.size() ? x.size() : y.size();
        // It compares the common prefix, skipping memcmp when either blob is empty.
        int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
        if (c != 0) return c < 0 ? -1 : 1;
        // When the prefixes are equal, the shorter blob sorts first.
        return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    }
    return 0;
}

bool Like(std::string_view pattern, std::string_view text) { return LikeAt(pattern, 0, text, 0); }

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = Lower(c);
    return r;
}

bool AsciiIEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace dl
