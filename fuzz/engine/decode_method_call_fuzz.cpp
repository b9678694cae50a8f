/*
 * Decodes the input as a method call and requires that encoding and decoding it again keeps the
 * method name and the bytes; refused input ends the run.
 */
#include "decode_fuzz.h"

using namespace polarune::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& codec = StandardMethodCodec::instance();
  auto call = codec.decodeMethodCall({data, size});
  if (!call) return 0;
  const Bytes once = codec.encodeMethodCall(*call);
  auto again = codec.decodeMethodCall(once);
  if (!again || again->method != call->method) std::abort();
  fuzz::requireStable(once, codec.encodeMethodCall(*again));
  return 0;
}
