// dhRichClient.dll against real encrypted database files: what the program's
// windows rely on when they read, add and change rows, and how failures show.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/datalib/db.h"
#include "platform/datalib/tests/test_paths.h"

namespace {

using testing_paths::DistDll;
using testing_paths::ScratchDir;

// The key every database file in these tests is created and opened with: SetUp creates the
// fixture's file with it, and the backup copy is expected to open with it too. The failing cases
// use a different key or an empty one.
constexpr const wchar_t* kKey = L"12345678";

// Initializes OLE once for the whole test run and uninitializes it after the last test. Every
// BSTR, VARIANT and COM call below assumes this has happened on the test thread.
class OleEnvironment : public ::testing::Environment {
public:
    // If OLE cannot start, the assertion aborts the environment's SetUp and gtest reports it
    // before any test body runs.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};
// gtest takes ownership of the environment object. Keeping the result in a namespace-scope
// constant makes registration happen during static initialization, before the tests are run.
const auto* const kOle = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// The factory straight from the DLL's class object: this suite tests the
// library, the loader has its own.
db::Ptr<IFactory> MakeFactory() {
    // The static is set once, on the first call, and the module stays loaded for the rest of the
    // process. If loading fails, it stays null and every call returns an empty pointer.
    // LOAD_WITH_ALTERED_SEARCH_PATH makes the DLL's own dependencies resolve from the DLL's folder
    // first.
    static HMODULE module = LoadLibraryExW(DistDll(L"dhRichClient.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return nullptr;
    using GetClassObject = HRESULT(__stdcall*)(REFCLSID, REFIID, void**);
    // FARPROC cannot be cast directly to an unrelated function pointer type without a warning, so
    // the cast goes through void*.
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    db::Ptr<IClassFactory> cf;
    db::Ptr<IFactory> f;
    // This takes two steps: the class object for CLSID_cFactory, then an IFactory instance created
    // from it. If any step fails, f stays empty and the fixture's assertion reports the DLL as
    // unusable. CreateInstance's HRESULT is not inspected; an empty f carries that failure.
    if (get && SUCCEEDED(get(CLSID_cFactory, IID_IClassFactory, cf.PutVoid())))
        cf->CreateInstance(nullptr, __uuidof(IFactory), f.PutVoid());
    return f;
}

// An empty part is found at position 0, so Contains(s, L"") is true for any s.
bool Contains(const std::wstring& s, const std::wstring& part) { return s.find(part) != std::wstring::npos; }

// Creates or truncates the file with no sharing. ASSERT_NE in a void helper returns from this
// helper only; the calling test goes on. The written count is not checked.
void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
}

// Reads at most max bytes and shrinks the result to what was actually read. A file that cannot be
// opened yields an empty string. The share flags allow reading a file that a connection still
// holds open.
std::string ReadFileBytes(const std::wstring& path, DWORD max) {
    std::string r(max, '\0');
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    DWORD read = 0;
    ReadFile(h, r.data(), max, &read, nullptr);
    CloseHandle(h);
    r.resize(read);
    return r;
}

// Tables as the program has them (columns the tests need).
const wchar_t kSchema[] = LR"(
create table tcustom (id1 integer primary key autoincrement, s_name text, s_tel text,
                      n_billcount integer default 0, f_sumprice double default 0, s_addtime text);
create table tset (keyword text, memo1 text);
create table tAutoId (stname text, id integer);
create table tstuff (id1 integer primary key autoincrement, s_name text, f_price double, n_stock integer);
create table tstrict (id1 integer primary key, s_name text not null unique);
create table tvalues (v);
insert into tset values ('LogType', '1'), ('PaperType', 'a/b'), ('PaperColor', 'red'), ('AdminPass', 'x');
)";

// Each test gets a fresh scratch directory and its own factory, builder and connection, plus a
// newly created encrypted file holding kSchema. No rows carry over between tests. The order of
// SetUp matters: the builder comes from the factory, the connection from the builder, and the
// schema needs the created database.
class DataLib : public ::testing::Test {
protected:
    void SetUp() override {
        factory = MakeFactory();
        // A failed ASSERT in SetUp ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(factory) << "dhRichClient.dll not usable from " << std::string(TAVRIN_DIST_DIR);
        builder = db::GetBuilder(factory.Get());
        ASSERT_TRUE(builder);
        conn = db::NewConnection(builder.Get());
        ASSERT_TRUE(conn);
        path = dir.file(L"print.sh");
        VARIANT_BOOL created = VARIANT_FALSE;
        db::detail::Bstr p(path), k(kKey);
        // Creation reports success twice, once in the HRESULT and once in the created flag, and
        // both are required. LastError explains a false flag.
        ASSERT_EQ(S_OK, conn->CreateDatabase(p.get(), k.get(), &created));
        ASSERT_TRUE(created) << db::LastError(conn.Get());
        // The schema text holds several statements, including the four tset rows that the open
        // test later counts.
        HRESULT hr = db::Execute(conn.Get(), kSchema);
        ASSERT_EQ(S_OK, hr) << db::ErrorText(hr);
    }

    // EXPECT rather than ASSERT: a failed open still returns the recordset, so the test continues
    // and the failure shows ErrorText's message.
    db::Ptr<IDataRecordset> Select(const wchar_t* sql, db::Values values = {}) {
        db::Ptr<IDataRecordset> rs = db::NewRecordset(builder.Get());
        HRESULT hr = db::Open(rs.Get(), sql, conn.Get(), values);
        EXPECT_EQ(S_OK, hr) << db::ErrorText(hr);
        return rs;
    }
    // Rows counts the result of a fresh Select. Scalar reads column 0 of the current (first) row
    // as text. Neither keeps the recordset.
    long Rows(const wchar_t* sql, db::Values values = {}) { return db::Count(Select(sql, values).Get()); }
    std::wstring Scalar(const wchar_t* sql, db::Values values = {}) { return db::GetText(Select(sql, values).Get(), 0); }
    // Inserts rows A, B and C with s_tel "tel-A", "tel-B", "tel-C" and n_billcount 2. Later tests
    // depend on these values, for example 2 + 1 = 3 when A's count is raised.
    void AddCustomers() {
        for (const wchar_t* name : {L"A", L"B", L"C"}) {
            HRESULT hr = db::Execute(conn.Get(), L"insert into tcustom (s_name, s_tel, n_billcount) values (?, ?, ?)",
                                     {name, std::wstring(L"tel-") + name, 2});
            ASSERT_EQ(S_OK, hr) << db::ErrorText(hr);
        }
    }

