#pragma once
// The program's statement text and the values bound beside it. A statement is
// the program's own text with "?" where a value goes; every value typed into a
// box, read from a grid cell or taken from an editor travels beside it, in
// placeholder order, and is bound by the data library (core/SqlBind.h). No
// Windows headers here: the query builder's and the orders' portable logic
// build their statements with it too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::sql {

// One value to bind to a "?" of a statement.
struct BoundValue {
    enum class Kind { Text, Integer, Real };
    Kind kind = Kind::Text;
    std::wstring text;
    int64_t integer = 0;
    double real = 0;

    static BoundValue Text(std::wstring t) {
        BoundValue v;
        v.text = std::move(t);
        return v;
    }
    static BoundValue Integer(int64_t i) {
        BoundValue v;
        v.kind = Kind::Integer;
        v.integer = i;
        return v;
    }
    static BoundValue Real(double d) {
        BoundValue v;
        v.kind = Kind::Real;
        v.real = d;
        return v;
    }
    bool operator==(const BoundValue&) const = default;
};

// Statement text with its values in placeholder order.
struct SqlText {
    std::wstring text;
    std::vector<BoundValue> values;
    void Append(const SqlText& more) {
        text += more.text;
        values.insert(values.end(), more.values.begin(), more.values.end());
    }
    bool operator==(const SqlText&) const = default;
};

// "?,?,?" for n values.
std::wstring Placeholders(size_t n);

// "Contains" for LIKE: the value between two "%", with "\", "%" and "_" in it
// escaped by "\" so that they match themselves (used with kLikeEscape).
std::wstring ContainsPattern(std::wstring_view value);
inline constexpr std::wstring_view kLikeEscape = L" escape '\\'";

// The simple search leaves the end day out when both bounds are given; the
// compound search takes both days in.
enum class DateRange { Search, Compound };

// " and column >= ? ..." for two dates written "yyyy-mm-dd" (so that they order
// as texts); an empty bound is left out. Empty when both are.
SqlText DateCondition(std::wstring_view column, std::wstring_view from, std::wstring_view to, DateRange kind);
// " and column like ? escape '\'" with the text matched as it stands, "%" and "_" included.
SqlText ContainsCondition(std::wstring_view column, std::wstring_view text);
// "select * from table where 1=1" followed by the conditions.
SqlText SelectWhere(std::wstring_view table, const SqlText& conditions);

// Values per statement of a "where column in (...)" over many ids: the engine
// takes at most 32,766 values in one statement, so a long list goes in slices.
inline constexpr size_t kInSlice = 500;
// "delete from table where column in (?,...)" for a slice of n values.
std::wstring DeleteWhereInText(std::wstring_view table, std::wstring_view column, size_t n);
// "select * from table where column in (?,...)" for a slice of n values.
std::wstring SelectWhereInText(std::wstring_view table, std::wstring_view column, size_t n);

}  // namespace tavrin::sql
