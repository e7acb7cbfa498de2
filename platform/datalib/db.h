// C++ face of the data library (dhRichClient.dll): short wrappers over its COM
// interfaces so that program code reads like the work it does.
//
//   db::Ptr<IDataConnection> conn = db::NewConnection(builder.Get());
//   if (!db::OpenDatabase(conn.Get(), path, key)) show(db::LastError(conn.Get()));
//   auto rs = db::NewRecordset(builder.Get());
//   db::Open(rs.Get(), L"select * from tcustom where s_name=?", conn.Get(), {name});
//   for (; !db::Eof(rs.Get()); db::Next(rs.Get())) use(db::GetText(rs.Get(), L"s_tel"));
//
// Every outside value goes in the braces and is bound; statement text is
// always the program's own. Functions that return HRESULT leave the library's
// message behind for db::ErrorText.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <oleauto.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/com/Variant.h"
#include "common/win/Win32.h"
#include "platform/datalib/com_ptr.h"
#include "platform/datalib/dhRichClient_h.h"

namespace db {

// Statement values, column values and tags: the system's one owning VARIANT.
using Var = tavrin::com::Variant;

inline Var Int(long v) { return Var(v); }
inline Var Real(double v) { return Var(v); }
inline Var Text(std::wstring_view v) { return Var(v); }
inline Var Null() { return Var::Null(); }
// The current local date and time as a date value (stored as "yyyy-mm-dd hh:mm:ss").
inline Var Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    st.wMilliseconds = 0;
    double d = 0;
    SystemTimeToVariantTime(&st, &d);
    return Var::Date(d);
}

using Values = std::initializer_list<Var>;
// Values gathered at run time (an id list, the conditions a user picked).
using ValueList = std::vector<Var>;

// The SAFEARRAY(VARIANT) that carries statement values over the vtable.
class ValueArray {
public:
    explicit ValueArray(Values values) { Fill(values.begin(), values.end(), values.size()); }
    explicit ValueArray(const ValueList& values) { Fill(values.begin(), values.end(), values.size()); }
    ~ValueArray() {
        if (sa_) SafeArrayDestroy(sa_);
    }
    ValueArray(const ValueArray&) = delete;
    ValueArray& operator=(const ValueArray&) = delete;
    SAFEARRAY* get() const { return sa_; }

private:
    template <class It>
    void Fill(It first, It last, size_t n) {
        sa_ = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(n));
        LONG i = 0;
        for (; first != last; ++first, ++i) SafeArrayPutElement(sa_, &i, const_cast<VARIANT*>(first->get()));
    }
    SAFEARRAY* sa_ = nullptr;
};

// The message of the last failing library call on this thread, else the
// system's text for hr.
inline std::wstring ErrorText(HRESULT hr) {
    IErrorInfo* info = nullptr;
    std::wstring text;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR d = nullptr;
        if (SUCCEEDED(info->GetDescription(&d)) && d) text.assign(d, SysStringLen(d));
        SysFreeString(d);
        info->Release();
    }
    if (text.empty()) text = tavrin::win::SystemMessage(static_cast<DWORD>(hr));
    return text;
}

namespace detail {
class Bstr {
public:
    explicit Bstr(std::wstring_view s) : b_(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
    Bstr() = default;
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }
    BSTR* put() { SysFreeString(b_); b_ = nullptr; return &b_; }
    std::wstring str() const { return b_ ? std::wstring(b_, SysStringLen(b_)) : std::wstring(); }

private:
    BSTR b_ = nullptr;
};
}  // namespace detail

// --- factory and builder -------------------------------------------------

inline Ptr<IDataBuilder> GetBuilder(IFactory* factory) {
    Ptr<IDataBuilder> b;
    if (factory) factory->GetBuilder(b.Put());
    return b;
}

// The engine's version; fails, with the library's reason for ErrorText, when
// the engine cannot be loaded.
inline HRESULT EngineVersion(IDataBuilder* builder, std::wstring& version) {
    if (!builder) return E_POINTER;
    detail::Bstr v;
    HRESULT hr = builder->get_EngineVersion(v.put());
    version = v.str();
    return hr;
}

