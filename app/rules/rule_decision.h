#pragma once
// Which rule decides, and what to send: a pure function of the rules, what holds now, the
// clock, the mode last chosen by hand and the link, with what it must remember carried in
// `RuleMemory` from one call to the next. It sends nothing; the owner (RuleService) sends,
// logs and records what it returns, and the views show its statuses and its reason.
//
// - The first enabled rule whose condition holds wins; with none, the mode last chosen by
//   hand comes back.
// - A change (a rule starting, another one winning, the last one ending) takes effect only
//   after it has lasted the settle time, so a short-lived process switches nothing.
// - A mode chosen by hand while a rule is in force wins until the winner changes.
// - Nothing is sent without a cooler; on connect the rule in force is sent once.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "rules/rule.h"

namespace polarune::app::rules {

using Clock = std::chrono::steady_clock;

struct RuleMemory {
  int candidate = -1;  // the winner being settled (-1: none holds)
  Clock::time_point candidateSince{};
  bool started = false;  // a first decision was made (candidateSince is meaningful)
  int inForce = -1;      // the rule whose mode is in force (-1: the hand-chosen mode)
  bool overridden = false;
  bool pending = false;         // the mode in force is still to be sent (no cooler until now)
  std::optional<int> handMode;  // the cooler mode last chosen by hand, or in place before rules
  bool wasConnected = false;
};

struct RuleInputs {
  const std::vector<Rule>& rules;
  const std::vector<bool>& holds;  // per rule, whether its condition holds now
  Clock::time_point now;
  std::chrono::seconds settle{5};
  bool connected = false;
  std::optional<int> coolerMode;  // the cooler's mode now, when known
};

enum class RuleState { Off, Broken, NotHolding, Holds, Settling, InForce, Overridden };

struct RuleStatus {
  RuleState state = RuleState::NotHolding;
  int secondsLeft = 0;  // Settling: whole seconds until it takes effect (rounded up)
};

struct RuleDecision {
  std::optional<int> send;  // the cooler mode to switch to now
  int sendRule = -1;        // the rule behind `send` (-1: back to the hand-chosen mode)
  std::vector<RuleStatus> statuses;
  int inForce = -1;  // the rule in force, not overridden (-1 none)
};

// A mode chosen by hand (screens, tray, D-Bus, polarune-ctl): it is the mode to go back to,
// and it overrides the rule in force until the winner changes.
void noteHandChoice(RuleMemory& memory, int coolerMode);

RuleDecision decide(const RuleInputs& in, RuleMemory& memory);

}  // namespace polarune::app::rules
