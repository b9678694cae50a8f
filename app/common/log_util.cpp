#include "common/log_util.h"

#include <cstdio>
#include <string>

namespace polarune::app {

namespace {
void writeLine(std::string_view a, std::string_view b, std::string_view c) {
  std::string line;
  line.reserve(a.size() + b.size() + c.size() + 1);
  line.append(a).append(b).append(c).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}
}  // namespace

void LogUtil::info(std::string_view message) { writeLine(TAG, "  info  ", message); }

void LogUtil::v(std::string_view message) {
  if (debuggable) writeLine(TAG, "  v  ", message);
}

void LogUtil::print(std::string_view line) { writeLine(line, {}, {}); }

}  // namespace polarune::app
