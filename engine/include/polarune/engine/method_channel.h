#pragma once
// Native-side method channel, used by plug-ins on the platform thread.
#include <functional>
#include <memory>
#include <string>

#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/codec.h"
#include "polarune/engine/method_call.h"

namespace polarune::engine {

// The reply object a native handler receives. It answers at most once; later answers are
// ignored. Destroyed without an answer it sends nothing, and the caller sees NoReply.
class MethodResult {
 public:
  virtual ~MethodResult() = default;
  virtual void success(const Value& value = Value()) = 0;
  virtual void error(const std::string& code, const std::string& message = {},
                     const Value& details = Value()) = 0;
  virtual void notImplemented() = 0;
};

using MethodCallHandler =
    std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

class MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, std::string name,
                const StandardMethodCodec* codec = &StandardMethodCodec::instance());
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return name_; }

  // Installs the handler for calls from the UI side; an empty handler removes it. A handler
  // exception is caught by the channel and never reaches the engine.
  void setMethodCallHandler(MethodCallHandler handler);

  // Calls a method on the UI side. Platform thread only. `onReply` may be empty.
  void invokeMethod(const std::string& method, const Value& arguments,
                    std::function<void(const MethodReply&)> onReply = {});

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const StandardMethodCodec* codec_;
};

}  // namespace polarune::engine
