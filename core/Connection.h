#pragma once
// The program's one database connection and the data library it comes from:
// the factory made through the loader, the builder, the key, and the check
// that a database file is ours.
#include <windows.h>

#include <string>

#include "platform/datalib/db.h"

namespace tavrin::core {

// The key of the database file shipped with the program; TavrinAccount.ini may name another.
constexpr const wchar_t* kDefaultDatabaseKey = TAVRIN_DEFAULT_DB_KEY;

// The data library's factory, made once per run through the loader; null when it cannot load.
IFactory* GetFactory();
// Why the data library cannot serve, naming the piece that failed (the loader,
// the data library, the engine under it) with the system's or the library's
// own reason; empty when it works.
std::wstring DataLibraryProblem();
db::Ptr<IDataBuilder> Builder();
db::Ptr<IDataConnection>& DbConnection();

// The key from TavrinAccount.ini beside the program ([Database] Key), else the default.
std::wstring DatabaseKey(const std::wstring& appPath);

// Opens db\print.sh and proves it is ours: the engine loads, the key reads, every table is there.
// Returns the problem as a user-facing text, empty on success.
std::wstring OpenDatabase(IDataConnection* conn, const std::wstring& file, const std::wstring& key);

// The login switch of tset (LogType): on unless it reads "0".
bool LoginSwitchedOn();

}  // namespace tavrin::core
