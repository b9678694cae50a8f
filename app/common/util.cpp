/*
 * Turns parts of the cooler's status record into text for the screens, and numbers into hex. The
 * mode and version helpers read Global's fan afresh on each call and keep nothing, so a changed
 * record shows at the next call. Mode names come back as the untranslated Chinese keys.
 */
#include "common/util.h"

#include <array>
#include <cstdio>

#include "common/global.h"

namespace polarune::app {

std::string Util::getModeName() { return getModeName(Global::instance().fan); }

// fan.mode only decides whether there is a connection; the name is picked by fan.lastMode. The
// tables are offset by one: lastMode 1 is "娱乐模式" for version 0 but "文档模式" for other versions.
std::string Util::getModeName(const Fan& fan) {
  static const char* const kNotConnected = "设备未连接";
  if (fan.mode == -1) return kNotConnected;
  if (fan.version == 0) {
    static const std::array<const char*, 4> kOld = {"文档模式", "娱乐模式", "专家模式", "自动模式"};
    if (fan.lastMode >= 0 && fan.lastMode < static_cast<int>(kOld.size()))
      return kOld[fan.lastMode];
    return kNotConnected;
  }
  static const std::array<const char*, 10> kNew = {"未连接状态", "文档模式", "娱乐模式", "专家模式",
                                                   "自动模式",   "自荐",     "debug",    "冷却",
                                                   "待机",       "夜间"};
  // A mode number the table does not know reads as not connected rather than failing.
  if (fan.lastMode >= 0 && fan.lastMode < static_cast<int>(kNew.size())) return kNew[fan.lastMode];
  return kNotConnected;
}

std::string Util::intToHex(long long n) {
  // Negative values keep their sign in front of the digits, as a radix conversion would.
  const bool negative = n < 0;
  // Subtracting in unsigned arithmetic also handles the smallest long long, whose positive
  // counterpart does not fit the signed type.
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%llx", magnitude);
  std::string text = negative ? std::string("-") + digits : std::string(digits);
  // 10 becomes "a" and then "0a"; 0 becomes "00".
  if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
  return text;
}

std::string Util::getVersion() {
  const Fan& fan = Global::instance().fan;
  auto oneDecimal = [](const std::optional<double>& v) -> std::string {
    if (!v) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", *v);
    return buf;
  };
  if (fan.version >= 3 && fan.version <= 5) return oneDecimal(fan.firmwareVersion1);
  if (fan.version >= 6 && fan.version <= 7) return oneDecimal(fan.firmwareVersion2);
  return "1.0";
}

}  // namespace polarune::app
