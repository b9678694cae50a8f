#pragma once
// Turns the bytes that answered a call into what the caller sees, on either side.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/codec.h"

namespace polarune::engine::detail {

// Nothing answered -> NoReply. Malformed bytes -> one diagnostic line, and the caller sees
// NoReply as well, so a pending call always completes.
BinaryReply decodingReply(const StandardMethodCodec* codec, std::string channel,
                          std::function<void(const MethodReply&)> done);

// Decodes an incoming call; malformed bytes give one diagnostic line and nullopt.
std::optional<MethodCall> decodeIncomingCall(const StandardMethodCodec* codec,
                                             const std::string& channel,
                                             const std::vector<std::uint8_t>& bytes);

}  // namespace polarune::engine::detail
