// The default banners: three 840 x 150 PNG pictures of the cooler, drawn at build time by
// banner_art/ and compiled in, so the server ships no image files.
#pragma once

#include <cstddef>
#include <string_view>

namespace account {

inline constexpr std::size_t kBannerCount = 3;

// The PNG bytes of banner `index` (0-based, below kBannerCount).
std::string_view bannerPng(std::size_t index);

}  // namespace account
