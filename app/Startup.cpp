#include "Startup.h"

#include <utility>

#include "Module.h"

namespace tavrin::app {

const std::vector<std::wstring>& RequiredFiles() {
    static const std::vector<std::wstring> files = {
        L"db\\print.sh", L"dll\\dhRichClient.dll", L"dll\\sqlite35_engine.dll", L"dll\\res.dll", L"dll\\directCOM.dll",
    };
    return files;
}

bool IsPlainFile(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

std::wstring MissingFilesMessage(const std::wstring& appPath) {
    std::wstring list;
    for (const auto& f : RequiredFiles())
        if (!IsPlainFile(appPath + f)) list += f + L"\r\n";
    if (list.empty()) return {};
    return L"程序加载失败, 缺少以下文件: \r\n" + list;
}

namespace {
PlainMessageFn& PlainHandler() {
    static PlainMessageFn fn;
    return fn;
}
StartWindows& Windows() {
    static StartWindows w;
    return w;
}
}  // namespace

void SetPlainMessageHandler(PlainMessageFn fn) { PlainHandler() = std::move(fn); }

void ShowPlainMessage(const std::wstring& text) {
    if (PlainHandler()) PlainHandler()(text, kProgramTitle);
    else MessageBoxW(nullptr, text.c_str(), kProgramTitle, MB_OK);
}

bool CheckFiles() {
    std::wstring msg = MissingFilesMessage(Module().AppPath);
    if (msg.empty()) return true;
    ShowPlainMessage(msg);
    return false;
}

IFactory* GetFactory() {
    static ComPtr<IFactory> cached;
    if (cached) return cached.Get();
    // Both libraries are named by full path: nothing is found through the search order.
    const std::wstring dll = Module().AppPath + L"dll\\";
    static HMODULE loader = LoadLibraryExW((dll + L"directCOM.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!loader) return nullptr;
    using GetInstanceFn = IUnknown*(__stdcall*)(const char*, const char*);
    auto getInstance = reinterpret_cast<GetInstanceFn>(reinterpret_cast<void*>(GetProcAddress(loader, "GETINSTANCE")));
    if (!getInstance) return nullptr;
    const std::wstring lib = dll + L"dhRichClient.dll";
    int n = WideCharToMultiByte(CP_ACP, 0, lib.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, lib.c_str(), -1, ansi.data(), n, nullptr, nullptr);
    ComPtr<IUnknown> unk(getInstance(ansi.c_str(), "cFactory"), false);
    if (unk) cached = unk.As<IFactory>();
    return cached.Get();
}

ComPtr<IDataBuilder> Builder() {
    ComPtr<IDataBuilder> b;
    if (IFactory* f = GetFactory()) f->GetBuilder(b.Put());
    return b;
}

ComPtr<IDataConnection>& DbConnection() {
    static ComPtr<IDataConnection> conn;
    return conn;
}

std::wstring DatabaseKey(const std::wstring& appPath) {
    const std::wstring ini = appPath + L"TavrinAccount.ini";
    wchar_t buf[128] = {};
    GetPrivateProfileStringW(L"Database", L"Key", kDefaultDatabaseKey, buf, 128, ini.c_str());
    return buf;
}

namespace {

struct Bstr {
    BSTR s;
    explicit Bstr(const std::wstring& v) : s(SysAllocStringLen(v.data(), static_cast<UINT>(v.size()))) {}
    ~Bstr() { SysFreeString(s); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};

// The tables the program reads and writes; a file without them is not ours.
const wchar_t* const kTables[] = {L"tbill", L"tcut", L"tprint", L"tbind", L"tproduct", L"tAutoId",
                                  L"tcustom", L"tstuff", L"tcost", L"toperator", L"tset"};

}  // namespace

std::wstring OpenDatabase(IDataConnection* conn, const std::wstring& file, const std::wstring& key) {
    const std::wstring cant = L"程序加载失败, 无法打开数据库文件 db\\print.sh";
    if (!conn) return L"程序加载失败, 无法载入数据组件 dll\\dhRichClient.dll";
    VARIANT_BOOL opened = VARIANT_FALSE;
    Bstr path(file), k(key);
    if (FAILED(conn->OpenDatabase(path.s, k.s, VARIANT_TRUE, &opened)) || !opened)
        return cant + L" (数据库密钥不符或文件已损坏)";
    auto builder = Builder();
    ComPtr<IDataRecordset> rs;
    if (!builder || FAILED(builder->NewRecordset(VARIANT{}, rs.Put())) || !rs)
        return L"程序加载失败, 无法载入数据组件 dll\\dhRichClient.dll";
    for (const wchar_t* t : kTables) {
        // Table names come from the list above, never from outside.
        Bstr sql(std::wstring(L"select * from ") + t + L" where 0");
        VARIANT c;
        VariantInit(&c);
        c.vt = VT_DISPATCH;
        c.pdispVal = conn;
        SAFEARRAY* none = SafeArrayCreateVector(VT_VARIANT, 0, 0);
        HRESULT hr = rs->OpenRecordset(sql.s, c, VARIANT_TRUE, none);
        SafeArrayDestroy(none);
        if (FAILED(hr)) return cant + L" (缺少数据表 " + t + L")";
    }
    return {};
}

bool LoginRequired() {
    auto builder = Builder();
    ComPtr<IDataRecordset> rs;
    if (!builder || FAILED(builder->NewRecordset(VARIANT{}, rs.Put())) || !rs) return true;
    Bstr sql(L"select * from tset where keyword='LogType'");
    VARIANT c;
    VariantInit(&c);
    c.vt = VT_DISPATCH;
    c.pdispVal = DbConnection().Get();
    SAFEARRAY* none = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    HRESULT hr = rs->OpenRecordset(sql.s, c, VARIANT_TRUE, none);
    SafeArrayDestroy(none);
    if (FAILED(hr)) return true;
    long count = 0;
    rs->get_RecordCount(&count);
    if (count < 1) return true;
    ComPtr<IDataFields> fields;
    ComPtr<IDataField> field;
    VARIANT name;
    VariantInit(&name);
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(L"memo1");
    bool off = false;
    if (SUCCEEDED(rs->get_Fields(fields.Put())) && fields && SUCCEEDED(fields->get_Item(name, field.Put())) && field) {
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(field->get_Value(&v)) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_BSTR)))
            off = v.bstrVal && std::wstring(v.bstrVal) == L"0";
        VariantClear(&v);
    }
    VariantClear(&name);
    if (off) Module().CurrentUser = L"Custom";
    return !off;
}

void SetStartWindows(StartWindows windows) { Windows() = std::move(windows); }

bool Main() {
    auto& m = Module();
    HDC screen = GetDC(nullptr);
    m.TwipsPerPixelX = TwipsPerPixel(GetDeviceCaps(screen, LOGPIXELSX));
    m.TwipsPerPixelY = TwipsPerPixel(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);

    wchar_t exe[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, exe, static_cast<DWORD>(std::size(exe)));
    m.AppPath = FolderWithBackslash(exe);
    SetFormSlotCaptions(FormSlots());

    if (!CheckFiles()) return false;

    auto builder = Builder();
    ComPtr<IDataConnection> conn;
    if (builder) {
        Bstr empty(L"");
        builder->NewConnection(empty.s, 0, empty.s, VARIANT_TRUE, conn.Put());
    }
    std::wstring problem = OpenDatabase(conn.Get(), m.AppPath + L"db\\print.sh", DatabaseKey(m.AppPath));
    if (!problem.empty()) {
        ShowPlainMessage(problem);
        return false;
    }
    DbConnection() = conn;

    if (LoginRequired()) {
        if (Windows().showLogin) Windows().showLogin();
    } else if (Windows().showSplashAndMain) {
        Windows().showSplashAndMain();
    }
    return true;
}

}  // namespace tavrin::app
