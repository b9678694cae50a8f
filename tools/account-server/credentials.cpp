/*
 * Wraps libsodium for two kinds of secret. Passwords go through a slow, memory-hungry hash, and
 * hashing and verifying share one semaphore that limits how many run together. Tokens and keyed
 * texts get a fast digest instead, returned as hex so that it can be stored and looked up by
 * equality.
 */
#include "credentials.h"

#include <sodium.h>

#include <array>
#include <semaphore>
#include <stdexcept>

namespace account {

namespace {

// Each hash takes crypto_pwhash_MEMLIMIT_INTERACTIVE (64 MiB); bound how many run at once
// so a burst of logins cannot take the machine's memory.
std::counting_semaphore<2> hashSlots(2);

// Holds one hashing slot for its scope, so the slot is given back even when hashPassword throws.
// Constructing it blocks while both slots are taken.
struct HashSlot {
  HashSlot() { hashSlots.acquire(); }
  ~HashSlot() { hashSlots.release(); }
};

std::string toHex(const unsigned char* bytes, std::size_t n) {
  // sodium_bin2hex also writes a terminating NUL, so 32 bytes need 65 characters; the last one is
  // then removed.
  std::string hex(n * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, n);
  hex.pop_back();
  return hex;
}

}  // namespace

bool initCredentials() { return sodium_init() >= 0; }

std::string hashPassword(const std::string& password) {
  std::array<char, crypto_pwhash_STRBYTES> out{};
  HashSlot slot;
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("password hashing ran out of memory");
  }
  return out.data();
}

bool verifyPassword(const std::string& storedHash, const std::string& password) {
  // Verifying repeats the whole hash with the stored cost settings, so it needs a slot just as
  // hashing does.
  HashSlot slot;
  return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

std::string newToken() {
  std::array<unsigned char, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return toHex(bytes.data(), bytes.size());
}

std::string tokenDigest(const std::string& token) {
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  return toHex(digest.data(), digest.size());
}

std::string keyedDigest(const std::string& text, const std::string& hexKey) {
  std::array<unsigned char, crypto_generichash_KEYBYTES> key{};
  std::size_t keyLength = 0;
  // Decoding fails on a non-hex character or on more bytes than the key array holds. A key that is
  // too short decodes well, so its length is checked separately.
  if (sodium_hex2bin(key.data(), key.size(), hexKey.data(), hexKey.size(), nullptr, &keyLength,
                     nullptr) != 0 ||
      keyLength < crypto_generichash_KEYBYTES_MIN) {
    throw std::runtime_error("the digest key is not a key");
  }
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(text.data()), text.size(), key.data(),
                     keyLength);
  return toHex(digest.data(), digest.size());
}

}  // namespace account
