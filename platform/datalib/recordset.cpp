/*
 * Implements the recordset behind IDataRecordset, together with its Fields and Field objects, on
 * top of an SQLite connection. OpenRecordset reads every row of a SELECT into rows_. There the
 * caller moves a position, edits values and queues additions and deletions, and Update writes them
 * back to the single source table by rowid inside a savepoint. OpenForward instead keeps the
 * prepared statement in live_ and steps it, so only the current row exists, and every call that
 * moves backwards or writes is refused. Start prepares the statement and builds columns_ and
 * byName_ for both modes, and Field objects read and write through GetValue and PutValue by column
 * index.
 */
#include "platform/datalib/recordset.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

#include "platform/datalib/find_condition.h"
#include "platform/datalib/sql_text.h"
#include "platform/datalib/variant_value.h"

namespace dl {

namespace {

const IID& kRsIid = __uuidof(IDataRecordset);

// An omitted optional argument arrives in a late-bound call as VT_ERROR holding
// DISP_E_PARAMNOTFOUND; that case, VT_EMPTY and VT_NULL all mean 'use the default'.
bool IsMissing(const VARIANT& v) {
    return V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_NULL || (V_VT(&v) == VT_ERROR && V_ERROR(&v) == DISP_E_PARAMNOTFOUND);
}

std::string Utf8OrEmpty(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

Recordset::Recordset(db::Ptr<Connection> defaultConnection) : defaultConnection_(std::move(defaultConnection)) {}

// Once a connection has been taken, failures are reported through it; before that they go straight
// to ReportError.
HRESULT Recordset::Failure(HRESULT hr, std::wstring_view text, REFIID iid) {
    return conn_ ? conn_->Failure(hr, text, iid) : ReportError(hr, text, iid);
}

// Returns to the state of no SELECT opened; conn_ and readOnly_ are left as they are.
void Recordset::Clear() {
    live_.reset();
    forward_ = false;
    read_ = 0;
    columns_.clear();
    byName_.clear();
    rows_.clear();
    deleted_.clear();
    pos_ = 0;
    table_.clear();
    updatable_ = false;
    whyNotUpdatable_ = L"no SELECT has been opened";
}

// byName_ is keyed by the ASCII-lowercased name. When two selected columns share a name, emplace
// keeps the first, so in 'a.id, b.id' the name 'id' finds column 0.
int Recordset::FindColumn(std::string_view utf8Name) const {
    auto it = byName_.find(AsciiLower(utf8Name));
    return it == byName_.end() ? -1 : it->second;
}

// Each queued deletion counts once, and each added or changed row counts once however many of its
// fields changed.
long Recordset::PendingCount() const {
    long n = static_cast<long>(deleted_.size());
    for (const Row& r : rows_)
        if (r.added || r.changed) ++n;
    return n;
}

// Shared first half of both opens. A missing connection argument falls back to defaultConnection_,
// while an argument of any other kind is refused. Clear runs only after a connection is found, so
// a call refused for that reason keeps what was loaded.
HRESULT Recordset::Start(std::wstring_view caller, BSTR sql, VARIANT connection, SAFEARRAY* values, Opened& o) {
    db::Ptr<Connection> c = Connection::FromVariant(connection);
    if (!c && IsMissing(connection)) c = defaultConnection_;
    if (!c) return Fail(E_INVALIDARG, std::wstring(caller) + L" needs a connection made by this library");
    // Reopening drops what was loaded, pending changes included.
    Clear();
    conn_ = c;
    HRESULT hr = conn_->RequireOpen(kRsIid);
    if (FAILED(hr)) return hr;
    std::wstring err;
    hr = ValuesFromArray(values, o.values, err);
    if (FAILED(hr)) return Failure(hr, err, kRsIid);

    const SqliteApi& api = conn_->api();
    o.text = ToUtf8(View(sql));
    const char* tail = nullptr;
    hr = conn_->Prepare(o.text, o.st, &tail, kRsIid);
    if (FAILED(hr)) return hr;
    if (!o.st) return Failure(E_INVALIDARG, std::wstring(caller) + L" was given no statement", kRsIid);
    // Text after the first statement may only prepare to nothing, as whitespace or comments do; a
    // second real statement is refused rather than skipped.
    if (tail && *tail) {
        Statement more;
        hr = conn_->Prepare(tail, more, nullptr, kRsIid);
        if (FAILED(hr)) return hr;
        if (more) return Failure(E_INVALIDARG, std::wstring(caller) + L" takes a single statement", kRsIid);
    }

    Statement& st = o.st;
    const int n = api.sqlite3_column_count(st.get());
    std::string& table = o.table;
    bool& candidate = o.oneTable;
    std::wstring& why = o.why;
    candidate = true;
    // A table name is known only for a column read directly from a table column. Computed columns
    // leave origin empty and are not counted against the single-table test. Table names are
    // compared without regard to ASCII case.
    for (int i = 0; i < n; ++i) {
        Column col;
        col.name = Utf8OrEmpty(api.sqlite3_column_name(st.get(), i));
        col.wname = FromUtf8(col.name);
        const char* t = api.sqlite3_column_table_name(st.get(), i);
        if (t) {
            col.origin = Utf8OrEmpty(api.sqlite3_column_origin_name(st.get(), i));
            if (std::string_view(Utf8OrEmpty(api.sqlite3_column_database_name(st.get(), i))) != "main") {
                candidate = false;
                why = L"its columns are not from a table of the main database";
            }
            if (table.empty()) {
                table = t;
            } else if (!AsciiIEquals(table, t)) {
                candidate = false;
                why = L"its columns come from more than one table";
            }
        }
        byName_.emplace(AsciiLower(col.name), i);
        columns_.push_back(std::move(col));
    }
    return S_OK;
}

// Reads the whole result into memory. The rows can be written back only if all table columns come
// from one table of the main database, the statement is read-only, and a variant that selects the
// rowid first is shown to return the same columns.
HRESULT Recordset::OpenRecordset(BSTR sql, VARIANT connection, VARIANT_BOOL readOnly, SAFEARRAY* values) {
    readOnly_ = readOnly != VARIANT_FALSE;
    Opened o;
    HRESULT hr = Start(L"OpenRecordset", sql, connection, values, o);
    if (FAILED(hr)) return hr;
    const SqliteApi& api = conn_->api();
    Statement& st = o.st;
    const std::string& text = o.text;
    const std::vector<Value>& vals = o.values;
    const std::string& table = o.table;
    bool candidate = o.oneTable;
    std::wstring why = o.why;
    const int n = columnCount();
    // Each failed check replaces why, so the reason reported is the last one that applied.
    if (readOnly_) {
        candidate = false;
        why = L"it was opened read-only";
    } else if (table.empty()) {
        candidate = false;
        why = L"none of its columns comes from a table";
    } else if (!api.sqlite3_stmt_readonly(st.get())) {
        candidate = false;
        why = L"its statement is not a SELECT";
    }

    // Select the rowid along with the rows so that they can be written back.
    int offset = 0;
    if (candidate) {
        // The WithRowid variant is kept only if it has exactly one extra column, that column comes
        // from the same table, and the other names match in order. For example, 3 selected columns
        // must give 4 with the rowid at 0. Otherwise the plain statement stays and the recordset
        // is not updatable.
        if (auto withRowid = WithRowid(text)) {
            sqlite3_stmt* s2 = nullptr;
            int rc = api.sqlite3_prepare_v2(conn_->handle(), withRowid->c_str(), -1, &s2, nullptr);
            Statement aug(&api, s2);
            bool fits = rc == SQLITE_OK && s2 && api.sqlite3_column_count(s2) == n + 1 &&
                        AsciiIEquals(Utf8OrEmpty(api.sqlite3_column_table_name(s2, 0)), table);
            for (int i = 0; fits && i < n; ++i)
                fits = Utf8OrEmpty(api.sqlite3_column_name(s2, i + 1)) == columns_[i].name;
            if (fits) {
                st = std::move(aug);
                offset = 1;
            }
        }
        if (!offset) {
            candidate = false;
            why = L"its rows cannot be told apart by rowid";
        }
    }

    hr = conn_->BindAll(st, vals, kRsIid);
    if (FAILED(hr)) {
        Clear();
        return hr;
    }
    int rc;
    // With offset 1, each selected column is read one place to the right of its own index. A row
    // whose rowid is not an integer makes the whole recordset non-updatable but is still loaded.
    while ((rc = api.sqlite3_step(st.get())) == SQLITE_ROW) {
        Row row;
        if (offset) {
            if (api.sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER) {
                candidate = false;
                why = L"its rows have no rowid";
            }
            row.rowid = api.sqlite3_column_int64(st.get(), 0);
        }
        row.values.reserve(n);
        for (int i = 0; i < n; ++i) row.values.push_back(ColumnValue(api, st.get(), i + offset));
        rows_.push_back(std::move(row));
    }
    // Any ending other than DONE discards what was read so far and leaves the recordset empty.
    if (rc != SQLITE_DONE) {
        hr = conn_->EngineFailure(rc, kRsIid);
        Clear();
        return hr;
    }
    updatable_ = candidate;
    table_ = table;
    whyNotUpdatable_ = candidate ? std::wstring() : why;
    pos_ = 0;
    return Ok();
}

// Keeps the statement in live_ and reads it row by row. read_ counts the rows stepped, so in this
// mode RecordCount is the number read so far.
HRESULT Recordset::OpenForward(BSTR sql, VARIANT connection, SAFEARRAY* values) {
    readOnly_ = true;
    Opened o;
    HRESULT hr = Start(L"OpenForward", sql, connection, values, o);
    if (FAILED(hr)) return hr;
    whyNotUpdatable_ = L"it reads forward only";
    table_ = o.table;
    hr = conn_->BindAll(o.st, o.values, kRsIid);
    if (FAILED(hr)) {
        Clear();
        return hr;
    }
    forward_ = true;
    live_ = std::move(o.st);
    // The first row is read now, so that a failing statement fails here.
    hr = Step();
    if (FAILED(hr)) Clear();
    return FAILED(hr) ? hr : Ok();
}

// Each call advances live_ by one row. At the end or on an error live_ is released, and get_EOF
// treats a released statement as the end.
HRESULT Recordset::Step() {
    const int rc = conn_->api().sqlite3_step(live_.get());
    if (rc == SQLITE_ROW) {
        ++read_;
        return S_OK;
    }
    // Done or failed: the statement goes, and with it the read it held open.
    live_.reset();
    return rc == SQLITE_DONE ? S_OK : conn_->EngineFailure(rc, kRsIid);
}

HRESULT Recordset::ForwardOnly(std::wstring_view what) {
    return Failure(E_FAIL, std::wstring(what) + L": this recordset reads forward only", kRsIid);
}

HRESULT Recordset::get_RecordCount(LONG* count) {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(forward_ ? read_ : static_cast<long>(rows_.size()));
    return S_OK;
}

HRESULT Recordset::get_EOF(VARIANT_BOOL* atEnd) {
    if (!atEnd) return E_POINTER;
    // pos_ runs from -1 (before the first row) to rows_.size() (after the last); neither end has a
    // current row.
    const bool end = forward_ ? !live_ : pos_ >= static_cast<long>(rows_.size());
    *atEnd = end ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Recordset::get_BOF(VARIANT_BOOL* atStart) {
    if (!atStart) return E_POINTER;
    const bool start = forward_ ? read_ == 0 : (pos_ < 0 || rows_.empty());
    *atStart = start ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Recordset::MoveFirst() {
    if (forward_) return ForwardOnly(L"MoveFirst");
    pos_ = 0;
    return S_OK;
}

// Moving past either end stays there, so a loop on EOF always ends.
HRESULT Recordset::MoveNext() {
    // In forward mode, MoveNext at the end does nothing, because live_ is already gone.
    if (forward_) return live_ ? Step() : S_OK;
    if (pos_ < static_cast<long>(rows_.size())) ++pos_;
    return S_OK;
}

HRESULT Recordset::MovePrevious() {
    if (forward_) return ForwardOnly(L"MovePrevious");
    if (pos_ >= 0) --pos_;
    return S_OK;
}

HRESULT Recordset::MoveLast() {
    if (forward_) return ForwardOnly(L"MoveLast");
    // On an empty recordset 0 equals rows_.size(), so MoveLast lands on EOF.
    pos_ = rows_.empty() ? 0 : static_cast<long>(rows_.size()) - 1;
    return S_OK;
}

HRESULT Recordset::get_AbsolutePosition(LONG* position) {
    if (!position) return E_POINTER;
    // Positions are 1-based: in forward mode the current row is the read_-th row read, and 0 means
    // there is no current row.
    if (forward_) *position = live_ ? static_cast<LONG>(read_) : 0;
    else *position = HasCurrentRow() ? pos_ + 1 : 0;
    return S_OK;
}

HRESULT Recordset::put_AbsolutePosition(LONG position) {
    if (forward_) return ForwardOnly(L"AbsolutePosition");
    if (position < 1 || position > static_cast<LONG>(rows_.size()))
        return Failure(E_INVALIDARG, L"AbsolutePosition must lie between 1 and RecordCount", kRsIid);
    pos_ = position - 1;
    return S_OK;
}

// The new row starts as all NULL with no field marked dirty and becomes the current row at the end
// of rows_. If no field is set before Update, it is inserted with DEFAULT VALUES.
HRESULT Recordset::AddNew() {
    if (!updatable_) return Failure(kNotUpdatable, L"rows cannot be added: " + whyNotUpdatable_, kRsIid);
    Row row;
    row.added = true;
    row.values.assign(columns_.size(), Value());
    row.dirty.assign(columns_.size(), false);
    rows_.push_back(std::move(row));
    pos_ = static_cast<long>(rows_.size()) - 1;
    return Ok();
}

HRESULT Recordset::Delete() {
    if (!updatable_) return Failure(kNotUpdatable, L"rows cannot be deleted: " + whyNotUpdatable_, kRsIid);
    if (!HasCurrentRow()) return Failure(kNoCurrentRow, L"there is no current row to delete", kRsIid);
    // A row that was added and never written needs no DELETE, so only loaded rows leave their
    // rowid behind. After the erase, pos_ points at the row that followed, or at EOF if the last
    // row went.
    if (!rows_[pos_].added) deleted_.push_back(rows_[pos_].rowid);
    rows_.erase(rows_.begin() + pos_);
    return Ok();
}

HRESULT Recordset::WriteRow(Row& row, sqlite3_int64& rowid) {
    // Changed columns by their table column; a column selected twice is written once.
    std::map<std::string, const Value*> set;
    // The map both drops repeats and orders columns by name. Of two dirty selections of the same
    // column the later index wins: select x as columns 1 and 3, change both, and column 3's value
    // is written. An empty dirty vector means a row not edited since it was loaded.
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i >= row.dirty.size() || !row.dirty[i]) continue;
        if (columns_[i].origin.empty())
            return Failure(kNotUpdatable, L"column " + columns_[i].wname + L" is not a table column and cannot be written",
                           kRsIid);
        set[columns_[i].origin] = &row.values[i];
    }
    std::vector<Value> vals;
    std::string sql;
    if (row.added) {
        if (set.empty()) {
            sql = "INSERT INTO " + QuoteIdentifier(table_) + " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (const auto& [name, value] : set) {
                names += (names.empty() ? "" : ",") + QuoteIdentifier(name);
                marks += marks.empty() ? "?" : ",?";
                vals.push_back(*value);
            }
            sql = "INSERT INTO " + QuoteIdentifier(table_) + " (" + names + ") VALUES (" + marks + ")";
        }
        // The new row's rowid is the connection's last insert, which this INSERT has just set.
        HRESULT hr = conn_->Run(sql, vals, kRsIid);
        if (FAILED(hr)) return hr;
        rowid = conn_->api().sqlite3_last_insert_rowid(conn_->handle());
        return S_OK;
    }
    // A changed row with no dirty field still reports its rowid, so that it is reloaded.
    rowid = row.rowid;
    if (set.empty()) return S_OK;
    std::string assignments;
    for (const auto& [name, value] : set) {
        assignments += (assignments.empty() ? "" : ",") + QuoteIdentifier(name) + "=?";
        vals.push_back(*value);
    }
    vals.push_back(Value::Integer(row.rowid));
    sql = "UPDATE " + QuoteIdentifier(table_) + " SET " + assignments + " WHERE " + std::string(kRowidColumn) + "=?";
    return conn_->Run(sql, vals, kRsIid);
}

// Reads a written row back, so that it shows what the table holds: the key
// the database gave it, column defaults, values converted by column affinity.
HRESULT Recordset::Reload(Row& row, sqlite3_int64 rowid) {
    // Only columns backed by a table column are read again, by their origin names, and computed
    // columns keep their values. If no row has the rowid any more, the values stay as written.
    std::vector<int> cols;
    std::string names;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].origin.empty()) continue;
        cols.push_back(static_cast<int>(i));
        names += (names.empty() ? "" : ",") + QuoteIdentifier(columns_[i].origin);
    }
    row.rowid = rowid;
    if (cols.empty()) return S_OK;
    std::string sql = "SELECT " + names + " FROM " + QuoteIdentifier(table_) + " WHERE " + std::string(kRowidColumn) + "=?";
    Statement st;
    HRESULT hr = conn_->Prepare(sql, st, nullptr, kRsIid);
    if (FAILED(hr)) return hr;
    hr = conn_->BindAll(st, {Value::Integer(rowid)}, kRsIid);
    if (FAILED(hr)) return hr;
    const SqliteApi& api = conn_->api();
    int rc = api.sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        for (std::size_t k = 0; k < cols.size(); ++k) row.values[cols[k]] = ColumnValue(api, st.get(), static_cast<int>(k));
    } else if (rc != SQLITE_DONE) {
        return conn_->EngineFailure(rc, kRsIid);
    }
    return S_OK;
}

