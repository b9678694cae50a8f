#pragma once
// UI-side method channel, used by the app module on the UI thread. Results and incoming
// calls are always delivered on the UI thread.
#include <functional>
#include <string>

#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/codec.h"
#include "polarune/engine/method_call.h"

namespace polarune::engine {

class UiMethodChannel {
 public:
  using ReplyCallback = std::function<void(const MethodReply& reply)>;
  // An incoming call from the native side; the returned reply is sent back.
  using CallHandler = std::function<MethodReply(const MethodCall& call)>;

  UiMethodChannel(BinaryMessenger* messenger, std::string name,
                  const StandardMethodCodec* codec = &StandardMethodCodec::instance());
  ~UiMethodChannel();
  UiMethodChannel(const UiMethodChannel&) = delete;
  UiMethodChannel& operator=(const UiMethodChannel&) = delete;

  const std::string& name() const { return name_; }

  // Sends a call; `done` (may be empty) runs later on the UI thread with the reply, exactly
  // once. It sees NoReply when nothing usable came back: the native handler released its
  // result unanswered or threw before answering, or the reply bytes were malformed (then a
  // diagnostic line is printed too). A call to a channel without a native handler sees
  // NotImplemented. Either way the callback and what it captured are released afterwards.
  // Only an engine shut down while the call is pending drops it without running `done`.
  void invokeMethod(const std::string& method, const Value& arguments = Value(),
                    ReplyCallback done = {});
  void setMethodCallHandler(CallHandler handler);

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const StandardMethodCodec* codec_;
};

}  // namespace polarune::engine
