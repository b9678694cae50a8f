/*
 * Matches each event with the phase; the chosen helper copies the memory, changes the copy and
 * fills in the actions and the log line, so the caller's memory stays as it was until the result
 * is stored. The thread through a night is restoreMode: going to sleep sets it, a refused
 * hand-over clears it, and otherwise it waits until the cooler talks again. A second sleep notice,
 * or a wake without a sleep, leaves the memory unchanged.
 */
#include "control/sleep_decision.h"

namespace polarune::app {

namespace {

constexpr int kAutomatic = 3;

std::string modeText(int mode) {
  return mode == kAutomatic ? std::string("automatic") : "mode " + std::to_string(mode);
}

// Puts the remembered mode back once the cooler talks again; automatic control also waits
// for a reading taken after wake, so its first command never comes from last night's.
void restoreWhenReady(SleepStep& step) {
  SleepMemory& m = step.memory;
  // Run after both LinkBack and FreshSample, because the two can come in either order. Mode 1
  // needs only the status frame; automatic (3) goes back with whichever of the two comes last.
  if (!m.restoreMode || !m.linkBack) return;
  if (*m.restoreMode == kAutomatic && !m.freshSample) return;
  step.actions.restoreMode = m.restoreMode;
  step.line = "wake: the cooler is back, putting it back in " + modeText(*m.restoreMode);
  // Cleared as it is handed out, so later frames and readings do not send it again.
  m.restoreMode.reset();
}

SleepStep goToSleep(const SleepMemory& memory, const SleepFacts& facts) {
  SleepStep step{memory, {}, {}};
  SleepMemory& m = step.memory;
  SleepActions& a = step.actions;
  a.stopLoop = true;
  a.pauseAlerts = true;
  a.historyEvent = "asleep";
  // Both flags belong to one wake; left set, they would let the next wake restore the mode before
  // the cooler has answered.
  m.linkBack = false;
  m.freshSample = false;
  if (facts.connected && facts.handOver) {
    a.sendMode = facts.handOver;
    a.waitForAnswer = true;
    m.phase = SleepPhase::HandingOver;
    // A cooler that has not answered since the last wake is still in the hand-over mode:
    // the mode to come back to is the one from before that night.
    if (!m.restoreMode && facts.currentMode && *facts.currentMode != *facts.handOver) {
      // A cooler in automatic (3) with hand-over mode 0 leaves 3 here. One already in mode 0
      // leaves nothing, as the hand-over does not change its mode.
      m.restoreMode = facts.currentMode;
    }
    step.line = "sleep: handing the cooler over to " + modeText(*facts.handOver);
    return step;
  }
  a.releaseLock = true;
  m.phase = SleepPhase::Asleep;
  step.line = facts.connected ? "sleep: no hand-over mode chosen, the cooler keeps its last command"
                              : "sleep: no cooler connected, nothing to hand over";
  return step;
}

SleepStep wake(const SleepMemory& memory, bool handingOver) {
  SleepStep step{memory, {}, {}};
  SleepMemory& m = step.memory;
  SleepActions& a = step.actions;
  a.takeLock = true;
  a.resumeLoop = true;
  a.resumeAlerts = true;
  a.checkLink = true;
  a.startGrace = true;
  a.historyEvent = "awake";
  // Also when woken from HandingOver: the answer still under way then takes the first branch of
  // answer() and cannot put the program back to sleep.
  m.phase = SleepPhase::Reconnecting;
  m.linkBack = false;
  m.freshSample = false;
  step.line = handingOver ? "wake: woken while handing over; its answer still counts"
                          : "wake: checking the link";
  return step;
}

SleepStep answer(const SleepMemory& memory, SleepEvent event) {
  SleepStep step{memory, {}, {}};
  SleepMemory& m = step.memory;
  if (memory.phase != SleepPhase::HandingOver) {
    // Woken before the answer: a refused write left the cooler as it was, so there is
    // nothing to put back.
    if (event == SleepEvent::HandOverRefused && m.restoreMode) {
      m.restoreMode.reset();
      step.line = "sleep: the hand-over was refused after wake; nothing to put back";
    }
    // After a written answer restoreMode must stay, since the cooler really did change its mode.
    return step;
  }
  // The lock goes on all three outcomes, so a refusing or silent cooler does not hold up the
  // sleep.
  step.actions.releaseLock = true;
  m.phase = SleepPhase::Asleep;
  switch (event) {
    case SleepEvent::HandOverWritten:
      step.line = "sleep: the cooler took the hand-over mode";
      break;
    case SleepEvent::HandOverRefused:
      m.restoreMode.reset();
      step.line = "sleep: the cooler refused the hand-over mode; it keeps its last command";
      break;
    default:
      // restoreMode is kept here, because the cooler may have taken the mode without its answer
      // arriving.
      step.line = "sleep: no answer to the hand-over in time; sleeping anyway";
      break;
  }
  return step;
}

}  // namespace

const char* sleepPhaseName(SleepPhase phase) {
  switch (phase) {
    case SleepPhase::Awake:
      return "awake";
    case SleepPhase::HandingOver:
      return "handing-over";
    case SleepPhase::Asleep:
      return "asleep";
    case SleepPhase::Reconnecting:
      return "reconnecting";
  }
  return "awake";
}

SleepStep decideSleep(const SleepMemory& memory, SleepEvent event, const SleepFacts& facts) {
  SleepStep step{memory, {}, {}};
  SleepMemory& m = step.memory;
  switch (event) {
    case SleepEvent::Sleep:
      if (m.phase == SleepPhase::HandingOver || m.phase == SleepPhase::Asleep) {
        step.line = "sleep: already asleep; the second notice is ignored";
        return step;
      }
      return goToSleep(memory, facts);
    case SleepEvent::Wake:
      if (m.phase == SleepPhase::Awake || m.phase == SleepPhase::Reconnecting) {
        step.line = "wake: no sleep before it; ignored";
        return step;
      }
      return wake(memory, m.phase == SleepPhase::HandingOver);
    case SleepEvent::HandOverWritten:
    case SleepEvent::HandOverRefused:
    case SleepEvent::HandOverTimedOut:
      return answer(memory, event);
    case SleepEvent::LinkBack:
      // A frame that comes in between the sleep notice and wake must not count as the cooler being
      // back, or the hand-over would be undone before the machine sleeps.
      if (m.phase == SleepPhase::HandingOver || m.phase == SleepPhase::Asleep) return step;
      if (m.phase == SleepPhase::Reconnecting) {
        // The phase ends here even if automatic control still waits for a reading, so restoreMode
        // can outlive Reconnecting.
        m.phase = SleepPhase::Awake;
        step.line = "wake: the cooler is back";
      }
      m.linkBack = true;
      restoreWhenReady(step);
      return step;
    case SleepEvent::FreshSample:
      if (m.phase == SleepPhase::HandingOver || m.phase == SleepPhase::Asleep) return step;
      m.freshSample = true;
      restoreWhenReady(step);
      return step;
    case SleepEvent::GraceOver:
      if (m.phase != SleepPhase::Reconnecting) return step;
      // Only the phase moves on; restoreMode stays, so a cooler that returns much later is still
      // put back in its mode.
      m.phase = SleepPhase::Awake;
      step.line = "wake: the cooler is not back yet; auto-connect keeps trying";
      return step;
  }
  return step;
}

}  // namespace polarune::app
