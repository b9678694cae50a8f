#pragma once
// Reading the cooler's notification frames into plain values. A frame is a list of byte
// values told apart by its first byte (the kind). These functions read fixed positions:
// callers check hasRequiredLength() first.
#include <cstddef>
#include <optional>
#include <span>

namespace polarune::app {
struct Algorithm;
}

namespace polarune::app::protocol {

using FrameView = std::span<const int>;

enum FrameKind : int {
  kOldStatusFrame = 0x49,    // 73: old-protocol status, sent by the cooler itself
  kPowerReportFrame = 0x4e,  // 78: answer to the power query
  kDocBlockFrame = 0x81,     // 129 to 131: the three parameter blocks
  kEntertainmentBlockFrame = 0x82,
  kExpertBlockFrame = 0x83,
  kNewStatusFrame = 0xc0,   // 192: new-protocol status
  kDeviceInfoFrame = 0xc2,  // 194: identifier and firmware numbers
};

// The number of bytes a frame of `kind` must hold for the fields read from it; 1 for kinds
// of which only the kind byte is looked at.
std::size_t requiredFrameLength(int kind);

// True when the frame has a kind byte and every byte its kind reads.
bool hasRequiredLength(FrameView frame);

// Kind 78: bytes 3 to 6 as an unsigned 32-bit number, high byte first, divided by 1000.
double powerOfFrame(FrameView frame);

// Kind 194: a firmware number from its whole and tenth bytes (7 and 5 give 7.5).
double firmwareNumber(int whole, int tenth);

// The mode (0 document, 1 entertainment, 2 expert) whose parameter block a frame of `kind`
// carries; none for the other kinds.
std::optional<int> blockModeOfFrame(int kind);

// A parameter block from a frame of kind 129, 130 or 131; the exact inverse of
// Algorithm::toHex() for algorithm numbers 1 to 4.
Algorithm parsingAlgorithm(FrameView frame);

}  // namespace polarune::app::protocol
