/*
 * Builds the small pieces of SQL text the library writes itself: a SELECT rewritten to carry the
 * rowid, a quoted identifier, and date-time text. WithRowid reads only the head of the statement
 * with SkipSpace and WordAt, past blanks and comments, to find the leading SELECT and an optional
 * ALL, then splices the rowid column in after them and copies the rest unchanged. FormatOleDate
 * splits an OLE date into whole days and rounded seconds, turns the days into a civil date and
 * passes all six fields to FormatDateTime.
 */
#include "platform/datalib/sql_text.h"

#include <cmath>
#include <cstdio>

#include "platform/datalib/value.h"

namespace dl {

namespace {

// Bytes from 0x80 up count as word characters, so a UTF-8 identifier is read as one word and never
// split inside a character.
bool IsWordChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$' || u >= 0x80;
}

// Skips blanks and both kinds of SQL comment.
std::size_t SkipSpace(std::string_view s, std::size_t i) {
    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\f')) ++i;
        // A line comment stops at its newline, which the next pass skips as a blank; an unclosed
        // block comment runs to the end of the text.
        if (s.substr(i, 2) == "--") {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (s.substr(i, 2) == "/*") {
            std::size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? s.size() : e + 2;
            continue;
        }
        return i;
    }
}

// The word starting at i (may be empty).
std::string_view WordAt(std::string_view s, std::size_t i) {
    std::size_t e = i;
    while (e < s.size() && IsWordChar(s[e])) ++e;
    return s.substr(i, e - i);
}

}  // namespace

std::optional<std::string> WithRowid(std::string_view select) {
    std::size_t i = SkipSpace(select, 0);
    // The whole word is compared, so "selected from t" is refused rather than read as SELECT.
    std::string_view w = WordAt(select, i);
    if (!AsciiIEquals(w, "select")) return std::nullopt;
    std::size_t at = i + w.size();
    std::size_t j = SkipSpace(select, at);
    std::string_view next = WordAt(select, j);
    // DISTINCT is refused: with a rowid in every row each row would be distinct, which would
    // change the result.
    if (AsciiIEquals(next, "distinct")) return std::nullopt;
    // After ALL the rowid goes behind that keyword: "select all _rowid_, * from t".
    if (AsciiIEquals(next, "all")) at = j + next.size();
    std::string out;
    out.reserve(select.size() + 16);
    // Everything before the insertion point, leading blanks and comments included, is kept as
    // written; "select* from t" becomes "select _rowid_,* from t".
    out.append(select.substr(0, at));
    out.append(" ");
    out.append(kRowidColumn);
    out.append(",");
    out.append(select.substr(at));
    return out;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string r = "\"";
    for (char c : name) {
        // Doubling inner quotes keeps the name one identifier: a"b becomes "a""b".
        if (c == '"') r += '"';
        r += c;
    }
    r += '"';
    return r;
}

std::string FormatDateTime(int year, int month, int day, int hour, int minute, int second) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::string FormatOleDate(double date) {
    double whole = std::trunc(date);
    long long days = static_cast<long long>(whole);
    // The fraction's absolute value gives the time of day even for negative dates: -1.25 gives day
    // -1 and 21600 seconds, 1899-12-29 06:00:00; 36526.999999999 rounds to 86400 seconds and moves
    // on to the next day.
    long long secs = std::llround(std::fabs(date - whole) * 86400.0);
    if (secs >= 86400) {  // rounding reached midnight: the next calendar day
        secs -= 86400;
        ++days;
    }
    // Civil date from a day count (proleptic Gregorian), day 0 = 1970-01-01.
    long long z = days - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    // The algorithm counts years from March, so January and February belong to the following
    // calendar year.
    if (m <= 2) ++y;
    return FormatDateTime(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), static_cast<int>(secs / 3600),
                          static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
}

}  // namespace dl
