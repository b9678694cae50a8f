/*
 * Converts a cooler's settings block between its raw bytes and named integers, and keeps those
 * integers within the ranges a cooler accepts. Storing a block runs decodeBlock, clampBlock and
 * encodeBlock in that order, so what is kept is a normalised form of what was sent. The pump and
 * fan halves share one five-byte layout, at offsets 2 and 7, whose meaning depends on its first
 * byte, the algorithm. That dependence also governs clamping: the control kind and the algorithms
 * must be settled before the values they govern.
 */
#include "coolersim/block_fields.h"

#include <algorithm>
#include <utility>

namespace polarune::coolersim {
namespace {

// Also the order in which clampBlock works, so controlKind must stay ahead of coolValue and each
// algorithm ahead of its parameter. A field missing here would be neither found by name nor
// clamped.
constexpr std::array<std::pair<BlockField, std::string_view>, 10> kNames{{
    {BlockField::controlKind, "controlKind"},
    {BlockField::coolValue, "coolValue"},
    {BlockField::waterAlgorithm, "waterAlgorithm"},
    {BlockField::waterMax, "waterMax"},
    {BlockField::waterMin, "waterMin"},
    {BlockField::waterParam, "waterParam"},
    {BlockField::fanAlgorithm, "fanAlgorithm"},
    {BlockField::fanMax, "fanMax"},
    {BlockField::fanMin, "fanMin"},
    {BlockField::fanParam, "fanParam"},
}};

constexpr int kWord = 65535;

int word(std::uint8_t hi, std::uint8_t lo) { return hi * 256 + lo; }

// One half (pump or fan) of a block: algorithm byte at `at`, its four parameter bytes after.
void decodeHalf(const Block& b, std::size_t at, int& algorithm, int& max, int& min, int& param) {
  algorithm = b[at];
  max = min = param = 0;
  switch (algorithm) {
    case 1:
      max = b[at + 1];
      min = b[at + 2];
      param = word(b[at + 3], b[at + 4]);
      break;
    case 2:
      // Power control keeps its value in the second parameter byte; the first is ignored.
      param = b[at + 2];
      break;
    case 3:
    case 4:
      param = word(b[at + 1], b[at + 2]);
      break;
    default:
      break;
  }
}

// Keeps the low eight bits, so a value too large wraps instead of saturating: 300 becomes 44.
// Ranges have to be enforced before encoding.
std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v & 0xff); }

// Mirror of decodeHalf; the two must change together. Bytes the algorithm doesn't use are left
// untouched, which is why encodeBlock starts from a zeroed block.
void encodeHalf(Block& b, std::size_t at, int algorithm, int max, int min, int param) {
  b[at] = byte(algorithm);
  switch (algorithm) {
    case 1:
      b[at + 1] = byte(max);
      b[at + 2] = byte(min);
      b[at + 3] = byte(param >> 8);
      b[at + 4] = byte(param);
      break;
    case 2:
      b[at + 2] = byte(param);
      break;
    case 3:
    case 4:
      b[at + 1] = byte(param >> 8);
      b[at + 2] = byte(param);
      break;
    default:
      break;
  }
}

Range paramRange(int algorithm) {
  // Power control takes a percentage; the linear and fitted curves a 16-bit parameter.
  return algorithm == 2 ? Range{0, 100} : Range{0, kWord};
}

}  // namespace

std::optional<BlockField> blockFieldNamed(std::string_view name) {
  for (const auto& [field, n] : kNames) {
    if (n == name) return field;
  }
  return std::nullopt;
}

std::string_view nameOf(BlockField field) {
  for (const auto& [f, n] : kNames) {
    if (f == field) return n;
  }
  return {};
}