// A connection with the program's standard arguments (no label, default busy
// wait, full durability).
inline Ptr<IDataConnection> NewConnection(IDataBuilder* builder) {
    Ptr<IDataConnection> c;
    detail::Bstr empty(L"");
    if (builder) builder->NewConnection(empty.get(), 0, empty.get(), VARIANT_TRUE, c.Put());
    return c;
}

inline Ptr<IDataRecordset> NewRecordset(IDataBuilder* builder) {
    Ptr<IDataRecordset> rs;
    Var none;
    if (builder) builder->NewRecordset(*none.get(), rs.Put());
    return rs;
}

// --- connection -----------------------------------------------------------

// False for a missing, damaged or unreadable file and for a wrong key; the
// reason is then in LastError.
inline bool OpenDatabase(IDataConnection* c, std::wstring_view path, std::wstring_view key, bool writable = true) {
    if (!c) return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    detail::Bstr p(path), k(key);
    return SUCCEEDED(c->OpenDatabase(p.get(), k.get(), writable ? VARIANT_TRUE : VARIANT_FALSE, &ok)) &&
           ok != VARIANT_FALSE;
}

inline std::wstring LastError(IDataConnection* c) {
    detail::Bstr t;
    if (c) c->get_LastError(t.put());
    return t.str();
}

// A consistent copy of the open database in a new file, encrypted with the
// connection's key (the engine's online backup). False, with the reason in
// LastError, for an existing file, an active transaction or a failed copy.
inline bool BackupTo(IDataConnection* c, std::wstring_view path) {
    if (!c) return false;
    VARIANT_BOOL done = VARIANT_FALSE;
    detail::Bstr p(path);
    return SUCCEEDED(c->BackupTo(p.get(), &done)) && done != VARIANT_FALSE;
}

// The file the connection was opened on (as it was named).
inline std::wstring FileName(IDataConnection* c) {
    detail::Bstr t;
    if (c) c->get_FileName(t.put());
    return t.str();
}

namespace detail {
inline HRESULT ExecuteArray(IDataConnection* c, std::wstring_view sql, const ValueArray& a, long* rowsChanged) {
    if (!c) return E_POINTER;
    Bstr s(sql);
    LONG n = 0;
    HRESULT hr = c->Execute(s.get(), a.get(), &n);
    if (rowsChanged) *rowsChanged = n;
    return hr;
}
}  // namespace detail

inline HRESULT Execute(IDataConnection* c, std::wstring_view sql, Values values = {}, long* rowsChanged = nullptr) {
    return detail::ExecuteArray(c, sql, ValueArray(values), rowsChanged);
}
inline HRESULT Execute(IDataConnection* c, std::wstring_view sql, const ValueList& values, long* rowsChanged = nullptr) {
    return detail::ExecuteArray(c, sql, ValueArray(values), rowsChanged);
}

// Key of the row inserted last on this connection (0 when none).
inline long LastInsertId(IDataConnection* c) {
    LONG id = 0;
    if (c) c->get_LastInsertId(&id);
    return id;
}

// --- recordset --------------------------------------------------------------

// Loads every row of the SELECT; the cursor is on the first row. Opened
// updatable unless readOnly (see Updatable).
namespace detail {
inline HRESULT OpenArray(IDataRecordset* rs, std::wstring_view sql, IDataConnection* c, const ValueArray& a,
                         bool readOnly) {
    if (!rs) return E_POINTER;
    Bstr s(sql);
    VARIANT conn;
    VariantInit(&conn);
    V_VT(&conn) = VT_DISPATCH;
    V_DISPATCH(&conn) = c;  // borrowed for the call
    return rs->OpenRecordset(s.get(), conn, readOnly ? VARIANT_TRUE : VARIANT_FALSE, a.get());
}
}  // namespace detail

inline HRESULT Open(IDataRecordset* rs, std::wstring_view sql, IDataConnection* c, Values values = {},
                    bool readOnly = false) {
    return detail::OpenArray(rs, sql, c, ValueArray(values), readOnly);
}
inline HRESULT Open(IDataRecordset* rs, std::wstring_view sql, IDataConnection* c, const ValueList& values,
                    bool readOnly = false) {
    return detail::OpenArray(rs, sql, c, ValueArray(values), readOnly);
}