    // Members are destroyed in reverse order of declaration, so conn, builder and factory are
    // released before the scratch directory object is destroyed.
    ScratchDir dir;
    std::wstring path;
    db::Ptr<IFactory> factory;
    db::Ptr<IDataBuilder> builder;
    db::Ptr<IDataConnection> conn;
};

TEST_F(DataLib, OpenDatabaseIsFalseForWrongKeyDamagedOrMissingFile) {
    // Closes the fixture's connection so each case below opens the same file afresh on it.
    ASSERT_EQ(S_OK, conn->CloseDatabase());
    // The file on disk is encrypted: no plain SQLite header.
    EXPECT_NE(ReadFileBytes(path, 16).substr(0, 15), std::string("SQLite format 3"));

    // 8 KiB of pseudo-random bytes from a fixed seed, so every run writes the same noise file.
    // Each byte comes from the state's bits above bit 16.
    std::string noise(8192, '\0');
    unsigned state = 12345;
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
    WriteFileBytes(dir.file(L"noise.sh"), noise);
    WriteFileBytes(dir.file(L"text.sh"), "this is not a database at all");

    struct Case { std::wstring file; const wchar_t* key; bool opens; const wchar_t* reason; };
    const Case cases[] = {
        {path, kKey, true, L""},
        {path, L"87654321", false, L"wrong key or damaged file"},
        {path, L"", false, L"wrong key or damaged file"},
        {dir.file(L"noise.sh"), kKey, false, L"wrong key or damaged file"},
        {dir.file(L"text.sh"), kKey, false, L"wrong key or damaged file"},
        {dir.file(L"missing.sh"), kKey, false, L"could not be opened"},
        {L"", kKey, false, L"no database file"},
    };
    // Every case reuses one connection. A failed open must leave IsOpen false, and the next case
    // must still be able to open. The first case opens the real file and expects the four tset
    // rows inserted by the schema.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << std::string(c.file.begin(), c.file.end()));
        EXPECT_EQ(db::OpenDatabase(conn.Get(), c.file, c.key), c.opens);
        VARIANT_BOOL open = VARIANT_FALSE;
        conn->get_IsOpen(&open);
        EXPECT_EQ(open != VARIANT_FALSE, c.opens);
        std::wstring error = db::LastError(conn.Get());
        if (c.opens) {
            EXPECT_TRUE(error.empty());
            EXPECT_EQ(Rows(L"select * from tset"), 4);
        } else {
            EXPECT_TRUE(Contains(error, c.reason)) << std::string(error.begin(), error.end());
            // For the empty-path case this check always holds, since an empty part is always
            // contained.
            EXPECT_TRUE(Contains(error, c.file)) << "the message names the file";
        }
    }
    // A missing file is not created by trying to open it.
    EXPECT_EQ(GetFileAttributesW(dir.file(L"missing.sh").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(DataLib, RecordCountIsKnownAtOnceAndAnEmptyResultIsAtEof) {
    AddCustomers();
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom order by s_name");
    // The count is right after open, before any row has been stepped through.
    EXPECT_EQ(db::Count(rs.Get()), 3);
    EXPECT_FALSE(db::Eof(rs.Get()));
    std::wstring seen;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) seen += db::GetText(rs.Get(), L"s_name");
    EXPECT_EQ(seen, L"ABC");
    // Next at end of file still returns S_OK and stays at the end rather than failing.
    EXPECT_EQ(S_OK, db::Next(rs.Get()));  // moving on at the end stays at the end
    EXPECT_TRUE(db::Eof(rs.Get()));

    // A recordset made with a connection needs none at open.
    db::Ptr<IDataRecordset> own;
    // The connection is handed to NewRecordset as a VARIANT holding its IDispatch. OpenRecordset
    // then gets an empty Var for its connection and an empty value array.
    ASSERT_EQ(S_OK, builder->NewRecordset(*db::Var(static_cast<IDispatch*>(conn.Get())).get(), own.Put()));
    db::detail::Bstr sql(L"select * from tcustom");
    db::ValueArray noValues({});
    ASSERT_EQ(S_OK, own->OpenRecordset(sql.get(), *db::Var().get(), VARIANT_FALSE, noValues.get()));
    EXPECT_EQ(db::Count(own.Get()), 3);

    // Nothing is bound, so the single placeholder here takes the value "nobody". The empty result
    // must report both EOF and BOF.
    db::Ptr<IDataRecordset> none = Select(L"select * from tcustom where s_name=?", {L"nobody"});
    EXPECT_EQ(db::Count(none.Get()), 0);
    EXPECT_TRUE(db::Eof(none.Get()));
    VARIANT_BOOL bof = VARIANT_FALSE;
    none->get_BOF(&bof);
    EXPECT_TRUE(bof);
}

TEST_F(DataLib, ColumnNamesMatchWithoutRegardToCase) {
    AddCustomers();
    // The table is written tCustom here: table names also match regardless of case.
    db::Ptr<IDataRecordset> rs = Select(L"select s_name, s_tel from tCustom where s_name=?", {L"B"});
    for (const wchar_t* name : {L"s_name", L"s_Name", L"S_NAME"}) EXPECT_EQ(db::GetText(rs.Get(), name), L"B");
    EXPECT_EQ(db::GetText(rs.Get(), 1), L"tel-B");  // by position from 0
    db::Ptr<IDataField> f = db::Field(rs.Get(), L"S_TEL");
    ASSERT_TRUE(f);
    db::detail::Bstr name;
    f->get_Name(name.put());
    // The field reports its name as written in the select list, not as it was asked for.
    EXPECT_EQ(name.str(), L"s_tel");  // the statement's own spelling
    db::Ptr<IDataFields> fields;
    rs->get_Fields(fields.Put());
    LONG count = 0;
    fields->get_Count(&count);
    // Only the two selected columns count, not all of tcustom's columns.
    EXPECT_EQ(count, 2);
    // Smart pointers go straight into the wrappers.
    ASSERT_EQ(S_OK, db::Open(rs, L"select S_NAME from tcustom where s_name=?", conn, {L"A"}));
    EXPECT_EQ(db::GetText(rs, L"s_name"), L"A");
}

TEST_F(DataLib, ARecordsetOpensAgainWithAnotherSelect) {
    AddCustomers();
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom");
    // The field object is taken before the reopen, to show it stops answering afterwards.
    db::Ptr<IDataField> tel = db::Field(rs.Get(), L"s_tel");
    ASSERT_TRUE(tel);
    ASSERT_EQ(S_OK, db::Open(rs.Get(), L"select memo1 from tset where keyword=?", conn.Get(), {L"PaperType"}));
    EXPECT_EQ(db::Count(rs.Get()), 1);
    EXPECT_EQ(db::GetText(rs.Get(), L"memo1"), L"a/b");
    // The new statement selects only memo1, so none of the earlier columns exist any more.
    EXPECT_TRUE(db::Field(rs.Get(), L"s_name") == nullptr);
    db::Var stale;
    EXPECT_TRUE(FAILED(tel->get_Value(stale.put())));  // a field of the earlier SELECT is gone
}

TEST_F(DataLib, GetRowsHandsOverSlicesOfRowsInOneCallAndMovesPastThem) {
    AddCustomers();
    // After this, B has f_sumprice 12.5 and a null s_tel, so the slice shows a double and a null
    // among the typed cells.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"update tcustom set f_sumprice=12.5, s_tel=null where s_name='B'"));
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom order by id1");
    std::vector<db::Var> cells;
    // Names in any case, in the order asked; the values keep their types.
    ASSERT_EQ(S_OK, db::GetRows(rs.Get(), L"S_NAME,f_sumprice,s_tel,n_billcount", 2, cells));
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0].Text(), L"A");
    EXPECT_EQ(cells[2].Text(), L"tel-A");
    EXPECT_EQ(cells[3].vt(), VT_I4);
    EXPECT_EQ(cells[3].Text(), L"2");
    EXPECT_EQ(cells[4].Text(), L"B");
    EXPECT_EQ(cells[5].Text(), L"12.5");
    EXPECT_TRUE(cells[6].IsNull());
    // The cursor is on the third row now; what is left comes next, then nothing.
    EXPECT_EQ(db::GetText(rs.Get(), L"s_name"), L"C");
    // A count of -1 takes all remaining rows: only C is left, so 1 name times 1 row gives 1 cell.
    ASSERT_EQ(S_OK, db::GetRows(rs.Get(), L"s_name", -1, cells));
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].Text(), L"C");
    EXPECT_TRUE(db::Eof(rs.Get()));
    ASSERT_EQ(S_OK, db::GetRows(rs.Get(), L"s_name", -1, cells));
    // GetRows replaces the vector's contents, so a call at EOF leaves it empty rather than keeping
    // the previous slice.
    EXPECT_TRUE(cells.empty());
    // No names: every column; an unknown name refuses the call and keeps the cursor.
    db::First(rs.Get());
    ASSERT_EQ(S_OK, db::GetRows(rs.Get(), L"", 1, cells));
    // First, then a slice of 1, consumes row A and leaves the cursor on B. Six tcustom columns
    // times one row gives 6 cells.
    EXPECT_EQ(cells.size(), 6u);  // the columns of tcustom here
    HRESULT hr = db::GetRows(rs.Get(), L"s_name,s_nothing", -1, cells);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(Contains(db::ErrorText(hr), L"s_nothing"));
    // The unknown name fails the whole call before it moves anything, so the cursor is still on B.
    EXPECT_EQ(db::GetText(rs.Get(), L"s_name"), L"B");
}

