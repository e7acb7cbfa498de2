// The portable core of the data library: value comparison, FindFirst
// conditions, and the SQL text the library writes itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/datalib/find_condition.h"
#include "platform/datalib/sql_text.h"
#include "platform/datalib/value.h"

using dl::Value;

namespace {

// ParseNumber allows surrounding blanks and a sign, fails on empty or trailing text, gives Real
// for a fraction or exponent, and gives Real for a whole number too large for 64 bits.
TEST(ValueParse, AcceptsWholeNumbersOnly) {
    struct Case { const char* text; bool ok; dl::Kind kind; double value; };
    const Case cases[] = {
        {"12", true, dl::Kind::Integer, 12},       {" -7 ", true, dl::Kind::Integer, -7},
        {"2.5", true, dl::Kind::Real, 2.5},        {".5", true, dl::Kind::Real, 0.5},
        {"1e3", true, dl::Kind::Real, 1000},       {"+4", true, dl::Kind::Integer, 4},
        {"", false, dl::Kind::Null, 0},            {"abc", false, dl::Kind::Null, 0},
        {"12abc", false, dl::Kind::Null, 0},       {"1e", false, dl::Kind::Null, 0},
        {"-", false, dl::Kind::Null, 0},           {"99999999999999999999", true, dl::Kind::Real, 1e20},
    };
    for (const Case& c : cases) {
        Value v;
        EXPECT_EQ(dl::ParseNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v.kind(), c.kind) << c.text;
            // The expected value is compared as a double for both kinds, so 12 and 12.0 are
            // checked alike.
            EXPECT_DOUBLE_EQ(v.asDouble(), c.value) << c.text;
        }
    }
}

