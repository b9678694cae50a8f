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

Algorithm parsingAlgorithm(FrameView frame) {
  Algorithm block;
  block.controlKind = frame[3];
  block.coolValue = frame[4];
  switch (frame[5]) {
    case 1:
      block.waterAlgorithm = 1;
      block.waterMax = frame[6];
      block.waterMin = frame[7];
      block.waterParam = frame[8] * 256 + frame[9];
      break;
    case 2:
      block.waterAlgorithm = 2;
      block.waterParam = frame[7];
      break;
    case 3:
    case 4:
      block.waterAlgorithm = frame[5];
      block.waterParam = frame[6] * 256 + frame[7];
      break;
    default:
      break;  // an unknown pump algorithm keeps the defaults
  }
  switch (frame[10]) {
    case 1:
      block.fanAlgorithm = 1;
      block.fanMax = frame[11];
      block.fanMin = frame[12];
      block.fanParam = frame[13] * 256 + frame[14];
      break;
    case 2:
      block.fanAlgorithm = 2;
      block.fanParam = frame[12];
      break;
    case 3:
    case 4:
      block.fanAlgorithm = frame[10];
      block.fanParam = frame[11] * 256 + frame[12];
      break;
    default:
      break;
  }
  return block;
}

}  // namespace polarune::app::protocol
