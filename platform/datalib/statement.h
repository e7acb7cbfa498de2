// A prepared statement that finalizes itself, and value transfer to and from it.
#pragma once

#include "platform/datalib/sqlite_api.h"
#include "platform/datalib/value.h"

namespace dl {

// Owns one prepared statement and finalizes it in reset or the destructor; copying is deleted and
// a move empties the source, so exactly one object finalizes each statement.
class Statement {
public:
    Statement() = default;
    Statement(const SqliteApi* api, sqlite3_stmt* s) : api_(api), s_(s) {}
    Statement(Statement&& o) noexcept : api_(o.api_), s_(o.s_) { o.s_ = nullptr; }
    // Finalizes the statement held so far before taking over the other's; moving an object onto
    // itself changes nothing.
    Statement& operator=(Statement&& o) noexcept {
        if (this != &o) {
            reset();
            api_ = o.api_;
            s_ = o.s_;
            o.s_ = nullptr;
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { reset(); }

    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }
    void reset() {
        if (s_) api_->sqlite3_finalize(s_);
        s_ = nullptr;
    }

private:
    const SqliteApi* api_ = nullptr;
    sqlite3_stmt* s_ = nullptr;
};

// Returns the engine's result code; SQLITE_TRANSIENT makes the engine copy text and blob bytes, so
// the Value need not outlive the call.
inline int BindValue(const SqliteApi& a, sqlite3_stmt* s, int index, const Value& v) {
    switch (v.kind()) {
    case Kind::Null: return a.sqlite3_bind_null(s, index);
    case Kind::Integer: return a.sqlite3_bind_int64(s, index, v.integer());
    case Kind::Real: return a.sqlite3_bind_double(s, index, v.real());
    case Kind::Text:
        return a.sqlite3_bind_text(s, index, v.text().data(), static_cast<int>(v.text().size()), SQLITE_TRANSIENT);
    case Kind::Blob:
        return a.sqlite3_bind_blob(s, index, v.blob().data(), static_cast<int>(v.blob().size()), SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

// Copies the current row's column into a Value that stays valid after the statement steps on or is
// finalized; NULL gives an empty Value.
inline Value ColumnValue(const SqliteApi& a, sqlite3_stmt* s, int col) {
    switch (a.sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER: return Value::Integer(a.sqlite3_column_int64(s, col));
    case SQLITE_FLOAT: return Value::Real(a.sqlite3_column_double(s, col));
    case SQLITE_TEXT: {
        const unsigned char* t = a.sqlite3_column_text(s, col);
        // The length comes from the byte count, read after the text call, so zero bytes inside the
        // text are kept.
        int n = a.sqlite3_column_bytes(s, col);
        return Value::Text(std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)));
    }
    case SQLITE_BLOB: {
        const unsigned char* b = static_cast<const unsigned char*>(a.sqlite3_column_blob(s, col));
        int n = a.sqlite3_column_bytes(s, col);
        return Value::Blob(std::vector<unsigned char>(b, b + n));
    }
    default: return Value();
    }
}

}  // namespace dl
