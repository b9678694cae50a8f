/*
 * Finds a header by scanning the list in arrival order.
 */
#include "http_exchange.h"

#include <strings.h>

namespace account {

namespace {

bool sameName(const std::string& a, std::string_view b) {
  // Comparing sizes first keeps strncasecmp inside b, which need not end in a NUL.
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return value;
  }
  return {};
}

}  // namespace account
