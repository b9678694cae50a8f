#pragma once
// Routing of the calls that arrive on channel "local" (platform thread).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "polarune/engine/method_call.h"
#include "polarune/engine/method_channel.h"

namespace thermlink {

// The argument accessor every handler uses. Arguments that are not a map, or a map without
// `key`, give "" (so "connect" without arguments looks for the name ""). A key that holds
// something other than a text gives nullopt: the handler refuses the call.
std::optional<std::string> StringArgument(const polarune::engine::MethodCall& call,
                                          std::string_view key);

// Compares the method name with the names of the table in dispatch.cpp, in order, byte for byte;
// the first match handles the call, no match answers not-implemented. Each handler answers at most
// once. Failures answer bool false ("scan" with the radio off, a "cmd" that was refused or not
// written, a "disconnect" whose notifications could not be switched off, a "connect" or "cmd"
// whose argument is not a text), so a failure never reads as success and the caller's
// pending call always completes. No exception leaves this function.
void DispatchCall(const polarune::engine::MethodCall& call,
                  std::unique_ptr<polarune::engine::MethodResult> result);

}  // namespace thermlink