// The forward-only counterpart of Select. It takes a db::ValueList, whose entries are built with
// db::Int, db::Text or db::Null, and it uses EXPECT so a failed open still returns the recordset.
db::Ptr<IDataRecordset> Forward(IDataBuilder* builder, IDataConnection* conn, const wchar_t* sql,
                                const db::ValueList& values = {}) {
    db::Ptr<IDataRecordset> rs = db::NewRecordset(builder);
    HRESULT hr = db::OpenForward(rs.Get(), sql, conn, values);
    EXPECT_EQ(S_OK, hr) << db::ErrorText(hr);
    return rs;
}

TEST_F(DataLib, AForwardReadHandsOverWhatALoadedOneHoldsRowAfterRow) {
    AddCustomers();
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"insert into tvalues values (?), (?), (?), (?), (?), (?)",
                                {db::Null(), 7, 5000000000LL, 0.1, L"长长的中文名称加上一些 ASCII text, too", L""}));
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"insert into tvalues values (x'00ff10')"));
    // Slices of 2, the rest, and nothing left: cell for cell what the loaded
    // recordset hands over, types included, the bound value applied.
    const wchar_t* sql = L"select rowid, v from tvalues where rowid >= ? order by rowid";
    std::vector<db::Var> loaded, slice, forward;
    db::Ptr<IDataRecordset> all = db::NewRecordset(builder.Get());
    // Passing true here is the same argument that makes Update fail as read-only in the error
    // test.
    ASSERT_EQ(S_OK, db::Open(all.Get(), sql, conn.Get(), {1}, true));
    ASSERT_EQ(S_OK, db::GetRows(all.Get(), L"v,ROWID", -1, loaded));
    // Two names times seven rows gives 14 cells. Row k's v sits at cell 2k and its rowid at cell
    // 2k+1.
    ASSERT_EQ(loaded.size(), 14u);
    db::Ptr<IDataRecordset> rs = Forward(builder.Get(), conn.Get(), sql, {db::Int(1)});
    // Slices of 2, then -1 (the remaining 5 rows), then 5 with nothing left. That gives 4 + 10 + 0
    // = 14 cells, and the last slice is empty.
    for (long n : {2L, -1L, 5L}) {
        ASSERT_EQ(S_OK, db::GetRows(rs.Get(), L"v,ROWID", n, slice));
        forward.insert(forward.end(), slice.begin(), slice.end());
    }
    EXPECT_TRUE(slice.empty());
    ASSERT_EQ(forward.size(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(forward[i].vt(), loaded[i].vt()) << i;
        EXPECT_EQ(forward[i].Text(), loaded[i].Text()) << i;
    }
    // By the 2k layout, cell 2 is row 1's value 7 (VT_I4), cell 4 is row 2's 5000000000 (VT_I8),
    // cell 8 is row 4's text and cell 12 is row 6's blob.
    EXPECT_EQ(forward[2].vt(), VT_I4);
    EXPECT_EQ(forward[4].vt(), VT_I8);
    EXPECT_EQ(forward[8].Text(), L"长长的中文名称加上一些 ASCII text, too");
    EXPECT_EQ(forward[12].vt(), VT_ARRAY | VT_UI1);
    EXPECT_TRUE(db::Eof(rs.Get()));
    // Once the read has reached its end, the forward recordset knows its row count: seven.
    EXPECT_EQ(db::Count(rs.Get()), 7);

    // Read by name, cell by cell, as a loaded recordset is read.
    rs = Forward(builder.Get(), conn.Get(), L"select * from tcustom where s_name <> ? order by id1", {db::Text(L"B")});
    std::vector<std::wstring> seen;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get()))
        seen.push_back(db::GetText(rs.Get(), L"S_NAME") + L"/" + db::GetText(rs.Get(), L"s_tel"));
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"A/tel-A", L"C/tel-C"}));
    // Past the end there is no current row, so Get hands back an empty Var instead of failing.
    EXPECT_EQ(db::Get(rs.Get(), L"s_name").vt(), VT_EMPTY);  // no current row past the end
    EXPECT_EQ(S_OK, db::Next(rs.Get()));                  // and moving on stays there
}

TEST_F(DataLib, AForwardReadRefusesToGoBackOrToWriteAndReportsAFailingRow) {
    AddCustomers();
    db::Ptr<IDataRecordset> rs = Forward(builder.Get(), conn.Get(), L"select * from tcustom order by id1");
    VARIANT_BOOL updatable = VARIANT_TRUE;
    rs->get_Updatable(&updatable);
    EXPECT_FALSE(updatable);
    // One step forward puts the cursor on B, the second row, so the refusals below can be checked
    // against a known position.
    ASSERT_EQ(S_OK, db::Next(rs.Get()));
    // A braced list evaluates its elements left to right, so every refused call runs once, in the
    // order written, before the loop checks the results.
    for (HRESULT hr : {db::First(rs.Get()), rs->MovePrevious(), rs->MoveLast(), rs->put_AbsolutePosition(1),
                       db::Set(rs.Get(), L"s_name", L"X"), db::AddNew(rs.Get()), rs->Delete()})
        EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(db::Find(rs.Get(), L"s_name=?", {L"A"}));
    // ErrorText is given a bare E_FAIL here and is still expected to yield the library's "forward
    // only" text.
    EXPECT_TRUE(Contains(db::ErrorText(E_FAIL), L"forward only"));
    EXPECT_EQ(db::GetText(rs.Get(), L"s_name"), L"B");  // none of it moved the cursor
    LONG at = 0;
    rs->get_AbsolutePosition(&at);
    EXPECT_EQ(at, 2);
    // Nothing is pending, so Update has nothing to write and succeeds even on a forward-only
    // recordset.
    ASSERT_EQ(S_OK, db::Update(rs.Get()));  // nothing pending
    EXPECT_EQ(Rows(L"select * from tcustom where s_name='X'"), 0);

    // A statement that fails on its first row fails the open; one that fails
    // further on fails the slice that reaches it, with the engine's message.
    rs = db::NewRecordset(builder.Get());
    // The smallest 64-bit integer is written as -9223372036854775807 - 1 because
    // 9223372036854775808 does not fit as a literal. abs of it overflows in the first row, so the
    // open itself fails.
    HRESULT hr = db::OpenForward(rs.Get(), L"select abs(-9223372036854775807 - 1) from tcustom", conn.Get());
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(Contains(db::ErrorText(hr), L"overflow"));
    EXPECT_TRUE(db::Eof(rs.Get()));
    // Rows A and B give 1. Only the third row, C, overflows, so the open succeeds and the failure
    // waits for the slice that reaches it.
    rs = Forward(builder.Get(), conn.Get(),
                 L"select abs(case when s_name='C' then -9223372036854775807 - 1 else 1 end) as v "
                 L"from tcustom order by id1");
    std::vector<db::Var> cells;
    hr = db::GetRows(rs.Get(), L"v", -1, cells);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(Contains(db::ErrorText(hr), L"overflow"));
    // The failing slice hands over no cells at all, not even the two good rows read before it.
    EXPECT_TRUE(cells.empty());
    EXPECT_TRUE(db::Eof(rs.Get()));
    // The read is over: the connection writes and reads on as before.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"update tcustom set n_billcount=3"));
    EXPECT_EQ(Rows(L"select * from tcustom where n_billcount=3"), 3);
}

