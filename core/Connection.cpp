#include "core/Connection.h"

#include <cwctype>

#include "common/win/Win32.h"
#include "core/ModuleState.h"

namespace tavrin::core {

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
    // The loader takes its names in the ANSI code page.
    const std::string ansi = win::ToAnsi(lib);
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

}  // namespace tavrin::core
