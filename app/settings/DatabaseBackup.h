#pragma once
// Backup and restore of the program's database file, without any window:
// the settings window hands in the folder the user chose.
//
// A backup is the engine's online copy of the open database (never the bytes
// of a file in use), written beside its target and moved into place only
// once it has opened with the key and passed the integrity check. A restore
// proves the chosen file first (every table and column the program uses),
// hashes any password it still keeps in the clear and rebuilds it, so that
// nothing deleted from it before is carried over, copies the current file
// under a fresh name (a name it takes only once the copy is whole), swaps the
// files while the shared connection is closed,
// opens it again and puts the data back if anything after the swap fails. The
// safety copy stays in every case: it may be the only one of the old data.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/datalib/db.h"

namespace tavrin::app {

// Why `file` cannot serve as the program's database: empty when it opens with
// `key` (read-only), passes the engine's integrity check and has every table
// and column the program uses (the first missing one is named).
std::wstring CheckDatabaseFile(const std::wstring& file, const std::wstring& key);

struct BackupResult {
    bool ok = false;
    std::wstring path;   // the backup file (written, or where it would have gone)
    std::wstring error;  // for the user, when not ok
};

// Writes print.sh into `folder` (any existing one there is replaced only by a
// proven copy). Refuses the folder of the open database itself.
BackupResult BackupDatabase(IDataConnection* conn, const std::wstring& folder, const std::wstring& key);

enum class RestoreStatus {
    Restored,    // the chosen file is the database now; the connection is open on it
    NotFound,    // no print.sh in the folder
    Refused,     // the chosen file is not fit, or its copy could not be made ready; nothing was touched
    Unchanged,   // a step of the swap failed before the database file changed: it is as it was
    Failed,      // a step after the swap failed; the database was put back as it was
    NotPutBack,  // a step after the swap failed and the database could not be put back
};

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Refused;
    std::wstring source;      // folder + "\print.sh"
    std::wstring error;       // for the user, unless Restored
    // The database as it was before, kept beside it under a fresh name; empty
    // when no copy was made.
    std::wstring safetyCopy;
};

// Replaces the file the shared connection `conn` works on by `folder`\print.sh
// and reopens `conn` on it; every holder of the connection keeps working.
RestoreResult RestoreDatabase(IDataConnection* conn, const std::wstring& folder, const std::wstring& key);

// Called, when a test sets it, at these moments of a restore, with the path of its staged
// copy: right before the copy is opened to hash its passwords, and right before its check
// opens it. Tests reach those moments through it, as another program may.
enum class RestoreStep { BeforeTheHashing, BeforeTheCheck };
std::function<void(RestoreStep, const std::wstring&)>& RestoreStepForTesting();

// The closing message of a restore for the user: what became of the data, why, and where
// the safety copy is (on a line of its own).
std::wstring RestoreMessage(const RestoreResult& r);

// An absolute path for `path` (relative ones against the current folder).
std::wstring FullPath(const std::wstring& path);

}  // namespace tavrin::app
