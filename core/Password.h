#pragma once
// Passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes:
//   pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::core {

constexpr unsigned kPasswordIterations = 60000;

// The longest password that may be set, in characters: the new
// administrator password and the account editor refuse a longer text with
// PasswordTooLongText() before anything is stored. A password typed to be
// checked (the login, the settings window's old password) is checked against
// its stored hash whatever its length: hashes made before this limit, or from
// a restored file's clear passwords, may come from longer ones, and a check
// costs the same for any length.
constexpr size_t kMaxPasswordLength = 256;
bool PasswordTooLong(std::wstring_view typed);
std::wstring PasswordTooLongText();

// A new hash with a fresh random salt; empty when the system cannot derive one.
std::wstring HashPassword(std::wstring_view password, unsigned iterations = kPasswordIterations);

bool IsPasswordHash(std::wstring_view stored);

enum class PasswordCheck { Wrong, Match, MatchLegacyPlain };

// Constant-time comparison against a stored hash. A stored value that is not
// a hash is an old plain password: it matches only when equal, and the caller
// is told so that it can replace the value by its hash at once.
PasswordCheck VerifyPassword(std::wstring_view password, std::wstring_view stored);

// A name or password as the login takes it and the account editor stores it:
// the blanks round it cut off (blanks only, as typed names have them).
std::wstring TrimBlanks(std::wstring_view text);
// The built-in administrator "admin", whatever the letter case.
bool IsAdministrator(std::wstring_view user);

}  // namespace tavrin::core
