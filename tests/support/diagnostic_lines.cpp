/*
 * Judges printed output by counting its newlines and then searching it for each wanted text, and
 * gives back a gtest result.
 */
#include "diagnostic_lines.h"

#include <algorithm>

namespace polarune::test {

::testing::AssertionResult isOneLineSaying(const std::string& output,
                                           std::initializer_list<std::string> texts) {
  // Newline characters are counted, so a line lacking its final newline counts as zero.
  const auto lines = std::count(output.begin(), output.end(), '\n');
  if (lines != 1) {
    return ::testing::AssertionFailure() << lines << " lines instead of one:\n" << output;
  }
  for (const std::string& text : texts) {
    if (output.find(text) == std::string::npos) {
      return ::testing::AssertionFailure() << "no \"" << text << "\" in: " << output;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace polarune::test
