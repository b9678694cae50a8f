// Which texts the control screens' number fields take.
#include "screens/temperature_setting_number.h"

#include <gtest/gtest.h>

namespace polarune::app {
namespace {

// A refused text gives an empty optional and so differs from "0", which gives a real 0.
TEST(WholeNumberTest, OnlySignedDigitsWithinIntAreTaken) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // Blanks around the digits are dropped, but one between them refuses the text, and leading zeros
  // still mean decimal, so "007" is 7. The smallest int is spelled -2147483647 - 1 because
  // 2147483648 on its own does not fit an int. The last row holds full-width digits, which are
  // refused.
  for (const Case& c : {Case{"0", 0},
                        Case{"40", 40},
                        Case{"-3", -3},
                        Case{"+7", 7},
                        Case{" 12 ", 12},
                        Case{"007", 7},
                        Case{"2147483647", 2147483647},
                        Case{"-2147483648", -2147483647 - 1},
                        Case{"2147483648", std::nullopt},
                        Case{"", std::nullopt},
                        Case{"-", std::nullopt},
                        Case{"+", std::nullopt},
                        Case{"1.5", std::nullopt},
                        Case{"1.", std::nullopt},
                        Case{"4e1", std::nullopt},
                        Case{"0x10", std::nullopt},
                        Case{"1 2", std::nullopt},
                        Case{"--1", std::nullopt},
                        Case{"abc", std::nullopt},
                        Case{"１２", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseWholeNumber(QString::fromUtf8(c.text)), c.value);
  }
}

}  // namespace
}  // namespace polarune::app
