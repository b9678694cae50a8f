/*
 * Writes diagnostic lines to standard output and hands each one to an optional observer, with one
 * mutex covering both.
 */
#include "console.h"

#include <cstdio>
#include <mutex>

namespace thermlink {
namespace {

std::mutex& ConsoleMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& Observer() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

}  // namespace

void PrintLine(std::string_view text) {
  std::lock_guard lock(ConsoleMutex());
  std::string line(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  if (Observer()) {
    line.pop_back();
    // Runs with the console lock held, so the observer must not call PrintLine or
    // SetConsoleObserver itself.
    Observer()(line);
  }
}

void SetConsoleObserver(std::function<void(const std::string& line)> observer) {
  std::lock_guard lock(ConsoleMutex());
  Observer() = std::move(observer);
}

}  // namespace thermlink
