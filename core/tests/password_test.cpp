#include <gtest/gtest.h>

#include "core/Password.h"

using namespace tavrin::core;

TEST(Password, HashVerifiesAndSaltsDiffer) {
    // Few iterations keep the test quick; the format carries the count.
    const std::wstring a = HashPassword(L"管理员123", 1000);
    const std::wstring b = HashPassword(L"管理员123", 1000);
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_EQ(a.rfind(L"pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(VerifyPassword(L"管理员123", a), PasswordCheck::Match);
    EXPECT_EQ(VerifyPassword(L"管理员124", a), PasswordCheck::Wrong);
    EXPECT_EQ(VerifyPassword(L"", a), PasswordCheck::Wrong);
    EXPECT_EQ(VerifyPassword(L"管理员123", b), PasswordCheck::Match);
}

TEST(Password, KnownDerivation) {
    // PBKDF2-HMAC-SHA256("password", "salt", 1 iteration), first 32 bytes (RFC 7914 test vector).
    const std::wstring stored =
        L"pbkdf2-sha256$1$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b";
    EXPECT_EQ(VerifyPassword(L"password", stored), PasswordCheck::Match);
    EXPECT_EQ(VerifyPassword(L"Password", stored), PasswordCheck::Wrong);
}

TEST(Password, LegacyPlainAndDamagedValues) {
    EXPECT_EQ(VerifyPassword(L"888888", L"888888"), PasswordCheck::MatchLegacyPlain);
    EXPECT_EQ(VerifyPassword(L"88888", L"888888"), PasswordCheck::Wrong);
    // Damaged hash texts are never a match for anything but their own exact text.
    const wchar_t* damaged[] = {
        L"pbkdf2-sha256$$00$00",
        L"pbkdf2-sha256$0$73616c74$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$1$zz$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b",
        L"pbkdf2-sha256$1$73616c74$120f",
    };
    for (const wchar_t* d : damaged) {
        EXPECT_FALSE(IsPasswordHash(d)) << d;
        EXPECT_EQ(VerifyPassword(L"password", d), PasswordCheck::Wrong) << d;
    }
}
