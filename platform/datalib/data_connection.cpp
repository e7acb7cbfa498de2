/*
 * A scriptable connection to one SQLite database, reached through a loaded function table (api_),
 * with an optional encryption key applied at open. OpenDatabase, CreateDatabase and ReopenDatabase
 * store the path, key and write mode, then share Open, which validates the file by reading it and
 * sets the journal and cache options. Failures leave their text in lastError_ and, through
 * Failure, in the COM error info. The open, create and backup calls report success only through
 * their VARIANT_BOOL result and return S_OK either way. Execute runs one or more statements, and
 * values may be bound to a single statement only.
 */
#include "platform/datalib/data_connection.h"

#include <climits>

#include "platform/datalib/variant_value.h"

namespace dl {

namespace {

// Used whenever the constructor was given zero or a negative timeout.
constexpr long kDefaultBusyTimeoutMs = 5000;

void Wipe(std::string& s) {
    // SecureZeroMemory is not optimized away, so the key's bytes are overwritten before the buffer
    // is released.
    if (!s.empty()) SecureZeroMemory(s.data(), s.size());
    s.clear();
}

}  // namespace

Connection::Connection(std::wstring label, long busyTimeoutMs, bool safeWrites)
    : label_(std::move(label)), busyTimeoutMs_(busyTimeoutMs), safeWrites_(safeWrites) {}

Connection::~Connection() {
    // The handle is closed before the key is wiped.
    Close();
    Wipe(key_);
}

// This private IID is how FromVariant recognises a connection among arbitrary COM objects.
void* Connection::QueryMore(REFIID riid) {
    return IsEqualIID(riid, kConnectionSelf) ? static_cast<IDataConnection*>(this) : nullptr;
}

db::Ptr<Connection> Connection::FromVariant(const VARIANT& v) {
    const VARIANT* p = &v;
    // One level of VARIANT by reference is unwrapped, as script engines pass arguments that way.
    if (V_VT(p) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(p)) p = V_VARIANTREF(p);
    IUnknown* unk = nullptr;
    switch (V_VT(p)) {
    case VT_DISPATCH: unk = V_DISPATCH(p); break;
    case VT_UNKNOWN: unk = V_UNKNOWN(p); break;
    case VT_DISPATCH | VT_BYREF: unk = V_DISPATCHREF(p) ? *V_DISPATCHREF(p) : nullptr; break;
    case VT_UNKNOWN | VT_BYREF: unk = V_UNKNOWNREF(p) ? *V_UNKNOWNREF(p) : nullptr; break;
    default: return nullptr;
    }
    IDataConnection* self = nullptr;
    // QueryInterface adds the reference that the returned pointer adopts; any other VARIANT type,
    // a null object, or an object without kConnectionSelf gives null.
    if (!unk || FAILED(unk->QueryInterface(kConnectionSelf, reinterpret_cast<void**>(&self))) || !self) return nullptr;
    // The cast relies on the object that answered kConnectionSelf being a Connection.
    return db::Ptr<Connection>::Adopt(static_cast<Connection*>(self));
}

HRESULT Connection::Failure(HRESULT hr, std::wstring_view text, REFIID iid) {
    lastError_ = text;
    return ReportError(hr, text, iid);
}

HRESULT Connection::EngineFailure(int rc, REFIID iid, std::wstring_view context) {
    // With a handle, the connection's last message is used; without one, only the code's generic
    // text is available.
    std::wstring text = db_ ? FromUtf8(api_->sqlite3_errmsg(db_)) : FromUtf8(api_->sqlite3_errstr(rc));
    if (!context.empty()) text = std::wstring(context) + L": " + text;
    // rc & 0xFF keeps the primary result code: an extended code 266 maps to 266 & 0xFF = 10, so
    // each family shares one HRESULT.
    return Failure(kSqliteErrorBase + (rc & 0xFF), text, iid);
}

HRESULT Connection::RequireOpen(REFIID iid) {
    return db_ ? S_OK : Failure(kNotOpen, L"the database is not open", iid);
}

HRESULT Connection::Prepare(std::string_view sql, Statement& out, const char** tail, REFIID iid) {
    sqlite3_stmt* s = nullptr;
    int rc = api_->sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s, tail);
    // The statement is wrapped even on failure so that whatever was prepared gets finalized; text
    // holding only blanks or comments gives a null statement with SQLITE_OK.
    out = Statement(api_, s);
    if (rc != SQLITE_OK) return EngineFailure(rc, iid);
    return S_OK;
}

