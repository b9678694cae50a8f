/*
 * Decodes the input as a method reply and requires its kind and encoding to survive another round
 * trip. Input that does not decode is skipped.
 */
#include "decode_fuzz.h"

using namespace polarune::engine;

namespace {

// The codec has a separate encoder for each kind of reply, so the decoded kind selects which one
// writes it back.
Bytes encode(const StandardMethodCodec& codec, const MethodReply& reply) {
  switch (reply.kind) {
    case MethodReply::Kind::Success:
      return codec.encodeSuccess(reply.value);
    case MethodReply::Kind::Error:
      return codec.encodeError(reply.errorCode, reply.errorMessage, reply.errorDetails);
    case MethodReply::Kind::NotImplemented:
      return codec.encodeNotImplemented();
    case MethodReply::Kind::NoReply:
      break;
  }
  std::abort();  // decoding never yields NoReply: it is not a wire form
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& codec = StandardMethodCodec::instance();
  auto reply = codec.decodeReply({data, size});
  if (!reply) return 0;
  const Bytes once = encode(codec, *reply);
  auto again = codec.decodeReply(once);
  if (!again || again->kind != reply->kind) std::abort();
  // Compares the two encodings, not the input, which may spell the same reply differently.
  fuzz::requireStable(once, encode(codec, *again));
  return 0;
}
