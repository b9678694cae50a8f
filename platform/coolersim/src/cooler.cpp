#include "coolersim/cooler.h"

#include <algorithm>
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

Cooler::Cooler(CoolerConfig config)
    : config_(std::move(config)), mode_(config_.mode), thermal_(config_.ambient) {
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

void Cooler::applyCommand(std::span<const std::uint8_t> c) {
  if (c.size() < 3) {
    return;
  }
  const std::uint8_t kind = c[0];
  if (kind == 0x4e && equals(c, {0x4e, 0x00, 0x01, 0x01})) {
    emit(powerReportFrame(powerMilliwatts()));
    return;
  }
  if (kind >= 0x81 && kind <= 0x83 && c[1] == 0) {
    const int index = kind - 0x81;
    if (c.size() == 3 && c[2] == 0x00) {
      emit(blockFrame(kind, blocks_[index]));
    } else if (c.size() == 20 && c[2] == 0x03) {
      std::copy(c.begin() + 3, c.end(), blocks_[index].begin());
      switchToBlockMode(index);
    } else if (c.size() >= 5 && c[2] == 0x02) {
      // Switch with temperature-difference control: the control kind and the difference
      // become the block's control kind and cooling value; its pump and fan settings stay.
      blocks_[index][0] = c[3];
      blocks_[index][1] = c[4];
      switchToBlockMode(index);
    }
    return;
  }
  if (kind == 0x84 && c.size() >= 13 && c[1] == 0 && c[2] == 0x02) {
    autoTarget_ = AutoTarget{c[3], c[4]};
    autoPump_ = c[7];
    autoFan_ = c[12];
    mode_ = newProtocol() ? kNewAutomaticMode : kOldAutomaticMode;
    standby_ = false;
    return;
  }
  if (kind >= 0x40 && kind <= 0x42 && c.size() >= 7 && c[1] == 0 && c[2] == 0x10) {
    const int index = kind - 0x40;
    modeDifferences_[index] = c[6];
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
    blocks_ = {kDefaultBlock, kDefaultBlock, kDefaultBlock};
    modeDifferences_ = {0, 0, 0};
    autoTarget_.reset();
    switchToBlockMode(0);
  }
}

void Cooler::switchToBlockMode(int index) {
  mode_ = newProtocol() ? index + 1 : index;
  standby_ = false;
}

int Cooler::pumpPower() const {
  if (standby_) {
    return 0;
  }
  const int automatic = newProtocol() ? kNewAutomaticMode : kOldAutomaticMode;
  if (mode_ == automatic) {
    return std::min(autoPump_, 100);
  }
  const int index = newProtocol() ? mode_ - 1 : mode_;
  if (index < 0 || index > 2) {
    return 0;
  }
  if (!newProtocol()) {
    return kOldPump[index];
  }
  const Block& b = blocks_[index];
  const double load = std::clamp((cpuTemperature_ - config_.ambient) / 50.0, 0.0, 1.0);
  return blockPower(b[2], b[3], b[4], load);
}

int Cooler::fanPower() const {
  if (standby_) {
    return 0;
  }
  const int automatic = newProtocol() ? kNewAutomaticMode : kOldAutomaticMode;
  if (mode_ == automatic) {
    return std::min(autoFan_, 100);
  }
  const int index = newProtocol() ? mode_ - 1 : mode_;
  if (index < 0 || index > 2) {
    return 0;
  }
  if (!newProtocol()) {
    return kOldFan[index];
  }
  const Block& b = blocks_[index];
  const double load = std::clamp((cpuTemperature_ - config_.ambient) / 50.0, 0.0, 1.0);
  return blockPower(b[7], b[8], b[9], load);
}

std::uint32_t Cooler::powerMilliwatts() const {
  return config_.idlePowerMilliwatts +
         static_cast<std::uint32_t>(60 * pumpPower() + 40 * fanPower());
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
  return config_.silentAfterSeconds &&
         std::chrono::duration<double>(sinceConnected_).count() >= *config_.silentAfterSeconds;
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
    thermal_.step(chunk, cpuTemperature_, pumpPower(), fanPower());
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
    emit(deviceInfoFrame(config_.id, config_.firmware1, config_.firmware2));
  }
  if (newProtocol()) {
    emit(newStatusFrame(v));
    // Firmware before 7.5 reports ambient and water only in the old status frame.
    if (config_.firmware1 < 7.5) {
      emit(oldStatusFrame(v));
    }
  } else {
    emit(oldStatusFrame(v));
  }
}

void Cooler::emit(Bytes frame) {
  if (connected_ && !silent()) {
    outbox_.push_back(std::move(frame));
  }
}

std::vector<Bytes> Cooler::takeFrames() { return std::exchange(outbox_, {}); }

}  // namespace polarune::coolersim
