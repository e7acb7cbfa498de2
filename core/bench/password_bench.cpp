// What checking a password costs for passwords of several lengths, at the
// iteration count new hashes get: the program's own check (VerifyPassword
// against a stored hash, as the login does it) beside the system's derivation
// with the whole password as the key at every iteration, the way a hash was
// derived before. The 8-character check of the same run is the reference.
// Prints figures; asserts nothing.
#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/bench/MedianTime.h"
#include "common/win/Win32.h"
#include "core/Password.h"

using namespace tavrin;

namespace {

constexpr int kRuns = 3;

double MedianMs(const std::function<void()>& work) { return bench::MedianMs(kRuns, work); }

// The system's PBKDF2 with the whole password as the HMAC key.
void WholeKeyDerivation(const std::wstring& password) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG) != 0) return;
    std::string pw = win::ToUtf8(password);
    UCHAR salt[16] = {1, 2, 3};
    UCHAR out[32];
    BCryptDeriveKeyPBKDF2(alg, reinterpret_cast<PUCHAR>(pw.data()), static_cast<ULONG>(pw.size()), salt, sizeof salt,
                          core::kPasswordIterations, out, sizeof out, 0);
    BCryptCloseAlgorithmProvider(alg, 0);
}

}  // namespace

int main() {
    // 21 and 22 of these characters lie either side of the hash's 64-byte block in UTF-8.
    const size_t lengths[] = {8, 21, 22, core::kMaxPasswordLength, 1000, 10000, 100000};
    // The whole key at each iteration takes tens of seconds at 100,000 characters: measured up to 10,000.
    constexpr size_t kWholeKeyUpTo = 10000;
    std::printf("password check, %u iterations, median of %d runs\n", core::kPasswordIterations, kRuns);
    std::printf("%10s %14s %10s %22s\n", "characters", "check (ms)", "vs 8", "whole key each (ms)");
    double reference = 0;
    for (size_t n : lengths) {
        const std::wstring password(n, L'密');
        const std::wstring stored = core::HashPassword(password);
        if (stored.empty()) {
            std::printf("%10zu no hash could be made\n", n);
            return 1;
        }
        bool matched = true;
        const double ms = MedianMs(
            [&] { matched = matched && core::VerifyPassword(password, stored) == core::PasswordCheck::Match; });
        if (!matched) {
            std::printf("%10zu the password did not match its own hash\n", n);
            return 1;
        }
        if (n == 8) reference = ms;
        std::printf("%10zu %14.1f %9.2fx", n, ms, ms / reference);
        if (n > kWholeKeyUpTo) {
            std::printf(" %22s\n", "-");
            continue;
        }
        std::printf(" %22.1f\n", MedianMs([&] { WholeKeyDerivation(password); }));
    }
    return 0;
}
