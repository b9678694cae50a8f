// A plain grey placeholder picture with its size written on it, encoded as PNG, so the
// banner's default address shows a real image without shipping one.
#pragma once

#include <string>

namespace account {

// An RGB PNG of the given size with `label` drawn in its centre. The label may hold
// digits and "x"; other characters are left blank.
std::string placeholderPng(int width, int height, const std::string& label);

}  // namespace account
