// DataRecordset, DataFields, DataField: the rows of one SELECT held in memory.
//
// A SELECT whose result columns all come from one table is updatable: the
// library selects each row's rowid along with it (hidden), so added, changed
// and deleted rows are written back by rowid with bound values, whatever key
// the table has. Update writes every pending row in one savepoint: all or none.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/datalib/com_object.h"
#include "platform/datalib/data_connection.h"
#include "platform/datalib/dhRichClient_h.h"
#include "platform/datalib/value.h"

namespace dl {

class Recordset : public Dispatch<IDataRecordset> {
public:
    explicit Recordset(db::Ptr<Connection> defaultConnection);

    HRESULT STDMETHODCALLTYPE OpenRecordset(BSTR sql, VARIANT connection, VARIANT_BOOL readOnly,
                                            SAFEARRAY* values) override;
    HRESULT STDMETHODCALLTYPE get_RecordCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_EOF(VARIANT_BOOL* atEnd) override;
    HRESULT STDMETHODCALLTYPE get_BOF(VARIANT_BOOL* atStart) override;
    HRESULT STDMETHODCALLTYPE MoveFirst() override;
    HRESULT STDMETHODCALLTYPE MoveNext() override;
    HRESULT STDMETHODCALLTYPE MovePrevious() override;
    HRESULT STDMETHODCALLTYPE MoveLast() override;
    HRESULT STDMETHODCALLTYPE get_AbsolutePosition(LONG* position) override;
    HRESULT STDMETHODCALLTYPE put_AbsolutePosition(LONG position) override;
    HRESULT STDMETHODCALLTYPE AddNew() override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE Delete() override;
    HRESULT STDMETHODCALLTYPE FindFirst(BSTR condition, VARIANT_BOOL fromFirst, SAFEARRAY* values,
                                        VARIANT_BOOL* found) override;
    HRESULT STDMETHODCALLTYPE get_Fields(IDataFields** fields) override;
    HRESULT STDMETHODCALLTYPE get_Updatable(VARIANT_BOOL* updatable) override;
    HRESULT STDMETHODCALLTYPE get_TableName(BSTR* table) override;
    HRESULT STDMETHODCALLTYPE get_PendingChanges(LONG* rows) override;
    HRESULT STDMETHODCALLTYPE GetRows(BSTR columns, LONG maxRows, VARIANT* rows) override;
    HRESULT STDMETHODCALLTYPE OpenForward(BSTR sql, VARIANT connection, SAFEARRAY* values) override;

    // For DataFields and DataField.
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int FindColumn(std::string_view utf8Name) const;
    const std::wstring& columnName(int col) const { return columns_[col].wname; }
    HRESULT GetValue(int col, VARIANT* out, REFIID iid);
    HRESULT PutValue(int col, const VARIANT& v, REFIID iid);
    HRESULT Failure(HRESULT hr, std::wstring_view text, REFIID iid);

private:
    struct Column {
        std::string name;    // as the statement names it (UTF-8)
        std::wstring wname;
        std::string origin;  // table column it comes from; empty for an expression
    };
    struct Row {
        sqlite3_int64 rowid = 0;
        bool added = false;    // made by AddNew, not yet written
        bool changed = false;  // a loaded row with written fields
        std::vector<Value> values;
        std::vector<bool> dirty;  // empty until a column is written
    };

    // A statement prepared for one of the two opens, its columns known.
    struct Opened {
        Statement st;
        std::string text;
        std::vector<Value> values;
        std::string table;     // the table its columns come from, if one
        bool oneTable = false; // all of them from that one table of the main database
        std::wstring why;      // why not, when not
    };
    HRESULT Start(std::wstring_view caller, BSTR sql, VARIANT connection, SAFEARRAY* values, Opened& o);
    // Forward only: the live statement to its next row (gone at the end).
    HRESULT Step();
    HRESULT ForwardOnly(std::wstring_view what);
    HRESULT ForwardRows(const std::vector<int>& cols, LONG maxRows, VARIANT* out);
    void Clear();
    bool HasCurrentRow() const { return pos_ >= 0 && pos_ < static_cast<long>(rows_.size()); }
    long PendingCount() const;
    HRESULT WriteRow(Row& row, sqlite3_int64& rowid);
    HRESULT Reload(Row& row, sqlite3_int64 rowid);

    db::Ptr<Connection> defaultConnection_;
    db::Ptr<Connection> conn_;
    std::vector<Column> columns_;
    std::unordered_map<std::string, int> byName_;  // ASCII-lowered name -> first column
    std::vector<Row> rows_;
    std::vector<sqlite3_int64> deleted_;
    long pos_ = 0;
    std::string table_;
    bool updatable_ = false;
    bool readOnly_ = false;
    std::wstring whyNotUpdatable_ = L"no SELECT has been opened";
    // Forward only: the statement on its current row; rows read so far.
    // Declared after conn_, so it is finalized before the connection can go.
    Statement live_;
    bool forward_ = false;
    long read_ = 0;
};

class Fields : public Dispatch<IDataFields> {
public:
    explicit Fields(db::Ptr<Recordset> rs) : rs_(std::move(rs)) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT nameOrIndex, IDataField** field) override;

private:
    db::Ptr<Recordset> rs_;
};

class Field : public Dispatch<IDataField> {
public:
    Field(db::Ptr<Recordset> rs, int col) : rs_(std::move(rs)), col_(col) {}
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE put_Value(VARIANT value) override;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_Index(LONG* index) override;

private:
    db::Ptr<Recordset> rs_;
    int col_;
};

}  // namespace dl
