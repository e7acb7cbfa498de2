#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "core/ModuleState.h"

using namespace tavrin::app;
using namespace tavrin::core;
namespace fs = std::filesystem;

namespace {

// The program folder of the build, as a Windows path.
std::wstring DistDir() {
    std::wstring p = fs::path(TAVRIN_DIST_DIR).wstring();
    for (auto& c : p) if (c == L'/') c = L'\\';
    if (p.size() > 1 && p[0] == L'\\') p = L"Z:" + p;
    if (p.back() != L'\\') p += L'\\';
    return p;
}

// A scratch folder under the system temp folder, removed afterwards.
class Scratch {
public:
    Scratch() {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        path_ = fs::path(tmp) / (L"tavrin-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++n_));
        fs::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(path_, ec)) SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(path_, ec);
    }
    std::wstring Dir() const { return path_.wstring() + L"\\"; }
    void Touch(const std::wstring& rel) const {
        fs::create_directories((path_ / rel).parent_path());
        HANDLE h = CreateFileW((path_ / rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
    }
private:
    fs::path path_;
    static inline int n_ = 0;
};

struct MessageCatcher {
    std::vector<std::wstring> texts;
    MessageCatcher() {
        SetPlainMessageHandler([this](const std::wstring& t, const std::wstring& caption) {
            EXPECT_EQ(caption, L"TavrinAccount");
            texts.push_back(t);
        });
    }
    ~MessageCatcher() { SetPlainMessageHandler(nullptr); }
};

TEST(CheckFiles, MessageNamesEveryMissingFileInOrder) {
    const std::wstring head = L"程序加载失败, 缺少以下文件: \r\n";
    const std::vector<std::wstring> all = RequiredFiles();
    ASSERT_EQ(all.size(), 5u);

    struct Case {
        std::vector<int> present;
        std::wstring want;
    } cases[] = {
        {{0, 1, 2, 3, 4}, L""},
        {{0, 2, 4}, head + L"dll\\dhRichClient.dll\r\ndll\\res.dll\r\n"},
        {{}, head + L"db\\print.sh\r\ndll\\dhRichClient.dll\r\ndll\\sqlite35_engine.dll\r\ndll\\res.dll\r\ndll\\directCOM.dll\r\n"},
    };
    for (const auto& c : cases) {
        Scratch dir;
        for (int i : c.present) dir.Touch(all[i]);
        EXPECT_EQ(MissingFilesMessage(dir.Dir()), c.want);

        MessageCatcher catcher;
        Module().AppPath = dir.Dir();
        EXPECT_EQ(CheckFiles(), c.want.empty());
        EXPECT_EQ(catcher.texts.size(), c.want.empty() ? 0u : 1u);
        if (!catcher.texts.empty()) {
            EXPECT_EQ(catcher.texts[0], c.want);
        }
    }
}

TEST(CheckFiles, FoldersHiddenAndSystemFilesCountAsMissing) {
    Scratch dir;
    for (const auto& f : RequiredFiles()) dir.Touch(f);
    fs::remove(dir.Dir() + L"db\\print.sh");
    fs::create_directories(dir.Dir() + L"db\\print.sh");  // a folder standing in for the file
    SetFileAttributesW((dir.Dir() + L"dll\\res.dll").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((dir.Dir() + L"dll\\directCOM.dll").c_str(), FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(MissingFilesMessage(dir.Dir()),
              L"程序加载失败, 缺少以下文件: \r\ndb\\print.sh\r\ndll\\res.dll\r\ndll\\directCOM.dll\r\n");
}

// Start-up against a copy of the shipped database, so the tests can change it.
class StartupDb : public ::testing::Test {
protected:
    void SetUp() override {
        Module().AppPath = DistDir();
        ASSERT_NE(GetFactory(), nullptr) << "the data library did not load";
        file_ = dir_.Dir() + L"print.sh";
        ASSERT_TRUE(CopyFileW((DistDir() + L"..\\shipped\\print.sh").c_str(), file_.c_str(), FALSE));
    }
    db::Ptr<IDataConnection> Open(const std::wstring& key) {
        auto c = db::NewConnection(Builder().Get());
        problem_ = OpenDatabase(c.Get(), file_, key);
        return c;
    }
    Scratch dir_;
    std::wstring file_;
    std::wstring problem_;
};

TEST_F(StartupDb, FactoryIsMadeOnceAndTheFolderStays) {
    wchar_t before[MAX_PATH], after[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    IFactory* a = GetFactory();
    IFactory* b = GetFactory();
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(a, b);
    EXPECT_STREQ(before, after);
}

TEST_F(StartupDb, KeyFromSettingsOrDefault) {
    Scratch dir;
    EXPECT_EQ(DatabaseKey(dir.Dir()), kDefaultDatabaseKey);
    WritePrivateProfileStringW(L"Database", L"Key", L"11223344", (dir.Dir() + L"TavrinAccount.ini").c_str());
    EXPECT_EQ(DatabaseKey(dir.Dir()), L"11223344");
    // The shipped settings file carries the shipped key.
    EXPECT_EQ(DatabaseKey(DistDir()), kDefaultDatabaseKey);
}

TEST_F(StartupDb, OpensWithTheKeyAndRefusesOthers) {
    auto good = Open(kDefaultDatabaseKey);
    EXPECT_EQ(problem_, L"");
    good = nullptr;

    Open(L"87654321");
    EXPECT_NE(problem_.find(L"数据库密钥不符或文件已损坏"), std::wstring::npos) << problem_;

    // A damaged file: the same size, other bytes.
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<char> junk(4096, 'x');
    DWORD n = 0;
    WriteFile(h, junk.data(), static_cast<DWORD>(junk.size()), &n, nullptr);
    CloseHandle(h);
    Open(kDefaultDatabaseKey);
    EXPECT_NE(problem_.find(L"db\\print.sh"), std::wstring::npos) << problem_;
}

TEST_F(StartupDb, MissingTableIsNamed) {
    {
        auto c = Open(kDefaultDatabaseKey);
        ASSERT_EQ(problem_, L"");
        ASSERT_TRUE(SUCCEEDED(db::Execute(c.Get(), L"drop table tcost")));
    }
    Open(kDefaultDatabaseKey);
    EXPECT_EQ(problem_, L"程序加载失败, 无法打开数据库文件 db\\print.sh (缺少数据表 tcost)");
}

TEST_F(StartupDb, LoginSwitch) {
    auto c = Open(kDefaultDatabaseKey);
    ASSERT_EQ(problem_, L"");
    DbConnection() = c;
    const struct { const wchar_t* memo; bool keepRow; bool required; } cases[] = {
        {L"1", true, true}, {L"0", true, false}, {L"yes", true, true}, {L" 0", true, true}, {L"0", false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "memo1 '" << k.memo << "' row " << k.keepRow);
        Module().CurrentUser.clear();
        ASSERT_TRUE(SUCCEEDED(db::Execute(c.Get(), L"delete from tset where keyword='LogType'")));
        if (k.keepRow) {
            ASSERT_TRUE(SUCCEEDED(db::Execute(c.Get(), L"insert into tset (keyword, memo1) values ('LogType', ?)", {k.memo})));
        }
        EXPECT_EQ(LoginRequired(), k.required);
        EXPECT_EQ(Module().CurrentUser, k.required ? L"" : L"Custom");
    }
    DbConnection() = nullptr;
}

TEST_F(StartupDb, ShippedDatabaseHoldsItsSettingsRows) {
    auto c = Open(kDefaultDatabaseKey);
    ASSERT_EQ(problem_, L"");
    auto rs = db::NewRecordset(Builder().Get());
    ASSERT_TRUE(SUCCEEDED(db::Open(rs.Get(), L"select keyword, memo1 from tset order by keyword", c.Get())));
    ASSERT_EQ(db::Count(rs.Get()), 4);
    std::vector<std::wstring> keys;
    std::wstring admin;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) {
        keys.push_back(db::GetText(rs.Get(), L"keyword"));
        if (keys.back() == L"AdminPass") admin = db::GetText(rs.Get(), L"memo1");
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"AdminPass", L"LogType", L"PaperColor", L"PaperType"}));
    EXPECT_EQ(admin.rfind(L"pbkdf2-sha256$", 0), 0u) << "the administrator password is never stored in the clear";
    ASSERT_TRUE(SUCCEEDED(db::Open(rs.Get(), L"select id from tAutoId where stname='tBill'", c.Get())));
    EXPECT_EQ(db::GetInt(rs.Get(), L"id"), 1);
}

}  // namespace
