// Small pieces of SQL text that the library writes itself. Only identifiers
// that come from the database schema and fixed keywords are ever put into
// statement text; every value is bound.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dl {

// Name of the hidden first column that carries each row's rowid.
inline constexpr std::string_view kRowidColumn = "_rowid_";

// "select ... from t ..." -> "select _rowid_, ... from t ...", so that rows of a
// one-table SELECT can be written back by rowid whatever the table's key.
// Returns nothing for statements that cannot carry it (not a SELECT, DISTINCT).
std::optional<std::string> WithRowid(std::string_view select);

// "name" with inner quotes doubled.
std::string QuoteIdentifier(std::string_view name);

// "yyyy-mm-dd hh:mm:ss"
std::string FormatDateTime(int year, int month, int day, int hour, int minute, int second);

// OLE date (days since 1899-12-30, time of day as the fraction, also for days
// before 1899-12-30) as "yyyy-mm-dd hh:mm:ss", rounded to the nearest second.
std::string FormatOleDate(double date);

}  // namespace dl
