#pragma once
// The standard method codec: a compact, type-tagged binary encoding of Value, plus the
// call and reply envelopes. Decoding outside bytes never reads past the end: truncated
// input, unknown tags, lengths beyond the buffer, nesting deeper than kMaxDepth and trailing
// bytes are all decode errors.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "polarune/engine/method_call.h"
#include "polarune/engine/value.h"

namespace polarune::engine {

using Bytes = std::vector<std::uint8_t>;

class StandardMethodCodec {
 public:
  static constexpr int kMaxDepth = 64;

  // The one shared instance.
  static const StandardMethodCodec& instance();

  Bytes encodeValue(const Value& value) const;
  std::optional<Value> decodeValue(std::span<const std::uint8_t> bytes,
                                   std::string* error = nullptr) const;

  Bytes encodeMethodCall(const MethodCall& call) const;
  std::optional<MethodCall> decodeMethodCall(std::span<const std::uint8_t> bytes,
                                             std::string* error = nullptr) const;

  // Reply envelopes. NoReply is never encoded: it means no bytes crossed the channel.
  Bytes encodeSuccess(const Value& value) const;
  Bytes encodeError(const std::string& code, const std::string& message,
                    const Value& details) const;
  Bytes encodeNotImplemented() const;
  std::optional<MethodReply> decodeReply(std::span<const std::uint8_t> bytes,
                                         std::string* error = nullptr) const;
};

}  // namespace polarune::engine
