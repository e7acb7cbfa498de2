/*
 * Derives, stores and checks password hashes through the system's BCrypt functions. HashPassword
 * draws a salt, runs PBKDF2-HMAC-SHA256 and writes the prefix, iteration count, salt and hash
 * joined by '$', the bytes as hex. VerifyPassword parses that text back, derives again with the
 * stored salt and count, and compares in constant time. A stored value that does not parse is
 * compared byte for byte as a plain password. Passwords longer than one block are hashed once
 * before the derivation.
 */
#include "core/Password.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/text/Trim.h"
#include "common/win/Win32.h"

namespace tavrin::core {
namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr size_t kBlockBytes = 64;  // SHA-256's block
constexpr std::wstring_view kPrefix = L"pbkdf2-sha256$";

// Two lowercase digits per byte, high nibble first: byte 0xA5 becomes "a5".
std::wstring Hex(const std::vector<uint8_t>& bytes) {
    static const wchar_t* digits = L"0123456789abcdef";
    std::wstring s;
    for (uint8_t b : bytes) { s += digits[b >> 4]; s += digits[b & 15]; }
    return s;
}

// Either letter case is accepted. An odd length or any non-hex character fails, leaving `out` with
// the bytes read so far.
bool Unhex(std::wstring_view s, std::vector<uint8_t>& out) {
    if (s.size() % 2) return false;
    out.clear();
    auto val = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = val(s[i]), lo = val(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

// HMAC takes a key longer than the hash's 64-byte block as the key's hash
// (RFC 2104), and so does PBKDF2, whose every iteration is an HMAC keyed with
// the password. Handing the system that hash in place of a long password
// gives the same derived bytes, and the long key is hashed once rather than
// at each of the iterations: a derivation costs the same for any length.
bool PrepareKey(std::string& pw) {
    // The limit is in UTF-8 bytes, not characters: 22 three-byte characters (66 bytes) are already
    // hashed here.
    if (pw.size() <= kBlockBytes) return true;
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    uint8_t digest[kHashBytes];
    bool ok = BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    ok = ok && BCryptHashData(hash, reinterpret_cast<PUCHAR>(pw.data()), static_cast<ULONG>(pw.size()), 0) == 0;
    ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(alg, 0);
    // The long password is wiped before it is replaced by the 32-byte digest. If hashing failed it
    // is left empty and false is returned.
    SecureZeroMemory(pw.data(), pw.size());
    pw.assign(reinterpret_cast<const char*>(digest), ok ? sizeof digest : 0);
    SecureZeroMemory(digest, sizeof digest);
    return ok;
}

bool Derive(std::wstring_view password, const std::vector<uint8_t>& salt, unsigned iterations,
            std::vector<uint8_t>& out) {
    // The derivation works on the UTF-8 bytes. This copy is wiped on every path once it has been
    // used.
    std::string pw = win::ToUtf8(password);
    if (!PrepareKey(pw)) return false;
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0) {
        SecureZeroMemory(pw.data(), pw.size());
        return false;
    }
    // The output length fixes the derived key at 32 bytes, the length Parse demands of a stored
    // hash.
    out.assign(kHashBytes, 0);
    NTSTATUS st = BCryptDeriveKeyPBKDF2(alg, reinterpret_cast<PUCHAR>(pw.data()), static_cast<ULONG>(pw.size()),
                                        const_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()), iterations,
                                        out.data(), static_cast<ULONG>(out.size()), 0);
    SecureZeroMemory(pw.data(), pw.size());
    BCryptCloseAlgorithmProvider(alg, 0);
    return st == 0;
}

// Differing lengths return at once. Equal lengths always visit every byte, OR-ing the XORs, so the
// time does not depend on where the first difference lies.
bool ConstantTimeEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return false;
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

struct Parsed {
    unsigned iterations = 0;
    std::vector<uint8_t> salt, hash;
};

// After the prefix: 1 to 9 decimal digits, '$', the salt hex, '$', the hash hex. The count must
// lie in 1..10,000,000, the salt must be non-empty and the hash exactly 32 bytes.
bool Parse(std::wstring_view stored, Parsed& p) {
    if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
    stored.remove_prefix(kPrefix.size());
    size_t a = stored.find(L'$');
    // At most nine digits keeps the running value below 10^9, so the digit loop cannot overflow
    // before the range check.
    if (a == std::wstring_view::npos || a == 0 || a > 9) return false;
    size_t b = stored.find(L'$', a + 1);
    if (b == std::wstring_view::npos) return false;
    unsigned long it = 0;
    for (wchar_t c : stored.substr(0, a)) {
        if (c < L'0' || c > L'9') return false;
        it = it * 10 + static_cast<unsigned long>(c - L'0');
    }
    if (it == 0 || it > 10'000'000) return false;
    p.iterations = static_cast<unsigned>(it);
    return Unhex(stored.substr(a + 1, b - a - 1), p.salt) && !p.salt.empty() &&
           Unhex(stored.substr(b + 1), p.hash) && p.hash.size() == kHashBytes;
}

}  // namespace

