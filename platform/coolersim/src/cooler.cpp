#include "coolersim/cooler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "status_frames.h"

namespace polarune::coolersim {
namespace {

// Powers an old-protocol cooler runs its built-in modes at (document, entertainment, expert);
// its commands carry no powers.
constexpr std::array<int, 3> kOldPump{40, 70, 100};
constexpr std::array<int, 3> kOldFan{30, 60, 100};

constexpr int kNewAutomaticMode = 4;
constexpr int kOldAutomaticMode = 3;
constexpr int kNewStandbyMode = 8;

bool equals(std::span<const std::uint8_t> c, std::initializer_list<std::uint8_t> literal) {
  return std::equal(c.begin(), c.end(), literal.begin(), literal.end());
}

// Power of one block half. `algorithm` is the algorithm byte, `p0` and `p1` the two bytes that
// follow it (maximum and minimum for the linear algorithm).
int blockPower(std::uint8_t algorithm, std::uint8_t p0, std::uint8_t p1, double load) {
  switch (algorithm) {
    case 1:  // linear between minimum and maximum with the heat load
      return static_cast<int>(p1 + (p0 - p1) * load + 0.5);
    case 2:  // fixed power
      return std::min<int>(p1, 100);
    case 3:
    case 4:  // fitted curves: the 16-bit parameter read as a power
      return std::min(p0 * 256 + p1, 100);
    default:
      return 0;
  }
}

}  // namespace

Block factoryBlock(ModeBlock which) {
  struct Factory {
    int difference, pump, fan;
  };
  static constexpr std::array<Factory, 3> kFactory{{{3, 40, 30}, {5, 60, 50}, {8, 80, 70}}};
  const Factory& f = kFactory[static_cast<int>(which)];
  BlockValues v;
  v.controlKind = 1;
  v.coolValue = f.difference;
  v.waterAlgorithm = 2;
  v.waterParam = f.pump;
  v.fanAlgorithm = 2;
  v.fanParam = f.fan;
  return encodeBlock(v);
}

Cooler::Cooler(CoolerConfig config)
    : config_(std::move(config)), mode_(config_.mode), thermal_(config_.ambient) {
  for (int i = 0; i < 3; ++i) storeBlock(i, factoryBlock(static_cast<ModeBlock>(i)));
  // Until the first automatic-mode command a cooler started in automatic mode runs at half
  // power rather than standing still.
  autoPump_ = 50;
  autoFan_ = 50;
}

bool Cooler::receive(std::span<const std::uint8_t> command) {
  if (config_.rejectWrites) {
    return false;
  }
  commandLog_.emplace_back(command.begin(), command.end());
  applyCommand(command);
  return true;
}

void Cooler::storeBlock(int index, const Block& block) {
  blocks_[index] = encodeBlock(clampBlock(decodeBlock(block), config_.limits));
}

void Cooler::applyAutoCommand(std::span<const std::uint8_t> c) {
  if (config_.ignoreAutoCommands) {
    return;
  }
  // Read against the block layout: control kind, target, pump and fan on power control.
  BlockValues v;
  v.waterAlgorithm = 2;
  v.fanAlgorithm = 2;
  v.controlKind = clampField(BlockField::controlKind, c[3], v, config_.limits);
  v.coolValue = clampField(BlockField::coolValue, c[4], v, config_.limits);
  autoTarget_ = AutoTarget{v.controlKind, v.coolValue};
  autoPump_ = clampField(BlockField::waterParam, c[7], v, config_.limits);
  autoFan_ = clampField(BlockField::fanParam, c[12], v, config_.limits);
  mode_ = newProtocol() ? kNewAutomaticMode : kOldAutomaticMode;
  standby_ = false;
}

void Cooler::applyCommand(std::span<const std::uint8_t> c) {
  if (c.size() < 3) {
    return;
  }
  const std::uint8_t kind = c[0];
  if (kind == 0x4e && equals(c, {0x4e, 0x00, 0x01, 0x01})) {
    send(powerReportFrame(powerMilliwatts()));
    return;
  }
  if (kind >= 0x81 && kind <= 0x83 && c[1] == 0) {
    const int index = kind - 0x81;
    if (c.size() == 3 && c[2] == 0x00) {
      send(blockFrame(kind, blocks_[index]));
    } else if (c.size() == 20 && c[2] == 0x03) {
      Block written{};
      std::copy(c.begin() + 3, c.end(), written.begin());
      storeBlock(index, written);
      switchToBlockMode(index);
    } else if (c.size() >= 5 && c[2] == 0x02) {
      // Switch with temperature-difference control: the control kind and the difference
      // become the block's control kind and cooling value; its pump and fan settings stay.
      Block changed = blocks_[index];
      changed[0] = c[3];
      changed[1] = c[4];
      storeBlock(index, changed);
      switchToBlockMode(index);
    }
    return;
  }
  if (kind == 0x84 && c.size() >= 13 && c[1] == 0 && c[2] == 0x02) {
    applyAutoCommand(c);
    return;
  }
  if (kind >= 0x40 && kind <= 0x42 && c.size() >= 7 && c[1] == 0 && c[2] == 0x10) {
    const int index = kind - 0x40;
    // The difference is a temperature-difference cooling value and clamped like one.
    BlockValues v;
    v.controlKind = 1;
    modeDifferences_[index] = clampField(BlockField::coolValue, c[6], v, config_.limits);
    switchToBlockMode(index);
    return;
  }
  if (equals(c, {0x60, 0x00, 0x01, 0x88})) {
    standby_ = true;
    if (newProtocol()) {
      mode_ = kNewStandbyMode;
    }
    return;
  }
  if (equals(c, {0xa2, 0x00, 0x01})) {
    for (int i = 0; i < 3; ++i) storeBlock(i, factoryBlock(static_cast<ModeBlock>(i)));
    modeDifferences_ = kFactoryModeDifferences;
    autoTarget_.reset();
    switchToBlockMode(0);
  }
}

void Cooler::switchToBlockMode(int index) {
  mode_ = newProtocol() ? index + 1 : index;
  standby_ = false;
}

bool Cooler::automatic() const {
  return mode_ == (newProtocol() ? kNewAutomaticMode : kOldAutomaticMode);
}

std::optional<int> Cooler::blockModeIndex() const {
  const int index = newProtocol() ? mode_ - 1 : mode_;
  if (index < 0 || index > 2) return std::nullopt;
  return index;
}

int Cooler::pumpPower() const { return halfPower(PowerHalf::Pump); }

int Cooler::fanPower() const { return halfPower(PowerHalf::Fan); }

int Cooler::halfPower(PowerHalf half) const {
  const bool pump = half == PowerHalf::Pump;
  if (standby_) {
    return 0;
  }
  if (automatic()) {
    return std::min(pump ? autoPump_ : autoFan_, 100);
  }
  const auto index = blockModeIndex();
  if (!index) {
    return 0;
  }
  if (!newProtocol()) {
    return (pump ? kOldPump : kOldFan)[*index];
  }
  // A block holds the pump's algorithm byte and its two parameters at 2 to 4, the fans' at
  // 7 to 9.
  const std::size_t at = pump ? 2 : 7;
  const Block& b = blocks_[*index];
  const double load = std::clamp((cpuTemperature_ - config_.ambient) / 50.0, 0.0, 1.0);
  return blockPower(b[at], b[at + 1], b[at + 2], load);
}

std::optional<PlateControl> Cooler::plateControl() const {
  if (standby_) {
    return std::nullopt;
  }
  if (automatic()) {
    if (autoTarget_) return PlateControl{autoTarget_->kind, autoTarget_->value};
    return kFirstAutoControl;
  }
  const auto index = blockModeIndex();
  if (!index) {
    return std::nullopt;
  }
  if (!newProtocol()) {
    return PlateControl{1, modeDifferences_[*index]};
  }
  return PlateControl{blocks_[*index][0], blocks_[*index][1]};
}

std::uint32_t Cooler::powerMilliwatts() const {
  return config_.idlePowerMilliwatts +
         static_cast<std::uint32_t>(60 * pumpPower() + 40 * fanPower() +
                                    std::lround(1000 * thermal_.elementWatts()));
}

int Cooler::nextRssi() {
  if (config_.rssi.empty()) return -58;
  const int v = config_.rssi[nextRssi_ % config_.rssi.size()];
  nextRssi_ = (nextRssi_ + 1) % config_.rssi.size();
  return v;
}

void Cooler::onConnected() {
  connected_ = true;
  deviceInfoDue_ = newProtocol();
  sinceConnected_ = std::chrono::milliseconds{0};
  sinceStatus_ = std::chrono::milliseconds{0};
}

void Cooler::onDisconnected() {
  connected_ = false;
  outbox_.clear();
}

bool Cooler::silent() const {
  using Seconds = std::chrono::duration<double>;
  if (config_.silentAfterSeconds &&
      Seconds(sinceConnected_).count() >= *config_.silentAfterSeconds) {
    return true;
  }
  if (config_.flap) {
    const double talk = config_.flap->silentAfterSeconds;
    const double period = talk + config_.flap->backAfterSeconds;
    if (period > 0 && std::fmod(Seconds(runningTime_).count(), period) >= talk) return true;
  }
  return false;
}

void Cooler::advance(std::chrono::milliseconds elapsed) {
  const auto interval = std::max(config_.frameInterval, std::chrono::milliseconds{1});
  while (elapsed.count() > 0) {
    if (connected_ && sinceStatus_ >= interval) {
      // The interval was shortened below the time already waited: one frame now, then on time.
      sinceStatus_ = std::chrono::milliseconds{0};
      emitStatus();
    }
    // Step to the next status frame at most, so each frame shows the temperatures of its time.
    const auto chunk = connected_ ? std::min(elapsed, interval - sinceStatus_) : elapsed;
    thermal_.step(chunk, ThermalInputs{cpuTemperature_, pumpPower(), fanPower(), plateControl()});
    runningTime_ += chunk;
    elapsed -= chunk;
    if (!connected_) {
      continue;
    }
    sinceConnected_ += chunk;
    sinceStatus_ += chunk;
    if (sinceStatus_ >= interval) {
      sinceStatus_ -= interval;
      emitStatus();
    }
  }
}

void Cooler::emitStatus() {
  StatusValues v;
  v.generation = config_.generation;
  v.mode = mode_;
  v.modeDifferences = modeDifferences_;
  v.leftPlate = thermal_.leftPlate();
  v.rightPlate = thermal_.rightPlate();
  v.ambient = thermal_.ambient();
  v.water = thermal_.water();
  v.pumpPower = pumpPower();
  v.fanPower = fanPower();
  if (deviceInfoDue_) {
    deviceInfoDue_ = false;
    send(deviceInfoFrame(config_.id, config_.firmware1, config_.firmware2));
  }
  if (newProtocol()) {
    send(newStatusFrame(v));
    // Firmware before 7.5 reports ambient and water only in the old status frame.
    if (config_.firmware1 < 7.5) {
      send(oldStatusFrame(v));
    }
  } else {
    send(oldStatusFrame(v));
  }
}

void Cooler::send(Bytes frame) {
  if (connected_ && !silent()) {
    outbox_.push_back(std::move(frame));
  }
}

std::vector<Bytes> Cooler::takeFrames() { return std::exchange(outbox_, {}); }

}  // namespace polarune::coolersim
