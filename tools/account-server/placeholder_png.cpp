/*
 * Paints a label onto a grey canvas held in memory and wraps the pixels as a PNG. The canvas is
 * laid out from the start as PNG scanlines, a filter byte followed by RGB triples, so it goes to
 * zlib as it is. The glyph table supplies the character shapes, and the chunk helpers add the
 * lengths and checksums the format demands.
 */
#include "placeholder_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace account {

namespace {

// 5 x 7 glyphs, one row per byte, the low five bits left to right.
using Glyph = std::array<std::uint8_t, 7>;

const Glyph* glyphFor(char c) {
  static const std::array<Glyph, 11> digits = {{
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
      {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
      {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
      {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
      {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
      {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
      {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
      {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11},  // x
  }};
  if (c >= '0' && c <= '9') return &digits[static_cast<std::size_t>(c - '0')];
  if (c == 'x' || c == 'X') return &digits[10];
  // The caller draws nothing for a null but still moves on one cell, so the character leaves a
  // gap.
  return nullptr;
}

// PNG integers are big-endian, so the top byte goes first: 600 (0x258) becomes 00 00 02 58.
void putU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the four type letters as well; that
// is why the two are joined before crc32 runs.
void putChunk(std::string& out, const char* type, const std::string& data) {
  putU32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  putU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
}

}  // namespace

std::string placeholderPng(int width, int height, const std::string& label) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    throw std::invalid_argument("placeholder size out of range");
  }
  const std::array<std::uint8_t, 3> background{0xCC, 0xCC, 0xCC};
  const std::array<std::uint8_t, 3> ink{0x96, 0x96, 0x96};
  const std::size_t stride = 1 + static_cast<std::size_t>(width) * 3;  // filter byte + RGB
  std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw[static_cast<std::size_t>(y) * stride] = 0;  // filter "none"
    for (int x = 0; x < width; ++x) {
      std::copy(background.begin(), background.end(),
                raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1 + x * 3));
    }
  }

  // Text about a third of the picture high, centred, one blank column between glyphs.
  const int n = static_cast<int>(label.size());
  // Example: 600 x 210 with the label "600x210" gives 210 / 3 / 7 = 10, and 7 * 6 * 10 = 420 fits
  // the width, so 10 stands; the text is then 410 wide and starts at x 95, y 70.
  int scale = std::max(1, height / 3 / 7);
  while (scale > 1 && n * 6 * scale > width) --scale;
  const int textWidth = n > 0 ? (n * 6 - 1) * scale : 0;
  const int left = (width - textWidth) / 2;
  const int top = (height - 7 * scale) / 2;
  for (int i = 0; i < n; ++i) {
    const Glyph* g = glyphFor(label[static_cast<std::size_t>(i)]);
    if (!g) continue;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        // Bit 4 is the leftmost column, so 0x11 lights columns 0 and 4.
        if (!(((*g)[static_cast<std::size_t>(row)] >> (4 - col)) & 1)) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int x = left + (i * 6 + col) * scale + dx;
            const int y = top + row * scale + dy;
            // At scale 1 a long label can still be wider than the picture, which makes left
            // negative; clipping here keeps the writes inside raw.
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            std::copy(ink.begin(), ink.end(),
                      raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1 + x * 3));
          }
        }
      }
    }
  }

  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  // packedSize goes in as the buffer's capacity and comes out as the bytes used, so packed is cut
  // to it afterwards.
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("placeholder compression failed");
  }
  packed.resize(packedSize);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  putU32(header, static_cast<std::uint32_t>(width));
  putU32(header, static_cast<std::uint32_t>(height));
  // The explicit length keeps the zero bytes, which would otherwise end the text after two.
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", packed);
  putChunk(png, "IEND", "");
  return png;
}

}  // namespace account