// Returns at once when nothing is pending, even on a recordset that cannot be written. Deletions
// run before writes, and all of them happen inside one savepoint.
HRESULT Recordset::Update() {
    if (PendingCount() == 0) return Ok();
    if (!updatable_) return Failure(kNotUpdatable, L"this recordset cannot be written: " + whyNotUpdatable_, kRsIid);
    HRESULT hr = conn_->RequireOpen(kRsIid);
    if (FAILED(hr)) return hr;

    hr = conn_->Run("SAVEPOINT dhrichclient_update", {}, kRsIid);
    if (FAILED(hr)) return hr;
    std::vector<std::pair<std::size_t, sqlite3_int64>> written;
    for (sqlite3_int64 rowid : deleted_) {
        hr = conn_->Run("DELETE FROM " + QuoteIdentifier(table_) + " WHERE " + std::string(kRowidColumn) + "=?",
                        {Value::Integer(rowid)}, kRsIid);
        if (FAILED(hr)) break;
    }
    for (std::size_t i = 0; SUCCEEDED(hr) && i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (!row.added && !row.changed) continue;
        sqlite3_int64 rowid = 0;
        hr = WriteRow(row, rowid);
        if (SUCCEEDED(hr)) written.emplace_back(i, rowid);
    }
    // GetErrorInfo takes the failing step's message off the thread, and SetErrorInfo puts it back
    // after the rollback and release, so the caller sees that message.
    if (FAILED(hr)) {
        // Nothing of this Update stays written; the pending rows stay pending.
        IErrorInfo* keep = nullptr;
        GetErrorInfo(0, &keep);
        conn_->Run("ROLLBACK TO dhrichclient_update", {}, kRsIid);
        conn_->Run("RELEASE dhrichclient_update", {}, kRsIid);
        SetErrorInfo(0, keep);
        if (keep) keep->Release();
        return hr;
    }
    hr = conn_->Run("RELEASE dhrichclient_update", {}, kRsIid);
    if (FAILED(hr)) return hr;

    // Flags are cleared and rows reloaded only after the savepoint is released. Every written row
    // is reloaded even after one reload fails, and the first failure is returned.
    deleted_.clear();
    HRESULT reload = S_OK;
    for (const auto& [index, rowid] : written) {
        Row& row = rows_[index];
        row.added = false;
        row.changed = false;
        row.dirty.clear();
        HRESULT h = Reload(row, rowid);
        if (FAILED(h) && SUCCEEDED(reload)) reload = h;
    }
    return FAILED(reload) ? reload : Ok();
}

