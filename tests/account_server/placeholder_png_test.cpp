/*
 * Decodes a generated picture by hand and with zlib, so faults in the chunk framing, the checksums
 * or the pixel data show up without an image library. One walk over the chunks gathers the
 * compressed data, which is then inflated and searched for the two colours.
 */
#include "placeholder_png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>

namespace {

// Most significant byte first, as PNG stores integers. The step through uint8_t keeps bytes from
// 0x80 up from sign-extending where char is signed.
std::uint32_t be32(const std::string& s, std::size_t at) {
  return (std::uint32_t(std::uint8_t(s[at])) << 24) |
         (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// Walks the chunks, checks every CRC and inflates the picture data.
TEST(PlaceholderPng, IsAValidPngOfTheRequestedSizeWithText) {
  const std::string png = account::placeholderPng(840, 150, "840x150");
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string idat;
  std::size_t at = 8;
  std::vector<std::string> types;
  while (at + 12 <= png.size()) {
    const std::uint32_t len = be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, len);
    // The CRC covers the type and the data but not the length field.
    const std::string crcInput = png.substr(at + 4, 4 + len);
    EXPECT_EQ(be32(png, at + 8 + len),
              crc32(0, reinterpret_cast<const Bytef*>(crcInput.data()), crcInput.size()))
        << type;
    types.push_back(type);
    if (type == "IHDR") {
      EXPECT_EQ(be32(data, 0), 840u);
      EXPECT_EQ(be32(data, 4), 150u);
    }
    if (type == "IDAT") idat += data;
    at += 12 + len;
  }
  EXPECT_EQ(at, png.size());
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  // Each row is a filter byte and 840 RGB pixels, 2521 bytes; 150 rows make 378150.
  std::string raw(150 * (1 + 840 * 3), '\0');
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                       reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
            Z_OK);
  EXPECT_EQ(rawSize, raw.size());
  // Both the background and the ink colour appear: the label was drawn.
  const std::string background("\xCC\xCC\xCC", 3), ink("\x96\x96\x96", 3);
  EXPECT_NE(raw.find(background), std::string::npos);
  EXPECT_NE(raw.find(ink), std::string::npos);
}

}  // namespace