// Returns an empty string when random bytes or the derivation fail, so an empty result means no
// hash was made.
std::wstring HashPassword(std::wstring_view password, unsigned iterations) {
    std::vector<uint8_t> salt(kSaltBytes);
    if (BCryptGenRandom(nullptr, salt.data(), static_cast<ULONG>(salt.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        return {};
    std::vector<uint8_t> hash;
    if (!Derive(password, salt, iterations, hash)) return {};
    return std::wstring(kPrefix) + std::to_wstring(iterations) + L"$" + Hex(salt) + L"$" + Hex(hash);
}

// Counts UTF-16 code units, so a character outside the basic plane counts as two.
bool PasswordTooLong(std::wstring_view typed) { return typed.size() > kMaxPasswordLength; }

std::wstring PasswordTooLongText() {
    return L"口令不能超过 " + std::to_wstring(kMaxPasswordLength) + L" 个字符, 请重新输入.";
}

bool IsPasswordHash(std::wstring_view stored) {
    Parsed p;
    return Parse(stored, p);
}

PasswordCheck VerifyPassword(std::wstring_view password, std::wstring_view stored) {
    Parsed p;
    if (!Parse(stored, p)) {
        // Not a hash: an old plain value. Compared without early exit all the same.
        std::vector<uint8_t> a(reinterpret_cast<const uint8_t*>(password.data()),
                               reinterpret_cast<const uint8_t*>(password.data() + password.size()));
        std::vector<uint8_t> b(reinterpret_cast<const uint8_t*>(stored.data()),
                               reinterpret_cast<const uint8_t*>(stored.data() + stored.size()));
        // These are the raw bytes of the wide characters. A length difference returns early in
        // ConstantTimeEqual.
        return ConstantTimeEqual(a, b) ? PasswordCheck::MatchLegacyPlain : PasswordCheck::Wrong;
    }
    std::vector<uint8_t> hash;
    // A failed derivation is reported as Wrong, the same as a mismatch.
    if (!Derive(password, p.salt, p.iterations, hash)) return PasswordCheck::Wrong;
    return ConstantTimeEqual(hash, p.hash) ? PasswordCheck::Match : PasswordCheck::Wrong;
}

std::wstring TrimBlanks(std::wstring_view text) {
    // Spaces only, not the typed-box blanks: a tab or U+3000 inside a password is a character of it.
    return std::wstring(text::Trim(text, text::kSpace));
}

// Only ASCII A to Z are folded to lowercase, so "ADMIN" and "Admin" match while every other
// character must be exact.
bool IsAdministrator(std::wstring_view user) {
    constexpr std::wstring_view admin = L"admin";
    if (user.size() != admin.size()) return false;
    for (size_t i = 0; i < admin.size(); ++i) {
        wchar_t c = user[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != admin[i]) return false;
    }
    return true;
}

}  // namespace tavrin::core