// The same read-only and forward only: rows come from the engine as the
// cursor moves on and none is kept (for reading a large result once).
inline HRESULT OpenForward(IDataRecordset* rs, std::wstring_view sql, IDataConnection* c,
                           const ValueList& values = {}) {
    if (!rs) return E_POINTER;
    detail::Bstr s(sql);
    ValueArray a(values);
    VARIANT conn;
    VariantInit(&conn);
    V_VT(&conn) = VT_DISPATCH;
    V_DISPATCH(&conn) = c;  // borrowed for the call
    return rs->OpenForward(s.get(), conn, a.get());
}

inline bool Eof(IDataRecordset* rs) {
    VARIANT_BOOL e = VARIANT_TRUE;
    if (rs) rs->get_EOF(&e);
    return e != VARIANT_FALSE;
}

inline long Count(IDataRecordset* rs) {
    LONG n = 0;
    if (rs) rs->get_RecordCount(&n);
    return n;
}

inline HRESULT Next(IDataRecordset* rs) { return rs ? rs->MoveNext() : E_POINTER; }
inline HRESULT First(IDataRecordset* rs) { return rs ? rs->MoveFirst() : E_POINTER; }
inline HRESULT AddNew(IDataRecordset* rs) { return rs ? rs->AddNew() : E_POINTER; }
inline HRESULT Update(IDataRecordset* rs) { return rs ? rs->Update() : E_POINTER; }

// Moves to the first loaded row that satisfies condition ("id1=?"); false, and
// past the last row, when none does.
inline bool Find(IDataRecordset* rs, std::wstring_view condition, Values values = {}, bool fromFirst = true) {
    if (!rs) return false;
    detail::Bstr s(condition);
    ValueArray a(values);
    VARIANT_BOOL found = VARIANT_FALSE;
    return SUCCEEDED(rs->FindFirst(s.get(), fromFirst ? VARIANT_TRUE : VARIANT_FALSE, a.get(), &found)) &&
           found != VARIANT_FALSE;
}

inline Ptr<IDataField> Field(IDataRecordset* rs, const Var& nameOrIndex) {
    Ptr<IDataFields> fields;
    Ptr<IDataField> f;
    if (rs && SUCCEEDED(rs->get_Fields(fields.Put())) && fields) fields->get_Item(*nameOrIndex.get(), f.Put());
    return f;
}

// The current row's value of a column (by name, any case, or 0-based position);
// empty when there is no such column or no current row.
inline Var Get(IDataRecordset* rs, const Var& nameOrIndex) {
    Var v;
    if (Ptr<IDataField> f = Field(rs, nameOrIndex)) f->get_Value(v.put());
    return v;
}
inline std::wstring GetText(IDataRecordset* rs, const Var& nameOrIndex) { return Get(rs, nameOrIndex).Text(); }
inline long long GetInt(IDataRecordset* rs, const Var& nameOrIndex) { return Get(rs, nameOrIndex).ToInt64(); }
inline double GetReal(IDataRecordset* rs, const Var& nameOrIndex) { return Get(rs, nameOrIndex).ToDouble(); }

// Up to `maxRows` rows from the current one (all that are left when
// negative), the columns named in `columns` (comma-separated; empty: all) of
// each, row after row, in one call; the recordset moves past them. `cells` is
// replaced; its size is the number of rows handed over times the columns.
inline HRESULT GetRows(IDataRecordset* rs, std::wstring_view columns, long maxRows, std::vector<Var>& cells) {
    cells.clear();
    if (!rs) return E_POINTER;
    detail::Bstr names(columns);
    Var rows;
    HRESULT hr = rs->GetRows(names.get(), maxRows, rows.put());
    if (FAILED(hr)) return hr;
    if (rows.vt() != (VT_ARRAY | VT_VARIANT) || !V_ARRAY(rows.get())) return E_UNEXPECTED;
    SAFEARRAY* array = V_ARRAY(rows.get());
    VARIANT* data = nullptr;
    hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&data));
    if (FAILED(hr)) return hr;
    const ULONG n = array->rgsabound[0].cElements;
    cells.reserve(n);
    // The values move out of the array; the array then frees only empty cells.
    for (ULONG i = 0; i < n; ++i) {
        cells.emplace_back();
        *cells.back().put() = data[i];
        VariantInit(&data[i]);
    }
    SafeArrayUnaccessData(array);
    return S_OK;
}

