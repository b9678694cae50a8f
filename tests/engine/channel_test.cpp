// Calls both ways through a real HeadlessEngine: a real platform thread, the UI side pumped
// by the test thread.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "polarune/engine/headless_engine.h"
#include "polarune/engine/method_channel.h"
#include "polarune/engine/ui_method_channel.h"

namespace polarune::engine {
namespace {

using Kind = MethodReply::Kind;

// Holds the engine and the UI end of the channel "local"; each test creates the native end under
// the same name. UI handlers and reply callbacks run only while the test thread pumps the queue,
// so the local variables they change need no lock.
class ChannelTest : public ::testing::Test {
 protected:
  BinaryMessenger* native() {
    return PolarunePluginRegistrarGetMessenger(engine.registrarFor("Test"));
  }
  // Calls `method` from the UI side and pumps the UI queue until the reply arrives.
  std::optional<MethodReply> call(const std::string& method, const Value& args = {}) {
    // Stays empty if pumping stops before a reply came, which lets the caller tell a missing reply
    // from one of kind NoReply.
    std::optional<MethodReply> reply;
    ui.invokeMethod(method, args, [&](const MethodReply& r) { reply = r; });
    engine.runUiTasksUntil([&] { return reply.has_value(); });
    return reply;
  }

  // Declared before `ui`, which is built from its messenger, so the engine is created first and
  // destroyed last.
  HeadlessEngine engine;
  UiMethodChannel ui{engine.uiMessenger(), "local"};
};

TEST_F(ChannelTest, EveryKindOfAnswerReachesTheUiSide) {
  MethodChannel channel(native(), "local");
  // Written on the platform thread and read on the test thread, hence atomic. It only ever changes
  // to false, so one call on a wrong thread is remembered to the end.
  std::atomic<bool> handledOnPlatformThread{true};
  TaskRunner* platform = engine.platformTaskRunner();
  // A method name that matches no branch leaves `result` unanswered when the handler returns; the
  // last case below relies on this.
  channel.setMethodCallHandler([&](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    if (!platform->runsTasksOnCurrentThread()) handledOnPlatformThread = false;
    if (call.method == "echo") result->success(call.arguments);
    if (call.method == "fail") result->error("E1", "broken", Value(7));
    if (call.method == "unknown") result->notImplemented();
    if (call.method == "twice") {
      result->success(Value(1));
      result->success(Value(2));  // ignored: a result answers once
      result->error("late", "ignored");
    }
    // Destroying the result without an answer must still complete the call, as NoReply, or the UI
    // side would wait for ever.
    if (call.method == "silent") result.reset();
    if (call.method == "keep") {
      // Answered later from another thread, after the handler returned.
      std::thread([r = std::move(result)] { r->success(Value("later")); }).detach();
    }
    // The exception leaves the handler with the result unanswered; the caller is expected to see
    // NoReply and not an error.
    if (call.method == "throw") throw std::runtime_error("handler failure");
  });

  struct Case {
    std::string method;
    Value args;
    Kind kind;
    Value value;
  };
  // An Error reply carries its content in separate fields, so its `value` is expected to be empty.
  const std::vector<Case> cases = {
      {"echo", Value(ValueMap{{"hex", Value("8400")}}), Kind::Success,
       Value(ValueMap{{"hex", Value("8400")}})},
      {"fail", {}, Kind::Error, {}},
      {"unknown", {}, Kind::NotImplemented, {}},
      {"twice", {}, Kind::Success, Value(1)},
      {"silent", {}, Kind::NoReply, {}},
      {"keep", {}, Kind::Success, Value("later")},
      {"throw", {}, Kind::NoReply, {}},
      {"none of the above", {}, Kind::NoReply, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto reply = call(c.method, c.args);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->kind, c.kind);
    EXPECT_EQ(reply->value, c.value);
  }
  // A second call, because the table compares only kind and value.
  auto error = call("fail");
  EXPECT_EQ(error->errorCode, "E1");
  EXPECT_EQ(error->errorMessage, "broken");
  EXPECT_EQ(error->errorDetails, Value(7));
  EXPECT_TRUE(handledOnPlatformThread);
  // After a throwing handler the channel still serves calls.
  EXPECT_EQ(call("echo", Value(3))->value, Value(3));
}

TEST_F(ChannelTest, ChannelWithoutNativeHandlerAnswersNotImplemented) {
  EXPECT_EQ(call("getVersion")->kind, Kind::NotImplemented);
  MethodChannel channel(native(), "local");
  channel.setMethodCallHandler(
      [](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(Value("1.0.0")); });
  EXPECT_EQ(call("getVersion")->kind, Kind::Success);
  // An empty handler takes the registration back, although the channel object still exists.
  channel.setMethodCallHandler({});
  EXPECT_EQ(call("getVersion")->kind, Kind::NotImplemented);
}

TEST_F(ChannelTest, UnansweredReplyReleasesWhatTheCallHeld) {
  MethodChannel channel(native(), "local");
  // The unnamed result is destroyed as the handler returns, so this call ends without an answer.
  channel.setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult>) {});
  auto held = std::make_shared<int>(0);
  std::optional<MethodReply> reply;
  // The callback holds its own copy of the shared pointer. Once the test lets go of its copy,
  // `watch` expires only when the last copy of the callback is gone.
  ui.invokeMethod("getVersion", {}, [&, held](const MethodReply& r) { reply = r; });
  std::weak_ptr<int> watch = held;
  held.reset();
  ASSERT_TRUE(engine.runUiTasksUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, Kind::NoReply);
  // The reply being seen does not prove that tasks on either side have released the callback, so
  // both queues are emptied before the check.
  engine.drainPlatformThread();
  engine.runPendingUiTasks();
  EXPECT_TRUE(watch.expired());
}

