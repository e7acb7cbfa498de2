// DataConnection: one SQLite database file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/datalib/com_object.h"
#include "platform/datalib/dhRichClient_h.h"
#include "platform/datalib/statement.h"

namespace dl {

// Asked through QueryInterface by the library's own objects to recognise a
// connection of this library behind any interface pointer.
// {e8bb0f2d-1865-487c-bfe7-ac0284ebf738}
inline constexpr GUID kConnectionSelf = {0xe8bb0f2d, 0x1865, 0x487c, {0xbf, 0xe7, 0xac, 0x02, 0x84, 0xeb, 0xf7, 0x38}};

class Connection : public Dispatch<IDataConnection> {
public:
    Connection(std::wstring label, long busyTimeoutMs, bool safeWrites);

    // The connection behind a VARIANT holding one (by value or by reference).
    static db::Ptr<Connection> FromVariant(const VARIANT& v);

    HRESULT STDMETHODCALLTYPE OpenDatabase(BSTR path, BSTR key, VARIANT_BOOL writable, VARIANT_BOOL* opened) override;
    HRESULT STDMETHODCALLTYPE CloseDatabase() override;
    HRESULT STDMETHODCALLTYPE ReopenDatabase(VARIANT_BOOL* opened) override;
    HRESULT STDMETHODCALLTYPE Execute(BSTR sql, SAFEARRAY* values, LONG* rowsChanged) override;
    HRESULT STDMETHODCALLTYPE get_LastInsertId(LONG* id) override;
    HRESULT STDMETHODCALLTYPE get_LastError(BSTR* text) override;
    HRESULT STDMETHODCALLTYPE BeginTrans() override;
    HRESULT STDMETHODCALLTYPE CommitTrans() override;
    HRESULT STDMETHODCALLTYPE RollbackTrans() override;
    HRESULT STDMETHODCALLTYPE get_IsOpen(VARIANT_BOOL* open) override;
    HRESULT STDMETHODCALLTYPE get_InTransaction(VARIANT_BOOL* active) override;
    HRESULT STDMETHODCALLTYPE get_FileName(BSTR* path) override;
    HRESULT STDMETHODCALLTYPE get_Label(BSTR* label) override;
    HRESULT STDMETHODCALLTYPE CreateDatabase(BSTR path, BSTR key, VARIANT_BOOL* created) override;
    HRESULT STDMETHODCALLTYPE BackupTo(BSTR path, VARIANT_BOOL* done) override;

    // For recordsets working on this connection.
    sqlite3* handle() const { return db_; }
    const SqliteApi& api() const { return *api_; }
    // Records text as the connection's last error and reports it for iid.
    HRESULT Failure(HRESULT hr, std::wstring_view text, REFIID iid);
    // The same for a failing engine call, with the engine's message.
    HRESULT EngineFailure(int rc, REFIID iid, std::wstring_view context = {});
    HRESULT RequireOpen(REFIID iid);
    HRESULT Prepare(std::string_view sql, Statement& out, const char** tail, REFIID iid);
    // Binds values to placeholders 1..n; fewer values than placeholders leave the rest NULL.
    HRESULT BindAll(const Statement& s, const std::vector<Value>& values, REFIID iid);
    // Runs a statement of our own without result rows.
    HRESULT Run(std::string_view sql, const std::vector<Value>& values, REFIID iid);

protected:
    ~Connection() override;
    void* QueryMore(REFIID riid) override;

private:
    bool Open(bool create = false);
    void Close();

    std::wstring label_;
    long busyTimeoutMs_;
    bool safeWrites_;
    const SqliteApi* api_ = nullptr;
    sqlite3* db_ = nullptr;
    std::wstring path_;
    std::string key_;  // kept for ReopenDatabase, wiped when the object goes
    bool writable_ = true;
    std::wstring lastError_;
};

}  // namespace dl
