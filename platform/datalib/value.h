// One cell of a loaded row or one value to bind, independent of COM.
// Text is kept as UTF-8, the engine's own form, so comparisons follow SQLite's
// BINARY collation and nothing is converted until a caller reads the value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

enum class Kind { Null, Integer, Real, Text, Blob };

class Value {
public:
    Value() = default;
    static Value Integer(std::int64_t v) { Value r; r.kind_ = Kind::Integer; r.i_ = v; return r; }
    static Value Real(double v) { Value r; r.kind_ = Kind::Real; r.d_ = v; return r; }
    static Value Text(std::string utf8) { Value r; r.kind_ = Kind::Text; r.s_ = std::move(utf8); return r; }
    static Value Blob(const std::vector<unsigned char>& b) {
        Value r; r.kind_ = Kind::Blob; r.s_.assign(b.begin(), b.end()); return r;
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real; }
    std::int64_t integer() const { return kind_ == Kind::Integer ? i_ : 0; }
    double real() const { return kind_ == Kind::Real ? d_ : 0; }
    const std::string& text() const { return s_; }
    // A blob's bytes (kept in the text's place: a cell is one or the other).
    std::string_view blob() const { return s_; }
    double asDouble() const { return kind_ == Kind::Integer ? static_cast<double>(i_) : real(); }

    bool operator==(const Value& o) const {
        if (kind_ != o.kind_) return false;
        switch (kind_) {
        case Kind::Null: return true;
        case Kind::Integer: return i_ == o.i_;
        case Kind::Real: return d_ == o.d_;
        case Kind::Text:
        case Kind::Blob: return s_ == o.s_;
        }
        return false;
    }

private:
    // A loaded page holds a Value per cell, hundreds of thousands of them:
    // one number or one string each, no more.
    Kind kind_ = Kind::Null;
    union {
        std::int64_t i_ = 0;
        double d_;
    };
    std::string s_;
};

// Parses a whole text (blanks around it allowed) as a number the way SQL text
// would spell it: optional sign, digits, optional fraction, optional exponent.
// Used where a typed value (a grid cell, say) meets a numeric column.
bool ParseNumber(std::string_view text, Value& out);

// Three-way comparison with SQLite's ordering of storage classes
// (NULL < numbers < text < blob). A text that reads as a whole number is
// compared as that number when the other side is numeric, as a column with
// numeric affinity would do. Returns <0, 0, >0.
int Compare(const Value& a, const Value& b);

// SQL LIKE: '%' and '_' wildcards, ASCII letters without regard to case.
bool Like(std::string_view pattern, std::string_view text);

// ASCII-only case folding, as SQLite matches identifiers.
std::string AsciiLower(std::string_view s);
bool AsciiIEquals(std::string_view a, std::string_view b);

}  // namespace dl