TEST_F(DataLib, AnEmptyKeySelectTakesSeveralNewRowsInOneUpdate) {
    // Nothing is bound to the placeholder, so no rows are selected. The result is an empty but
    // updatable recordset that still knows tcustom's columns.
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom where id1=?");
    EXPECT_EQ(db::Count(rs.Get()), 0);
    EXPECT_TRUE(db::Eof(rs.Get()));
    VARIANT_BOOL updatable = VARIANT_FALSE;
    rs->get_Updatable(&updatable);
    ASSERT_TRUE(updatable);

    for (const wchar_t* name : {L"N1", L"N2", L"N3"}) {
        ASSERT_EQ(S_OK, db::AddNew(rs.Get()));
        ASSERT_EQ(S_OK, db::Set(rs.Get(), L"S_Name", name));
        ASSERT_EQ(S_OK, db::Set(rs.Get(), L"n_billcount", 7));
    }
    LONG pending = 0;
    rs->get_PendingChanges(&pending);
    // Three added rows are held in the recordset, and none of them has reached the table yet.
    EXPECT_EQ(pending, 3);
    EXPECT_EQ(Rows(L"select * from tcustom"), 0);  // nothing written before Update

    HRESULT hr = db::Update(rs.Get());
    ASSERT_EQ(S_OK, hr) << db::ErrorText(hr);
    EXPECT_EQ(Rows(L"select * from tcustom where n_billcount=7"), 3);
    rs->get_PendingChanges(&pending);
    EXPECT_EQ(pending, 0);

    // The database assigned the keys; the rows show them, and the defaults.
    long last = db::LastInsertId(conn.Get());
    EXPECT_GT(last, 0);
    // After Update the cursor is on the last added row, which was read back with the key the
    // database gave it. Written rows are read back, so the default f_sumprice shows as a double.
    EXPECT_EQ(db::GetInt(rs.Get(), L"id1"), last);  // the cursor is on the last added row
    EXPECT_EQ(db::Get(rs.Get(), L"f_sumprice").vt(), VT_R8);
    EXPECT_EQ(Scalar(L"select s_name from tcustom where id1=?", {last}), L"N3");
    db::First(rs.Get());
    // The three rows went in in order into an empty table, so the first has the key of the last
    // minus 2.
    EXPECT_EQ(db::GetInt(rs.Get(), L"id1"), last - 2);
}

TEST_F(DataLib, ChangesOnSeveralRowsFoundWithFindFirstGoOutInOneUpdate) {
    AddCustomers();
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom");
    // C's key comes from a separate query, and it is passed below as text the way a grid would
    // send it.
    long idOfC = static_cast<long>(db::GetInt(Select(L"select id1 from tcustom where s_name='C'").Get(), 0));

    ASSERT_TRUE(db::Find(rs.Get(), L"s_name=?", {L"A"}));
    // A's count goes from 2 to 3 in the recordset only. The table sees it at Update.
    db::Set(rs.Get(), L"n_billcount", db::GetInt(rs.Get(), L"n_billcount") + 1);
    // A key typed into a grid arrives as text.
    ASSERT_TRUE(db::Find(rs.Get(), L"id1=?", {std::to_wstring(idOfC)}));
    EXPECT_EQ(db::GetText(rs.Get(), L"s_name"), L"C");
    db::Set(rs.Get(), L"s_tel", L"new-C");
    // Searching on from the current row finds the next match.
    ASSERT_TRUE(db::Find(rs.Get(), L"n_billcount=?", {2}));
    std::wstring first = db::GetText(rs.Get(), L"s_name");
    // Passing false continues the search after the current row instead of starting from the first,
    // so it must land on a different row.
    ASSERT_TRUE(db::Find(rs.Get(), L"n_billcount=?", {2}, false));
    EXPECT_NE(db::GetText(rs.Get(), L"s_name"), first);
    EXPECT_FALSE(db::Find(rs.Get(), L"s_name=?", {L"Z"}));
    // A failed search leaves the cursor at EOF, so a following Set has no row to change.
    EXPECT_TRUE(db::Eof(rs.Get()));  // no match leaves no row to write by mistake

    // Before Update the table still holds the old value, even though the recordset holds the
    // change.
    EXPECT_EQ(Scalar(L"select s_tel from tcustom where s_name='C'"), L"tel-C");
    HRESULT hr = db::Update(rs.Get());
    ASSERT_EQ(S_OK, hr) << db::ErrorText(hr);
    EXPECT_EQ(Scalar(L"select n_billcount from tcustom where s_name='A'"), L"3");
    EXPECT_EQ(Scalar(L"select s_tel from tcustom where s_name='C'"), L"new-C");
    // B was only found, never set, so Update leaves its count at 2.
    EXPECT_EQ(Scalar(L"select n_billcount from tcustom where s_name='B'"), L"2");
}

TEST_F(DataLib, UpdateWritesOnlyTheChangedColumns) {
    AddCustomers();
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom");
    // Another writer changes a column this recordset loaded but does not touch.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"update tcustom set s_tel=? where s_name=?", {L"999", L"A"}));
    ASSERT_TRUE(db::Find(rs.Get(), L"s_name=?", {L"A"}));
    db::Set(rs.Get(), L"n_billcount", 5);
    ASSERT_EQ(S_OK, db::Update(rs.Get()));
    // Update wrote only n_billcount, so the other writer's s_tel of 999 survives instead of being
    // overwritten with the loaded value.
    EXPECT_EQ(Scalar(L"select s_tel from tcustom where s_name='A'"), L"999");
    EXPECT_EQ(Scalar(L"select n_billcount from tcustom where s_name='A'"), L"5");
    EXPECT_EQ(db::GetText(rs.Get(), L"s_tel"), L"999");  // the written row was read back
}

