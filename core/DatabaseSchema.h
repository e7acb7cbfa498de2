#pragma once
// The tables of the program's database and every column the program reads or
// writes in them. The database generator proves the file it makes against
// this list, and a file offered for restore must have all of it: a file
// missing one column would let the program start and then fail on every save
// that touches it, the administrator's login included.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::core {

struct SchemaTable {
    const wchar_t* name;
    std::span<const wchar_t* const> columns;
};

std::span<const SchemaTable> DatabaseTables();

// The first column of `table` that `present` (the file's column names, in any
// letter case, as SQLite matches them) lacks; empty when none is missing.
std::wstring MissingColumn(const SchemaTable& table, const std::vector<std::wstring>& present);
// The first of `present` that the list of `table` does not name; empty when none.
std::wstring UnlistedColumn(const SchemaTable& table, const std::vector<std::wstring>& present);

// The settings rows (tset keywords) the program only ever updates, never adds:
// without LogType or AdminPass nobody can log in as administrator, and so
// nobody can reach the settings window that would restore a better file.
std::span<const wchar_t* const> SettingKeywords();

}  // namespace tavrin::core
