/*
 * Collects notices in one process-wide list until they are taken. Taking swaps the list with an
 * empty one, so a second take returns only what was added since the first.
 */
#include "common/startup_notices.h"

namespace polarune::app {

namespace {

std::vector<std::pair<std::string, std::string>>& pending() {
  static auto* notices = new std::vector<std::pair<std::string, std::string>>();
  return *notices;
}

}  // namespace

void StartupNotices::add(std::string key, std::string argument) {
  pending().emplace_back(std::move(key), std::move(argument));
}

std::vector<std::pair<std::string, std::string>> StartupNotices::take() {
  std::vector<std::pair<std::string, std::string>> out;
  out.swap(pending());
  return out;
}

}  // namespace polarune::app