// Gives access by enumerator, so clampBlock can read and write the fields in a loop.
int& BlockValues::operator[](BlockField field) {
  switch (field) {
    case BlockField::controlKind:
      return controlKind;
    case BlockField::coolValue:
      return coolValue;
    case BlockField::waterAlgorithm:
      return waterAlgorithm;
    case BlockField::waterMax:
      return waterMax;
    case BlockField::waterMin:
      return waterMin;
    case BlockField::waterParam:
      return waterParam;
    case BlockField::fanAlgorithm:
      return fanAlgorithm;
    case BlockField::fanMax:
      return fanMax;
    case BlockField::fanMin:
      return fanMin;
    case BlockField::fanParam:
      return fanParam;
  }
  // A reference has to refer to something, so a value matching no case falls back to controlKind.
  return controlKind;
}

int BlockValues::operator[](BlockField field) const {
  // Shares the switch above; that overload only selects a member, so the cast writes nothing.
  return const_cast<BlockValues&>(*this)[field];
}

BlockValues decodeBlock(const Block& b) {
  BlockValues v;
  v.controlKind = b[0];
  v.coolValue = b[1];
  decodeHalf(b, 2, v.waterAlgorithm, v.waterMax, v.waterMin, v.waterParam);
  decodeHalf(b, 7, v.fanAlgorithm, v.fanMax, v.fanMin, v.fanParam);
  return v;
}

Block encodeBlock(const BlockValues& v) {
  Block b{};
  b[0] = byte(v.controlKind);
  b[1] = byte(v.coolValue);
  encodeHalf(b, 2, v.waterAlgorithm, v.waterMax, v.waterMin, v.waterParam);
  encodeHalf(b, 7, v.fanAlgorithm, v.fanMax, v.fanMin, v.fanParam);
  return b;
}

// Reads the control kind and algorithms from `v`, so these should already be clamped when the
// range of a dependent field is asked for.
Range deviceRange(BlockField field, const BlockValues& v) {
  switch (field) {
    case BlockField::controlKind:
      return {1, 3};
    case BlockField::coolValue:
      // Kind 1: degrees below room temperature; 2: a plate temperature; 3: a power level.
      if (v.controlKind == 2) return {10, 40};
      if (v.controlKind == 3) return {0, 100};
      return {0, 20};
    case BlockField::waterAlgorithm:
    case BlockField::fanAlgorithm:
      return {1, 4};
    case BlockField::waterMax:
    case BlockField::waterMin:
    case BlockField::fanMax:
    case BlockField::fanMin:
      return {0, 100};
    case BlockField::waterParam:
      return paramRange(v.waterAlgorithm);
    case BlockField::fanParam:
      return paramRange(v.fanAlgorithm);
  }
  return {0, 0};
}

int clampField(BlockField field, int value, const BlockValues& values, const Limits& limits) {
  const Range device = deviceRange(field, values);
  int v = std::clamp(value, device.min, device.max);
  // A configured limit can only narrow the device range. With device 0 to 100 and limit 20 to 80,
  // 130 becomes 100, then 80. A limit of 120 to 150 doesn't overlap, giving lo 120 above hi 100,
  // and is ignored.
  if (auto it = limits.find(field); it != limits.end()) {
    const int lo = std::max(device.min, it->second.min);
    const int hi = std::min(device.max, it->second.max);
    if (lo <= hi) v = std::clamp(v, lo, hi);
  }
  return v;
}

BlockValues clampBlock(BlockValues v, const Limits& limits) {
  // The order matters: a field's range may depend on one clamped before it.
  for (const auto& [field, name] : kNames) {
    (void)name;
    // Passes the partly clamped `v` itself: a control kind of 7 has already become 3 when
    // coolValue is reached, so its range is 0 to 100.
    v[field] = clampField(field, v[field], v, limits);
  }
  // A linear curve whose minimum passes its maximum runs flat at the maximum.
  if (v.waterAlgorithm == 1) v.waterMin = std::min(v.waterMin, v.waterMax);
  if (v.fanAlgorithm == 1) v.fanMin = std::min(v.fanMin, v.fanMax);
  // Only the linear layout has bytes for a maximum and minimum; zeroing them otherwise matches
  // what decodeHalf returns.
  if (v.waterAlgorithm != 1) v.waterMax = v.waterMin = 0;
  if (v.fanAlgorithm != 1) v.fanMax = v.fanMin = 0;
  return v;
}

}  // namespace polarune::coolersim
