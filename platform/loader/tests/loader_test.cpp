// directCOM.dll: classes created by name from a DLL file, with no registration.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <string>

#include "common/win/Win32.h"
#include "platform/datalib/db.h"
#include "platform/datalib/tests/test_paths.h"
#include "platform/loader/directcom.h"
#include "platform/loader/path_rules.h"

namespace {

using testing_paths::DistDir;
using testing_paths::DistDll;

// Type libraries and class factories need OLE on the test thread; the environment starts it once
// before the first test and ends it after the last.
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};
// gtest owns the environment; the pointer is kept only so that registration runs during static
// initialisation.
const auto* const kOle = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

std::string Ansi(const std::wstring& w) { return tavrin::win::ToAnsi(w); }

// Loads directCOM.dll by full path and returns its ANSI entry, or null if the load or the lookup
// fails; the module is never freed, so the pointer stays valid for every test.
loader::GetInstanceA AnsiEntry() {
    HMODULE h = LoadLibraryExW(DistDll(L"directCOM.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return h ? reinterpret_cast<loader::GetInstanceA>(reinterpret_cast<void*>(GetProcAddress(h, "GETINSTANCE")))
             : nullptr;
}

TEST(PathRules, OnlyFullyQualifiedPathsAreAccepted) {
    struct Case { const wchar_t* path; bool ok; };
    const Case cases[] = {
        {L"C:\\app\\dll\\dhRichClient.dll", true}, {L"z:/work/dll/x.dll", true},
        {L"\\\\server\\share\\x.dll", true},        {L"dhRichClient.dll", false},
        {L"dll\\dhRichClient.dll", false},          {L"\\app\\x.dll", false},
        {L"C:x.dll", false},                        {L"", false},
        {L".\\x.dll", false},                       {L"\\\\\\x.dll", false},
    };
    for (const Case& c : cases) EXPECT_EQ(loader::IsFullyQualified(c.path), c.ok);
}

TEST(GetInstance, CreatesTheDataFactoryWithoutRegistration) {
    loader::GetInstanceA getInstance = AnsiEntry();
    ASSERT_NE(getInstance, nullptr);
    const std::string dll = Ansi(DistDll(L"dhRichClient.dll"));
    // The same class three ways: exact, upper case (names match without regard to case) and
    // prefixed with the type library's name.
    for (const char* name : {"cFactory", "CFACTORY", "dhRichClient.cFactory"}) {
        SCOPED_TRACE(name);
        // Adopt takes over the one reference GETINSTANCE hands out, so each object is released at
        // the end of its iteration.
        db::Ptr<IUnknown> object = db::Ptr<IUnknown>::Adopt(getInstance(dll.c_str(), name));
        ASSERT_TRUE(object);
        db::Ptr<IFactory> factory = object.As<IFactory>();
        ASSERT_TRUE(factory);
        db::Ptr<IDataBuilder> builder = db::GetBuilder(factory.Get());
        ASSERT_TRUE(builder);
        db::detail::Bstr version;
        ASSERT_EQ(S_OK, builder->get_EngineVersion(version.put()));  // the engine beside it was found
        EXPECT_EQ(version.str().substr(0, 2), L"3.");
    }
    // The class is not known to the registry: COM itself cannot make it.
    db::Ptr<IUnknown> viaCom;
    EXPECT_EQ(CoCreateInstance(CLSID_cFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, viaCom.PutVoid()),
              REGDB_E_CLASSNOTREG);
}

TEST(GetInstance, FailsCleanlyForBadRequests) {
    loader::GetInstanceA getInstance = AnsiEntry();
    ASSERT_NE(getInstance, nullptr);
    const std::wstring dist = DistDir();
    // With the current folder on the DLLs, a search would find them: a relative
    // name must still be refused.
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW((dist + L"\\dll").c_str()));
    struct Case { const char* label; std::string path; const char* cls; DWORD error; };
    // A nonzero error must match exactly; 0 only requires some error to be set, used where
    // LoadTypeLibEx's HRESULT is not pinned. "DataConnection" exists in the type library but its
    // factory refuses it, so that HRESULT comes back through GetLastError.
    const Case cases[] = {
        {"unknown class", Ansi(DistDll(L"dhRichClient.dll")), "cNothing", ERROR_NOT_FOUND},
        {"class of another library", Ansi(DistDll(L"dhRichClient.dll")), "Other.cFactory", ERROR_NOT_FOUND},
        {"class not made from outside", Ansi(DistDll(L"dhRichClient.dll")), "DataConnection",
         static_cast<DWORD>(CLASS_E_CLASSNOTAVAILABLE)},
        {"missing file", Ansi(DistDll(L"nothere.dll")), "cFactory", ERROR_MOD_NOT_FOUND},
        {"relative path", "dhRichClient.dll", "cFactory", ERROR_BAD_PATHNAME},
        {"relative folder", "..\\dll\\dhRichClient.dll", "cFactory", ERROR_BAD_PATHNAME},
        {"no type library", Ansi(DistDll(L"sqlite35_engine.dll")), "cFactory", 0},
        {"empty class", Ansi(DistDll(L"dhRichClient.dll")), "", ERROR_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset before each call so an error left from an earlier case cannot satisfy the check,
        // above all for the cases that only require a nonzero code.
        SetLastError(0);
        IUnknown* object = getInstance(c.path.c_str(), c.cls);
        DWORD error = GetLastError();
        EXPECT_EQ(object, nullptr);
        // An object that a failing expectation let through is released, so one wrong case does not
        // leak into the next.
        if (object) object->Release();
        if (c.error) EXPECT_EQ(error, c.error);
        else EXPECT_NE(error, 0u);
    }
    // Null arguments are refused before any conversion or load.
    EXPECT_EQ(getInstance(nullptr, "cFactory"), nullptr);
    EXPECT_EQ(getInstance(Ansi(DistDll(L"dhRichClient.dll")).c_str(), nullptr), nullptr);
    // Restores the working folder for the tests that follow.
    SetCurrentDirectoryW(before);
}

TEST(GetInstance, WideEntryTakesUnicodePaths) {
    loader::GetInstanceW getInstance = loader::LoadLoader(DistDll(L"directCOM.dll"));
    ASSERT_NE(getInstance, nullptr);
    // The wide entry, reached through loader::LoadLoader, matching the class name given in lower
    // case.
    db::Ptr<IUnknown> object = db::Ptr<IUnknown>::Adopt(getInstance(DistDll(L"dhRichClient.dll").c_str(), L"cfactory"));
    ASSERT_TRUE(object);
    EXPECT_TRUE(object.As<IFactory>());
}

}  // namespace
