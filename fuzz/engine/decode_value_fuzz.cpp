/*
 * Decodes the input as a bare value, without a call or reply around it, and requires its encoding
 * to decode and encode identically.
 */
#include "decode_fuzz.h"

using namespace polarune::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& codec = StandardMethodCodec::instance();
  auto value = codec.decodeValue({data, size});
  if (!value) return 0;
  const Bytes once = codec.encodeValue(*value);
  auto again = codec.decodeValue(once);
  if (!again) std::abort();
  fuzz::requireStable(once, codec.encodeValue(*again));
  return 0;
}