TEST_F(DataLib, TablesWithoutKeyColumnUpdateByRowid) {
    db::Ptr<IDataRecordset> rs = Select(L"select * from tset where keyword='LogType'");
    db::detail::Bstr table;
    // The table name comes from the select statement, since tset has no key column to name.
    rs->get_TableName(table.put());
    EXPECT_EQ(table.str(), L"tset");
    ASSERT_EQ(S_OK, db::Set(rs.Get(), L"memo1", L"0"));
    HRESULT hr = db::Update(rs.Get());
    ASSERT_EQ(S_OK, hr) << db::ErrorText(hr);
    EXPECT_EQ(Scalar(L"select memo1 from tset where keyword='LogType'"), L"0");
    // Only the LogType row changes. The row written is chosen by rowid, not by a key column.
    EXPECT_EQ(Scalar(L"select memo1 from tset where keyword='PaperType'"), L"a/b");

    // The order counter: made when missing, then advanced.
    rs = Select(L"select * from tAutoId where stname='tBill'");
    ASSERT_TRUE(db::Eof(rs.Get()));
    // Nothing is there yet, so the counter row is added with id 1. The two passes of the loop then
    // raise it to 2 and then to 3.
    db::AddNew(rs.Get());
    db::Set(rs.Get(), L"stname", L"tBill");
    db::Set(rs.Get(), L"id", 1);
    ASSERT_EQ(S_OK, db::Update(rs.Get()));
    for (int i = 0; i < 2; ++i) {
        rs = Select(L"select * from tAutoId where stname='tBill'");
        db::Set(rs.Get(), L"id", db::GetInt(rs.Get(), L"id") + 1);
        ASSERT_EQ(S_OK, db::Update(rs.Get()));
    }
    EXPECT_EQ(Rows(L"select * from tAutoId"), 1);
    EXPECT_EQ(Scalar(L"select id from tAutoId where stname='tBill'"), L"3");

    // Two identical rows: only the one changed is written.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"insert into tset values ('Dup', 'x'), ('Dup', 'x')"));
    // The two rows are identical in every column, so only rowid can tell them apart.
    rs = Select(L"select * from tset where keyword='Dup'");
    ASSERT_EQ(db::Count(rs.Get()), 2);
    // The cursor is on the first of the two rows after the open, so only that row is changed.
    db::Set(rs.Get(), L"memo1", L"y");
    ASSERT_EQ(S_OK, db::Update(rs.Get()));
    // A write matched on column values would have hit both rows. One row still reads 'x'.
    EXPECT_EQ(Rows(L"select * from tset where keyword='Dup' and memo1='x'"), 1);
    EXPECT_EQ(Rows(L"select * from tset where keyword='Dup' and memo1='y'"), 1);
}

TEST_F(DataLib, OutsideValuesAreBoundNeverPartOfTheStatement) {
    // The quote, semicolon and "--" would end the literal and start a second statement if pasted
    // into SQL text. Bound as a value, the string is stored character for character.
    const std::wstring hostile = L"O'Brien\"; drop table tcustom; --";
    long changed = -1;
    // The fourth argument receives how many rows the statement changed.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"insert into tcustom (s_name) values (?)", {hostile}, std::addressof(changed)));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Rows(L"select * from tcustom where s_name=?", {hostile}), 1);
    EXPECT_EQ(Scalar(L"select s_name from tcustom"), hostile);

    AddCustomers();
    EXPECT_EQ(Rows(L"select * from tcustom where s_name=? or s_tel=?", {L"A", L"tel-C"}), 2);
    // There are four rows now, and every row except the one holding the string gets 9: three
    // changed.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"update tcustom set n_billcount=? where s_name<>?", {9, hostile}, std::addressof(changed)));
    EXPECT_EQ(changed, 3);
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom");
    // The condition compares n_billcount with the text "9", and the integer 9 stored earlier still
    // matches.
    EXPECT_TRUE(db::Find(rs.Get(), L"n_billcount=? and s_name=?", {L"9", L"B"}));
    EXPECT_EQ(db::GetText(rs.Get(), L"s_tel"), L"tel-B");
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"delete from tcustom where s_name=?", {hostile}, std::addressof(changed)));
    EXPECT_EQ(changed, 1);
}

TEST_F(DataLib, StoredValuesComeBackWithTheirTypes) {
    // A 16-bit integer and a currency value are built as raw VARIANTs so the cases can include
    // those types.
    VARIANT i2;
    VariantInit(&i2);
    V_VT(&i2) = VT_I2;
    V_I2(&i2) = -5;
    VARIANT cy;
    VariantInit(&cy);
    V_VT(&cy) = VT_CY;
    // Currency is fixed-point with four decimal places, so 12345 stands for 1.2345. It comes back
    // as a double.
    V_CY(&cy).int64 = 12345;  // 1.2345
    // in is what goes into the database; type and text are how it must read back. For example, the
    // 16-bit -5 comes back as VT_I4, true as 1, and the date as text.
    struct Case { const char* label; db::Var in; VARTYPE type; std::wstring text; };
    const Case cases[] = {
        {"int", db::Var(42), VT_I4, L"42"},
        {"16-bit", db::Var(i2), VT_I4, L"-5"},
        {"64-bit", db::Var(5000000000LL), VT_I8, L"5000000000"},
        {"double", db::Var(12.5), VT_R8, L"12.5"},
        {"text", db::Var(L"印刷厂 O'Brien"), VT_BSTR, L"印刷厂 O'Brien"},
        {"null", db::Var::Null(), VT_NULL, L""},
        {"empty", db::Var(), VT_NULL, L""},
        {"boolean", db::Var(true), VT_I4, L"1"},
        {"date", db::Var::Date(45351.54524305555), VT_BSTR, L"2024-02-29 13:05:09"},
        {"currency", db::Var(cy), VT_R8, L"1.2345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The table is emptied first so the single select below reads only this case's row.
        ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"delete from tvalues"));
        // Through a statement value ...
        ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"insert into tvalues (v) values (?)", {c.in}));
        db::Var back = db::Get(Select(L"select v from tvalues").Get(), L"v");
        EXPECT_EQ(back.vt(), c.type);
        EXPECT_EQ(back.Text(), c.text);
        // ... and through a field of an added row.
        ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"delete from tvalues"));
        // Nothing is bound to the placeholder, so this opens an empty recordset on tvalues that
        // AddNew can add to.
        db::Ptr<IDataRecordset> rs = Select(L"select * from tvalues where rowid=?");
        db::AddNew(rs.Get());
        db::Set(rs.Get(), L"v", c.in);
        ASSERT_EQ(S_OK, db::Update(rs.Get()));
        back = db::Get(Select(L"select v from tvalues").Get(), L"v");
        EXPECT_EQ(back.vt(), c.type);
        EXPECT_EQ(back.Text(), c.text);
    }

    // A number written as text into a number column is stored as a number.
    db::Ptr<IDataRecordset> rs = Select(L"select * from tstuff where id1=?");
    db::AddNew(rs.Get());
    db::Set(rs.Get(), L"s_name", L"paper");
    // The text "0" goes into a double column. SQLite's column affinity stores it as a number, and
    // both the read-back row and a fresh select see VT_R8.
    db::Set(rs.Get(), L"f_price", L"0");
    ASSERT_EQ(S_OK, db::Update(rs.Get()));
    EXPECT_EQ(db::Get(rs.Get(), L"f_price").vt(), VT_R8);
    EXPECT_EQ(db::Get(Select(L"select f_price from tstuff").Get(), 0).vt(), VT_R8);

    // The current date and time lands as "yyyy-mm-dd hh:mm:ss".
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"update tstuff set s_name=?", {db::Now()}));
    std::wstring now = Scalar(L"select s_name from tstuff");
    // The value is 19 characters, with '-' at index 4, a space at index 10 and ':' at index 13,
    // matching "yyyy-mm-dd hh:mm:ss".
    ASSERT_EQ(now.size(), 19u);
    EXPECT_EQ(now[4], L'-');
    EXPECT_EQ(now[10], L' ');
    EXPECT_EQ(now[13], L':');
}