// The condition is compiled afresh on each call against this recordset's column names. With
// fromFirst false the search starts after the current row, or at row 0 when the position is before
// the first row.
HRESULT Recordset::FindFirst(BSTR condition, VARIANT_BOOL fromFirst, SAFEARRAY* values, VARIANT_BOOL* found) {
    if (!found) return E_POINTER;
    *found = VARIANT_FALSE;
    if (forward_) return ForwardOnly(L"FindFirst");
    Condition cond;
    std::string err;
    if (!cond.Compile(ToUtf8(View(condition)), [this](std::string_view name) { return FindColumn(name); }, err))
        return Failure(kBadCondition, L"FindFirst: " + FromUtf8(err), kRsIid);
    std::vector<Value> vals;
    std::wstring verr;
    HRESULT hr = ValuesFromArray(values, vals, verr);
    if (FAILED(hr)) return Failure(hr, verr, kRsIid);
    long start = fromFirst != VARIANT_FALSE ? 0 : (pos_ < 0 ? 0 : pos_ + 1);
    for (long i = start; i < static_cast<long>(rows_.size()); ++i) {
        if (cond.Matches(rows_[i].values, vals)) {
            pos_ = i;
            *found = VARIANT_TRUE;
            return Ok();
        }
    }
    // No match: past the last row, so that no row is written by mistake.
    pos_ = static_cast<long>(rows_.size());
    return Ok();
}

