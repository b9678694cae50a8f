/*
 * Carries method calls over a binary messenger. An outgoing call is encoded and sent with a reply
 * decoder; an incoming message is decoded and passed to the handler with a result object that owns
 * the reply. The handler may keep that object and answer later, and exceptions it throws end here
 * as a diagnostic line.
 */
#include "polarune/engine/method_channel.h"

#include <atomic>
#include <exception>

#include "diagnostics.h"
#include "reply_decoding.h"

namespace polarune::engine {
namespace {

// The first exchange of answered_ returns false and sends the reply; later ones return true and do
// nothing. After success(), a call to error() is therefore ignored, as is the destructor.
class MethodResultImpl final : public MethodResult {
 public:
  MethodResultImpl(const StandardMethodCodec* codec, BinaryReply reply)
      : codec_(codec), reply_(std::move(reply)) {}
  ~MethodResultImpl() override {
    if (!answered_.exchange(true)) reply_(std::nullopt);
  }

  void success(const Value& value) override {
    if (!answered_.exchange(true)) reply_(codec_->encodeSuccess(value));
  }
  void error(const std::string& code, const std::string& message, const Value& details) override {
    if (!answered_.exchange(true)) reply_(codec_->encodeError(code, message, details));
  }
  void notImplemented() override {
    if (!answered_.exchange(true)) reply_(codec_->encodeNotImplemented());
  }

 private:
  const StandardMethodCodec* codec_;
  BinaryReply reply_;
  std::atomic<bool> answered_{false};
};

}  // namespace

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name,
                             const StandardMethodCodec* codec)
    : messenger_(messenger), name_(std::move(name)), codec_(codec) {}

// The handler stays installed: it holds nothing of this object, and the messenger may
// already be gone when a process-wide channel is destroyed at exit.
MethodChannel::~MethodChannel() = default;

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) {
  if (!handler) {
    // Passed on unwrapped to remove the entry; a wrapped empty handler would count as installed
    // and throw when called.
    messenger_->setMessageHandler(name_, {});
    return;
  }
  // The codec is captured as a bare pointer, so it must outlive the installed handler.
  messenger_->setMessageHandler(name_, [codec = codec_, name = name_, handler = std::move(handler)](
                                           std::vector<std::uint8_t> message, BinaryReply reply) {
    auto call = detail::decodeIncomingCall(codec, name, message);
    if (!call) return;  // the reply is released unanswered: the caller sees NoReply
    try {
      // If the handler throws before answering and has not stored the result, unwinding destroys
      // it and the caller gets nullopt.
      handler(*call, std::make_unique<MethodResultImpl>(codec, std::move(reply)));
    } catch (const std::exception& e) {
      detail::printDiagnostic("channel \"" + name + "\": handler of \"" + call->method +
                              "\" threw: " + e.what());
    } catch (...) {
      detail::printDiagnostic("channel \"" + name + "\": handler of \"" + call->method +
                              "\" threw");
    }
  });
}

void MethodChannel::invokeMethod(const std::string& method, const Value& arguments,
                                 std::function<void(const MethodReply&)> onReply) {
  messenger_->send(name_, codec_->encodeMethodCall({method, arguments}),
                   detail::decodingReply(codec_, name_, std::move(onReply)));
}

}  // namespace polarune::engine
