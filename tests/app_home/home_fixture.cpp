#include "home_fixture.h"

#include "common/my_localizations.h"
#include "common/storage_manager.h"
#include "components/dialogs.h"
#include "control/controller.h"
#include "screens/my_home_page.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

namespace polarune::app {

using engine::MethodCall;
using engine::MethodResult;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;

namespace {

std::string textArgument(const MethodCall& call, const char* key) {
  const auto* args = call.arguments.get<ValueMap>();
  if (!args) return {};
  auto it = args->find(key);
  if (it == args->end() || !it->second.is<std::string>()) return {};
  return *it->second.get<std::string>();
}

}  // namespace

HomeTest::HomeTest()
    : bridge_(PolarunePluginRegistrarGetMessenger(engine.registrarFor("bridge")), "local") {}

void HomeTest::SetUp() {
  global.reset();
  MyLocalizations::instance().clear();
  DialogSeam::setPresetReply(DialogSeam::Reply::Confirm);
  DialogSeam::clearShown();
  ControlClock::setCurrent(&clock);

  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  StorageManager::close();
  bool open = false;
  StorageOptions options;
  options.iniPath = dir_->filePath("polarune.ini").toStdString();
  options.useKeyring = false;
  StorageManager::init([&open] { open = true; }, options);
  ASSERT_TRUE(QTest::qWaitFor([&] { return open; }, 30000));
  // No account server: banner requests fail at once and change nothing.
  NativeMethod::instance().setString("KServerUrl", "http://127.0.0.1:9");

  bridge_.setMethodCallHandler(
      [this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        BridgeCall seen{call.method, {}, {}};
        if (call.method == "connect") seen.argument = textArgument(call, "name");
        if (call.method == "cmd") seen.argument = textArgument(call, "hex");
        {
          std::lock_guard lock(mutex_);
          unstamped_.push_back(seen);
        }
        if (call.method == "cpuTemper") {
          std::lock_guard lock(mutex_);
          result->success(Value(cpuTemperature));
        } else if (call.method == "getConnectedBleName") {
          std::lock_guard lock(mutex_);
          result->success(Value(connectedName));
        } else if (call.method == "cmd") {
          result->success(Value(true));
        } else {
          result->success();
        }
      });
  NativeMethod::instance().attach(engine.uiMessenger());

  window = std::make_unique<QWidget>();
  window->resize(840, 720);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
}

void HomeTest::TearDown() {
  window.reset();
  Controller::instance().stop();
  pump();
  NativeMethod::instance().detach();
  ControlClock::setCurrent(nullptr);
  DialogSeam::setPresetReply(std::nullopt);
  MyLocalizations::instance().clear();
  StorageManager::close();
  global.reset();
}

void HomeTest::placeAndShow(QWidget* screen) {
  // As in the program: the control starts before the home page appears.
  if (qobject_cast<MyHomePage*>(screen)) Controller::instance().start();
  window->layout()->addWidget(screen);
  window->show();
  pump();
}

void HomeTest::pump() {
  // A reply's handler may make further calls: a few rounds settle everything in flight.
  for (int round = 0; round < 4; ++round) {
    engine.drainPlatformThread();
    engine.runPendingUiTasks();
  }
  QCoreApplication::processEvents();
  stamp();
}

void HomeTest::advance(std::chrono::milliseconds span) {
  clock.advance(span, [this] { pump(); });
  pump();
}

void HomeTest::bridgeCalls(const std::string& method, const Value& arguments) {
  engine.platformTaskRunner()->post(
      [this, method, arguments] { bridge_.invokeMethod(method, arguments); });
  pump();
}

void HomeTest::sendScanResult(const std::vector<std::pair<std::string, std::string>>& devices) {
  ValueMap map;
  for (const auto& [id, name] : devices) map.emplace(id, ValueMap{{"name", Value(name)}});
  bridgeCalls("scanResult", Value(std::move(map)));
}

void HomeTest::sendConnected(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    connectedName = name;
  }
  bridgeCalls("connected", Value(ValueMap{{"name", Value(name)}}));
}

void HomeTest::sendStatusFrame() {
  // Kind 192: a third-generation cooler in automatic mode.
  ValueList frame;
  const int bytes[20] = {192, 0, 3, 4, 30, 31, 26, 33, 40, 0, 0, 0, 50, 0, 60, 0, 0, 0, 0, 0};
  for (int b : bytes) frame.emplace_back(static_cast<std::int32_t>(b));
  bridgeCalls("bleReceive", Value(std::move(frame)));
}

void HomeTest::stamp() {
  std::lock_guard lock(mutex_);
  for (BridgeCall& c : unstamped_) {
    c.at = clock.elapsed();
    calls_.push_back(c);
  }
  unstamped_.clear();
}

std::vector<BridgeCall> HomeTest::calls(const std::string& method) {
  stamp();
  std::vector<BridgeCall> out;
  for (const BridgeCall& c : calls_) {
    if (method.empty() || c.method == method) out.push_back(c);
  }
  return out;
}

void HomeTest::forgetCalls() {
  stamp();
  calls_.clear();
}

}  // namespace polarune::app