// Each call makes a new Fields object that holds a reference to this recordset.
HRESULT Recordset::get_Fields(IDataFields** fields) {
    if (!fields) return E_POINTER;
    *fields = Make<Fields>(db::Ptr<Recordset>(this)).Detach();
    return S_OK;
}

HRESULT Recordset::get_Updatable(VARIANT_BOOL* updatable) {
    if (!updatable) return E_POINTER;
    *updatable = updatable_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT Recordset::get_TableName(BSTR* table) {
    if (!table) return E_POINTER;
    std::wstring t = FromUtf8(table_);
    *table = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
    return *table ? S_OK : E_OUTOFMEMORY;
}

HRESULT Recordset::get_PendingChanges(LONG* rows) {
    if (!rows) return E_POINTER;
    *rows = PendingCount();
    return S_OK;
}

// columns is a comma-separated list of names, each looked up exactly as written, spaces included;
// an empty list means every column in order.
HRESULT Recordset::GetRows(BSTR columns, LONG maxRows, VARIANT* out) {
    if (!out) return E_POINTER;
    VariantInit(out);
    std::vector<int> cols;
    const std::wstring_view names = View(columns);
    if (names.empty()) {
        for (int c = 0; c < columnCount(); ++c) cols.push_back(c);
    } else {
        for (size_t from = 0;;) {
            const size_t comma = names.find(L',', from);
            const std::wstring_view name = names.substr(from, comma == std::wstring_view::npos ? comma : comma - from);
            const int col = FindColumn(ToUtf8(name));
            if (col < 0) return Failure(kNoSuchColumn, L"no such column: " + std::wstring(name), kRsIid);
            cols.push_back(col);
            if (comma == std::wstring_view::npos) break;
            from = comma + 1;
        }
    }
    if (forward_) return ForwardRows(cols, maxRows, out);
    // Starts at the current row, or at row 0 when the position is before it, and takes at most
    // maxRows when that is not negative. For example, with 5 rows left and maxRows 2, two rows are
    // handed over.
    const long first = std::max(pos_, 0L);
    long count = std::max(0L, static_cast<long>(rows_.size()) - first);
    if (maxRows >= 0 && maxRows < count) count = maxRows;
    const size_t cells = static_cast<size_t>(count) * cols.size();
    if (cells > static_cast<size_t>(ULONG_MAX))
        return Failure(E_OUTOFMEMORY, L"GetRows: too many cells for one array", kRsIid);
    // The array is one-dimensional, row after row: with 3 columns, row r and column c is cell
    // r*3+c. The position then moves past the rows handed over.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(cells));
    if (!array) return E_OUTOFMEMORY;
    VARIANT* data = nullptr;
    HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    for (long r = 0; SUCCEEDED(hr) && r < count; ++r) {
        const Row& row = rows_[static_cast<size_t>(first + r)];
        for (size_t c = 0; SUCCEEDED(hr) && c < cols.size(); ++c)
            hr = ToVariant(row.values[static_cast<size_t>(cols[c])], &data[static_cast<size_t>(r) * cols.size() + c]);
    }
    if (data) SafeArrayUnaccessData(array);
    if (FAILED(hr)) {
        // Destroying the array also clears the variants already written into it.
        SafeArrayDestroy(array);
        return Failure(hr, L"GetRows: a value cannot be handed over", kRsIid);
    }
    pos_ = first + count;
    V_VT(out) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(out) = array;
    return Ok();
}

// Uses the same layout as GetRows, reading the current row and stepping after each one; a negative
// maxRows reads to the end and 0 reads nothing.
HRESULT Recordset::ForwardRows(const std::vector<int>& cols, LONG maxRows, VARIANT* out) {
    // Gathered first: how many rows are left is known only once they are read.
    std::vector<VARIANT> cells;
    // The reservation is capped at 4096 rows, so a very large maxRows does not allocate up front.
    if (maxRows > 0) cells.reserve(std::min<size_t>(static_cast<size_t>(maxRows), 4096) * cols.size());
    const SqliteApi& api = conn_->api();
    HRESULT hr = S_OK;
    for (long r = 0; live_ && (maxRows < 0 || r < maxRows) && SUCCEEDED(hr); ++r) {
        for (size_t c = 0; c < cols.size() && SUCCEEDED(hr); ++c) {
            cells.emplace_back();
            hr = ColumnToVariant(api, live_.get(), cols[c], &cells.back());
        }
        if (SUCCEEDED(hr) && FAILED(hr = Step())) {
            // The engine's own message has been reported.
            for (VARIANT& v : cells) VariantClear(&v);
            return hr;
        }
    }
    SAFEARRAY* array = nullptr;
    if (SUCCEEDED(hr) && cells.size() > static_cast<size_t>(ULONG_MAX)) hr = E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) {
        array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(cells.size()));
        VARIANT* data = nullptr;
        if (!array || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)))) {
            if (array) SafeArrayDestroy(array);
            array = nullptr;
            hr = E_OUTOFMEMORY;
        } else {
            // The cells move into the array as they are.
            if (!cells.empty()) std::memcpy(data, cells.data(), cells.size() * sizeof(VARIANT));
            // Cleared without VariantClear, because the array now owns the copied variants.
            cells.clear();
            SafeArrayUnaccessData(array);
        }
    }
    if (FAILED(hr)) {
        for (VARIANT& v : cells) VariantClear(&v);
        return Failure(hr, L"GetRows: the rows cannot be handed over", kRsIid);
    }
    V_VT(out) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(out) = array;
    return Ok();
}

