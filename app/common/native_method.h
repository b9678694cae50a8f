#pragma once
// The app module's client of the native bridge on channel "local": outgoing method calls,
// the bridge's calls into the app ("bleReceive", "scanResult", "connected",
// "disConnected") as broadcast views, and the preference-store queries that it
// answers itself. Results complete later on the UI thread; an error, a missing reply or a
// reply of the wrong type completes with nullopt / false and never throws.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/subscription.h"
#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/method_call.h"
#include "polarune/engine/ui_method_channel.h"

namespace polarune::app {

// A filtered view of a channel's incoming calls (all calls when the method is ""). Each
// listen() adds one more listener; listeners get only calls that arrive after they
// subscribed. Calls whose arguments do not convert are not delivered.
template <class T>
class CallView {
 public:
  using Convert = std::function<std::optional<T>(const engine::MethodCall& call)>;
  CallView(Broadcast<engine::MethodCall>* source, std::string method, Convert convert)
      : source_(source), method_(std::move(method)), convert_(std::move(convert)) {}

  Subscription listen(std::function<void(const T&)> listener) const {
    return source_->listen([method = method_, convert = convert_,
                            listener = std::move(listener)](const engine::MethodCall& call) {
      if (!method.empty() && call.method != method) return;
      if (auto value = convert(call)) listener(*value);
    });
  }

 private:
  Broadcast<engine::MethodCall>* source_;
  std::string method_;
  Convert convert_;
};

// Device identifier and name of one scan entry, in the map's order; the name is "" when the
// entry has none (or it is not a text).
using ScanResult = std::vector<std::pair<std::string, std::string>>;
struct NoArguments {};

template <class T>
using Done = std::function<void(std::optional<T>)>;

class NativeMethod {
 public:
  static NativeMethod& instance();

  // Binds the channel to the engine's UI-side messenger (start-up does this once; tests
  // rebind to a fresh engine). Until bound every call completes with nullopt / false.
  void attach(engine::BinaryMessenger* messenger);
  void detach();

  // Incoming calls.
  CallView<engine::MethodCall> _methodStream();
  CallView<std::vector<int>> bleReceive();  // bytes 0..255; malformed frames are dropped
  CallView<ScanResult> scanResult();
  CallView<std::string> connected();  // the device name ("" when missing)
  CallView<NoArguments> disConnected();

  // Outgoing calls.
  void getPlatformVersion(Done<std::string> done);
  void getVersion(Done<std::string> done);
  // Off macOS answers "2110121025" without a call.
  void getBuildVersion(Done<std::string> done);
  // The installation identifier: stored once, a millisecond time stamp as decimal text.
  std::string serialNumber();
  std::optional<std::string> getString(const std::string& key);
  void setString(const std::string& key, const std::string& value,
                 std::function<void(bool stored)> done = {});
  // A real number, or a text that parses as one; nullopt for anything else or an error.
  void cpuTemper(Done<double> done);
  void getConnectedBleName(Done<std::string> done);
  // The connected cooler's signal strength in dBm where the backend reports one (BlueZ: as
  // the last scan heard it); nullopt when unknown or the bridge lacks the method.
  void getRssi(Done<int> done);
  void scan();
  // Empties Global.cmdCount first. done(true) when the bridge answered with success.
  void connect(const std::string& name, std::function<void(bool ok)> done = {});
  void disConnect(std::function<void(bool ok)> done = {});
  // Logs "cmd " + hex first (folded into the lines of `foldedLog` when one is named:
  // LogUtil::infoFolded). done(true) when the bridge wrote the bytes.
  void cmd(const std::string& hex, std::function<void(bool written)> done = {},
           const char* foldedLog = nullptr);
  // The folded log sources of the automatic control: its decision line and its command.
  static constexpr const char* kAutoControlLog = "automatic control";
  static constexpr const char* kAutoCommandLog = "automatic command";

  // Device operations: defined in app/protocol/
  // Mode switches: mode 0 document, 1 entertainment, 2 expert (3 selects automatic mode and
  // sends nothing); type 1 document, 2 entertainment, 3 expert. A mode difference below 0
  // skips its command; one above 255 cannot travel in its byte and is refused with a line.
  // `done(written)` runs once: with the bridge's answer when a command went out, at once with
  // false when none did.
  void switchMode(int mode, std::function<void(bool written)> done = {});
  void switchModeAccordingTemperDiff(int type, std::function<void(bool written)> done = {});
  // `cpuAverage`: the CPU average the command comes from, for the views' explanation.
  void sendBleCmdByAutoMode(int target, int water, int fan, int kind, double cpuAverage = 0);
  // True for every mode difference the mode switches can carry or deliberately skip (at most
  // 255); the screens refuse other values where they are entered.
  static bool isValidModeDifference(int difference);
  // The remaining commands: power query, parameter block read (mode 0 to 2), parameter block
  // write from Global's block of that mode (switches the cooler to it), standby, factory reset.
  void sendPowerQuery();
  void sendBlockRead(int mode);
  void sendBlockWrite(int mode);
  void sendStandby();
  void sendFactoryReset();
  // Automatic control. The two settings functions return whether a command went out.
  void oldFanAutoSettingFan();
  bool oldFanSettingFan(double t);
  bool newFanAutoSettingFan(double t);
  // Hands the cooler to the automatic control now: marks the automatic mode of the cooler's
  // protocol as chosen and sends what the control decides for the last CPU reading, without
  // waiting for the sample window. Old protocol: true also when the reading lies between the
  // bands (the mode is chosen, nothing needs sending yet).
  bool switchToAutomatic();
  // The curve lookup: the row's value for CPU temperature t. Pass a full row (Const::row());
  // a column the row lacks reads as 0.
  static int calcCpuRangeValue(double t, const std::vector<int>& row);
  static int calcWaterAndFanOfCpuRangeValue(double t, const std::vector<int>& row);
  // The periodic part of the automatic control, run after each CPU reading was appended.
  void autoControlStep();
  // End of device operations.

 private:
  NativeMethod() = default;
  void invoke(const std::string& method, const engine::Value& arguments,
              std::function<void(const engine::MethodReply&)> done);
  template <class T>
  CallView<T> view(const std::string& method, typename CallView<T>::Convert convert) {
    return CallView<T>(&calls_, method, std::move(convert));
  }

  std::unique_ptr<engine::UiMethodChannel> channel_;
  Broadcast<engine::MethodCall> calls_;
};

}  // namespace polarune::app
