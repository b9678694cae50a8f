/*
 * Looks up a call's method name in a fixed table and runs the matching handler, which answers
 * through the result object it is given. Handlers run on the calling thread, so one that needs the
 * connection record waits while a connect is opening a device. For "scan" and "connect" a success
 * answer only says that a worker was started; the scan's result or a completed connection follows
 * as an event. Exceptions end in DispatchCall, which prints them.
 */
#include "dispatch.h"

#include <array>
#include <exception>

#include "ble_bridge.h"
#include "console.h"
#include "cpu_temperature.h"
#include "machine_identity.h"

namespace thermlink {

using polarune::engine::MethodCall;
using polarune::engine::MethodResult;
using polarune::engine::Value;
using polarune::engine::ValueMap;

std::optional<std::string> StringArgument(const MethodCall& call, std::string_view key) {
  const ValueMap* map = call.arguments.get<ValueMap>();
  if (map == nullptr) return std::string();
  auto entry = map->find(std::string(key));
  if (entry == map->end()) return std::string();
  if (const std::string* text = entry->second.get<std::string>()) return *text;
  return std::nullopt;
}

namespace {

using Handler = void (*)(const MethodCall& call, MethodResult& result);

// A failure answer that can never be mistaken for the success answers ("" or true).
void ReplyFailure(MethodResult& result) { result.success(Value(false)); }

void HandleCmd(const MethodCall& call, MethodResult& result) {
  std::optional<std::string> hex = StringArgument(call, "hex");
  if (!hex) {
    PrintLine("cmd refused: \"hex\" is not a text");
    ReplyFailure(result);
    return;
  }
  // An absent "hex" arrives here as an empty text, which parses to zero bytes and still goes to
  // the BLE layer as a write of length 0.
  if (WriteHex(*hex)) {
    result.success(Value(true));
  } else {
    ReplyFailure(result);
  }
}

void HandleConnect(const MethodCall& call, MethodResult& result) {
  std::optional<std::string> name = StringArgument(call, "name");
  if (!name) {
    PrintLine("connect refused: \"name\" is not a text");
    ReplyFailure(result);
    return;
  }
  // The name is copied for the worker, which may outlive this call.
  StartConnect(*name);
  result.success(Value(""));
}

// The method name is a view, so it must refer to text that outlives the table, as the string
// literals do.
struct Route {
  std::string_view method;
  Handler handler;
};

// The order is the order in which the names are compared.
constexpr std::array<Route, 13> kRoutes = {{
    {"getPlatformVersion",
     [](const MethodCall&, MethodResult& r) { r.success(Value(PlatformVersion())); }},
    {"cpuTemper",
     [](const MethodCall&, MethodResult& r) { r.success(Value(ReadCpuTemperature())); }},
    {"serialNumber",
     [](const MethodCall&, MethodResult& r) { r.success(Value(ReadSerialNumber())); }},
    {"getString", [](const MethodCall&, MethodResult& r) { r.success(Value("")); }},
    {"setString", [](const MethodCall&, MethodResult& r) { r.success(Value(true)); }},
    {"getConnectedBleName",
     [](const MethodCall&, MethodResult& r) { r.success(Value(ConnectedName())); }},
    // Added after the methods the app was first built against: null when unknown.
    {"getRssi",
     [](const MethodCall&, MethodResult& r) {
       const std::optional<int> rssi = ConnectedRssi();
       // An unknown strength is answered as a null value, so it cannot be read as 0 dBm.
       r.success(rssi ? Value(static_cast<std::int32_t>(*rssi)) : Value());
     }},
    {"getVersion", [](const MethodCall&, MethodResult& r) { r.success(Value(kLibraryVersion)); }},
    {"getBuildVersion",
     [](const MethodCall&, MethodResult& r) { r.success(Value(kBuildVersion)); }},
    {"cmd", HandleCmd},
    {"disconnect",
     [](const MethodCall&, MethodResult& r) {
       // Sends "disConnected" itself before returning true, so the event goes out ahead of this
       // answer.
       if (Disconnect()) {
         r.success(Value(""));
       } else {
         ReplyFailure(r);
       }
     }},
    {"connect", HandleConnect},
    {"scan",
     [](const MethodCall&, MethodResult& r) {
       if (StartScan()) {
         r.success(Value(""));
       } else {
         ReplyFailure(r);
       }
     }},
}};

}  // namespace

void DispatchCall(const MethodCall& call, std::unique_ptr<MethodResult> result) {
  try {
    for (const Route& route : kRoutes) {
      if (call.method == route.method) {
        // The handler only borrows the result, which is destroyed when this function returns, so
        // it must not hand the reference to a worker.
        route.handler(call, *result);
        return;
      }
    }
    result->notImplemented();
  } catch (const std::exception& error) {
    // A worker thread that cannot be started ends up here too, since RunDetachedWorker rethrows.
    PrintLine("thermlink: " + call.method + " failed: " + error.what());
  } catch (...) {
    PrintLine("thermlink: " + call.method + " failed");
  }
  // Released here; a call whose handler failed before answering gets no reply.
}

}  // namespace thermlink