HRESULT Recordset::GetValue(int col, VARIANT* out, REFIID iid) {
    if (!out) return E_POINTER;
    VariantInit(out);
    // A Field keeps its index across a reopen, so an index past the present columns means the
    // Field was made for an earlier, wider SELECT.
    if (col >= columnCount()) return Failure(kNoSuchColumn, L"the field belongs to an earlier SELECT", iid);
    if (forward_) {
        if (!live_) return Failure(kNoCurrentRow, L"there is no current row (EOF or BOF)", iid);
        // In forward mode the value is read straight from the statement's current row.
        return ColumnToVariant(conn_->api(), live_.get(), col, out);
    }
    if (!HasCurrentRow()) return Failure(kNoCurrentRow, L"there is no current row (EOF or BOF)", iid);
    return ToVariant(rows_[pos_].values[col], out);
}

HRESULT Recordset::PutValue(int col, const VARIANT& v, REFIID iid) {
    if (col >= columnCount()) return Failure(kNoSuchColumn, L"the field belongs to an earlier SELECT", iid);
    if (forward_) return Failure(kNotUpdatable, L"a field cannot be written: " + whyNotUpdatable_, iid);
    if (!HasCurrentRow()) return Failure(kNoCurrentRow, L"there is no current row (EOF or BOF)", iid);
    Value value;
    std::wstring err;
    HRESULT hr = FromVariant(v, value, err);
    if (FAILED(hr)) return Failure(hr, columns_[col].wname + L": " + err, iid);
    Row& row = rows_[pos_];
    row.values[col] = std::move(value);
    // dirty is sized on the first edit. An added row already counts as pending, so only loaded
    // rows are marked changed.
    if (row.dirty.empty()) row.dirty.assign(columns_.size(), false);
    row.dirty[static_cast<size_t>(col)] = true;
    if (!row.added) row.changed = true;
    return Ok();
}

