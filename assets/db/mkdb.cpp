// Build-time generator of the shipped database: runs the schema script against a
// fresh file encrypted with the given key. The administrator password is stored
// only as its hash. The file made is proved against the program's own list of
// tables and columns (core/DatabaseSchema.h), the one a restore checks too, so
// the script and that list cannot drift apart.
//   mkdb <schema.sql> <out.sh> <key> <admin password>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/win/Win32.h"
#include "core/DatabaseSchema.h"
#include "core/Password.h"
#include "sqlite3.h"

namespace {

int Fail(const char* what, sqlite3* db) {
    std::fprintf(stderr, "mkdb: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
    if (db) sqlite3_close(db);
    return 1;
}

// Why the tables in `db` are not exactly the program's: the first table or
// column of the list that is missing, or a column the list does not know.
std::string SchemaMismatch(sqlite3* db) {
    using tavrin::win::ToUtf8;
    for (const tavrin::core::SchemaTable& table : tavrin::core::DatabaseTables()) {
        // Table names come from the program's list, never from outside.
        const std::string sql = "pragma table_info(" + ToUtf8(table.name) + ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return "cannot read " + ToUtf8(table.name);
        std::vector<std::wstring> present;
        while (sqlite3_step(st) == SQLITE_ROW)
            present.push_back(tavrin::win::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        sqlite3_finalize(st);
        if (present.empty()) return "no table " + ToUtf8(table.name);
        if (std::wstring missing = tavrin::core::MissingColumn(table, present); !missing.empty())
            return "no column " + ToUtf8(table.name) + "." + ToUtf8(missing);
        if (std::wstring extra = tavrin::core::UnlistedColumn(table, present); !extra.empty())
            return "column " + ToUtf8(table.name) + "." + ToUtf8(extra) + " is not in the program's list";
    }
    return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mkdb <schema.sql> <out.sh> <key> <admin password>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) { std::fprintf(stderr, "mkdb: cannot read schema\n"); return 1; }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string script = ss.str();

    const std::wstring out = argv[2];
    const std::wstring tmp = out + L".tmp";
    DeleteFileW(tmp.c_str());
    std::wstring hash = tavrin::core::HashPassword(argv[4]);
    if (hash.empty()) { std::fprintf(stderr, "mkdb: cannot hash the password\n"); return 1; }

    sqlite3* db = nullptr;
    if (sqlite3_open(tavrin::win::ToUtf8(tmp).c_str(), &db) != SQLITE_OK) return Fail("open", db);
    const std::string key = tavrin::win::ToUtf8(argv[3]);
    if (sqlite3_key(db, key.data(), static_cast<int>(key.size())) != SQLITE_OK) return Fail("key", db);

    // Statement by statement, so the one named parameter can be bound.
    const char* rest = script.c_str();
    while (rest && *rest) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, rest, -1, &st, &tail) != SQLITE_OK) return Fail("prepare", db);
        rest = tail;
        if (!st) continue;  // only blanks or comments were left
        int idx = sqlite3_bind_parameter_index(st, ":admin_pass_hash");
        if (idx > 0) sqlite3_bind_text(st, idx, tavrin::win::ToUtf8(hash).c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) return Fail("step", db);
    }
    if (std::string mismatch = SchemaMismatch(db); !mismatch.empty()) {
        std::fprintf(stderr, "mkdb: the schema is not the program's: %s\n", mismatch.c_str());
        sqlite3_close(db);
        return 1;
    }
    if (sqlite3_close(db) != SQLITE_OK) return Fail("close", db);
    if (!MoveFileExW(tmp.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        std::fprintf(stderr, "mkdb: cannot write %ls\n", out.c_str());
        return 1;
    }
    return 0;
}
