#pragma once
// The stand-in for the bridge's native side on a real headless engine (the radio cannot run
// in a test): it records every call the app makes, on the platform thread as the real plug-in
// sees them, answers from a table of replies, and calls the app's incoming methods.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "polarune/engine/headless_engine.h"
#include "polarune/engine/method_call.h"
#include "polarune/engine/method_channel.h"

namespace polarune::test {

class StandInBridge {
 public:
  // How a method is answered: with a value, with an error, as a method the plug-in does not
  // know, or not at all (the result is released unanswered).
  struct Answer {
    enum class Kind { Value, Error, NotImplemented, NoReply };
    engine::Value value;
    Kind kind = Kind::Value;
  };
  // Works out an answer from the call; runs on the platform thread.
  using Answering = std::function<Answer(const engine::MethodCall& call)>;

  // Opens `channel` on the engine's native side; a method with no answer in the table is
  // answered as not implemented.
  explicit StandInBridge(engine::HeadlessEngine& engine, const std::string& channel = "local");
  ~StandInBridge();
  StandInBridge(const StandInBridge&) = delete;
  StandInBridge& operator=(const StandInBridge&) = delete;

  void answer(const std::string& method, engine::Value value);
  void answerWith(const std::string& method, Answering answering);
  void fail(const std::string& method);
  void leaveUnanswered(const std::string& method);
  // The answer of every method the table does not name (unset: not implemented).
  void answerOthers(engine::Value value);
  // The bridge's usual answers for the start-up queries.
  void answerStartUp(const std::string& platform = "Linux 6.1");

  // Every call so far, after the calls already posted to the platform thread were handled.
  std::vector<engine::MethodCall> calls();
  std::vector<std::string> callNames();
  void clearCalls();
  // The calls handled so far, forgotten here once taken; a call still on its way across is
  // not waited for.
  std::vector<engine::MethodCall> takeCalls();

  // Calls the app from the platform thread, as the plug-in does.
  void callApp(const std::string& method, engine::Value arguments);

 private:
  Answer answerTo(const engine::MethodCall& call);

  engine::HeadlessEngine& engine_;
  std::unique_ptr<engine::MethodChannel> channel_;
  std::mutex mutex_;
  std::vector<engine::MethodCall> calls_;
  std::map<std::string, Answering> answers_;
  std::optional<engine::Value> otherAnswer_;
};

// The text under `key` in a call's argument map; nullopt when there is none.
std::optional<std::string> textArgument(const engine::MethodCall& call, const std::string& key);

}  // namespace polarune::test
