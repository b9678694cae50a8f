#pragma once

// Short lines other parts want shown wherever the program is seen at a glance (the tray
// icon's tooltip and look): an active alert, the settings the cooler holds, ... Each part
// owns one key and sets or clears its note; the views redraw on `changed`. Widget-free.
//
//   StatusNotes::instance().set("alerts", {"CPU 95 °C", StatusNote::Kind::Alert});
//   StatusNotes::instance().clear("alerts");

#include "common/subscription.h"

#include <string>
#include <utility>
#include <vector>

namespace polarune::app {

struct StatusNote {
  enum class Kind { Info, Alert };  // an alert gives the tray icon its alert look
  std::string text;                 // already translated, one line
  Kind kind = Kind::Info;
  bool operator==(const StatusNote&) const = default;
};

class StatusNotes {
 public:
  static StatusNotes& instance();

  // Sets the note of `key` (shown in the order the keys were first set); `changed` runs only
  // when something changed.
  void set(const std::string& key, StatusNote note);
  void clear(const std::string& key);
  void clearAll();

  const std::vector<std::pair<std::string, StatusNote>>& notes() const { return notes_; }
  bool hasAlert() const;

  Broadcast<int> changed;

 private:
  std::vector<std::pair<std::string, StatusNote>> notes_;
};

}  // namespace polarune::app
