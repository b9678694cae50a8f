/*
 * Builds the frames a cooler sends, each starting as a zeroed buffer into which the kind byte and
 * the values are written at fixed positions. Cooler::emitStatus gathers the readings into a
 * StatusValues for the status frames, while the device, power and block frames take their values
 * directly. Temperatures, modes and percentages saturate at the byte limits; the power report
 * instead spreads its number over four bytes.
 */
#include "status_frames.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

namespace polarune::coolersim {
namespace {

constexpr std::size_t kFrameSize = 20;

std::uint8_t byteOf(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

int hexDigit(char c) {
  // The cast to unsigned char matters because std::tolower is undefined for negative char values.
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A firmware number x.y as the two bytes x and y (tenths).
std::pair<std::uint8_t, std::uint8_t> versionBytes(double version) {
  // Rounds to whole tenths before splitting, so floating-point error can't lose one: 7.5 gives 75,
  // then 7 and 5.
  const int tenths = static_cast<int>(std::lround(std::max(0.0, version) * 10));
  return {byteOf(tenths / 10), byteOf(tenths % 10)};
}

}  // namespace

std::uint8_t temperatureByte(double celsius) {
  // The first clamp keeps the rounded number within int; byteOf then applies the byte limits. 26.5
  // becomes 27, and -3.2 becomes 0.
  return byteOf(static_cast<int>(std::lround(std::clamp(celsius, -1.0, 256.0))));
}

Bytes oldStatusFrame(const StatusValues& v) {
  Bytes f(kFrameSize, 0);
  f[0] = 0x49;
  f[2] = 17;
  for (int i = 0; i < 3; ++i) {
    f[3 + i] = byteOf(v.modeDifferences[i]);
  }
  f[10] = temperatureByte(v.leftPlate);
  f[11] = temperatureByte(v.rightPlate);
  f[13] = byteOf(v.mode);
  f[14] = temperatureByte(v.leftPlate);
  f[16] = temperatureByte(v.ambient);
  f[17] = temperatureByte(v.water);
  return f;
}

Bytes newStatusFrame(const StatusValues& v) {
  Bytes f(kFrameSize, 0);
  f[0] = 0xc0;
  f[2] = byteOf(v.generation);
  f[3] = byteOf(v.mode);
  f[4] = temperatureByte(v.leftPlate);
  f[5] = temperatureByte(v.rightPlate);
  f[8] = temperatureByte(v.ambient);
  f[9] = temperatureByte(v.water);
  f[13] = byteOf(v.pumpPower);
  f[14] = byteOf(v.fanPower);
  return f;
}

Bytes deviceInfoFrame(const std::string& id, double firmware1, double firmware2) {
  Bytes f(kFrameSize, 0);
  f[0] = 0xc2;
  // "AA:BB:CC:DD:EE:01" gives AA BB CC DD EE 01; an identifier of another shape leaves zeros.
  std::size_t out = 1;
  // Stopping after six pairs keeps the identifier out of the firmware bytes from position 7 on.
  for (std::size_t i = 0; i + 1 < id.size() && out <= 6;) {
    const int hi = hexDigit(id[i]);
    const int lo = hexDigit(id[i + 1]);
    if (hi < 0 || lo < 0) {
      // Moves on one character only, so a separator is skipped and the next pair starts right
      // after it.
      ++i;
      continue;
    }
    f[out++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  std::tie(f[7], f[8]) = versionBytes(firmware1);
  std::tie(f[9], f[10]) = versionBytes(firmware2);
  return f;
}

Bytes powerReportFrame(std::uint32_t milliwatts) {
  Bytes f(kFrameSize, 0);
  f[0] = 0x4e;
  f[2] = 0x01;
  // Each cast keeps the low eight bits of the shifted value: 500 mW is sent as 0, 0, 1, 244.
  f[3] = static_cast<std::uint8_t>(milliwatts >> 24);
  f[4] = static_cast<std::uint8_t>(milliwatts >> 16);
  f[5] = static_cast<std::uint8_t>(milliwatts >> 8);
  f[6] = static_cast<std::uint8_t>(milliwatts);
  return f;
}

Bytes blockFrame(std::uint8_t kind, const Block& block) {
  Bytes f(kFrameSize, 0);
  f[0] = kind;
  // The block must fit in the 17 bytes after the three-byte header.
  std::copy(block.begin(), block.end(), f.begin() + 3);
  return f;
}

}  // namespace polarune::coolersim
