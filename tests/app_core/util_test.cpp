/*
 * Table-driven checks of three text helpers: mode names, hex digits and version strings.
 * `getModeName(fan)` works on the record it is given, while the forms without an argument read the
 * shared one in `Global`. Tests of those forms reset that record first, so nothing set earlier
 * leaks in.
 */
#include "common/util.h"

#include <gtest/gtest.h>

#include "common/global.h"

namespace polarune::app {
namespace {

TEST(UtilTest, GetModeName) {
  struct Case {
    int version, mode, lastMode;
    const char* key;
  };
  // The same mode number reads differently by version: mode 1 is 娱乐模式 for version 0 but 文档模式 for
  // version 1.
  const Case cases[] = {
      {0, -1, 2, "设备未连接"}, {5, -1, 4, "设备未连接"},  // no cooler data, whatever lastMode
      {0, 0, 0, "文档模式"},    {0, 1, 1, "娱乐模式"},     {0, 2, 2, "专家模式"},
      {0, 3, 3, "自动模式"},    {0, 4, 4, "设备未连接"},   {0, 0, -1, "设备未连接"},
      {1, 0, 0, "未连接状态"},  {1, 1, 1, "文档模式"},     {2, 2, 2, "娱乐模式"},
      {3, 3, 3, "专家模式"},    {4, 4, 4, "自动模式"},     {5, 5, 5, "自荐"},
      {6, 6, 6, "debug"},       {7, 7, 7, "冷却"},         {7, 8, 8, "待机"},
      {7, 9, 9, "夜间"},        {7, 10, 10, "设备未连接"}, {7, 0, -3, "设备未连接"},
  };
  for (const auto& c : cases) {
    Fan fan;
    fan.version = c.version;
    fan.mode = c.mode;
    fan.lastMode = c.lastMode;
    SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.mode) + "/" +
                 std::to_string(c.lastMode));
    EXPECT_EQ(Util::getModeName(fan), c.key);
  }
  Global::instance().reset();
  EXPECT_EQ(Util::getModeName(), "设备未连接");  // a fresh status record
}

TEST(UtilTest, IntToHex) {
  // Lower-case digits, padded to two places but not cut there: 5 gives 05 and 256 gives 100.
  const std::pair<long long, const char*> cases[] = {
      {0, "00"}, {5, "05"}, {10, "0a"}, {42, "2a"}, {255, "ff"}, {256, "100"}, {4660, "1234"},
  };
  for (const auto& [n, hex] : cases) EXPECT_EQ(Util::intToHex(n), hex) << n;
}

TEST(UtilTest, GetVersionByHardwareGeneration) {
  struct Case {
    int version;
    std::optional<double> fw1, fw2;
    const char* text;
  };
  // Versions 3 and 5 show `fw1`, 6 and 7 show `fw2`, and 0, 2 and 8 give 1.0 though both are set.
  const Case cases[] = {
      {0, 2.0, 1.7, "1.0"}, {2, 2.0, 1.7, "1.0"}, {3, 2.0, 1.7, "2.0"}, {5, 7.5, 1.7, "7.5"},
      {6, 2.0, 1.7, "1.7"}, {7, 2.0, 3.1, "3.1"}, {8, 2.0, 1.7, "1.0"}, {4, {}, {}, ""},
  };
  for (const auto& c : cases) {
    Global::instance().reset();
    auto& fan = Global::instance().fan;
    fan.version = c.version;
    fan.firmwareVersion1 = c.fw1;
    fan.firmwareVersion2 = c.fw2;
    EXPECT_EQ(Util::getVersion(), c.text) << c.version;
  }
  Global::instance().reset();
}

}  // namespace
}  // namespace polarune::app