HRESULT Connection::BindAll(const Statement& s, const std::vector<Value>& values, REFIID iid) {
    int slots = api_->sqlite3_bind_parameter_count(s.get());
    // Fewer values than placeholders is accepted; the placeholders left over are never bound.
    if (static_cast<int>(values.size()) > slots)
        return Failure(E_INVALIDARG,
                       std::to_wstring(values.size()) + L" values given for a statement with " +
                           std::to_wstring(slots) + L" placeholders",
                       iid);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Parameter indexes start at 1.
        int rc = BindValue(*api_, s.get(), static_cast<int>(i + 1), values[i]);
        if (rc != SQLITE_OK) return EngineFailure(rc, iid);
    }
    return S_OK;
}

HRESULT Connection::Run(std::string_view sql, const std::vector<Value>& values, REFIID iid) {
    Statement s;
    HRESULT hr = Prepare(sql, s, nullptr, iid);
    if (FAILED(hr)) return hr;
    // Empty SQL succeeds without running anything.
    if (!s) return S_OK;
    hr = BindAll(s, values, iid);
    if (FAILED(hr)) return hr;
    int rc;
    // Any rows produced are stepped through and discarded.
    while ((rc = api_->sqlite3_step(s.get())) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? S_OK : EngineFailure(rc, iid);
}

bool Connection::Open(bool create) {
    std::wstring err;
    // The engine's function table is loaded once and kept across closes and reopens.
    if (!api_) api_ = Sqlite(&err);
    if (!api_) {
        lastError_ = err;
        return false;
    }
    if (path_.empty()) {
        lastError_ = L"no database file was named";
        return false;
    }
    int flags = writable_ ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    if (create) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int rc = api_->sqlite3_open_v2(ToUtf8(path_).c_str(), &db, flags, nullptr);
    // The handle is closed on every failure, because sqlite3_open_v2 can return a handle even when
    // opening fails.
    auto fail = [&](std::wstring_view what) {
        std::wstring engine = db ? FromUtf8(api_->sqlite3_errmsg(db)) : FromUtf8(api_->sqlite3_errstr(rc));
        lastError_ = std::wstring(what) + L": " + path_ + L" (" + engine + L")";
        if (db) api_->sqlite3_close_v2(db);
        return false;
    };
    if (rc != SQLITE_OK) return fail(L"the database file could not be opened");
    if (!key_.empty()) {
        // The key goes on before any read, since reading an encrypted file needs it.
        rc = api_->sqlite3_key_v2(db, "main", key_.data(), static_cast<int>(key_.size()));
        if (rc != SQLITE_OK) return fail(L"the database key could not be applied");
    }
    api_->sqlite3_busy_timeout(db, busyTimeoutMs_ > 0 ? busyTimeoutMs_ : kDefaultBusyTimeoutMs);
    // The engine accepts any key at open; only a read shows whether the key
    // (or the file) is right.
    {
        sqlite3_stmt* s = nullptr;
        rc = api_->sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &s, nullptr);
        Statement probe(api_, s);
        if (rc == SQLITE_OK) rc = api_->sqlite3_step(s);
        // Any result other than a row, including a prepare error, fails the open with the same
        // message.
        if (rc != SQLITE_ROW) return fail(L"the database file cannot be read (wrong key or damaged file)");
    }
    // Journal and sync settings are only set on a writable connection; a read-only one keeps the
    // engine's defaults.
    if (writable_) {
        // What a crash may leave: a committed transaction is on disk before
        // COMMIT returns, and an interrupted one is undone from its journal
        // at the next open. The rollback journal keeps the database whole in
        // its one file between transactions, so a plain copy of print.sh is a
        // complete backup; FULL syncs the journal and the file at every commit,
        // which is what makes that so across a power cut as well as a killed
        // process. safeWrites false trades the power-cut half for speed.
        for (const char* pragma : {"PRAGMA journal_mode=DELETE",
                                   safeWrites_ ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"}) {
            sqlite3_stmt* s = nullptr;
            rc = api_->sqlite3_prepare_v2(db, pragma, -1, &s, nullptr);
            Statement st(api_, s);
            if (rc == SQLITE_OK) rc = api_->sqlite3_step(s);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) return fail(L"the database file cannot be used");
        }
    }
    {
        // Up to 64 MB of decrypted pages stay in memory. With the engine's
        // 2 MB every list page or search over years of orders would read and
        // decrypt its table from the file again; a ten-year shop's whole file
        // fits. A refusal only costs speed.
        sqlite3_stmt* s = nullptr;
        // A negative cache_size is in KiB: -65536 KiB is 64 MiB. The step's result is ignored.
        rc = api_->sqlite3_prepare_v2(db, "PRAGMA cache_size=-65536", -1, &s, nullptr);
        Statement st(api_, s);
        if (rc == SQLITE_OK) api_->sqlite3_step(s);
    }
    // db_ is set only after every check has passed, so a failed Open leaves the connection closed.
    db_ = db;
    lastError_.clear();
    return true;
}

