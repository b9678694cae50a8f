#include "rules/rule_decision.h"

namespace polarune::app::rules {

namespace {

bool usable(const Rule& r) { return r.enabled && !r.broken(); }

}  // namespace

void noteHandChoice(RuleMemory& memory, int coolerMode) {
  memory.handMode = coolerMode;
  if (memory.inForce >= 0) memory.overridden = true;
  // The hand-chosen mode is what the cooler should have now: nothing is left to send.
  memory.pending = false;
}

RuleDecision decide(const RuleInputs& in, RuleMemory& memory) {
  RuleDecision d;
  const std::size_t n = in.rules.size();
  auto holds = [&](std::size_t i) { return i < in.holds.size() && in.holds[i]; };

  int winner = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (usable(in.rules[i]) && holds(i)) {
      winner = static_cast<int>(i);
      break;
    }
  }
  // A rule that went away (the list was edited) is no longer in force.
  if (memory.inForce >= static_cast<int>(n)) {
    memory.inForce = -1;
    memory.overridden = false;
  }
  if (!memory.started || winner != memory.candidate) {
    memory.candidate = winner;
    memory.candidateSince = in.now;
    memory.started = true;
  }
  const auto held = in.now - memory.candidateSince;
  const bool settled = held >= in.settle;
  if (settled && memory.candidate != memory.inForce) {
    const bool wasOverridden = memory.overridden;
    if (memory.inForce < 0 && !memory.handMode) memory.handMode = in.coolerMode;
    memory.inForce = memory.candidate;
    memory.overridden = false;
    // Back from an overridden rule the cooler already runs the user's choice.
    memory.pending = memory.inForce >= 0 || (!wasOverridden && memory.handMode.has_value());
  }
  // A cooler that connects gets the rule in force once, whatever it was thought to hold.
  const bool justConnected = in.connected && !memory.wasConnected;
  if (justConnected && memory.inForce >= 0 && !memory.overridden) memory.pending = true;
  memory.wasConnected = in.connected;

  if (memory.pending && in.connected) {
    memory.pending = false;
    if (memory.inForce >= 0) {
      d.send = in.rules[static_cast<std::size_t>(memory.inForce)].mode;
      d.sendRule = memory.inForce;
    } else if (memory.handMode) {
      d.send = *memory.handMode;
    }
    // Already there: nothing to send.
    if (d.send && !justConnected && in.coolerMode && *d.send == *in.coolerMode) {
      d.send.reset();
      d.sendRule = -1;
    }
  }

  d.statuses.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    RuleStatus& s = d.statuses[i];
    const int index = static_cast<int>(i);
    if (in.rules[i].broken()) {
      s.state = RuleState::Broken;
    } else if (!in.rules[i].enabled) {
      s.state = RuleState::Off;
    } else if (index == memory.inForce) {
      s.state = memory.overridden ? RuleState::Overridden : RuleState::InForce;
    } else if (index == memory.candidate && !settled) {
      s.state = RuleState::Settling;
      const auto left = in.settle - held;
      s.secondsLeft = static_cast<int>(
          (std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 999) / 1000);
    } else {
      s.state = holds(i) ? RuleState::Holds : RuleState::NotHolding;
    }
  }
  d.inForce = memory.overridden ? -1 : memory.inForce;
  return d;
}

}  // namespace polarune::app::rules