TEST_F(ChannelTest, NativeCallsFromManyThreadsArriveInOrderPerThread) {
  MethodChannel channel(native(), "local");
  std::vector<std::pair<int, int>> received;
  // Runs on the test thread during pumping, which starts after the workers are joined; all 800
  // calls are therefore waiting before the first is handled.
  ui.setMethodCallHandler([&](const MethodCall& call) {
    const auto& list = *call.arguments.get<ValueList>();
    received.emplace_back(*list[0].get<std::int32_t>(), *list[1].get<std::int32_t>());
    return MethodReply::success(Value("ignored"));
  });
  constexpr int kThreads = 4, kCalls = 200;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i)
        channel.invokeMethod("bleReceive", Value(ValueList{Value(t), Value(i)}));
    });
  }
  for (auto& w : workers) w.join();
  ASSERT_TRUE(engine.runUiTasksUntil([&] { return received.size() == kThreads * kCalls; }));
  // `next[t]` is the call number expected from thread t. Calls of different threads may interleave
  // freely, as in (0,0), (1,0), (0,1), but a lost, repeated or swapped call within one thread
  // breaks its count.
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : received) EXPECT_EQ(i, next[t]++) << "thread " << t;
}

TEST_F(ChannelTest, CallFromPlatformThreadPrecedesTheReplySentAfterIt) {
  MethodChannel channel(native(), "local");
  channel.setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> result) {
    // Sent from inside the handler, before the answer. The UI side must see the two in this order,
    // so that the event is handled before the caller continues.
    channel.invokeMethod("disConnected", Value(""));
    result->success(Value(""));
  });
  std::vector<std::string> events;
  ui.setMethodCallHandler([&](const MethodCall& call) {
    events.push_back(call.method);
    return MethodReply::noReply();
  });
  ui.invokeMethod("disconnect", {}, [&](const MethodReply&) { events.push_back("reply"); });
  // Waits only for the number of events; the comparison below checks their order.
  ASSERT_TRUE(engine.runUiTasksUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"disConnected", "reply"}));
}

