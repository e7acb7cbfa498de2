// dll\res.dll: the two movies the home page and the about box write out.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "platform/datalib/tests/test_paths.h"

namespace {

using testing_paths::DistDll;

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR out) {
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::set<int>*>(out)->insert(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

TEST(ResourceLibrary, HoldsTheTwoMoviesAsSwfResources) {
    // Loaded the way the program does it, by full path.
    HMODULE h = LoadLibraryExW(DistDll(L"Res.DLL").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(h, nullptr);
    std::set<int> ids;
    EnumResourceNamesW(h, L"SWF", CollectName, reinterpret_cast<LONG_PTR>(&ids));
    EXPECT_EQ(ids, (std::set<int>{1230, 1301}));

    for (int id : {1230, 1301}) {
        SCOPED_TRACE(id);
        HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(id), L"SWF");
        ASSERT_NE(r, nullptr);
        DWORD size = SizeofResource(h, r);
        HGLOBAL g = LoadResource(h, r);
        ASSERT_NE(g, nullptr);
        const auto* bytes = static_cast<const unsigned char*>(LockResource(g));
        ASSERT_NE(bytes, nullptr);
        ASSERT_GE(size, 21u);
        // An uncompressed movie whose header states its own length and that
        // ends with the End tag.
        EXPECT_EQ(std::memcmp(bytes, "FWS", 3), 0);
        std::uint32_t declared = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
        EXPECT_EQ(declared, size);
        EXPECT_EQ(bytes[size - 2], 0);
        EXPECT_EQ(bytes[size - 1], 0);
    }
    EXPECT_EQ(FindResourceW(h, MAKEINTRESOURCEW(1230), L"GIF"), nullptr);
    FreeLibrary(h);
}

}  // namespace