// True when the open SELECT has a column of that name (any case).
inline bool HasColumn(IDataRecordset* rs, std::wstring_view name) {
    return static_cast<bool>(Field(rs, Var(name)));
}

// Writes a column of the current row in memory; Update stores it.
inline HRESULT Set(IDataRecordset* rs, const Var& nameOrIndex, const Var& value) {
    Ptr<IDataFields> fields;
    Ptr<IDataField> f;
    if (!rs) return E_POINTER;
    HRESULT hr = rs->get_Fields(fields.Put());
    if (SUCCEEDED(hr)) hr = fields->get_Item(*nameOrIndex.get(), f.Put());
    if (SUCCEEDED(hr)) hr = f->put_Value(*value.get());
    return hr;
}

// --- timer ------------------------------------------------------------------

// A DataTimer whose Timer event calls a C++ function on the thread that made
// it (a thread with a message loop). Stop (or destruction) disconnects it.
class Timer {
public:
    using Handler = std::function<void(Timer&)>;

    Timer() = default;
    ~Timer() { Stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    HRESULT Start(IDataBuilder* builder, long intervalMs, Handler onTick, const Var& tag = Var(), bool enabled = true) {
        Stop();
        if (!builder) return E_POINTER;
        HRESULT hr = builder->NewTimer(intervalMs, enabled ? VARIANT_TRUE : VARIANT_FALSE, *tag.get(), timer_.Put());
        if (FAILED(hr)) return hr;
        Ptr<IConnectionPointContainer> cpc = timer_.As<IConnectionPointContainer>();
        if (!cpc) return E_NOINTERFACE;
        hr = cpc->FindConnectionPoint(__uuidof(IDataTimerEvents), point_.Put());
        if (FAILED(hr)) return hr;
        sink_ = Ptr<IDispatch>::Adopt(new Sink(this));
        hr = point_->Advise(sink_.Get(), &cookie_);
        if (SUCCEEDED(hr)) handler_ = std::move(onTick);
        return hr;
    }
    void Stop() {
        if (timer_) timer_->put_Enabled(VARIANT_FALSE);
        if (point_ && cookie_) point_->Unadvise(cookie_);
        if (sink_) static_cast<Sink*>(sink_.Get())->owner = nullptr;
        cookie_ = 0;
        point_ = nullptr;
        sink_ = nullptr;
        timer_ = nullptr;
        handler_ = nullptr;
    }

    void Enable(bool on) {
        if (timer_) timer_->put_Enabled(on ? VARIANT_TRUE : VARIANT_FALSE);
    }
    bool Enabled() const {
        VARIANT_BOOL e = VARIANT_FALSE;
        if (timer_) timer_->get_Enabled(&e);
        return e != VARIANT_FALSE;
    }
    Var Tag() const {
        Var t;
        if (timer_) timer_->get_Tag(t.put());
        return t;
    }
    IDataTimer* get() const { return timer_.Get(); }

private:
    class Sink final : public IDispatch {
    public:
        explicit Sink(Timer* o) : owner(o) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
            if (!ppv) return E_POINTER;
            *ppv = nullptr;
            if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
                IsEqualIID(riid, __uuidof(IDataTimerEvents))) {
                *ppv = static_cast<IDispatch*>(this);
                AddRef();
                return S_OK;
            }
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
        ULONG STDMETHODCALLTYPE Release() override {
            LONG n = InterlockedDecrement(&refs_);
            if (n == 0) delete this;
            return static_cast<ULONG>(n);
        }
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
            if (n) *n = 0;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                         UINT*) override {
            if (id == 1 && owner && owner->handler_) {
                // Keep the handler alive even if it stops or restarts this timer.
                Handler h = owner->handler_;
                h(*owner);
            }
            return S_OK;
        }
        Timer* owner;

    private:
        LONG refs_ = 1;
    };

    Ptr<IDataTimer> timer_;
    Ptr<IConnectionPoint> point_;
    Ptr<IDispatch> sink_;
    DWORD cookie_ = 0;
    Handler handler_;
};

}  // namespace db
