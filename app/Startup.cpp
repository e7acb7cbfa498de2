#include "Startup.h"

#include <cwctype>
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
    static db::Ptr<IFactory> cached;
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
    db::Ptr<IUnknown> unk = db::Ptr<IUnknown>::Adopt(getInstance(ansi.c_str(), "cFactory"));
    if (unk) cached = unk.As<IFactory>();
    return cached.Get();
}

db::Ptr<IDataBuilder> Builder() { return db::GetBuilder(GetFactory()); }

db::Ptr<IDataConnection>& DbConnection() {
    static db::Ptr<IDataConnection> conn;
    return conn;
}

std::wstring DatabaseKey(const std::wstring& appPath) {
    const std::wstring ini = appPath + L"TavrinAccount.ini";
    wchar_t buf[128] = {};
    GetPrivateProfileStringW(L"Database", L"Key", kDefaultDatabaseKey, buf, 128, ini.c_str());
    return buf;
}

namespace {

// The tables the program reads and writes; a file without them is not ours.
const wchar_t* const kTables[] = {L"tbill", L"tcut", L"tprint", L"tbind", L"tproduct", L"tAutoId",
                                  L"tcustom", L"tstuff", L"tcost", L"toperator", L"tset"};

}  // namespace

std::wstring OpenDatabase(IDataConnection* conn, const std::wstring& file, const std::wstring& key) {
    const std::wstring cant = L"程序加载失败, 无法打开数据库文件 db\\print.sh";
    auto builder = Builder();
    if (!conn || !builder) return L"程序加载失败, 无法载入数据组件 dll\\dhRichClient.dll";
    if (!db::OpenDatabase(conn, file, key)) return cant + L" (数据库密钥不符或文件已损坏)";
    auto rs = db::NewRecordset(builder.Get());
    for (const wchar_t* t : kTables) {
        // Table names come from the list above, never from outside.
        if (FAILED(db::Open(rs.Get(), std::wstring(L"select * from ") + t + L" where 0", conn, {}, true)))
            return cant + L" (缺少数据表 " + t + L")";
    }
    return {};
}

bool LoginSwitchedOn() {
    auto rs = db::NewRecordset(Builder().Get());
    if (FAILED(db::Open(rs.Get(), L"select * from tset where keyword='LogType'", DbConnection().Get(), {}, true)))
        return true;
    if (db::Count(rs.Get()) < 1) return true;
    std::wstring value = db::GetText(rs.Get(), L"memo1");
    for (auto& c : value) c = static_cast<wchar_t>(towlower(c));
    return value != L"0";
}

bool LoginRequired() {
    if (LoginSwitchedOn()) return true;
    Module().CurrentUser = L"Custom";
    return false;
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

    db::Ptr<IDataConnection> conn = db::NewConnection(Builder().Get());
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
