// Password hashing (Argon2id through libsodium) and login tokens.
#pragma once

#include <string>

namespace account {

// Must run once before any other call here; false when libsodium cannot start.
bool initCredentials();

// An Argon2id hash string with its own salt and cost settings, for storing.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& storedHash, const std::string& password);

// A fresh random login token: 32 random bytes as 64 lowercase hex digits.
std::string newToken();
// The digest under which a token is kept, so the database never holds the token itself.
std::string tokenDigest(const std::string& token);

// A keyed digest (BLAKE2b keyed with `hexKey`, 32 bytes as hex) as hex: stands for a text
// that must be recognised again but not kept, such as a login name nobody has.
std::string keyedDigest(const std::string& text, const std::string& hexKey);

}  // namespace account
