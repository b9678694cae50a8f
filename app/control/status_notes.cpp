/*
 * Holds the notes in a vector searched by key, which keeps their order, and publishes changed
 * after the vector has been altered, so a listener that reads notes() sees the new state.
 */
#include "control/status_notes.h"

#include <algorithm>

namespace polarune::app {

StatusNotes& StatusNotes::instance() {
  static StatusNotes notes;
  return notes;
}

void StatusNotes::set(const std::string& key, StatusNote note) {
  auto it =
      std::find_if(notes_.begin(), notes_.end(), [&](const auto& n) { return n.first == key; });
  if (it == notes_.end()) {
    notes_.emplace_back(key, std::move(note));
  } else if (it->second == note) {
    return;
  } else {
    // Replaced in place, so an updated note keeps its position among the others.
    it->second = std::move(note);
  }
  changed.publish(0);
}

void StatusNotes::clear(const std::string& key) {
  if (std::erase_if(notes_, [&](const auto& n) { return n.first == key; }) > 0) changed.publish(0);
}

void StatusNotes::clearAll() {
  if (notes_.empty()) return;
  notes_.clear();
  changed.publish(0);
}

bool StatusNotes::hasAlert() const {
  return std::any_of(notes_.begin(), notes_.end(),
                     [](const auto& n) { return n.second.kind == StatusNote::Kind::Alert; });
}

}  // namespace polarune::app
