#pragma once
// The device side of the cooler protocol: bytes written to the write characteristic come in,
// notification frames go out. A plain value type with no threads and no clock of its own:
// the host moves its time with advance() and drains the frames it produced with
// takeFrames(), so tests run without waiting and any transport (the simulated BLE backend,
// a fake BlueZ peripheral) can host it.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "coolersim/cooler_config.h"
#include "coolersim/thermal_model.h"

namespace polarune::coolersim {

using Bytes = std::vector<std::uint8_t>;

// One parameter block: bytes 3 to 19 of a block write or a block read frame.
using Block = std::array<std::uint8_t, 17>;

// The block a new or factory-reset cooler holds: temperature-difference control, pump and
// fan on algorithm 2 (power), everything else 0.
inline constexpr Block kDefaultBlock = {1, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The target of the automatic mode as the last automatic-mode command set it.
struct AutoTarget {
  int kind = 0;  // 1 temperature difference, 2 temperature, 3 power
  int value = 0;
};

enum class ModeBlock { Document = 0, Entertainment = 1, Expert = 2 };

class Cooler {
 public:
  explicit Cooler(CoolerConfig config);

  const CoolerConfig& config() const { return config_; }
  // Faults (rejectWrites, silentAfterSeconds) may be changed while the cooler runs.
  CoolerConfig& config() { return config_; }

  // One write to the write characteristic. Returns false when the cooler rejects writes;
  // then nothing changes and nothing is logged. Unknown or short commands are accepted and
  // logged but change nothing, as a device ignores what it does not understand.
  bool receive(std::span<const std::uint8_t> command);

  void onConnected();
  void onDisconnected();
  bool connected() const { return connected_; }

  // Moves the cooler's clock: the thermal model follows, and while connected the periodic
  // status frames fall due.
  void advance(std::chrono::milliseconds elapsed);
  void setCpuTemperature(double celsius) { cpuTemperature_ = celsius; }

  // Frames produced since the last call (answers and status frames), oldest first.
  std::vector<Bytes> takeFrames();

  // State, for hosts and tests.
  int mode() const { return mode_; }
  bool standby() const { return standby_; }
  const Block& block(ModeBlock which) const { return blocks_[static_cast<int>(which)]; }
  std::optional<AutoTarget> autoTarget() const { return autoTarget_; }
  // Old protocol: the temperature difference of document, entertainment and expert mode.
  const std::array<int, 3>& modeDifferences() const { return modeDifferences_; }
  int pumpPower() const;  // percent
  int fanPower() const;   // percent
  std::uint32_t powerMilliwatts() const;
  const ThermalModel& thermal() const { return thermal_; }
  double cpuTemperature() const { return cpuTemperature_; }
  // Every accepted write, in order of arrival.
  const std::vector<Bytes>& commandLog() const { return commandLog_; }

 private:
  bool newProtocol() const { return config_.generation > 0; }
  bool silent() const;
  void emit(Bytes frame);
  void emitStatus();
  void switchToBlockMode(int index);
  void applyCommand(std::span<const std::uint8_t> c);

  CoolerConfig config_;
  int mode_ = 0;
  bool standby_ = false;
  std::array<Block, 3> blocks_{kDefaultBlock, kDefaultBlock, kDefaultBlock};
  std::array<int, 3> modeDifferences_{0, 0, 0};
  std::optional<AutoTarget> autoTarget_;
  int autoPump_ = 0;
  int autoFan_ = 0;
  ThermalModel thermal_;
  double cpuTemperature_ = 45.0;

  bool connected_ = false;
  bool deviceInfoDue_ = false;
  std::chrono::milliseconds sinceConnected_{0};
  std::chrono::milliseconds sinceStatus_{0};
  std::vector<Bytes> outbox_;
  std::vector<Bytes> commandLog_;
};

}  // namespace polarune::coolersim
