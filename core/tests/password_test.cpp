#include <gtest/gtest.h>

#include <string>

#include "core/Password.h"
#include "core/testing/PasswordTesting.h"

using namespace tavrin::core;
using tavrin::core::test::WholeKeyHash;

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

TEST(Password, PasswordsOfAnyLengthVerifyAgainstHashesMadeTheWayTheyAlwaysWere) {
    // Round the 64-byte block of the hash, where a key stops being taken as it
    // is, and far beyond it; in the UTF-8 the derivation reads.
    const std::wstring passwords[] = {
        std::wstring(63, L'a'),         std::wstring(64, L'a'),  std::wstring(65, L'a'),
        std::wstring(21, L'口') + L"a", std::wstring(22, L'口'), std::wstring(kMaxPasswordLength, L'密'),
        std::wstring(100000, L'x'),
    };
    for (const std::wstring& pw : passwords) {
        SCOPED_TRACE(testing::Message() << pw.size() << " characters");
        const std::wstring stored = WholeKeyHash(pw, "salt", 3);
        ASSERT_TRUE(IsPasswordHash(stored));
        EXPECT_EQ(VerifyPassword(pw, stored), PasswordCheck::Match);
        EXPECT_EQ(VerifyPassword(pw.substr(1), stored), PasswordCheck::Wrong);
        EXPECT_EQ(VerifyPassword(pw + L"a", stored), PasswordCheck::Wrong);
        // A new hash of it verifies too.
        EXPECT_EQ(VerifyPassword(pw, HashPassword(pw, 3)), PasswordCheck::Match);
    }
    // Known derivations (Python's hashlib.pbkdf2_hmac), keys longer than the block.
    EXPECT_EQ(
        VerifyPassword(std::wstring(65, L'a'),
                       L"pbkdf2-sha256$2$73616c74$9f3e73a7a18ef815e92cfde43cccc37df2e505e2e62cad65b1ccd33521fc680d"),
        PasswordCheck::Match);
    std::wstring kou;
    for (int i = 0; i < 128; ++i) kou += L"口令";
    EXPECT_EQ(VerifyPassword(
                  kou, L"pbkdf2-sha256$2$73616c74$7c90b8e5e6a6f5f17dafa5bd9097f3192ff91bab03c18a3ae4481c72520e09e8"),
              PasswordCheck::Match);
}

TEST(Password, TheBoxesTakeAtMostTheStatedLength) {
    EXPECT_FALSE(PasswordTooLong(L""));
    EXPECT_FALSE(PasswordTooLong(std::wstring(kMaxPasswordLength, L'密')));
    EXPECT_TRUE(PasswordTooLong(std::wstring(kMaxPasswordLength + 1, L'a')));
    EXPECT_TRUE(PasswordTooLong(std::wstring(100000, L'a')));
    EXPECT_NE(PasswordTooLongText().find(std::to_wstring(kMaxPasswordLength)), std::wstring::npos);
}
