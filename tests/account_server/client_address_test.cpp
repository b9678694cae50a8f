#include "client_address.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientAddress, ForwardedForCountsOnlyFromTrustedProxies) {
  struct Case {
    std::string peer;
    std::string forwardedFor;
    std::vector<std::string> trusted;
    std::string client;
  };
  const std::vector<Case> cases = {
      {"10.0.0.1", "203.0.113.7", {}, "10.0.0.1"},
      {"10.0.0.1", "203.0.113.7", {"127.0.0.1"}, "10.0.0.1"},
      {"127.0.0.1", "", {"127.0.0.1"}, "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7", {"127.0.0.1"}, "203.0.113.7"},
      // A client can put anything first; the entry the proxy appended is the last.
      {"127.0.0.1", "198.51.100.1, 203.0.113.7", {"127.0.0.1"}, "203.0.113.7"},
      // Two proxies in a row: both are skipped.
      {"127.0.0.1", "198.51.100.1,203.0.113.7, 10.0.0.2", {"127.0.0.1", "10.0.0.2"}, "203.0.113.7"},
      {"127.0.0.1", " , ", {"127.0.0.1"}, "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peer + " / " + c.forwardedFor);
    EXPECT_EQ(account::clientAddress(c.peer, c.forwardedFor, c.trusted), c.client);
  }
}

}  // namespace