// close_v2 also accepts statements that are still open; db_ is cleared either way.
void Connection::Close() {
    if (db_) api_->sqlite3_close_v2(db_);
    db_ = nullptr;
}

HRESULT Connection::OpenDatabase(BSTR path, BSTR key, VARIANT_BOOL writable, VARIANT_BOOL* opened) {
    if (!opened) return E_POINTER;
    Close();
    path_ = View(path);
    // The old key is wiped before it is replaced.
    Wipe(key_);
    key_ = ToUtf8(View(key));
    writable_ = writable != VARIANT_FALSE;
    *opened = Open() ? VARIANT_TRUE : VARIANT_FALSE;
    // S_OK even when the open failed: callers read *opened and LastError.
    return Ok();
}

HRESULT Connection::CreateDatabase(BSTR path, BSTR key, VARIANT_BOOL* created) {
    if (!created) return E_POINTER;
    *created = VARIANT_FALSE;
    Close();
    path_ = View(path);
    Wipe(key_);
    key_ = ToUtf8(View(key));
    writable_ = true;
    // Never over an existing file: making a database is for new files only.
    if (!path_.empty() && GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // An existing file is never opened or changed here; *created stays false.
        lastError_ = L"the database file already exists: " + path_;
        return Ok();
    }
    *created = Open(true) ? VARIANT_TRUE : VARIANT_FALSE;
    return Ok();
}

