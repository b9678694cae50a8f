// The channel codec against JSON text for the two busiest messages: a 20-byte status
// frame arriving as "bleReceive", and a "cmd" call carrying a 20-byte command as hex text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "polarune/engine/codec.h"

namespace {

using namespace polarune::engine;

// Spells the same 20 bytes as kHex (0x84 is "84", the closing 0x00 is "00"), so both messages
// carry one payload in two forms. Change them together.
const std::uint8_t kFrame[20] = {0x84, 0x00, 0x02, 0x01, 0x05, 0x02, 0x00, 0x2a, 0x00, 0x00,
                                 0x02, 0x00, 0x2d, 0x00, 0x00, 0x04, 0x00, 0x1e, 0x00, 0x00};
const char* kHex = "840002010502002a000002002d000004001e0000";

// Each byte is widened to an int32 value of its own, so 0x84 travels as 132. asJson reads the
// elements back as int32, so the element type has to stay the same in both places.
MethodCall bleReceiveCall() {
  ValueList bytes;
  for (std::uint8_t b : kFrame) bytes.emplace_back(static_cast<std::int32_t>(b));
  return {"bleReceive", Value(std::move(bytes))};
}

MethodCall cmdCall() { return {"cmd", Value(ValueMap{{"hex", Value(kHex)}})}; }

// Accepts the two argument shapes built above: a list of int32 values, or otherwise a map whose
// values are strings. A new message with another argument type needs its own branch here, because
// the results of get are dereferenced directly.
nlohmann::json asJson(const MethodCall& call) {
  nlohmann::json args;
  if (const auto* list = call.arguments.get<ValueList>()) {
    // Set explicitly so that an empty list would still become [] and not null.
    args = nlohmann::json::array();
    for (const Value& v : *list) args.push_back(*v.get<std::int32_t>());
  } else {
    args = nlohmann::json::object();
    for (const auto& [k, v] : *call.arguments.get<ValueMap>()) args[k] = *v.get<std::string>();
  }
  return {{"method", call.method}, {"args", args}};
}

void codecRoundTrip(benchmark::State& state, const MethodCall& call) {
  const auto& codec = StandardMethodCodec::instance();
  for (auto _ : state) {
    Bytes bytes = codec.encodeMethodCall(call);
    auto back = codec.decodeMethodCall(bytes);
    benchmark::DoNotOptimize(back);
  }
}

// The JSON value is built before the loop and the parsed tree is not turned back into a
// MethodCall, so only dump and parse are timed. The codec loop starts from the MethodCall itself.
void jsonRoundTrip(benchmark::State& state, const MethodCall& call) {
  const nlohmann::json value = asJson(call);
  for (auto _ : state) {
    std::string text = value.dump();
    auto back = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(back);
  }
}

void BM_Codec_BleReceive(benchmark::State& state) { codecRoundTrip(state, bleReceiveCall()); }
void BM_Json_BleReceive(benchmark::State& state) { jsonRoundTrip(state, bleReceiveCall()); }
void BM_Codec_Cmd(benchmark::State& state) { codecRoundTrip(state, cmdCall()); }
void BM_Json_Cmd(benchmark::State& state) { jsonRoundTrip(state, cmdCall()); }

BENCHMARK(BM_Codec_BleReceive);
BENCHMARK(BM_Json_BleReceive);
BENCHMARK(BM_Codec_Cmd);
BENCHMARK(BM_Json_Cmd);

}  // namespace
