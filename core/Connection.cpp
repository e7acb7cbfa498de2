/*
 * Loads the data component through its loader library and turns every failure into a two-line text
 * for the user. It also opens and checks the database and reads the login setting. GetFactory
 * caches the factory, while Builder and DataLibraryProblem build on it. OpenDatabase first runs
 * DataLibraryProblem, then proves that each schema table exists. LoginSwitchedOn queries through
 * the shared DbConnection, which a caller fills.
 */
#include "core/Connection.h"

#include <cwctype>

#include "common/win/Win32.h"
#include "core/DatabaseSchema.h"
#include "core/ModuleState.h"

namespace tavrin::core {

namespace {

const std::wstring kCantLoad = L"程序加载失败, 无法载入";

// Holds the reason for the latest factory failure until a later success clears it.
std::wstring& FactoryProblem() {
    static std::wstring problem;
    return problem;
}

}  // namespace

IFactory* GetFactory() {
    static db::Ptr<IFactory> cached;
    // Only a success is cached. After a failure, every call tries again from the GETINSTANCE
    // lookup onwards.
    if (cached) return cached.Get();
    // Both libraries are named by full path: nothing is found through the search order.
    const std::wstring dll = Module().AppPath + L"dll\\";
    // The loader is loaded once per process, even when that fails. Its error is captured on the
    // same first call, so later calls report that original reason.
    static HMODULE loader = LoadLibraryExW((dll + L"directCOM.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    static const DWORD loaderError = loader ? 0 : GetLastError();
    struct Piece {
        const wchar_t* what;
        std::wstring file;
    };
    auto fail = [](const Piece& piece, DWORD code) -> IFactory* {
        // The first line names the piece and file. The second is the system's reason, with the
        // file name filled into any placeholder.
        FactoryProblem() = kCantLoad + piece.what + piece.file + L"\r\n" + win::SystemReason(code, piece.file);
        return nullptr;
    };
    const Piece loaderPiece{L"组件加载器 ", L"dll\\directCOM.dll"};
    const Piece libraryPiece{L"数据组件 ", L"dll\\dhRichClient.dll"};
    if (!loader) return fail(loaderPiece, loaderError);
    using GetInstanceFn = IUnknown*(__stdcall*)(const char*, const char*);
    auto getInstance = reinterpret_cast<GetInstanceFn>(reinterpret_cast<void*>(GetProcAddress(loader, "GETINSTANCE")));
    if (!getInstance) return fail(loaderPiece, GetLastError());
    const std::wstring lib = dll + L"dhRichClient.dll";
    // The loader takes its names in the ANSI code page.
    const std::string ansi = win::ToAnsi(lib);
    db::Ptr<IUnknown> unk = db::Ptr<IUnknown>::Adopt(getInstance(ansi.c_str(), "cFactory"));
    if (!unk) return fail(libraryPiece, GetLastError());  // the loader leaves its reason there
    cached = unk.As<IFactory>();
    // A component object without IFactory is reported with E_NOINTERFACE's text.
    if (!cached) return fail(libraryPiece, static_cast<DWORD>(E_NOINTERFACE));
    FactoryProblem().clear();
    return cached.Get();
}

// Returns empty when the loader, the data component and the engine all load.
std::wstring DataLibraryProblem() {
    if (!GetFactory()) return FactoryProblem();
    auto builder = Builder();
    if (!builder) return kCantLoad + L"数据组件 dll\\dhRichClient.dll";
    // The engine is loaded on first use; asking its version brings the library's own text when it cannot be.
    std::wstring version;
    if (HRESULT hr = db::EngineVersion(builder.Get(), version); FAILED(hr))
        return kCantLoad + L"数据库引擎 dll\\sqlite35_engine.dll\r\n" + db::ErrorText(hr);
    return {};
}

db::Ptr<IDataBuilder> Builder() { return db::GetBuilder(GetFactory()); }

db::Ptr<IDataConnection>& DbConnection() {
    static db::Ptr<IDataConnection> conn;
    return conn;
}

std::wstring DatabaseKey(const std::wstring& appPath) {
    const std::wstring ini = appPath + L"TavrinAccount.ini";
    wchar_t buf[128] = {};
    // When the file or the entry is missing, kDefaultDatabaseKey is used. Values longer than 127
    // characters come back cut to fit the buffer.
    GetPrivateProfileStringW(L"Database", L"Key", kDefaultDatabaseKey, buf, 128, ini.c_str());
    return buf;
}

// Returns empty on success, and otherwise the text to show the user.
std::wstring OpenDatabase(IDataConnection* conn, const std::wstring& file, const std::wstring& key) {
    const std::wstring cant = L"程序加载失败, 无法打开数据库文件 db\\print.sh";
    if (std::wstring problem = DataLibraryProblem(); !problem.empty()) return problem;
    auto builder = Builder();
    if (!conn || !builder) return kCantLoad + L"数据组件 dll\\dhRichClient.dll";
    if (!db::OpenDatabase(conn, file, key)) return cant + L" (数据库密钥不符或文件已损坏)\r\n" + db::LastError(conn);
    auto rs = db::NewRecordset(builder.Get());
    for (const SchemaTable& t : DatabaseTables()) {
        // Table names come from the program's own list, never from outside.
        if (FAILED(db::Open(rs.Get(), std::wstring(L"select * from ") + t.name + L" where 0", conn, {}, true)))
            return cant + L" (缺少数据表 " + t.name + L")";
    }
    return {};
}

// Login stays on unless the LogType setting reads "0". A failed query or a missing row also leaves
// it on.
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
