/*
 * Derives PBKDF2-HMAC-SHA256 with the whole password, converted to UTF-8, as the HMAC key and the
 * given salt and iteration count, then formats the result as stored-hash text; an empty string
 * comes back when the provider cannot be opened or the derivation fails.
 */
#include "core/testing/PasswordTesting.h"

#include <windows.h>
#include <bcrypt.h>

namespace tavrin::core::test {

std::wstring WholeKeyHash(const std::wstring& password, const std::string& salt, unsigned iterations) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0)
        return {};
    // The first conversion call only measures the UTF-8 length and the second fills the string, so
    // an empty password gives a zero-length key.
    std::string pw(static_cast<size_t>(WideCharToMultiByte(
                       CP_UTF8, 0, password.data(), static_cast<int>(password.size()), nullptr, 0, nullptr, nullptr)),
                   '\0');
    WideCharToMultiByte(CP_UTF8, 0, password.data(), static_cast<int>(password.size()), pw.data(),
                        static_cast<int>(pw.size()), nullptr, nullptr);
    unsigned char out[32];
    NTSTATUS st = BCryptDeriveKeyPBKDF2(alg, reinterpret_cast<PUCHAR>(pw.data()), static_cast<ULONG>(pw.size()),
                                        reinterpret_cast<PUCHAR>(const_cast<char*>(salt.data())),
                                        static_cast<ULONG>(salt.size()), iterations, out, sizeof out, 0);
    BCryptCloseAlgorithmProvider(alg, 0);
    if (st != 0) return {};
    // Lowercase hex with the high nibble first: the byte 0x3c becomes "3c", and the 32-byte hash
    // gives 64 digits.
    auto hex = [](const unsigned char* p, size_t n) {
        std::wstring s;
        for (size_t i = 0; i < n; ++i) {
            s += L"0123456789abcdef"[p[i] >> 4];
            s += L"0123456789abcdef"[p[i] & 15];
        }
        return s;
    };
    // With salt "ab" and 1000 iterations, the text begins "pbkdf2-sha256$1000$6162$" and the hash
    // digits follow.
    return L"pbkdf2-sha256$" + std::to_wstring(iterations) + L"$" +
           hex(reinterpret_cast<const unsigned char*>(salt.data()), salt.size()) + L"$" + hex(out, sizeof out);
}

}  // namespace tavrin::core::test
