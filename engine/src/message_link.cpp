#include "message_link.h"

#include <exception>

#include "diagnostics.h"
#include "polarune/engine/codec.h"

namespace polarune::engine::detail {
namespace {

Side other(Side side) { return side == Side::Ui ? Side::Native : Side::Ui; }
const char* sideName(Side side) { return side == Side::Ui ? "UI side" : "native side"; }

// Runs one delivery to app or plug-in code; nothing it throws may unwind into the engine's
// threads.
template <class F>
void guarded(Side side, const std::string& channel, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    printDiagnostic(std::string(sideName(side)) + " " + what + " on channel \"" + channel +
                    "\" threw: " + e.what());
  } catch (...) {
    printDiagnostic(std::string(sideName(side)) + " " + what + " on channel \"" + channel +
                    "\" threw");
  }
}

// Hands one message to the receiving side's handler; without one, the sender gets the
// not-implemented envelope.
void receive(const std::shared_ptr<MessageLink>& link, Side receiver, const std::string& channel,
             std::vector<std::uint8_t>& message, const std::shared_ptr<ReplyRoute>& route) {
  auto handler = link->handler(receiver, channel);
  if (!handler) {
    if (route) route->deliver(StandardMethodCodec::instance().encodeNotImplemented());
    return;
  }
  BinaryReply reply;
  if (route) {
    reply = [route](std::optional<std::vector<std::uint8_t>> bytes) {
      route->deliver(std::move(bytes));
    };
  } else {
    reply = [](std::optional<std::vector<std::uint8_t>>) {};
  }
  guarded(receiver, channel, "message handler",
          [&] { (*handler)(std::move(message), std::move(reply)); });
}

}  // namespace

void MessageLink::post(Side side, std::function<void()> task) {
  {
    // Shared: posts from several threads and handler look-ups never wait for one another
    // (a post wakes the receiving thread while it holds the lock, and the receiver's first
    // step is a look-up); only opening a channel and closing wait for them.
    std::shared_lock lock(mutex_);
    if (open_) {
      if (side == Side::Ui) {
        postToUi_(std::move(task));
      } else {
        platform_->post(std::move(task));
      }
      return;
    }
  }
  // A dropped task is destroyed here, outside the lock: it may hold a ReplyRoute that posts.
}

void MessageLink::setHandler(Side side, const std::string& channel, BinaryMessageHandler handler) {
  std::shared_ptr<BinaryMessageHandler> old;
  std::lock_guard lock(mutex_);
  auto& table = handlers_[static_cast<int>(side)];
  auto it = table.find(channel);
  if (it != table.end()) old = std::move(it->second);
  if (!open_ || !handler) {
    if (it != table.end()) table.erase(it);
  } else {
    table[channel] = std::make_shared<BinaryMessageHandler>(std::move(handler));
  }
  // `old` may still be running on the other thread through its own shared_ptr copy.
}

std::shared_ptr<BinaryMessageHandler> MessageLink::handler(Side side, const std::string& channel) {
  std::shared_lock lock(mutex_);
  if (!open_) return nullptr;
  auto& table = handlers_[static_cast<int>(side)];
  auto it = table.find(channel);
  return it == table.end() ? nullptr : it->second;
}

void MessageLink::close() {
  std::map<std::string, std::shared_ptr<BinaryMessageHandler>> released[2];
  std::lock_guard lock(mutex_);
  open_ = false;
  released[0].swap(handlers_[0]);
  released[1].swap(handlers_[1]);
  // The released handlers are destroyed after the lock is gone (declared before it).
}

void ReplyRoute::deliver(std::optional<std::vector<std::uint8_t>> bytes) {
  if (done_.exchange(true)) return;
  if (!target_) return;
  link_->post(sender_, [target = std::move(target_), bytes = std::move(bytes), sender = sender_,
                        channel = channel_]() mutable {
    guarded(sender, channel, "reply callback", [&] { target(std::move(bytes)); });
  });
}

void SideMessenger::send(const std::string& channel, std::vector<std::uint8_t> message,
                         BinaryReply reply) {
  std::shared_ptr<ReplyRoute> route;
  if (reply) route = std::make_shared<ReplyRoute>(link_, side_, channel, std::move(reply));
  const Side receiver = other(side_);
  auto deliver = [link = link_, receiver, channel, message = std::move(message), route]() mutable {
    link->post(receiver, [link, receiver, channel = std::move(channel),
                          message = std::move(message), route = std::move(route)]() mutable {
      receive(link, receiver, channel, message, route);
    });
  };
  // Native-to-UI messages leave from the platform thread: sent at once there, otherwise
  // queued onto it behind what the same thread posted before, so their order holds.
  if (side_ == Side::Native && !link_->onPlatformThread()) {
    link_->post(Side::Native, std::move(deliver));
  } else {
    deliver();
  }
}

void SideMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler) {
  link_->setHandler(side_, channel, std::move(handler));
}

}  // namespace polarune::engine::detail
