// One HTTP request as the endpoints see it, and their answer: what the HTTP layer hands over
// and gets back, so the endpoints know nothing of the library that speaks HTTP.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace account {

struct HttpRequest {
  std::string method;                                        // as sent: "POST", "GET", ...
  std::string path;                                          // decoded, without the query
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they came
  std::string remoteAddress;  // the peer's numeric address, without the port
  std::string body;           // whole, whatever its transfer encoding

  // The first value of the header (its name in any case), or "" when it is absent.
  std::string header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  // Sent with "Connection: close", and the connection ends after it.
  bool closeConnection = false;
};

}  // namespace account
