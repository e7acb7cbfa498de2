// The engine's entry points, taken from dll\sqlite35_engine.dll beside this
// library. The engine is loaded by its full path (never through the DLL search
// order) on first use and stays loaded for the life of the process.
#pragma once

#include <string>

#include <sqlite3.h>

namespace dl {

struct SqliteApi {
#define DL_SQLITE_FUNCTIONS(X)                                                              \
    X(sqlite3_libversion) X(sqlite3_open_v2) X(sqlite3_close_v2) X(sqlite3_key_v2)           \
    X(sqlite3_busy_timeout) X(sqlite3_errmsg) X(sqlite3_errstr) X(sqlite3_extended_errcode)  \
    X(sqlite3_prepare_v2) X(sqlite3_step) X(sqlite3_finalize) X(sqlite3_reset)                \
    X(sqlite3_bind_parameter_count) X(sqlite3_bind_null) X(sqlite3_bind_int64)               \
    X(sqlite3_bind_double) X(sqlite3_bind_text) X(sqlite3_bind_blob)                         \
    X(sqlite3_column_count) X(sqlite3_column_name) X(sqlite3_column_type)                    \
    X(sqlite3_column_int64) X(sqlite3_column_double) X(sqlite3_column_text)                  \
    X(sqlite3_column_blob) X(sqlite3_column_bytes) X(sqlite3_column_table_name)              \
    X(sqlite3_column_origin_name) X(sqlite3_column_database_name) X(sqlite3_stmt_readonly)   \
    X(sqlite3_last_insert_rowid) X(sqlite3_changes) X(sqlite3_get_autocommit)             \
    X(sqlite3_backup_init) X(sqlite3_backup_step) X(sqlite3_backup_finish) X(sqlite3_errcode)
#define DL_DECLARE(name) decltype(&::name) name = nullptr;
    DL_SQLITE_FUNCTIONS(DL_DECLARE)
#undef DL_DECLARE
};

// The loaded engine, or nullptr with a message naming the file and the reason.
const SqliteApi* Sqlite(std::wstring* error = nullptr);

}  // namespace dl
