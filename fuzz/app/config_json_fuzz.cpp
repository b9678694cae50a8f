// The stored settings text ("KConfig") read as start-up reads it: parsed without exceptions,
// and an object read into a Config. Whatever it held, the record the program then writes
// back must read in again as the same record, so a save never loses or changes settings.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <polarune/bounded_json.h>
#include <nlohmann/json.hpp>

#include "models/config.h"

using namespace polarune::app;
using json = nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const json parsed =
      polarune::json::parseBounded<json>({reinterpret_cast<const char*>(data), size});
  if (parsed.is_discarded() || !parsed.is_object()) return 0;
  const std::string once = Config::fromJson(parsed).toJsonText();
  const json stored = polarune::json::parseBounded<json>(once);
  if (stored.is_discarded() || !stored.is_object()) std::abort();
  if (Config::fromJson(stored).toJsonText() != once) std::abort();
  return 0;
}
