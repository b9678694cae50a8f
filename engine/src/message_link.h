#pragma once
// What the two messengers of one engine share: the handler tables of both sides and the
// way onto each side's thread. Replies and tasks hold it by shared_ptr, so a reply released
// late (even after the engine is gone) finds it closed instead of dangling.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "platform_thread.h"
#include "polarune/engine/binary_messenger.h"
#include "polarune/engine/engine_core.h"

namespace polarune::engine::detail {

enum class Side { Ui, Native };

class MessageLink {
 public:
  MessageLink(EngineCore::UiPoster postToUi, PlatformThread* platform)
      : postToUi_(std::move(postToUi)), platform_(platform) {}

  // Queues `task` on the thread of `side`; dropped once the link is closed. The UI poster is
  // called under the link's lock, so it must queue the task, never run or destroy it.
  void post(Side side, std::function<void()> task);
  bool onPlatformThread() const { return platform_->runsTasksOnCurrentThread(); }

  void setHandler(Side side, const std::string& channel, BinaryMessageHandler handler);
  std::shared_ptr<BinaryMessageHandler> handler(Side side, const std::string& channel);

  // Stops all traffic and releases the handlers. Idempotent.
  void close();

 private:
  std::shared_mutex mutex_;
  bool open_ = true;
  EngineCore::UiPoster postToUi_;
  PlatformThread* platform_;
  std::map<std::string, std::shared_ptr<BinaryMessageHandler>> handlers_[2];
};

// Completes one message's reply exactly once, on the sending side's thread. Released without
// an answer, it completes with nullopt, so the sender's callback always runs once.
class ReplyRoute {
 public:
  ReplyRoute(std::shared_ptr<MessageLink> link, Side sender, std::string channel,
             BinaryReply target)
      : link_(std::move(link)),
        sender_(sender),
        channel_(std::move(channel)),
        target_(std::move(target)) {}
  ~ReplyRoute() { deliver(std::nullopt); }
  ReplyRoute(const ReplyRoute&) = delete;
  ReplyRoute& operator=(const ReplyRoute&) = delete;

  void deliver(std::optional<std::vector<std::uint8_t>> bytes);

 private:
  std::shared_ptr<MessageLink> link_;
  Side sender_;
  std::string channel_;
  BinaryReply target_;
  std::atomic<bool> done_{false};
};

// One side's messenger: sends to the other side, installs this side's handlers.
class SideMessenger final : public BinaryMessenger {
 public:
  SideMessenger(std::shared_ptr<MessageLink> link, Side side)
      : link_(std::move(link)), side_(side) {}

  void send(const std::string& channel, std::vector<std::uint8_t> message,
            BinaryReply reply) override;
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

 private:
  std::shared_ptr<MessageLink> link_;
  Side side_;
};

}  // namespace polarune::engine::detail
