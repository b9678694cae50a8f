#include <gtest/gtest.h>

#include <optional>

#include "bluez_uuid.h"

namespace polarune::wchble::bluez {
namespace {

struct Case {
  const char* text;
  std::optional<std::uint16_t> expected;
};

TEST(BluezUuid, OnlyBaseUuidsHaveA16BitForm) {
  const Case cases[] = {
      {"0000ae00-0000-1000-8000-00805f9b34fb", 0xAE00},
      {"0000AE02-0000-1000-8000-00805F9B34FB", 0xAE02},  // BlueZ writes lower case; others may not
      {"00000000-0000-1000-8000-00805f9b34fb", 0x0000},
      {"0000ffff-0000-1000-8000-00805f9b34fb", 0xFFFF},
      {"6e400001-b5a3-f393-e0a9-e50e24dcca9e", std::nullopt},  // a vendor's own 128-bit UUID
      {"0001ae00-0000-1000-8000-00805f9b34fb", std::nullopt},  // a 32-bit UUID on the base
      {"0000ae00-0000-1000-8000-00805f9b34fc", std::nullopt},  // not the base
      {"0000ae0g-0000-1000-8000-00805f9b34fb", std::nullopt},
      {"0000ae00-0000-1000-8000-00805f9b34f", std::nullopt},
      {"0000ae00", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(uuid16FromText(c.text), c.expected);
  }
}

}  // namespace
}  // namespace polarune::wchble::bluez
