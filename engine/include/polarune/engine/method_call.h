#pragma once
// The two envelopes of a method channel: a call (method name + arguments) and its reply.
#include <string>

#include "polarune/engine/value.h"

namespace polarune::engine {

struct MethodCall {
  std::string method;
  Value arguments;
};

// What the calling side of a channel receives for one call.
struct MethodReply {
  enum class Kind {
    Success,         // value holds the one result value
    Error,           // errorCode / errorMessage / errorDetails
    NotImplemented,  // the other side has no handler for the method
    NoReply,         // the handler released its reply object without answering; nothing
                     // crossed the channel, the engine completes the call locally so the
                     // caller never waits forever and nothing leaks
  };
  Kind kind = Kind::NoReply;
  Value value;
  std::string errorCode;
  std::string errorMessage;
  Value errorDetails;

  bool ok() const { return kind == Kind::Success; }
  static MethodReply success(Value v) { return {Kind::Success, std::move(v), {}, {}, {}}; }
  static MethodReply error(std::string code, std::string message, Value details = {}) {
    return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
  }
  static MethodReply notImplemented() { return {Kind::NotImplemented, {}, {}, {}, {}}; }
  static MethodReply noReply() { return {Kind::NoReply, {}, {}, {}, {}}; }
};

}  // namespace polarune::engine