HRESULT Fields::get_Count(LONG* count) {
    if (!count) return E_POINTER;
    *count = rs_->columnCount();
    return S_OK;
}

// VariantCopyInd follows a by-reference argument; a string selects a field by name, and any other
// type is converted to a position counted from 0.
HRESULT Fields::get_Item(VARIANT nameOrIndex, IDataField** field) {
    if (!field) return E_POINTER;
    *field = nullptr;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = VariantCopyInd(&v, &nameOrIndex);
    if (FAILED(hr)) return hr;
    int col = -1;
    if (V_VT(&v) == VT_BSTR) {
        col = rs_->FindColumn(ToUtf8(View(V_BSTR(&v))));
        if (col < 0) {
            std::wstring name(View(V_BSTR(&v)));
            VariantClear(&v);
            return rs_->Failure(kNoSuchColumn, L"no such column: " + name, __uuidof(IDataFields));
        }
    } else {
        hr = VariantChangeType(&v, &v, 0, VT_I4);
        if (FAILED(hr)) {
            VariantClear(&v);
            return rs_->Failure(DISP_E_TYPEMISMATCH, L"a field is chosen by name or by position from 0",
                                __uuidof(IDataFields));
        }
        col = V_I4(&v);
        if (col < 0 || col >= rs_->columnCount())
            return rs_->Failure(DISP_E_BADINDEX,
                                L"field position " + std::to_wstring(col) + L" is outside 0 to " +
                                    std::to_wstring(rs_->columnCount() - 1),
                                __uuidof(IDataFields));
    }
    VariantClear(&v);
    *field = Make<Field>(rs_, col).Detach();
    return Ok();
}

HRESULT Field::get_Value(VARIANT* value) { return rs_->GetValue(col_, value, __uuidof(IDataField)); }

HRESULT Field::put_Value(VARIANT value) { return rs_->PutValue(col_, value, __uuidof(IDataField)); }

HRESULT Field::get_Name(BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (col_ >= rs_->columnCount())
        return rs_->Failure(kNoSuchColumn, L"the field belongs to an earlier SELECT", __uuidof(IDataField));
    const std::wstring& n = rs_->columnName(col_);
    *name = SysAllocStringLen(n.data(), static_cast<UINT>(n.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT Field::get_Index(LONG* index) {
    if (!index) return E_POINTER;
    *index = col_;
    return S_OK;
}

}  // namespace dl
