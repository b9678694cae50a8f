#pragma once

// What the program does when the machine goes to sleep and wakes, as a pure function: the
// phase it is in and what it remembers, an event, and what it knows of the cooler at that
// moment give the next phase and the actions to take. Nothing here sends, logs or waits;
// SleepHandOver carries the actions out, and tests walk the table on a clock of their own.
//
//   awake --sleep--> handing over --answer / time up--> asleep --wake--> reconnecting
//     ^                                                                     |
//     +---------------- status frame from the cooler, or grace over --------+

#include <chrono>
#include <optional>
#include <string>

namespace polarune::app {

enum class SleepPhase { Awake, HandingOver, Asleep, Reconnecting };

// The stable name of a phase ("awake", "handing-over", "asleep", "reconnecting") as scripts
// and the log see it.
const char* sleepPhaseName(SleepPhase phase);

enum class SleepEvent {
  Sleep,             // PrepareForSleep(true)
  Wake,              // PrepareForSleep(false)
  HandOverWritten,   // the bridge wrote the hand-over mode
  HandOverRefused,   // the bridge answered that it did not
  HandOverTimedOut,  // no answer within the hand-over limit
  LinkBack,          // a status frame from the cooler after wake
  FreshSample,       // a CPU reading taken after wake
  GraceOver,         // the link-lost grace after wake has passed
};

// What the program knows at the moment of the event.
struct SleepFacts {
  bool connected = false;          // a cooler is connected
  std::optional<int> handOver;     // the mode to hand over (0..2), none = leave it as it is
  std::optional<int> currentMode;  // the mode the cooler is in, as a switch number: 0..2
                                   // its own modes, 3 automatic; none when unknown
};

// What the decision carries from one event to the next.
struct SleepMemory {
  SleepPhase phase = SleepPhase::Awake;
  // The mode to put back once the cooler answers after wake (polarune changed it).
  std::optional<int> restoreMode;
  bool linkBack = false;     // a status frame arrived since wake
  bool freshSample = false;  // a CPU reading arrived since wake
};

struct SleepActions {
  bool stopLoop = false;    // stop the ticks and the watchdog, empty the sample windows
  bool resumeLoop = false;  // start the ticks again with empty windows
  bool pauseAlerts = false;
  bool resumeAlerts = false;       // the link-lost and not-following grace counts from now
  std::optional<int> sendMode;     // switch the cooler to this own mode (0..2) before sleep
  std::optional<int> restoreMode;  // switch back to this mode (0..2, 3 automatic)
  bool releaseLock = false;
  bool takeLock = false;
  bool checkLink = false;      // ask the bridge at once whether the link survived
  bool waitForAnswer = false;  // start the hand-over limit
  bool startGrace = false;     // start the link-lost grace after wake
  std::string historyEvent;    // "asleep" / "awake" / ""
};

struct SleepStep {
  SleepMemory memory;
  SleepActions actions;
  std::string line;  // one line for the log: what happened and why; "" for nothing to say
};

SleepStep decideSleep(const SleepMemory& memory, SleepEvent event, const SleepFacts& facts);

}  // namespace polarune::app