TEST_F(DataLib, FailuresReturnErrorsThatSayWhatWentWrong) {
    AddCustomers();
    // One recordset is shared by the cases, which run in order. The "position" case uses the
    // three-row result that the "bad condition" case left open.
    db::Ptr<IDataRecordset> rs = db::NewRecordset(builder.Get());
    auto currentValue = [&] {
        db::Ptr<IDataField> f = db::Field(rs.Get(), L"s_name");
        db::Var v;
        // E_UNEXPECTED carries none of the expected messages, so a missing field also fails the
        // case.
        return f ? f->get_Value(v.put()) : E_UNEXPECTED;
    };
    auto fieldNamed = [&](const wchar_t* name) {
        db::Ptr<IDataFields> fields;
        db::Ptr<IDataField> f;
        HRESULT hr = rs->get_Fields(fields.Put());
        return SUCCEEDED(hr) ? fields->get_Item(*db::Var(name).get(), f.Put()) : hr;
    };
    struct Case { const char* label; std::function<HRESULT()> op; const wchar_t* message; };
    const Case cases[] = {
        {"missing table", [&] { return db::Open(rs.Get(), L"select * from tnothere", conn.Get()); },
         L"no such table: tnothere"},
        {"syntax", [&] { return db::Execute(conn.Get(), L"delete frm tcustom"); }, L"syntax error"},
        {"too many values", [&] { return db::Execute(conn.Get(), L"delete from tcustom where id1=?", {1, 2}); },
         L"2 values given"},
        {"values for a list of statements",
         [&] { return db::Execute(conn.Get(), L"delete from tcustom where id1=?; delete from tset", {1}); },
         L"single statement"},
        {"no current row",
         [&] {
             // Nothing is bound to the placeholder, so the open gives no rows. The field exists,
             // but it has no current row to read.
             db::Open(rs.Get(), L"select * from tcustom where id1=?", conn.Get());
             return currentValue();
         },
         L"no current row"},
        {"unknown column",
         [&] {
             db::Open(rs.Get(), L"select * from tcustom", conn.Get());
             return fieldNamed(L"s_nosuch");
         },
         L"no such column: s_nosuch"},
        {"rows of two tables",
         [&] {
             db::Open(rs.Get(), L"select a.s_name, b.keyword from tcustom a, tset b", conn.Get());
             return db::AddNew(rs.Get());
         },
         L"more than one table"},
        {"read-only",
         [&] {
             // The fifth argument makes this recordset read-only, so Set and Update must refuse.
             db::Open(rs.Get(), L"select * from tcustom", conn.Get(), {}, true);
             db::Set(rs.Get(), L"s_name", L"x");
             return db::Update(rs.Get());
         },
         L"read-only"},
        {"computed column",
         [&] {
             db::Open(rs.Get(), L"select s_name, n_billcount * 2 as twice from tcustom", conn.Get());
             db::Set(rs.Get(), L"twice", 1);
             return db::Update(rs.Get());
         },
         L"twice is not a table column"},
        {"bad condition",
         [&] {
             db::Open(rs.Get(), L"select * from tcustom", conn.Get());
             VARIANT_BOOL found;
             db::detail::Bstr cond(L"s_nosuch=?");
             db::ValueArray none({});
             // FindFirst is called directly to get its HRESULT, which the wrapper db::Find reduces
             // to a bool.
             return rs->FindFirst(cond.get(), VARIANT_TRUE, none.get(), std::addressof(found));
         },
         L"no such column: s_nosuch"},
        {"position", [&] { return rs->put_AbsolutePosition(99); }, L"between 1 and RecordCount"},
        {"no transaction", [&] { return conn->CommitTrans(); }, L"no transaction is active"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each failure must appear both in ErrorText for its HRESULT and in the connection's
        // LastError.
        HRESULT hr = c.op();
        EXPECT_TRUE(FAILED(hr));
        std::wstring text = db::ErrorText(hr);
        EXPECT_TRUE(Contains(text, c.message)) << std::string(text.begin(), text.end());
        EXPECT_TRUE(Contains(db::LastError(conn.Get()), c.message));
    }
    // Every case failed before writing, so A, B and C are all still there.
    EXPECT_EQ(Rows(L"select * from tcustom"), 3);  // nothing was harmed
}

TEST_F(DataLib, TransactionsCommitOrRollBackTogether) {
    auto add = [&](const wchar_t* name) {
        return db::Execute(conn.Get(), L"insert into tcustom (s_name) values (?)", {name});
    };
    ASSERT_EQ(S_OK, conn->BeginTrans());
    VARIANT_BOOL active = VARIANT_FALSE;
    conn->get_InTransaction(&active);
    EXPECT_TRUE(active);
    // Transactions do not nest: a second BeginTrans while one is active fails.
    EXPECT_TRUE(FAILED(conn->BeginTrans()));
    add(L"gone");
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom where id1=?");
    db::AddNew(rs.Get());
    db::Set(rs.Get(), L"s_name", L"gone too");
    // The recordset writes through the fixture connection, so its row is undone by the rollback
    // together with the direct insert.
    ASSERT_EQ(S_OK, db::Update(rs.Get()));  // a recordset's write joins the transaction
    ASSERT_EQ(S_OK, conn->RollbackTrans());
    EXPECT_EQ(Rows(L"select * from tcustom"), 0);

    ASSERT_EQ(S_OK, conn->BeginTrans());
    add(L"kept");
    ASSERT_EQ(S_OK, conn->CommitTrans());
    ASSERT_EQ(S_OK, conn->BeginTrans());
    add(L"abandoned");
    ASSERT_EQ(S_OK, conn->RollbackTrans());
    ASSERT_EQ(S_OK, conn->BeginTrans());
    add(L"kept too");
    ASSERT_EQ(S_OK, conn->CommitTrans());
    // Of four transactions, only the two committed inserts remain, in the order they were added.
    rs = Select(L"select s_name from tcustom order by id1");
    std::wstring names;
    for (; !db::Eof(rs.Get()); db::Next(rs.Get())) names += db::GetText(rs.Get(), 0) + L";";
    EXPECT_EQ(names, L"kept;kept too;");
}

TEST_F(DataLib, WritableFilesKeepARollbackJournalAndSyncEveryCommit) {
    EXPECT_EQ(Scalar(L"pragma journal_mode"), L"delete");
    EXPECT_EQ(Scalar(L"pragma synchronous"), L"2");  // FULL
    // A negative cache_size is in KiB: 65536 KiB is 64 MiB.
    EXPECT_EQ(Scalar(L"pragma cache_size"), L"-65536");  // 64 MB of pages kept in memory
    // A file another tool left in WAL mode comes back to one self-contained file.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"pragma journal_mode=wal"));
    EXPECT_EQ(Scalar(L"pragma journal_mode"), L"wal");
    VARIANT_BOOL opened = VARIANT_FALSE;
    // Reopening puts the file back in delete journal mode. No -wal file is left beside it.
    ASSERT_EQ(S_OK, conn->ReopenDatabase(&opened));
    ASSERT_TRUE(opened) << db::LastError(conn.Get());
    EXPECT_EQ(Scalar(L"pragma journal_mode"), L"delete");
    EXPECT_EQ(GetFileAttributesW((path + L"-wal").c_str()), INVALID_FILE_ATTRIBUTES);
    // While a write is under way its undo journal is on disk beside the file;
    // after the commit the file stands alone again.
    AddCustomers();
    ASSERT_EQ(S_OK, conn->BeginTrans());
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"update tcustom set s_tel='x'"));
    EXPECT_NE(GetFileAttributesW((path + L"-journal").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(S_OK, conn->CommitTrans());
    EXPECT_EQ(GetFileAttributesW((path + L"-journal").c_str()), INVALID_FILE_ATTRIBUTES);
    // A connection made for speed says so.
    db::Ptr<IDataConnection> fast;
    db::detail::Bstr empty(L"");
    // This connection is made with these NewConnection arguments, unlike the fixture's connection,
    // and reads synchronous as 1 (NORMAL).
    ASSERT_EQ(S_OK, builder->NewConnection(empty.get(), 0, empty.get(), VARIANT_FALSE, fast.Put()));
    ASSERT_TRUE(db::OpenDatabase(fast.Get(), path, kKey));
    auto rs = db::NewRecordset(builder.Get());
    ASSERT_EQ(S_OK, db::Open(rs.Get(), L"pragma synchronous", fast.Get()));
    EXPECT_EQ(db::GetText(rs.Get(), 0), L"1");  // NORMAL
}

TEST_F(DataLib, AFailedUpdateWritesNothingAndKeepsItsRows) {
    // Nothing is bound to the placeholder, so no rows are loaded. Both rows below are added, and
    // both carry the same value that tstrict's unique column refuses.
    db::Ptr<IDataRecordset> rs = Select(L"select * from tstrict where id1=?");
    db::AddNew(rs.Get());
    db::Set(rs.Get(), L"s_name", L"same");
    db::AddNew(rs.Get());
    db::Set(rs.Get(), L"s_name", L"same");
    HRESULT hr = db::Update(rs.Get());
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(Contains(db::ErrorText(hr), L"UNIQUE"));
    // The two rows go out in one write. The second violates UNIQUE, and the first is not left
    // behind either.
    EXPECT_EQ(Rows(L"select * from tstrict"), 0);
    LONG pending = 0;
    rs->get_PendingChanges(&pending);
    // Both added rows stay pending, so the write can be tried again.
    EXPECT_EQ(pending, 2);
    db::Set(rs.Get(), L"s_name", L"other");  // the cursor is still on the second row
    hr = db::Update(rs.Get());
    ASSERT_EQ(S_OK, hr) << db::ErrorText(hr);
    // With the second row renamed, the same two pending rows go out together.
    EXPECT_EQ(Rows(L"select * from tstrict"), 2);
}

TEST_F(DataLib, DeletedRowsGoAtUpdate) {
    AddCustomers();
    db::Ptr<IDataRecordset> rs = Select(L"select * from tcustom order by s_name");
    // Delete drops A from the recordset and moves the cursor to the next row, B. The table keeps A
    // until Update.
    ASSERT_EQ(S_OK, rs->Delete());  // A
    EXPECT_EQ(db::GetText(rs.Get(), L"s_name"), L"B");
    EXPECT_EQ(db::Count(rs.Get()), 2);
    EXPECT_EQ(Rows(L"select * from tcustom"), 3);
    ASSERT_EQ(S_OK, db::Update(rs.Get()));
    EXPECT_EQ(Rows(L"select * from tcustom"), 2);
    EXPECT_EQ(Rows(L"select * from tcustom where s_name='A'"), 0);
    // After the delete, position 2 of B and C is C.
    rs->put_AbsolutePosition(2);
    EXPECT_EQ(db::GetText(rs.Get(), L"s_name"), L"C");
}

TEST_F(DataLib, AClosedConnectionRefusesWorkAndReopens) {
    AddCustomers();
    db::Ptr<IDataRecordset> loaded = Select(L"select * from tcustom");
    ASSERT_EQ(S_OK, conn->CloseDatabase());
    HRESULT hr = db::Execute(conn.Get(), L"delete from tcustom");
    EXPECT_TRUE(FAILED(hr));
    // A closed connection refuses statements with a "not open" message.
    EXPECT_TRUE(Contains(db::ErrorText(hr), L"not open"));
    // The loaded recordset keeps its rows, so its count needs no open connection.
    EXPECT_EQ(db::Count(loaded.Get()), 3);  // what was loaded stays readable
    VARIANT_BOOL opened = VARIANT_FALSE;
    // The reopen needs no path or key, so the connection is expected to reopen the same file it
    // had open.
    ASSERT_EQ(S_OK, conn->ReopenDatabase(&opened));
    ASSERT_TRUE(opened) << db::LastError(conn.Get());
    EXPECT_EQ(Rows(L"select * from tcustom"), 3);
}

TEST_F(DataLib, BackupToWritesAConsistentEncryptedCopyOrNothing) {
    AddCustomers();
    const std::wstring copy = dir.file(L"copy.sh");
    ASSERT_TRUE(db::BackupTo(conn.Get(), copy)) << db::LastError(conn.Get());
    // Rows written after the copy stay out of it; the copy is encrypted with the same key.
    ASSERT_EQ(S_OK, db::Execute(conn.Get(), L"insert into tcustom (s_name) values ('D')"));
    EXPECT_NE(ReadFileBytes(copy, 16).substr(0, 15), std::string("SQLite format 3"));
    {
        db::Ptr<IDataConnection> other = db::NewConnection(builder.Get());
        ASSERT_TRUE(db::OpenDatabase(other.Get(), copy, kKey)) << db::LastError(other.Get());
        db::Ptr<IDataRecordset> rs = db::NewRecordset(builder.Get());
        ASSERT_EQ(S_OK, db::Open(rs.Get(), L"select group_concat(s_name) from tcustom", other.Get()));
        // The copy holds only the three rows written before BackupTo, without D.
        EXPECT_EQ(db::GetText(rs.Get(), 0), L"A,B,C");
        ASSERT_EQ(S_OK, db::Open(rs.Get(), L"pragma integrity_check", other.Get(), {}, true));
        EXPECT_EQ(db::GetText(rs.Get(), 0), L"ok");
        EXPECT_FALSE(db::OpenDatabase(other.Get(), copy, L"87654321"));
    }

    // Refusals leave what is there as it was and make nothing new.
    const std::string before = ReadFileBytes(copy, 1 << 20);
    struct Case { std::wstring target; const wchar_t* reason; bool inTransaction; };
    const Case cases[] = {
        {copy, L"already exists", false},
        {L"", L"no backup file", false},
        {dir.file(L"no-such-folder\\print.sh"), L"could not be created", false},
        {dir.file(L"later.sh"), L"transaction", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target.begin(), c.target.end()));
        if (c.inTransaction) {
            // A backup is refused while a transaction is open. Rollback ends that transaction
            // again, and it wrote nothing.
            ASSERT_EQ(S_OK, conn->BeginTrans());
        }
        EXPECT_FALSE(db::BackupTo(conn.Get(), c.target));
        if (c.inTransaction) {
            ASSERT_EQ(S_OK, conn->RollbackTrans());
        }
        // On failure, the output shows the first three characters of the expected reason.
        EXPECT_TRUE(Contains(db::LastError(conn.Get()), c.reason)) << std::string(c.reason, c.reason + 3);
        // The existing copy and the empty path are left out here. For the other targets no file
        // may appear.
        if (c.target != copy && !c.target.empty()) {
            EXPECT_EQ(GetFileAttributesW(c.target.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
    EXPECT_EQ(ReadFileBytes(copy, 1 << 20), before);
    // The connection keeps working after every refusal.
    EXPECT_EQ(Rows(L"select * from tcustom"), 4);
}

// --- late binding -----------------------------------------------------------

HRESULT Call(IDispatch* d, const wchar_t* name, WORD flags, std::vector<db::Var> args, db::Var* result = nullptr,
             std::wstring* error = nullptr) {
    // Calls a member by name the way a script host would: look up the DISPID, then Invoke with the
    // arguments.
    DISPID id = 0;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    HRESULT hr = d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed;
    // IDispatch expects arguments in reverse order. The copied VARIANT structs share their
    // contents with args, which lives until the function returns, so reversed is never cleared.
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    DISPID put = DISPID_PROPERTYPUT;
    // A property put must name its one argument DISPID_PROPERTYPUT, or Invoke does not treat the
    // call as a put.
    if (flags == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    EXCEPINFO ex = {};
    db::Var r;
    hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, r.put(), &ex, nullptr);
    // The description is handed on when present, and all three EXCEPINFO strings are then freed.
    // SysFreeString ignores null.
    if (error && ex.bstrDescription) error->assign(ex.bstrDescription, SysStringLen(ex.bstrDescription));
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrHelpFile);
    if (result) *result = r;
    return hr;
}

// Wraps an IDispatch in a Var so an object can go into Call's argument list.
db::Var Object(IDispatch* d) { return db::Var(d); }

TEST_F(DataLib, LateBoundCallsWorkThroughIDispatch) {
    AddCustomers();
    const WORD get = DISPATCH_PROPERTYGET, method = DISPATCH_METHOD;
    db::Var rsVar;
    // NewRecordset takes an optional argument, left out here.
    ASSERT_EQ(S_OK, Call(builder.Get(), L"NewRecordset", method, {}, std::addressof(rsVar)));  // optional argument left out
    ASSERT_EQ(rsVar.vt(), VT_DISPATCH);
    IDispatch* rs = V_DISPATCH(rsVar.get());

    // Statement values follow the fixed arguments (vararg).
    HRESULT hr = Call(rs, L"OpenRecordset", method,
                      {L"select * from tcustom where s_name=? or s_name=?", Object(conn.Get()), db::Var(false),
                       L"B", L"C"});
    ASSERT_EQ(S_OK, hr);
    db::Var count;
    ASSERT_EQ(S_OK, Call(rs, L"RecordCount", get, {}, std::addressof(count)));
    EXPECT_EQ(count.ToInt64(), 2);

    db::Var found;
    ASSERT_EQ(S_OK, Call(rs, L"FindFirst", method, {L"s_name=?", db::Var(true), L"C"}, std::addressof(found)));
    EXPECT_EQ(found.vt(), VT_BOOL);
    EXPECT_TRUE(V_BOOL(found.get()));

    db::Var fields, field, value;
    ASSERT_EQ(S_OK, Call(rs, L"Fields", get, {}, std::addressof(fields)));
    ASSERT_EQ(S_OK, Call(V_DISPATCH(fields.get()), L"Item", get, {L"S_TEL"}, std::addressof(field)));
    ASSERT_EQ(S_OK, Call(V_DISPATCH(field.get()), L"Value", get, {}, std::addressof(value)));
    EXPECT_EQ(value.Text(), L"tel-C");
    // A property put with "late", written to the table by the Update that follows.
    ASSERT_EQ(S_OK, Call(V_DISPATCH(field.get()), L"Value", DISPATCH_PROPERTYPUT, {L"late"}));
    ASSERT_EQ(S_OK, Call(rs, L"Update", method, {}));
    EXPECT_EQ(Scalar(L"select s_tel from tcustom where s_name='C'"), L"late");

    // Values may also come as one array.
    SAFEARRAY* sa = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG i = 0;
    db::Var a(L"A");
    SafeArrayPutElement(sa, &i, const_cast<VARIANT*>(a.get()));
    VARIANT arr;
    VariantInit(&arr);
    V_VT(&arr) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&arr) = sa;
    db::Var list(arr);
    // The local VARIANT's array is cleared here, and list is used afterwards, so list must not
    // depend on arr's storage.
    VariantClear(&arr);
    db::Var changed;
    ASSERT_EQ(S_OK, Call(conn.Get(), L"Execute", method, {L"update tcustom set n_billcount=8 where s_name=?", list}, std::addressof(changed)));
    EXPECT_EQ(changed.ToInt64(), 1);

    // A failing call reports its message through EXCEPINFO.
    std::wstring error;
    hr = Call(rs, L"FindFirst", method, {L"s_nosuch=?", db::Var(true)}, nullptr, &error);
    // A library failure surfaces as DISP_E_EXCEPTION, with the message in EXCEPINFO's description.
    EXPECT_EQ(hr, DISP_E_EXCEPTION);
    EXPECT_TRUE(Contains(error, L"no such column: s_nosuch")) << std::string(error.begin(), error.end());
    hr = Call(conn.Get(), L"Execute", method, {L"select * from tnothere"}, nullptr, &error);
    EXPECT_EQ(hr, DISP_E_EXCEPTION);
    EXPECT_TRUE(Contains(error, L"no such table: tnothere")) << std::string(error.begin(), error.end());

    // The type library marks the value lists as vararg.
    db::Ptr<ITypeInfo> info;
    ASSERT_EQ(S_OK, rs->GetTypeInfo(0, 0, info.Put()));
    DISPID id;
    LPOLESTR name = const_cast<LPOLESTR>(L"OpenRecordset");
    ASSERT_EQ(S_OK, info->GetIDsOfNames(&name, 1, &id));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    bool sawVararg = false;
    // Searches all the function descriptions for OpenRecordset's DISPID. cParamsOpt of -1 is how a
    // type library marks a vararg member.
    for (UINT f = 0; f < attr->cFuncs; ++f) {
        FUNCDESC* fd = nullptr;
        if (SUCCEEDED(info->GetFuncDesc(f, &fd))) {
            if (fd->memid == id) sawVararg = fd->cParamsOpt == -1;
            info->ReleaseFuncDesc(fd);
        }
    }
    info->ReleaseTypeAttr(attr);
    EXPECT_TRUE(sawVararg);
}

// --- timer ------------------------------------------------------------------

// Runs the thread's message loop until done() or the bound is reached (a bound against a
// hang: ticks come late on a machine whose every core is taken).
void PumpUntil(const std::function<bool()>& done, DWORD boundMs) {
    // Waits up to 10 ms for any input, then dispatches everything queued, so timer callbacks run
    // on this thread. done is checked before each round.
    ULONGLONG end = GetTickCount64() + boundMs;
    while (!done() && GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

TEST_F(DataLib, AOneShotTimerFiresOnceOnTheMessageLoop) {
    int onceTicks = 0, repeatTicks = 0, stoppedTicks = 0;
    db::Timer once, repeating, stopped;
    // The one-shot handler disables its timer first, so even a tick already queued cannot count a
    // second time.
    ASSERT_EQ(S_OK, once.Start(builder.Get(), 10, [&](db::Timer& t) {
        t.Enable(false);  // the handler's first step, as every window's timer does
        ++onceTicks;
    }, db::Var(L"Flash")));
    ASSERT_EQ(S_OK, repeating.Start(builder.Get(), 10, [&](db::Timer& t) {
        if (++repeatTicks == 5) t.Enable(false);
    }));
    ASSERT_EQ(S_OK, stopped.Start(builder.Get(), 10, [&](db::Timer&) { ++stoppedTicks; }));
    // Stopped before any message is pumped, so this timer must never tick.
    stopped.Stop();

    // The repeating timer ticking five times shows that the one-shot timer had
    // every chance to tick again.
    PumpUntil([&] { return repeatTicks >= 5; }, 120000);
    // An extra 100 ms of pumping gives any stray tick from the other timers time to land before
    // the counts are checked.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(repeatTicks, 5);
    EXPECT_EQ(onceTicks, 1);
    EXPECT_EQ(stoppedTicks, 0);
    EXPECT_FALSE(once.Enabled());
    // The tag given at Start comes back unchanged.
    EXPECT_EQ(once.Tag().Text(), L"Flash");

    LONG interval = 0;
    once.get()->get_Interval(&interval);
    EXPECT_EQ(interval, 10);
    // Enabled again, it ticks again.
    once.Enable(true);
    PumpUntil([&] { return onceTicks == 2; }, 120000);
    EXPECT_EQ(onceTicks, 2);
}

}  // namespace
