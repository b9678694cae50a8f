#include "protocol/frame_parsing.h"

#include <cstdint>

#include "models/algorithm.h"

namespace polarune::app::protocol {

std::size_t requiredFrameLength(int kind) {
  switch (kind) {
    case kOldStatusFrame:
      return 18;  // up to b17, the water temperature
    case kPowerReportFrame:
      return 7;  // up to b6
    case kNewStatusFrame:
      return 15;  // up to b14, the fan power
    case kDeviceInfoFrame:
      return 11;  // up to b10, the second firmware number's tenths
    case kDocBlockFrame:
    case kEntertainmentBlockFrame:
    case kExpertBlockFrame:
      return 15;  // up to b14, the fan parameter's low byte
    default:
      return 1;
  }
}

bool hasRequiredLength(FrameView frame) {
  return !frame.empty() && frame.size() >= requiredFrameLength(frame[0]);
}

double powerOfFrame(FrameView frame) {
  const std::uint32_t raw = (static_cast<std::uint32_t>(frame[3] & 0xff) << 24) |
                            (static_cast<std::uint32_t>(frame[4] & 0xff) << 16) |
                            (static_cast<std::uint32_t>(frame[5] & 0xff) << 8) |
                            static_cast<std::uint32_t>(frame[6] & 0xff);
  return raw / 1000.0;
}

double firmwareNumber(int whole, int tenth) { return whole + 0.1 * tenth; }

namespace {

// Pump (from byte 5) and fan (from byte 10) share one layout: the algorithm number, then four
// bytes whose meaning depends on it. An unknown algorithm keeps the block's defaults.
void parseDriveSettings(FrameView frame, std::size_t at, int& algorithm, int& max, int& min,
                        int& param) {
  switch (frame[at]) {
    case 1:
      algorithm = 1;
      max = frame[at + 1];
      min = frame[at + 2];
      param = frame[at + 3] * 256 + frame[at + 4];
      break;
    case 2:
      algorithm = 2;
      param = frame[at + 2];
      break;
    case 3:
    case 4:
      algorithm = frame[at];
      param = frame[at + 1] * 256 + frame[at + 2];
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<int> blockModeOfFrame(int kind) {
  if (kind < kDocBlockFrame || kind > kExpertBlockFrame) return std::nullopt;
  return kind - kDocBlockFrame;
}

Algorithm parsingAlgorithm(FrameView frame) {
  Algorithm block;
  block.controlKind = frame[3];
  block.coolValue = frame[4];
  parseDriveSettings(frame, 5, block.waterAlgorithm, block.waterMax, block.waterMin,
                     block.waterParam);
  parseDriveSettings(frame, 10, block.fanAlgorithm, block.fanMax, block.fanMin, block.fanParam);
  return block;
}

}  // namespace polarune::app::protocol
