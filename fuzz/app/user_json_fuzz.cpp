// A user record as it arrives: the "KUser" text read at start-up, or the "data" of a login or
// user-info answer. A record that reads at all must survive being stored and read back
// unchanged, so a refresh never logs the user out or changes the token.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <polarune/bounded_json.h>
#include <nlohmann/json.hpp>

#include "models/user.h"

using namespace polarune::app;
using json = nlohmann::ordered_json;

namespace {

std::string storedText(const User& user) {
  return user.toJson().dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const json parsed =
      polarune::json::parseBounded<json>({reinterpret_cast<const char*>(data), size});
  if (parsed.is_discarded()) return 0;
  const auto user = User::fromJson(parsed);
  if (!user) return 0;
  const std::string once = storedText(*user);
  const auto again = User::fromJson(polarune::json::parseBounded<json>(once));
  if (!again || storedText(*again) != once) std::abort();
  return 0;
}
