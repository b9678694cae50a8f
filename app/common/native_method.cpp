/*
 * Wraps the method channel "local" in typed calls with callbacks, and turns the bridge's own calls
 * into typed streams. Outgoing calls pass through invoke, and small adapters reduce the untyped
 * reply to an optional or a bool before done runs. Incoming calls are published on calls_, where
 * the views filter by method name and convert the arguments. Calls made before attach fail at once
 * through done, while listeners may subscribe earlier, because calls_ does not depend on the
 * channel. Write commands also report their outcome through ControlSignals.
 */
#include "common/native_method.h"

#include <QDateTime>
#include <QString>

#include "common/global.h"
#include "common/log_util.h"
#include "common/storage_manager.h"
#include "control/control_signals.h"

namespace polarune::app {

using engine::MethodCall;
using engine::MethodReply;
using engine::Value;

namespace {

std::string describe(const MethodReply& reply);

std::string valueText(const Value& v) {
  if (v.isNull()) return "null";
  if (auto b = v.get<bool>()) return *b ? "true" : "false";
  if (auto i = v.get<std::int32_t>()) return std::to_string(*i);
  if (auto i = v.get<std::int64_t>()) return std::to_string(*i);
  // 17 significant digits are enough to tell two different doubles apart in the log: 0.1 prints as
  // 0.10000000000000001.
  if (auto d = v.get<double>()) return QString::number(*d, 'g', 17).toStdString();
  if (auto s = v.get<std::string>()) return *s;
  if (v.is<engine::ByteList>()) return "<bytes>";
  if (v.is<engine::ValueList>()) return "<list>";
  return "<map>";
}

std::string describe(const MethodReply& reply) {
  switch (reply.kind) {
    case MethodReply::Kind::Success:
      return valueText(reply.value);
    case MethodReply::Kind::Error:
      return "error " + reply.errorCode + " " + reply.errorMessage;
    case MethodReply::Kind::NotImplemented:
      return "not implemented";
    case MethodReply::Kind::NoReply:
      break;
  }
  return "no reply";
}

// Accepts both integer widths, since the channel's values keep them as separate types; a real
// number or a text gives nullopt.
std::optional<long long> integerOf(const Value& v) {
  if (auto i = v.get<std::int32_t>()) return *i;
  if (auto i = v.get<std::int64_t>()) return *i;
  return std::nullopt;
}

// method is kept as a bare pointer until the reply comes, so pass a string literal or something
// that lives as long. A successful reply that holds no text counts as a failure: it is logged and
// done gets nullopt.
std::function<void(const MethodReply&)> textReply(const char* method, Done<std::string> done) {
  return [method, done = std::move(done)](const MethodReply& reply) {
    std::optional<std::string> text;
    if (reply.ok()) {
      if (auto s = reply.value.get<std::string>()) text = *s;
    }
    if (!text) LogUtil::v(std::string(method) + " failed: " + describe(reply));
    if (done) done(text);
  };
}

// Success alone decides here; the reply's value is not looked at, unlike in cmd.
std::function<void(const MethodReply&)> okReply(std::function<void(bool)> done) {
  return [done = std::move(done)](const MethodReply& reply) {
    if (done) done(reply.ok());
  };
}

}  // namespace

NativeMethod& NativeMethod::instance() {
  static NativeMethod* native = new NativeMethod();  // lives until the process ends
  return *native;
}

// Attaching again replaces the channel but leaves calls_ alone, so existing listeners go on
// receiving, now from the new messenger.
void NativeMethod::attach(engine::BinaryMessenger* messenger) {
  channel_ = std::make_unique<engine::UiMethodChannel>(messenger, "local");
  // Every incoming call goes to the listeners unchanged; the bridge gets an empty reply.
  channel_->setMethodCallHandler([this](const MethodCall& call) {
    calls_.publish(call);
    return MethodReply::success(Value());
  });
}

// Later calls then fail with "unattached" until the next attach; subscriptions stay in calls_.
void NativeMethod::detach() { channel_.reset(); }

void NativeMethod::invoke(const std::string& method, const Value& arguments,
                          std::function<void(const MethodReply&)> done) {
  // Here done runs before invoke returns, while a bridge reply comes later. Callers must therefore
  // have their state ready before they call.
  if (!channel_) {
    if (done) done(MethodReply::error("unattached", "channel \"local\" is not bound"));
    return;
  }
  channel_->invokeMethod(method, arguments, std::move(done));
}

CallView<MethodCall> NativeMethod::_methodStream() {
  return view<MethodCall>("",
                          [](const MethodCall& call) { return std::optional<MethodCall>(call); });
}

CallView<std::vector<int>> NativeMethod::bleReceive() {
  return view<std::vector<int>>("bleReceive",
                                [](const MethodCall& call) -> std::optional<std::vector<int>> {
                                  const Value& args = call.arguments;
                                  std::vector<int> bytes;
                                  // Raw bytes are taken over without the range check that list
                                  // entries go through below.
                                  if (auto raw = args.get<engine::ByteList>())
                                    return std::vector<int>(raw->begin(), raw->end());
                                  const auto* list = args.get<engine::ValueList>();
                                  if (!list) {
                                    LogUtil::v("bleReceive: not a list; dropped");
                                    return std::nullopt;
                                  }
                                  bytes.reserve(list->size());
                                  for (const Value& v : *list) {
                                    auto n = integerOf(v);
                                    // One bad entry drops the whole frame, so listeners do not get
                                    // a shortened one: 12, 255 passes, 12, 256 does not.
                                    if (!n || *n < 0 || *n > 255) {
                                      LogUtil::v("bleReceive: not a byte list; dropped");
                                      return std::nullopt;
                                    }
                                    bytes.push_back(static_cast<int>(*n));
                                  }
                                  return bytes;
                                });
}

CallView<ScanResult> NativeMethod::scanResult() {
  return view<ScanResult>("scanResult", [](const MethodCall& call) -> std::optional<ScanResult> {
    const Value& args = call.arguments;
    const auto* map = args.get<engine::ValueMap>();
    if (!map) {
      LogUtil::v("scanResult: not a map; dropped");
      return std::nullopt;
    }
    ScanResult result;
    // The map key is the device identifier. An entry without a usable name stays in the result
    // with "", so the device is still listed.
    for (const auto& [id, entry] : *map) {
      std::string name;
      if (const auto* m = entry.get<engine::ValueMap>()) {
        auto it = m->find("name");
        if (it != m->end()) {
          if (const auto* s = it->second.get<std::string>()) name = *s;
        }
      }
      result.emplace_back(id, std::move(name));
    }
    return result;
  });
}

CallView<std::string> NativeMethod::connected() {
  return view<std::string>("connected", [](const MethodCall& call) -> std::optional<std::string> {
    const Value& args = call.arguments;
    if (const auto* m = args.get<engine::ValueMap>()) {
      auto it = m->find("name");
      if (it != m->end()) {
        if (const auto* s = it->second.get<std::string>()) return *s;
      }
    }
    LogUtil::v("connected: no device name; dropped");
    return std::nullopt;
  });
}

CallView<NoArguments> NativeMethod::disConnected() {
  // The call's arguments are ignored; its arrival is the whole message.
  return view<NoArguments>("disConnected", [](const MethodCall&) -> std::optional<NoArguments> {
    return NoArguments{};
  });
}

void NativeMethod::getPlatformVersion(Done<std::string> done) {
  invoke("getPlatformVersion", Value(), textReply("getPlatformVersion", std::move(done)));
}

void NativeMethod::getVersion(Done<std::string> done) {
  invoke("getVersion", Value(), textReply("getVersion", std::move(done)));
}

void NativeMethod::getBuildVersion(Done<std::string> done) {
  // Off macOS done runs at once with a fixed text, even while no channel is attached.
  if (!Global::instance().isMacOS()) {
    if (done) done(std::string("2110121025"));
    return;
  }
  invoke("getBuildVersion", Value(), textReply("getBuildVersion", std::move(done)));
}

std::string NativeMethod::serialNumber() {
  // An empty stored text counts as none, so a new number is made and stored in its place.
  if (auto stored = getString("serialNumber"); stored && !stored->empty()) return *stored;
  // Made once per installation: the time of the first run in milliseconds.
  const std::string made = std::to_string(QDateTime::currentMSecsSinceEpoch());
  setString("serialNumber", made);
  return made;
}

std::optional<std::string> NativeMethod::getString(const std::string& key) {
  // Without a store a read looks like a missing key, and setString reports false.
  if (auto* store = StorageManager::sharedPreferences()) return store->getString(key);
  return std::nullopt;
}

void NativeMethod::setString(const std::string& key, const std::string& value,
                             std::function<void(bool)> done) {
  if (auto* store = StorageManager::sharedPreferences()) {
    store->setString(key, value, std::move(done));
  } else if (done) {
    done(false);
  }
}

void NativeMethod::cpuTemper(Done<double> done) {
  invoke("cpuTemper", Value(), [done = std::move(done)](const MethodReply& reply) {
    LogUtil::v("cpuTemper " + describe(reply));
    std::optional<double> t;
    if (reply.ok()) {
      // A text is trimmed and parsed with a decimal point whatever the system locale: " 45.5 "
      // gives 45.5, while "45 C" fails and leaves nullopt.
      if (auto d = reply.value.get<double>()) {
        t = *d;
      } else if (auto s = reply.value.get<std::string>()) {
        bool ok = false;
        const double parsed = QString::fromStdString(*s).trimmed().toDouble(&ok);
        if (ok) t = parsed;
      }
    }
    if (done) done(t);
  });
}

void NativeMethod::getConnectedBleName(Done<std::string> done) {
  invoke("getConnectedBleName", Value(), textReply("getConnectedBleName", std::move(done)));
}

void NativeMethod::getRssi(Done<int> done) {
  invoke("getRssi", Value(), [done = std::move(done)](const MethodReply& reply) {
    std::optional<int> rssi;
    if (reply.ok()) {
      if (auto i = integerOf(reply.value)) rssi = static_cast<int>(*i);
    }
    if (done) done(rssi);
  });
}

void NativeMethod::scan() { invoke("scan", Value(), {}); }

void NativeMethod::connect(const std::string& name, std::function<void(bool)> done) {
  // Cleared before the call goes out, so it is empty also when the connection then fails.
  Global::instance().cmdCount.clear();
  invoke("connect", Value(engine::ValueMap{{"name", Value(name)}}), okReply(std::move(done)));
}

void NativeMethod::disConnect(std::function<void(bool)> done) {
  LogUtil::print("disconnect...");
  invoke("disconnect", Value(), okReply(std::move(done)));
}

void NativeMethod::cmd(const std::string& hex, std::function<void(bool)> done,
                       const char* foldedLog) {
  // The folded form counts identical repeats instead of printing them, which keeps a command that
  // is sent again and again from filling the log.
  if (foldedLog) {
    LogUtil::infoFolded(foldedLog, "cmd " + hex);
  } else {
    LogUtil::info("cmd " + hex);
  }
  invoke("cmd", Value(engine::ValueMap{{"hex", Value(hex)}}),
         [hex, done = std::move(done)](const MethodReply& reply) {
           // A success reply is not enough: its value must be a bool and true. A null or false
           // value publishes CommandFailed.
           const auto* written = reply.ok() ? reply.value.get<bool>() : nullptr;
           const bool ok = written && *written;
           // The signal is published before done runs. Without a channel, CommandFailed goes out
           // before cmd itself returns.
           if (ok) {
             ControlSignals::instance().commandWritten.publish(CommandWritten{hex});
           } else {
             ControlSignals::instance().commandFailed.publish(CommandFailed{hex});
           }
           if (done) done(ok);
         });
}

}  // namespace polarune::app