HRESULT Connection::BackupTo(BSTR path, VARIANT_BOOL* done) {
    if (!done) return E_POINTER;
    *done = VARIANT_FALSE;
    // Unlike the open calls, a closed connection is a COM failure here.
    HRESULT hr = RequireOpen(__uuidof(IDataConnection));
    if (FAILED(hr)) return hr;
    const std::wstring target(View(path));
    if (target.empty()) {
        lastError_ = L"no backup file was named";
        return Ok();
    }
    // A copy taken inside a transaction would hold changes that may never be committed.
    if (!api_->sqlite3_get_autocommit(db_)) {
        lastError_ = L"a transaction is active: the backup waits for it to end";
        return Ok();
    }
    // A new file only, so an earlier backup is never overwritten.
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        lastError_ = L"the backup file already exists: " + target;
        return Ok();
    }
    sqlite3* out = nullptr;
    // CREATE makes the target file; the same key as the source is applied below, so the copy is
    // encrypted alike.
    int rc = api_->sqlite3_open_v2(ToUtf8(target).c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::wstring failure;
    auto engineText = [&](sqlite3* db, int code) {
        return db ? FromUtf8(api_->sqlite3_errmsg(db)) : FromUtf8(api_->sqlite3_errstr(code));
    };
    if (rc != SQLITE_OK) failure = L"the backup file could not be created: " + target + L" (" + engineText(out, rc) + L")";
    if (failure.empty() && !key_.empty()) {
        rc = api_->sqlite3_key_v2(out, "main", key_.data(), static_cast<int>(key_.size()));
        if (rc != SQLITE_OK) failure = L"the database key could not be applied to the backup (" + engineText(out, rc) + L")";
    }
    if (failure.empty()) {
        // The destination comes first in sqlite3_backup_init, the source second.
        sqlite3_backup* b = api_->sqlite3_backup_init(out, "main", db_, "main");
        if (!b) {
            failure = L"the backup could not start (" + engineText(out, api_->sqlite3_errcode(out)) + L")";
        } else {
            // One step copies every page while the source is read-locked, so
            // the copy is the database as of one moment.
            rc = api_->sqlite3_backup_step(b, -1);
            // finish runs whatever step returned, so the backup object is always released.
            int finish = api_->sqlite3_backup_finish(b);
            // The reported code is step's when step failed, otherwise finish's.
            if (rc != SQLITE_DONE || finish != SQLITE_OK)
                failure = L"the backup did not complete (" + engineText(out, rc == SQLITE_DONE ? finish : rc) + L")";
        }
    }
    if (out) api_->sqlite3_close_v2(out);
    if (!failure.empty()) {
        // A failed backup removes the part-written file and its journal, leaving no half copy to
        // mistake for a backup.
        DeleteFileW(target.c_str());
        DeleteFileW((target + L"-journal").c_str());
        lastError_ = failure;
        return Ok();
    }
    lastError_.clear();
    *done = VARIANT_TRUE;
    return Ok();
}

HRESULT Connection::CloseDatabase() {
    Close();
    return Ok();
}

HRESULT Connection::ReopenDatabase(VARIANT_BOOL* opened) {
    if (!opened) return E_POINTER;
    Close();
    *opened = Open() ? VARIANT_TRUE : VARIANT_FALSE;
    return Ok();
}

