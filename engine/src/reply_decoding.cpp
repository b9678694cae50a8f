/*
 * Decodes both directions of a method call and reports malformed bytes in a diagnostic line
 * instead of throwing. Replies become a MethodReply for the caller's callback, and incoming calls
 * become an optional MethodCall.
 */
#include "reply_decoding.h"

#include "diagnostics.h"

namespace polarune::engine::detail {

BinaryReply decodingReply(const StandardMethodCodec* codec, std::string channel,
                          std::function<void(const MethodReply&)> done) {
  // An empty reply makes SideMessenger send without a reply route.
  if (!done) return {};
  return [codec, channel = std::move(channel),
          done = std::move(done)](std::optional<std::vector<std::uint8_t>> bytes) {
    if (!bytes) {
      done(MethodReply::noReply());
      return;
    }
    std::string error;
    auto reply = codec->decodeReply(*bytes, &error);
    if (!reply) {
      printDiagnostic("channel \"" + channel + "\": malformed reply dropped: " + error);
      done(MethodReply::noReply());
      return;
    }
    done(*reply);
  };
}

std::optional<MethodCall> decodeIncomingCall(const StandardMethodCodec* codec,
                                             const std::string& channel,
                                             const std::vector<std::uint8_t>& bytes) {
  std::string error;
  auto call = codec->decodeMethodCall(bytes, &error);
  // The channel's handler returns on nullopt, releasing its reply unanswered, so the sender still
  // completes.
  if (!call) printDiagnostic("channel \"" + channel + "\": malformed call dropped: " + error);
  return call;
}

}  // namespace polarune::engine::detail
