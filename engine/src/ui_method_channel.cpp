/*
 * Carries method calls between the app and a named channel in both directions. Outgoing calls are
 * encoded and sent with a callback that decodes the reply; incoming messages are decoded, run
 * through the one installed handler and answered in the codec's form for the outcome.
 */
#include "polarune/engine/ui_method_channel.h"

#include <exception>

#include "diagnostics.h"
#include "reply_decoding.h"

namespace polarune::engine {

UiMethodChannel::UiMethodChannel(BinaryMessenger* messenger, std::string name,
                                 const StandardMethodCodec* codec)
    : messenger_(messenger), name_(std::move(name)), codec_(codec) {}

// Like the native channel, the handler holds nothing of this object and stays installed.
UiMethodChannel::~UiMethodChannel() = default;

void UiMethodChannel::invokeMethod(const std::string& method, const Value& arguments,
                                   ReplyCallback done) {
  messenger_->send(name_, codec_->encodeMethodCall({method, arguments}),
                   detail::decodingReply(codec_, name_, std::move(done)));
}

void UiMethodChannel::setMethodCallHandler(CallHandler handler) {
  // An empty handler clears the messenger's entry for this name; wrapping it like a real one would
  // leave a closure installed that has nothing to call.
  if (!handler) {
    messenger_->setMessageHandler(name_, {});
    return;
  }
  // The codec is captured as a bare pointer, so it must outlive the installed handler, not just
  // this channel.
  messenger_->setMessageHandler(name_, [codec = codec_, name = name_, handler = std::move(handler)](
                                           std::vector<std::uint8_t> message, BinaryReply reply) {
    auto call = detail::decodeIncomingCall(codec, name, message);
    if (!call) return;
    // Assigned only if the handler returns. After a throw it keeps its default state, and the
    // switch answers from that once the diagnostic is printed.
    MethodReply answer;
    try {
      answer = handler(*call);
    } catch (const std::exception& e) {
      detail::printDiagnostic("channel \"" + name + "\": handler of \"" + call->method +
                              "\" threw: " + e.what());
    } catch (...) {
      detail::printDiagnostic("channel \"" + name + "\": handler of \"" + call->method +
                              "\" threw");
    }
    switch (answer.kind) {
      case MethodReply::Kind::Success:
        reply(codec->encodeSuccess(answer.value));
        break;
      case MethodReply::Kind::Error:
        reply(codec->encodeError(answer.errorCode, answer.errorMessage, answer.errorDetails));
        break;
      case MethodReply::Kind::NotImplemented:
        reply(codec->encodeNotImplemented());
        break;
      case MethodReply::Kind::NoReply:
        // No encoded form exists for this kind, so the reply callback is completed with no bytes
        // at all.
        reply(std::nullopt);
        break;
    }
  });
}

}  // namespace polarune::engine
