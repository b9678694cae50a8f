#pragma once
// Checks on what a program part printed for a fault: one line, naming what it is about.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

namespace polarune::test {

// Succeeds when `output` is exactly one line and that line holds every one of `texts`; the
// failure message shows the output.
::testing::AssertionResult isOneLineSaying(const std::string& output,
                                           std::initializer_list<std::string> texts);

}  // namespace polarune::test