HRESULT Connection::Execute(BSTR sql, SAFEARRAY* values, LONG* rowsChanged) {
    // Zeroed first, so every failure path reports no changes.
    if (rowsChanged) *rowsChanged = 0;
    HRESULT hr = RequireOpen(__uuidof(IDataConnection));
    if (FAILED(hr)) return hr;
    std::vector<Value> vals;
    std::wstring err;
    // Array conversion errors go through Failure, so their text reaches both LastError and the COM
    // error info.
    hr = ValuesFromArray(values, vals, err);
    if (FAILED(hr)) return Failure(hr, err, __uuidof(IDataConnection));

    std::string text = ToUtf8(View(sql));
    const char* p = text.c_str();
    const char* end = p + text.size();
    LONG total = 0;
    bool first = true;
    // Statements are prepared and run one at a time; without values, those already run stay
    // applied if a later one fails and no transaction is open.
    while (p < end) {
        Statement s;
        const char* tail = nullptr;
        hr = Prepare(std::string_view(p, end - p), s, &tail, __uuidof(IDataConnection));
        if (FAILED(hr)) return hr;
        // tail points just past the statement that was parsed; a null tail ends the loop.
        p = tail ? tail : end;
        if (!s) continue;  // only blanks or a comment were left
        // Example: "INSERT ...; DELETE ..." with values is refused by the scan below before the
        // INSERT runs.
        if (first && !vals.empty()) {
            // Values belong to one statement: refuse a list before anything runs.
            Statement next;
            const char* rest = p;
            while (rest < end) {
                const char* t2 = nullptr;
                hr = Prepare(std::string_view(rest, end - rest), next, &t2, __uuidof(IDataConnection));
                if (FAILED(hr)) return hr;
                if (next)
                    return Failure(E_INVALIDARG, L"values can be given for a single statement only",
                                   __uuidof(IDataConnection));
                rest = t2 ? t2 : end;
            }
            // Values bind only to the first statement, which the scan above has shown to be the
            // only one.
            hr = BindAll(s, vals, __uuidof(IDataConnection));
            if (FAILED(hr)) return hr;
        }
        first = false;
        int rc;
        while ((rc = api_->sqlite3_step(s.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return EngineFailure(rc, __uuidof(IDataConnection));
        // Only writing statements add to the count: "UPDATE t SET x=1; SELECT 1" counts the
        // update's rows alone.
        if (!api_->sqlite3_stmt_readonly(s.get())) total += api_->sqlite3_changes(db_);
    }
    if (rowsChanged) *rowsChanged = total;
    return Ok();
}

HRESULT Connection::get_LastInsertId(LONG* id) {
    if (!id) return E_POINTER;
    *id = 0;
    HRESULT hr = RequireOpen(__uuidof(IDataConnection));
    if (FAILED(hr)) return hr;
    sqlite3_int64 v = api_->sqlite3_last_insert_rowid(db_);
    // Rowids are 64-bit; a value outside LONG's range is refused rather than cut short.
    if (v > LONG_MAX || v < LONG_MIN)
        return Failure(DISP_E_OVERFLOW, L"the last inserted rowid does not fit 32 bits", __uuidof(IDataConnection));
    *id = static_cast<LONG>(v);
    return Ok();
}

// This returns S_OK directly rather than through Ok, so reading the text leaves the thread's error
// info as it was.
HRESULT Connection::get_LastError(BSTR* text) {
    if (!text) return E_POINTER;
    *text = SysAllocStringLen(lastError_.data(), static_cast<UINT>(lastError_.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT Connection::BeginTrans() {
    HRESULT hr = RequireOpen(__uuidof(IDataConnection));
    if (FAILED(hr)) return hr;
    // Transactions do not nest: a second BeginTrans fails without touching the open one.
    if (!api_->sqlite3_get_autocommit(db_))
        return Failure(kSqliteErrorBase + SQLITE_ERROR, L"a transaction is already active", __uuidof(IDataConnection));
    // IMMEDIATE takes the write lock at once, so any wait for another writer happens here under
    // the busy timeout rather than at the first write.
    hr = Run("BEGIN IMMEDIATE", {}, __uuidof(IDataConnection));
    return FAILED(hr) ? hr : Ok();
}

HRESULT Connection::CommitTrans() {
    HRESULT hr = RequireOpen(__uuidof(IDataConnection));
    if (FAILED(hr)) return hr;
    // COMMIT outside a transaction is refused here, before the engine is called.
    if (api_->sqlite3_get_autocommit(db_))
        return Failure(kSqliteErrorBase + SQLITE_ERROR, L"no transaction is active", __uuidof(IDataConnection));
    hr = Run("COMMIT", {}, __uuidof(IDataConnection));
    return FAILED(hr) ? hr : Ok();
}

// Same check as CommitTrans: a rollback with no transaction open is refused.
HRESULT Connection::RollbackTrans() {
    HRESULT hr = RequireOpen(__uuidof(IDataConnection));
    if (FAILED(hr)) return hr;
    if (api_->sqlite3_get_autocommit(db_))
        return Failure(kSqliteErrorBase + SQLITE_ERROR, L"no transaction is active", __uuidof(IDataConnection));
    hr = Run("ROLLBACK", {}, __uuidof(IDataConnection));
    return FAILED(hr) ? hr : Ok();
}

// A property read: neither Ok nor Failure is called, so the thread's error info is untouched.
HRESULT Connection::get_IsOpen(VARIANT_BOOL* open) {
    if (!open) return E_POINTER;
    *open = db_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// A closed connection reports no transaction without asking the engine.
HRESULT Connection::get_InTransaction(VARIANT_BOOL* active) {
    if (!active) return E_POINTER;
    *active = (db_ && !api_->sqlite3_get_autocommit(db_)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Returns the path last given, even while the database is closed or after an open failed.
HRESULT Connection::get_FileName(BSTR* path) {
    if (!path) return E_POINTER;
    *path = SysAllocStringLen(path_.data(), static_cast<UINT>(path_.size()));
    return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT Connection::get_Label(BSTR* label) {
    if (!label) return E_POINTER;
    *label = SysAllocStringLen(label_.data(), static_cast<UINT>(label_.size()));
    return *label ? S_OK : E_OUTOFMEMORY;
}

}  // namespace dl
