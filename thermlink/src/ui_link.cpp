#include "ui_link.h"

#include <utility>

namespace thermlink {

using polarune::engine::MethodChannel;
using polarune::engine::TaskRunner;
using polarune::engine::Value;

UiLink& UiLink::instance() {
  // Never destroyed: the channel lives until the process ends, and a late call from a thread
  // still finishing at exit must not find the lock gone.
  static UiLink* link = new UiLink;
  return *link;
}

void UiLink::install(std::unique_ptr<MethodChannel> channel, TaskRunner* platformRunner) {
  std::unique_ptr<MethodChannel> old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(channel_, std::move(channel));
    runner_ = platformRunner;
    ++generation_;
  }
  // `old` is destroyed here, after the new channel has taken its place and outside the lock.
}

void UiLink::post(std::string method, Value arguments) {
  // Posting under the lock keeps the queue order equal to the order of the calls. The lock is
  // shared: the platform thread this wakes takes it at once to send, and must not sleep on it.
  std::shared_lock lock(mutex_);
  if (runner_ == nullptr || channel_ == nullptr) return;
  runner_->post(
      [this, generation = generation_, method = std::move(method),
       arguments = std::move(arguments)] { sendIfCurrent(generation, method, arguments); });
}

void UiLink::sendNow(const std::string& method, const Value& arguments) {
  std::shared_lock lock(mutex_);
  if (runner_ == nullptr || channel_ == nullptr) return;
  channel_->invokeMethod(method, arguments);
}

void UiLink::sendIfCurrent(std::uint64_t generation, const std::string& method,
                           const Value& arguments) {
  std::shared_lock lock(mutex_);
  if (generation != generation_ || channel_ == nullptr) return;
  channel_->invokeMethod(method, arguments);
}

void UiLink::detach(TaskRunner* platformRunner) {
  std::lock_guard lock(mutex_);
  if (runner_ != platformRunner) return;  // a later registration already took over
  runner_ = nullptr;
  ++generation_;
}

}  // namespace thermlink
