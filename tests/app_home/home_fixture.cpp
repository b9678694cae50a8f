#include "home_fixture.h"

#include "common/my_localizations.h"
#include "components/dialogs.h"
#include "control/controller.h"
#include "screens/my_home_page.h"

#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

namespace polarune::app {

using engine::MethodCall;
using engine::Value;
using engine::ValueList;
using engine::ValueMap;
using Answer = test::StandInBridge::Answer;

void HomeTest::SetUp() {
  sandbox_.emplace();
  ASSERT_TRUE(sandbox_->ready());
  DialogSeam::setPresetReply(DialogSeam::Reply::Confirm);
  DialogSeam::clearShown();
  ControlClock::setCurrent(&clock);
  // No account server: banner requests fail at once and change nothing.
  NativeMethod::instance().setString("KServerUrl", "http://127.0.0.1:9");

  // Worked out at each call, so a test can change the temperature midway.
  bridge_.answerWith("cpuTemper", [this](const MethodCall&) {
    std::lock_guard lock(mutex_);
    return Answer{Value(cpuTemperature)};
  });
  bridge_.answerWith("getConnectedBleName", [this](const MethodCall&) {
    std::lock_guard lock(mutex_);
    return Answer{Value(connectedName)};
  });
  bridge_.answer("cmd", Value(true));
  bridge_.answerOthers(Value());
  NativeMethod::instance().attach(engine.uiMessenger());

  window = std::make_unique<QWidget>();
  window->resize(840, 720);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
}

void HomeTest::TearDown() {
  // The screens go first, while the bridge and the clock they use are still in place. Deleting the
  // page does not stop the controller, so that is done separately, and the pump delivers what is
  // left before the bridge is detached.
  window.reset();
  Controller::instance().stop();
  pump();
  NativeMethod::instance().detach();
  ControlClock::setCurrent(nullptr);
  DialogSeam::setPresetReply(std::nullopt);
  sandbox_.reset();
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
    // A round takes a waiting call to the bridge and then its reply to the UI side. A call made by
    // that reply's handler needs the next round.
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
  bridge_.callApp(method, arguments);
  pump();
}

void HomeTest::sendScanResult(const std::vector<std::pair<std::string, std::string>>& devices) {
  ValueMap map;
  // Keyed by id, so two devices may share a name.
  for (const auto& [id, name] : devices) map.emplace(id, ValueMap{{"name", Value(name)}});
  bridgeCalls("scanResult", Value(std::move(map)));
}

void HomeTest::sendConnected(const std::string& name) {
  {
    // The lock ends before bridgeCalls: its pump may run the getConnectedBleName answer, which
    // takes the same mutex on another thread and would wait forever.
    std::lock_guard lock(mutex_);
    connectedName = name;
  }
  bridgeCalls("connected", Value(ValueMap{{"name", Value(name)}}));
}

void HomeTest::setConnectedName(const std::string& name) {
  std::lock_guard lock(mutex_);
  connectedName = name;
}

void HomeTest::sendStatusFrame() {
  // Kind 192: a third-generation cooler in automatic mode.
  ValueList frame;
  const int bytes[20] = {192, 0, 3, 4, 30, 31, 26, 33, 40, 0, 0, 0, 50, 0, 60, 0, 0, 0, 0, 0};
  for (int b : bytes) frame.emplace_back(static_cast<std::int32_t>(b));
  bridgeCalls("bleReceive", Value(std::move(frame)));
}

void HomeTest::stamp() {
  for (const MethodCall& call : bridge_.takeCalls()) {
    std::string argument;
    if (call.method == "connect") argument = test::textArgument(call, "name").value_or("");
    if (call.method == "cmd") argument = test::textArgument(call, "hex").value_or("");
    calls_.push_back(BridgeCall{call.method, std::move(argument), clock.elapsed()});
  }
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
  // Takes over calls still held by the bridge first, or they would turn up in the next calls().
  stamp();
  calls_.clear();
}

}  // namespace polarune::app
