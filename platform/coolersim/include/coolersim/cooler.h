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

#include "coolersim/block_fields.h"
#include "coolersim/cooler_config.h"
#include "coolersim/thermal_model.h"

namespace polarune::coolersim {

using Bytes = std::vector<std::uint8_t>;

// The target of the automatic mode as the last automatic-mode command set it.
struct AutoTarget {
  int kind = 0;  // 1 temperature difference, 2 temperature, 3 power
  int value = 0;
};

enum class ModeBlock { Document = 0, Entertainment = 1, Expert = 2 };

// The blocks a new or factory-reset cooler holds: temperature-difference control on fixed
// pump and fan powers, harder from document (3 °C, 40/30 %) over entertainment (5 °C,
// 60/50 %) to expert (8 °C, 80/70 %).
Block factoryBlock(ModeBlock which);

// An old-protocol cooler's built-in differences of document, entertainment and expert mode.
inline constexpr std::array<int, 3> kFactoryModeDifferences{3, 5, 8};

// The target automatic mode runs until the first automatic-mode command sets one.
inline constexpr PlateControl kFirstAutoControl{1, 3};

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
  // What the thermoelectric elements are driven toward now; none in standby or a mode
  // without a block.
  std::optional<PlateControl> plateControl() const;
  // Idle power, pump and fans, and the elements' electrical power.
  std::uint32_t powerMilliwatts() const;
  // The next signal strength of the configured list, in turn.
  int nextRssi();
  // Whether a flap or silentAfterSeconds keeps it quiet now.
  bool silent() const;
  // Time the cooler's clock has run since it was made.
  std::chrono::milliseconds runningTime() const { return runningTime_; }
  const ThermalModel& thermal() const { return thermal_; }
  double cpuTemperature() const { return cpuTemperature_; }
  // Every accepted write, in order of arrival.
  const std::vector<Bytes>& commandLog() const { return commandLog_; }

 private:
  bool newProtocol() const { return config_.generation > 0; }
  // Index 0 to 2 of the block mode the cooler is in; nullopt in automatic mode or another.
  std::optional<int> blockModeIndex() const;
  bool automatic() const;
  // The power of the pump or of the fans, which follow the same rules from their own values.
  enum class PowerHalf { Pump, Fan };
  int halfPower(PowerHalf half) const;
  void storeBlock(int index, const Block& block);
  void applyAutoCommand(std::span<const std::uint8_t> c);
  void send(Bytes frame);  // queues a frame while connected and not silent
  void emitStatus();
  void switchToBlockMode(int index);
  void applyCommand(std::span<const std::uint8_t> c);

  CoolerConfig config_;
  int mode_ = 0;
  bool standby_ = false;
  std::array<Block, 3> blocks_;
  std::array<int, 3> modeDifferences_ = kFactoryModeDifferences;
  std::optional<AutoTarget> autoTarget_;
  int autoPump_ = 0;
  int autoFan_ = 0;
  ThermalModel thermal_;
  double cpuTemperature_ = 45.0;

  bool connected_ = false;
  bool deviceInfoDue_ = false;
  std::chrono::milliseconds sinceConnected_{0};
  std::chrono::milliseconds runningTime_{0};
  std::size_t nextRssi_ = 0;
  std::chrono::milliseconds sinceStatus_{0};
  std::vector<Bytes> outbox_;
  std::vector<Bytes> commandLog_;
};

}  // namespace polarune::coolersim
