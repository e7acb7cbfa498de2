#pragma once
// A stored password hash made the way the program has always made one: the
// system's PBKDF2-HMAC-SHA256 with the whole password, as UTF-8, as the key,
// whatever its length. Tests check that what was stored so stays valid.
#include <string>

namespace tavrin::core::test {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; empty when the system
// cannot derive it.
std::wstring WholeKeyHash(const std::wstring& password, const std::string& salt, unsigned iterations);

}  // namespace tavrin::core::test