// Compare returns -1, 0 or 1: Integer and Real compare by value, text that reads as a number
// equals that number, text against text compares bytes ("5" before "5.0", "ABC" before "abc"), and
// NULL sorts before numbers, numbers before text, text before blobs.
TEST(ValueCompare, FollowsSqliteOrderAndNumericText) {
    struct Case { Value a, b; int expected; };
    const Case cases[] = {
        {Value::Integer(5), Value::Integer(5), 0},
        {Value::Integer(5), Value::Real(5.0), 0},
        {Value::Integer(4), Value::Real(4.5), -1},
        {Value::Integer(5), Value::Text("5"), 0},       // a grid cell against a key
        {Value::Text(" 5 "), Value::Integer(5), 0},
        {Value::Real(2.5), Value::Text("2.50"), 0},
        {Value::Integer(5), Value::Text("abc"), -1},    // numbers sort before text
        {Value(), Value::Integer(0), -1},               // NULL first
        {Value::Text("abc"), Value::Text("abd"), -1},
        {Value::Text("ABC"), Value::Text("abc"), -1},   // BINARY: case counts
        {Value::Text("5"), Value::Text("5.0"), -1},     // text against text stays text
        {Value::Blob({1, 2}), Value::Text("z"), 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(dl::Compare(cases[i].a, cases[i].b), cases[i].expected) << "case " << i;
}

// Like treats % as any run and _ as one character; the CJK cases show that _ takes a whole
// multibyte character, and "%abc%" matching "xxABCyy" shows that ASCII case is ignored.
TEST(ValueLike, WildcardsAndAsciiCase) {
    struct Case { const char* pattern; const char* text; bool match; };
    const Case cases[] = {
        {"%abc%", "xxABCyy", true}, {"a_c", "abc", true},   {"a_c", "ac", false},
        {"abc", "abcd", false},     {"%", "", true},        {"印%", "印刷厂", true},
        {"_刷%", "印刷厂", true},    {"%厂", "印刷", false},  {"%b%c", "abxc", true},
    };
    for (const Case& c : cases) EXPECT_EQ(dl::Like(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

// Columns of the rows below: id1, s_name, n_count, f_price, s_memo
int Resolve(std::string_view name) {
    // Names match regardless of ASCII case; -1 for an unknown name makes Compile report no such
    // column.
    static const char* const cols[] = {"id1", "s_name", "n_count", "f_price", "s_memo"};
    for (int i = 0; i < 5; ++i)
        if (dl::AsciiIEquals(name, cols[i])) return i;
    return -1;
}

// The memo column defaults to NULL, which the IS NULL and NOT cases rely on.
std::vector<Value> Row(long long id, const char* name, long long count, double price, bool memoNull = true) {
    return {Value::Integer(id), Value::Text(name), Value::Integer(count), Value::Real(price),
            memoNull ? Value() : Value::Text("m")};
}

// Conditions follow SQL three-valued logic: a comparison with NULL is unknown and NOT keeps it
// unknown, so the row does not match. For "n_count = ?2 and id1 = ?1" with values 7 and 3, ?2 is 3
// (n_count) and ?1 is 7 (id1), so the row matches. In "(s_name='x' or n_count>=3) and not id1<>7",
// 3>=3 makes the first part true and id1<>7 is false, so NOT makes the second part true.
TEST(FindCondition, MatchesRowsLikeSql) {
    const std::vector<Value> row = Row(7, "Acme", 3, 2.5);
    struct Case { const char* cond; std::vector<Value> params; bool match; };
    const Case cases[] = {
        {"id1=?", {Value::Integer(7)}, true},
        {"id1=?", {Value::Text("7")}, true},            // typed text against the key
        {"ID1 == ?", {Value::Integer(8)}, false},
        {"s_Name=?", {Value::Text("Acme")}, true},
        {"s_name=?", {Value::Text("acme")}, false},
        {"s_name = ? and n_count = ?", {Value::Text("Acme"), Value::Integer(3)}, true},
        {"s_name = ? and n_count = ?", {Value::Text("Acme"), Value::Integer(4)}, false},
        {"s_name = 'x' or f_price > 2", {}, true},
        {"(s_name='x' or n_count>=3) and not id1<>7", {}, true},
        {"s_memo is null", {}, true},
        {"s_memo is not null", {}, false},
        {"s_memo = ?", {Value()}, false},              // NULL never equals
        {"not s_memo = 'm'", {}, false},                // unknown stays unknown
        {"s_name like 'ac%'", {}, true},
        {"s_name not like ?", {Value::Text("%z%")}, true},
        {"n_count = ?2 and id1 = ?1", {Value::Integer(7), Value::Integer(3)}, true},
        {"n_count > -1", {}, true},
        {"id1=?", {}, false},                           // missing value binds NULL
        {"t.s_name = ?", {Value::Text("Acme")}, true},
    };
    for (const Case& c : cases) {
        dl::Condition cond;
        std::string err;
        // ASSERT ends the test at the first condition that fails to compile, since Matches on it
        // would mean nothing.
        ASSERT_TRUE(cond.Compile(c.cond, Resolve, err)) << c.cond << ": " << err;
        EXPECT_EQ(cond.Matches(row, c.params), c.match) << c.cond;
    }
}

// Compile returns false and fills err with a message naming the kind of error; BETWEEN is not part
// of the grammar and reads as a syntax error.
TEST(FindCondition, RejectsBadTextWithAMessage) {
    struct Case { const char* cond; const char* messagePart; };
    const Case cases[] = {
        {"nosuch=?", "no such column: nosuch"},
        {"id1=", "incomplete"},
        {"id1 ? 3", "syntax error"},
        {"s_name='open", "unrecognized token"},
        {"id1=? extra", "syntax error"},
        {"", "incomplete"},
        {"f_price between 1 and 2", "syntax error"},
    };
    for (const Case& c : cases) {
        dl::Condition cond;
        std::string err;
        EXPECT_FALSE(cond.Compile(c.cond, Resolve, err)) << c.cond;
        EXPECT_NE(err.find(c.messagePart), std::string::npos) << c.cond << " -> " << err;
    }
}

TEST(SqlText, RowidGoesRightAfterSelect) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"select * from tset", "select _rowid_, * from tset"},
        {"  SELECT s_name from tcustom where id1=?", "  SELECT _rowid_, s_name from tcustom where id1=?"},
        {"select all * from t", "select all _rowid_, * from t"},
        {"/* c */ select* from t", "/* c */ select _rowid_,* from t"},
    };
    for (const Case& c : cases) {
        auto r = dl::WithRowid(c.in);
        ASSERT_TRUE(r.has_value()) << c.in;
        EXPECT_EQ(*r, c.out);
    }
    // Refused are DISTINCT, statements that are not SELECT, a WITH prefix (its first word is not
    // select), and a word that only begins with select.
    for (const char* refused : {"select distinct s_name from t", "delete from t", "with x as (select 1) select * from x",
                                "selected from t"})
        EXPECT_FALSE(dl::WithRowid(refused).has_value()) << refused;
}

TEST(SqlText, IdentifiersAreQuoted) {
    EXPECT_EQ(dl::QuoteIdentifier("tAutoId"), "\"tAutoId\"");
    EXPECT_EQ(dl::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

// 2.0 shows that a day count is converted as a plain count; -1.25 shows the fraction read as a
// positive time of day before the epoch.
TEST(SqlText, OleDatesAsText) {
    struct Case { double date; const char* text; };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {45351.54524305555, "2024-02-29 13:05:09"},
        {2.0, "1900-01-01 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {36526.999999999, "2000-01-02 00:00:00"},  // rounds up across midnight
        {60676.5, "2066-02-13 12:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(dl::FormatOleDate(c.date), c.text) << c.date;
}

}  // namespace
