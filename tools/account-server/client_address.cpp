/*
 * Walks the forwarded entries from right to left while the address in hand exactly matches a
 * trusted proxy's text.
 */
#include "client_address.h"

#include <algorithm>

#include "request_fields.h"

namespace account {

std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  auto trusted = [&](const std::string& a) {
    return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
  };
  std::string address = peer;
  std::size_t end = forwardedFor.size();
  // With "a, b" and both the peer and b trusted, the passes yield b, then a. An empty entry stops
  // the walk at the last address accepted.
  while (trusted(address) && end > 0) {
    const std::size_t comma = forwardedFor.rfind(',', end - 1);
    const std::size_t begin = comma == std::string::npos ? 0 : comma + 1;
    const std::string entry = trimmed(forwardedFor.substr(begin, end - begin));
    if (entry.empty()) break;
    address = entry;
    if (comma == std::string::npos) break;
    end = comma;
  }
  return address;
}

}  // namespace account
