// The sleep hand-over's decision as a table: each case walks a night event by event (the
// hand-over limit and the link-lost grace are events too, so time is whatever the row says)
// and checks the phase and the actions after each step.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control/sleep_decision.h"

namespace polarune::app {
namespace {

using E = SleepEvent;
using P = SleepPhase;

// The actions as short words in a fixed order, so a row reads like what happens.
std::string words(const SleepActions& a) {
  // No actions give an empty string, which is what a row expects when an event changes nothing or
  // is ignored.
  std::string out;
  auto add = [&out](const std::string& w) { out += (out.empty() ? "" : " ") + w; };
  // The order of the words is the order of these lines and says nothing about the order in which
  // the actions are carried out. A word added or moved here changes the text expected in the
  // table.
  if (a.stopLoop) add("stop");
  if (a.pauseAlerts) add("pause");
  // The event's own text is the word, which is where "asleep" and "awake" in the rows come from.
  if (!a.historyEvent.empty()) add(a.historyEvent);
  // The mode is joined to the word, so mode 1 reads "send1". The test is for a value being
  // present, so mode 0 still shows, as in "restore0" below.
  if (a.sendMode) add("send" + std::to_string(*a.sendMode));
  if (a.waitForAnswer) add("wait");
  if (a.releaseLock) add("release");
  if (a.takeLock) add("take");
  if (a.resumeLoop) add("resume");
  if (a.resumeAlerts) add("alerts");
  if (a.checkLink) add("check");
  if (a.startGrace) add("grace");
  if (a.restoreMode) add("restore" + std::to_string(*a.restoreMode));
  return out;
}

// One event and what must follow from it. A row that sets saysIgnored has to fill in facts as
// well, with std::nullopt to keep the case's own.
struct Step {
  E event;
  P phase;                                         // after the step
  std::string does;                                // words(actions)
  std::optional<SleepFacts> facts = std::nullopt;  // the case's facts when unset
  bool saysIgnored = false;                        // a bad input: one line saying it is ignored
};

// One walk through the table. The steps depend on each other, since each starts from the memory
// the one before it left.
struct Case {
  const char* name;
  SleepFacts facts;
  std::vector<Step> steps;
};

// Waking gives the same actions whether the hand-over was written, refused, timed out or never
// sent. No restore is among them, because the mode goes back only once the link does.
constexpr const char* kWake = "awake take resume alerts check grace";

// In order: a cooler is connected, the hand-over mode is 1, and the mode before sleep is 3,
// automatic control. Mode 3 is the one whose return also waits for a fresh reading; modes 0 and 1
// come back with the link alone.
const SleepFacts kAutomaticHandOver1{true, 1, 3};

// The earlier mode is put back once, and only if a hand-over was sent, was not refused and
// differed from that mode. A timeout counts as possibly written, so it is still undone. For mode 3
// the link and a fresh reading are both needed, in either order: in the first row LinkBack gives
// nothing, the first FreshSample gives "restore3" and the second gives nothing.
TEST(SleepDecisionTest, NightsWalkThroughTheTable) {
  // What is owed outlasts the end of the grace and even a second sleep. In the row that sleeps
  // twice, the second sleep finds the cooler in mode 1, left there by the first hand-over, yet the
  // link's return gives "restore0", the mode from before the first night.
  const std::vector<Case> cases = {
      {"hand-over written, automatic control back after a fresh reading",
       kAutomaticHandOver1,
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::LinkBack, P::Awake, ""},
        {E::FreshSample, P::Awake, "restore3"},
        {E::FreshSample, P::Awake, ""}}},
      {"the reading before the cooler: restored when the cooler answers",
       kAutomaticHandOver1,
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::FreshSample, P::Reconnecting, ""},
        {E::LinkBack, P::Awake, "restore3"}}},
      {"an own mode comes back with the cooler, no reading needed",
       {true, 2, 0},
       {{E::Sleep, P::HandingOver, "stop pause asleep send2 wait"},
        {E::HandOverTimedOut, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::LinkBack, P::Awake, "restore0"}}},
      {"no hand-over mode: nothing sent, the lock goes at once, nothing to restore",
       {true, std::nullopt, 3},
       {{E::Sleep, P::Asleep, "stop pause asleep release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::FreshSample, P::Reconnecting, ""},
        {E::LinkBack, P::Awake, ""}}},
      {"no cooler connected: nothing sent",
       {false, 1, std::nullopt},
       {{E::Sleep, P::Asleep, "stop pause asleep release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::GraceOver, P::Awake, ""}}},
      {"the cooler already in the hand-over mode: sent, nothing to put back",
       {true, 1, 1},
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::LinkBack, P::Awake, ""}}},
      {"a refused write changed nothing, so nothing is put back",
       kAutomaticHandOver1,
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::HandOverRefused, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::LinkBack, P::Awake, ""},
        {E::FreshSample, P::Awake, ""}}},
      {"wake with no sleep before it",
       kAutomaticHandOver1,
       {{E::Wake, P::Awake, "", std::nullopt, true}, {E::LinkBack, P::Awake, ""}}},
      {"two sleeps in a row: the second sends nothing",
       kAutomaticHandOver1,
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::Sleep, P::HandingOver, "", std::nullopt, true},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::Sleep, P::Asleep, "", std::nullopt, true},
        {E::Wake, P::Reconnecting, kWake},
        {E::Wake, P::Reconnecting, "", std::nullopt, true}}},
      {"wake during the hand-over: the late answer still counts, sent once",
       {true, 2, 1},
       {{E::Sleep, P::HandingOver, "stop pause asleep send2 wait"},
        {E::Wake, P::Reconnecting, kWake},
        {E::HandOverWritten, P::Reconnecting, ""},
        {E::HandOverTimedOut, P::Reconnecting, ""},
        {E::LinkBack, P::Awake, "restore1"}}},
      {"wake during the hand-over, then refused: nothing to put back",
       {true, 2, 1},
       {{E::Sleep, P::HandingOver, "stop pause asleep send2 wait"},
        {E::Wake, P::Reconnecting, kWake},
        {E::HandOverRefused, P::Reconnecting, ""},
        {E::LinkBack, P::Awake, ""}}},
      {"the cooler out of range: the grace ends the wake, its mode comes back when it does",
       {true, 1, 0},
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::GraceOver, P::Awake, ""},
        {E::GraceOver, P::Awake, ""},
        {E::LinkBack, P::Awake, "restore0"},
        {E::LinkBack, P::Awake, ""}}},
      {"asleep again before the cooler came back: the mode from before the first night",
       {true, 1, 0},
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::Sleep, P::HandingOver, "stop pause asleep send1 wait", SleepFacts{true, 1, 1}},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::Wake, P::Reconnecting, kWake},
        {E::LinkBack, P::Awake, "restore0"}}},
      {"frames and readings while asleep change nothing",
       kAutomaticHandOver1,
       {{E::Sleep, P::HandingOver, "stop pause asleep send1 wait"},
        {E::LinkBack, P::HandingOver, ""},
        {E::FreshSample, P::HandingOver, ""},
        {E::HandOverWritten, P::Asleep, "release"},
        {E::LinkBack, P::Asleep, ""},
        {E::GraceOver, P::Asleep, ""},
        {E::Wake, P::Reconnecting, kWake}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh memory for each row keeps the cases independent of their order.
    SleepMemory memory;
    int index = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE("step " + std::to_string(index++));
      // The decision gets its state as an argument and returns the next one, so no clock, bus or
      // cooler is needed here. A step's own facts win over the case's, as when the second sleep
      // reports mode 1 where the case began with 0.
      const SleepStep next = decideSleep(memory, step.event, step.facts.value_or(c.facts));
      EXPECT_EQ(next.memory.phase, step.phase) << sleepPhaseName(next.memory.phase);
      EXPECT_EQ(words(next.actions), step.does);
      // The line is examined only for rows that expect it; other rows do not check its text.
      if (step.saysIgnored) {
        EXPECT_NE(next.line.find("ignored"), std::string::npos) << next.line;
      }
      // The walk goes on from the memory actually returned, even after a failed check. Later
      // failures in the same row can therefore follow from the first one, so read that one first.
      memory = next.memory;
    }
  }
}

}  // namespace
}  // namespace polarune::app
