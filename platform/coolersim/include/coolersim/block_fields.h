#pragma once
// The fields of a parameter block, the range the device accepts for each, and the clamping
// the device applies before it stores or runs a value. A value out of range is not refused:
// the device keeps the nearest value it can run and reports that one back.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace polarune::coolersim {

// One parameter block: bytes 3 to 19 of a block write or a block read frame.
using Block = std::array<std::uint8_t, 17>;

enum class BlockField {
  controlKind,
  coolValue,
  waterAlgorithm,
  waterMax,
  waterMin,
  waterParam,
  fanAlgorithm,
  fanMax,
  fanMin,
  fanParam,
};

struct Range {
  int min = 0;
  int max = 0;
};

// Narrower ranges a world may set per field (the "limits" of a cooler).
using Limits = std::map<BlockField, Range>;

// The field's name as the world file and the block read frames name it; nullopt for an
// unknown name.
std::optional<BlockField> blockFieldNamed(std::string_view name);
std::string_view nameOf(BlockField field);

// The block's fields as numbers. Parameters that the algorithm does not use are 0.
struct BlockValues {
  int controlKind = 0;
  int coolValue = 0;
  int waterAlgorithm = 0;
  int waterMax = 0;
  int waterMin = 0;
  int waterParam = 0;
  int fanAlgorithm = 0;
  int fanMax = 0;
  int fanMin = 0;
  int fanParam = 0;

  int& operator[](BlockField field);
  int operator[](BlockField field) const;
};

BlockValues decodeBlock(const Block& block);
Block encodeBlock(const BlockValues& values);

// The device's own range of a field. Some depend on the other fields: the cooling value on
// the control kind, a parameter on its algorithm.
Range deviceRange(BlockField field, const BlockValues& values);

// The value the device keeps: within its own range, then within the world's narrower limit
// where one is set (a limit outside the device's range leaves the device's range).
int clampField(BlockField field, int value, const BlockValues& values, const Limits& limits);

// Every field clamped in order (control kind before cooling value, algorithm before its
// parameters), the minimum never above the maximum, unused bytes zero.
BlockValues clampBlock(BlockValues values, const Limits& limits);

}  // namespace polarune::coolersim