TEST_F(ChannelTest, UiSideAnswersReachTheNativeCaller) {
  MethodChannel channel(native(), "local");
  ui.setMethodCallHandler([](const MethodCall& call) -> MethodReply {
    if (call.method == "add") {
      const auto& l = *call.arguments.get<ValueList>();
      return MethodReply::success(Value(*l[0].get<std::int32_t>() + *l[1].get<std::int32_t>()));
    }
    if (call.method == "throw") throw std::logic_error("ui failure");
    return MethodReply::notImplemented();
  });
  std::vector<MethodReply> replies;
  std::atomic<int> count{0};
  // Posted so that the native calls start on the platform thread, while the UI handler answers
  // them on the test thread.
  engine.platformTaskRunner()->post([&] {
    for (const char* m : {"add", "other", "throw"}) {
      channel.invokeMethod(m, Value(ValueList{Value(2), Value(3)}), [&](const MethodReply& r) {
        replies.push_back(r);  // runs on the platform thread, one at a time
        // Counted after the push, so once the test thread reads 3 from the atomic, all three
        // entries are complete and visible to it.
        ++count;
      });
    }
  });
  ASSERT_TRUE(engine.runUiTasksUntil([&] {
    // Each check lets the platform thread finish its queued work, first sending the calls and
    // later taking the replies, while the pump serves the UI side between checks.
    engine.drainPlatformThread();
    return count == 3;
  }));
  ASSERT_EQ(replies.size(), 3u);
  // 2 + 3 from the arguments; the replies are expected in the order of the calls.
  EXPECT_EQ(replies[0].value, Value(5));
  EXPECT_EQ(replies[1].kind, Kind::NotImplemented);
  EXPECT_EQ(replies[2].kind, Kind::NoReply);
}

TEST(RawMessengerTest, MalformedBytesAreDroppedAndTheCallerIsNotLeftWaiting) {
  HeadlessEngine engine;
  BinaryMessenger* native = PolarunePluginRegistrarGetMessenger(engine.registrarFor("Test"));
  // A native handler that answers with garbage instead of a reply envelope.
  native->setMessageHandler("raw", [](std::vector<std::uint8_t>, BinaryReply reply) {
    reply(std::vector<std::uint8_t>{0x00, 0x07, 0x05, 'a'});
  });
  UiMethodChannel ui(engine.uiMessenger(), "raw");
  std::optional<MethodReply> reply;
  // Starts before the first malformed message, since both log lines are looked for in the captured
  // text.
  testing::internal::CaptureStdout();
  ui.invokeMethod("anything", {}, [&](const MethodReply& r) { reply = r; });
  ASSERT_TRUE(engine.runUiTasksUntil([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->kind, Kind::NoReply);

  // A malformed call from the native side: the UI handler never runs.
  bool uiHandlerRan = false;
  UiMethodChannel uiLocal(engine.uiMessenger(), "local");
  uiLocal.setMethodCallHandler([&](const MethodCall&) {
    uiHandlerRan = true;
    return MethodReply::success({});
  });
  // The outer optional tells whether the callback ran, the inner one whether it was given any
  // bytes. A dropped call must set the outer and leave the inner empty.
  std::optional<std::optional<std::vector<std::uint8_t>>> answer;
  engine.platformTaskRunner()->post([&] {
    // Sends raw bytes past MethodChannel, which would have encoded a well-formed call.
    native->send("local", {0x07, 0x03, 'a', 'b'},
                 [&](std::optional<std::vector<std::uint8_t>> bytes) { answer = bytes; });
  });
  engine.runUiTasksUntil([&] {
    engine.drainPlatformThread();
    return answer.has_value();
  });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(uiHandlerRan);
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());  // nothing crossed back
  EXPECT_NE(out.find("malformed reply dropped"), std::string::npos) << out;
  EXPECT_NE(out.find("malformed call dropped"), std::string::npos) << out;
}

}  // namespace
}  // namespace polarune::engine
