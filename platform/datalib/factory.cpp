// cFactory and DataBuilder, and the entry points COM (or our loader) calls.
#include <windows.h>

#include "platform/datalib/com_object.h"
#include "platform/datalib/data_connection.h"
#include "platform/datalib/dhRichClient_h.h"
#include "platform/datalib/recordset.h"
#include "platform/datalib/sqlite_api.h"
#include "platform/datalib/timer.h"

namespace dl {

namespace {

// Hands out the library's objects; each method returns E_POINTER when its out-pointer is null, and
// the failing paths report their reason through Fail.
class Builder : public Dispatch<IDataBuilder> {
public:
    HRESULT STDMETHODCALLTYPE NewConnection(BSTR label, LONG busyTimeoutMs, BSTR, VARIANT_BOOL safeWrites,
                                            IDataConnection** connection) override {
        if (!connection) return E_POINTER;
        *connection = Make<Connection>(std::wstring(View(label)), busyTimeoutMs, safeWrites != VARIANT_FALSE).Detach();
        return Ok();
    }

    HRESULT STDMETHODCALLTYPE NewRecordset(VARIANT connection, IDataRecordset** recordset) override {
        if (!recordset) return E_POINTER;
        *recordset = nullptr;
        db::Ptr<Connection> c = Connection::FromVariant(connection);
        // An absent connection (empty, null, or an omitted optional argument, which arrives as
        // VT_ERROR holding DISP_E_PARAMNOTFOUND) gives a recordset without a connection. Anything
        // else that FromVariant does not recognise is refused: a VT_I4 holding 42 gives a null c
        // with missing false, so E_INVALIDARG.
        bool missing = V_VT(&connection) == VT_EMPTY || V_VT(&connection) == VT_NULL ||
                       (V_VT(&connection) == VT_ERROR && V_ERROR(&connection) == DISP_E_PARAMNOTFOUND);
        if (!c && !missing) return Fail(E_INVALIDARG, L"NewRecordset takes a connection made by this library or none");
        *recordset = Make<Recordset>(std::move(c)).Detach();
        return Ok();
    }

    HRESULT STDMETHODCALLTYPE NewTimer(LONG intervalMs, VARIANT_BOOL enabled, VARIANT tag, IDataTimer** timer) override {
        if (!timer) return E_POINTER;
        *timer = nullptr;
        // Zero passes this check; only negative intervals are refused.
        if (intervalMs < 0) return Fail(E_INVALIDARG, L"the interval cannot be negative");
        db::Ptr<Timer> t = Make<Timer>(intervalMs, enabled != VARIANT_FALSE, tag);
        // ok() is false when the timer's window could not be made; GetLastError is read straight
        // away so the Win32 code becomes the HRESULT.
        if (!t->ok()) return Fail(HRESULT_FROM_WIN32(GetLastError()), L"the timer window could not be created");
        *timer = static_cast<IDataTimer*>(t.Detach());
        return Ok();
    }

    HRESULT STDMETHODCALLTYPE get_EngineVersion(BSTR* version) override {
        if (!version) return E_POINTER;
        *version = nullptr;
        std::wstring err;
        // Sqlite fills err when the engine cannot be loaded, and that text becomes the message
        // ErrorText reports.
        const SqliteApi* api = Sqlite(&err);
        if (!api) return Fail(kEngineMissing, err);
        *version = SysAllocString(FromUtf8(api->sqlite3_libversion()).c_str());
        return *version ? Ok() : E_OUTOFMEMORY;
    }
};

class Factory : public Dispatch<IFactory> {
public:
    HRESULT STDMETHODCALLTYPE GetBuilder(IDataBuilder** builder) override {
        if (!builder) return E_POINTER;
        *builder = Make<Builder>().Detach();
        return S_OK;
    }
};

// Lives in static storage: the module never unloads while objects could exist.
class ClassFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // Fixed counts, because the object is a static: Release never deletes it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // The pointer QueryInterface hands out holds its own reference, so f's reference can drop
        // at scope end; an unsupported riid leaves no object alive.
        db::Ptr<Factory> f = Make<Factory>();
        return f->QueryInterface(riid, ppv);
    }
    // Nothing to count, since DllCanUnloadNow never lets the module go.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

ClassFactory g_factoryClass;

}  // namespace

}  // namespace dl

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Only the cFactory class is served here.
    if (!IsEqualCLSID(clsid, CLSID_cFactory)) return CLASS_E_CLASSNOTAVAILABLE;
    return dl::g_factoryClass.QueryInterface(riid, ppv);
}

// The engine and the timer window class stay for the life of the process.
extern "C" HRESULT __stdcall DllCanUnloadNow() { return S_FALSE; }
