#pragma once
// The desktop's event sound for an alert, through libcanberra (the freedesktop sound theme:
// "dialog-warning" on a raise, "dialog-information" on a recovery). The library is loaded and
// the context made at the first sound, so a program whose rules never sound pays nothing for
// them. Without a sound
// server (or theme) one line says so, again only after a sound played in between; the alert
// goes on as it would without a sound.
#include <functional>
#include <memory>
#include <string>

struct ca_context;

namespace polarune::app {

class AlertSound {
 public:
  // Plays the event sound `eventId`; false with `error` set when it cannot.
  using Player = std::function<bool(const std::string& eventId, std::string* error)>;

  // Tests pass a stand-in player; none (the default) plays through libcanberra.
  explicit AlertSound(Player player = {});
  ~AlertSound();
  AlertSound(const AlertSound&) = delete;
  AlertSound& operator=(const AlertSound&) = delete;

  bool play(const std::string& eventId);

 private:
  struct Canberra;
  bool playWithCanberra(const std::string& eventId, std::string* error);

  Player player_;
  std::unique_ptr<Canberra> canberra_;  // loaded at the first sound
  ca_context* context_ = nullptr;
  bool reportedFailure_ = false;
};

}  // namespace polarune::app
