// The one transaction scope of the templates, on a copy of the shipped
// database opened as the program opens it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>

#include "core/Connection.h"
#include "core/ModuleState.h"
#include "core/SqlBind.h"
#include "core/Transaction.h"

using namespace tavrin::core;

namespace {

// Maps a Unix build path onto drive Z: with backslashes, e.g. "/b/dist" gives "Z:\b\dist". Each
// byte is widened on its own, so only ASCII paths map faithfully.
std::wstring WinPath(const char* unix) {
    std::wstring w = L"Z:";
    for (const char* c = unix; *c; ++c) w += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    return w;
}

class TransactionTest : public ::testing::Test {
protected:
    // Each test gets its own copy of the shipped database, named by process id in the temp folder,
    // so the shipped file is never written. The copy is opened with the default key and installed
    // as the program's connection, which a Transaction built without arguments uses.
    void SetUp() override {
        Module().AppPath = WinPath(TAVRIN_DIST_DIR) + L"\\";
        ASSERT_NE(GetFactory(), nullptr) << "the data library did not load";
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        file_ = std::wstring(tmp) + L"tavrin-tx-" + std::to_wstring(GetCurrentProcessId()) + L".sh";
        // FALSE lets the copy replace a leftover file from an earlier run that had the same
        // process id.
        ASSERT_TRUE(CopyFileW((Module().AppPath + L"..\\shipped\\print.sh").c_str(), file_.c_str(), FALSE));
        auto conn = db::NewConnection(Builder().Get());
        ASSERT_EQ(OpenDatabase(conn.Get(), file_, kDefaultDatabaseKey), L"");
        DbConnection() = conn;
    }
    void TearDown() override {
        // The connection is dropped before the file is deleted, so the database file is released
        // first.
        DbConnection() = nullptr;
        DeleteFileW(file_.c_str());
    }
    // The name is bound as a parameter. The insert joins whatever transaction is open on the
    // program's connection.
    static HRESULT Add(const wchar_t* name) {
        return db::Execute(DbConnection().Get(), L"insert into tcustom (s_name) values (?)", {name});
    }
    // Reads every name in id1 order as "a;b;", so a test can compare the whole table as one
    // string.
    static std::wstring Names() {
        auto rs = db::NewRecordset(Builder().Get());
        db::Open(rs.Get(), L"select s_name from tcustom order by id1", DbConnection().Get(), {}, true);
        std::wstring names;
        for (; !db::Eof(rs.Get()); db::Next(rs.Get())) names += db::GetText(rs.Get(), 0) + L";";
        return names;
    }
    std::wstring file_;
};

// Leaving a scope without Commit discards its writes. Commit keeps them, and a second Commit
// fails. Rollback gives S_OK once, then S_FALSE when nothing is open, and a Commit after that
// fails.
TEST_F(TransactionTest, OnlyACommittedScopeKeepsItsWrites) {
    {
        Transaction tx;  // the program's connection
        ASSERT_EQ(tx.began(), S_OK);
        EXPECT_EQ(tx.connection(), DbConnection().Get());
        ASSERT_EQ(Add(L"abandoned"), S_OK);
    }
    {
        Transaction tx;
        ASSERT_EQ(Add(L"kept"), S_OK);
        ASSERT_EQ(tx.Commit(), S_OK);
        EXPECT_TRUE(FAILED(tx.Commit()));  // once only
    }
    {
        Transaction tx;
        ASSERT_EQ(Add(L"rolled back"), S_OK);
        EXPECT_EQ(tx.Rollback(), S_OK);
        EXPECT_EQ(tx.Rollback(), S_FALSE);
        EXPECT_TRUE(FAILED(tx.Commit()));
    }
    EXPECT_EQ(Names(), L"kept;");
    // No transaction is left open: a new one begins.
    Transaction next;
    EXPECT_EQ(next.began(), S_OK);
}

// The inner scope cannot begin while the outer one is open. Its Commit just returns that begin
// error, and leaving the scope does not roll back the outer transaction, so the row written under
// it is committed by the outer scope.
TEST_F(TransactionTest, AScopeThatCouldNotBeginLeavesTheOpenOneAlone) {
    Transaction outer;
    ASSERT_EQ(outer.began(), S_OK);
    ASSERT_EQ(Add(L"outer"), S_OK);
    {
        Transaction inner;  // the library has no nested transactions
        EXPECT_TRUE(FAILED(inner.began()));
        EXPECT_EQ(inner.Commit(), inner.began());
        ASSERT_EQ(Add(L"inner"), S_OK);
    }
    ASSERT_EQ(outer.Commit(), S_OK);
    EXPECT_EQ(Names(), L"outer;inner;");
}

TEST_F(TransactionTest, ALongWhereInListDeletesInSlicesInsideOneScope) {
    // More names than two slices hold, the last slice short; two of the listed
    // names are in no row.
    constexpr size_t kRows = 2 * tavrin::sql::kInSlice + 7;
    db::ValueList names;
    {
        Transaction tx;
        ASSERT_EQ(tx.began(), S_OK);
        for (size_t i = 0; i < kRows; ++i) {
            const std::wstring name = L"客户" + std::to_wstring(i);
            ASSERT_EQ(Add(name.c_str()), S_OK);
            names.emplace_back(name);
        }
        ASSERT_EQ(tx.Commit(), S_OK);
    }
    ASSERT_EQ(Add(L"kept"), S_OK);
    // These two names match no row, so the count stays kRows: it counts rows removed, not names
    // listed.
    names.emplace_back(std::wstring(L"nobody"));
    names.emplace_back(std::wstring(L"客户") + std::to_wstring(kRows));
    {
        Transaction tx;
        ASSERT_EQ(tx.began(), S_OK);
        long deleted = -1;
        ASSERT_EQ(tavrin::sql::DeleteWhereIn(tx.connection(), L"tcustom", L"s_name", names, &deleted), S_OK);
        EXPECT_EQ(deleted, static_cast<long>(kRows));
        // Rolling back brings back rows from every slice, which shows that all the slices ran
        // inside the one transaction.
        tx.Rollback();  // every slice goes back with the scope
    }
    EXPECT_NE(Names().find(L"客户" + std::to_wstring(kRows - 1) + L";"), std::wstring::npos);
    long deleted = -1;
    // Outside any scope, the same sliced delete takes effect and leaves the unlisted row in place.
    ASSERT_EQ(tavrin::sql::DeleteWhereIn(DbConnection().Get(), L"tcustom", L"s_name", names, &deleted), S_OK);
    EXPECT_EQ(deleted, static_cast<long>(kRows));
    EXPECT_EQ(Names().find(L"客户"), std::wstring::npos);
    EXPECT_NE(Names().find(L"kept;"), std::wstring::npos);
}

// InOneTransaction keeps the work's insert only for Done. Gone, Refused and Failed roll it back.
// In every case the work's own status, error and id are returned unchanged.
TEST_F(TransactionTest, AStoreWorkKeepsItsWritesOnlyWhenItIsOk) {
    struct Case {
        const wchar_t* name;
        StoreResult::Status status;
        bool kept;
    };
    const Case cases[] = {
        {L"done", StoreResult::Done, true},
        {L"gone", StoreResult::Gone, false},
        {L"refused", StoreResult::Refused, false},
        {L"failed", StoreResult::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        StoreResult r = InOneTransaction(DbConnection().Get(), L"写入失败: ", [&] {
            StoreResult out(c.status, c.kept ? L"" : L"why");
            out.id = 7;
            // A failed insert turns into a Failure result, so the status check shows it.
            return Add(c.name) == S_OK ? out : StoreResult::Failure(L"insert");
        });
        // The work's own result comes back as it was, unprefixed.
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.kept ? L"" : L"why");
        EXPECT_EQ(r.id, 7);
        EXPECT_EQ(Names().find(std::wstring(c.name) + L";") != std::wstring::npos, c.kept);
    }
    // Nothing is left open: a scope of its own begins.
    EXPECT_EQ(Transaction().began(), S_OK);
}

// While the outer scope is open, InOneTransaction cannot begin. It never calls the work and
// returns Failed, with an error made of the given prefix followed by further text.
TEST_F(TransactionTest, AStoreWorkThatCannotBeginDoesNotRun) {
    Transaction outer;  // the library has no nested transactions
    ASSERT_EQ(outer.began(), S_OK);
    bool ran = false;
    StoreResult r = InOneTransaction(DbConnection().Get(), L"写入失败: ", [&] {
        ran = true;
        return StoreResult(StoreResult::Done);
    });
    EXPECT_FALSE(ran);
    EXPECT_EQ(r.status, StoreResult::Failed);
    EXPECT_EQ(r.error.rfind(L"写入失败: ", 0), 0u);
    EXPECT_GT(r.error.size(), wcslen(L"写入失败: "));
}

// With no connection, began and Commit report E_POINTER. Rollback gives S_FALSE because nothing
// was begun.
TEST(TransactionWithoutConnection, NothingBegins) {
    Transaction tx(nullptr);
    EXPECT_EQ(tx.began(), E_POINTER);
    EXPECT_EQ(tx.Commit(), E_POINTER);
    EXPECT_EQ(tx.Rollback(), S_FALSE);
}

}  // namespace
