// The address a request came from. Behind a reverse proxy every request arrives from the
// proxy, so for peers named as trusted proxies the client is read from X-Forwarded-For;
// the header is ignored from anyone else, since a client can write whatever it likes there.
#pragma once

#include <string>
#include <vector>

namespace account {

// `forwardedFor` is the X-Forwarded-For header ("" when absent). Proxies append the address
// they saw, so the entries are read from the right, skipping trusted proxies; the first
// other entry is the client.
std::string clientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

}  // namespace account
