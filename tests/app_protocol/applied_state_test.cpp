// The applied-state machine on a hand-moved clock: each case is a script of what was sent,
// answered and reported, at set times, and the states the records must be in afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control/applied_state.h"
#include "protocol/device_commands.h"

namespace polarune::app {
namespace {

using Millis = AppliedTracker::Millis;

Algorithm linearBlock(int cool, int waterMax) {
  Algorithm a;
  a.controlKind = 2;
  a.coolValue = cool;
  a.waterAlgorithm = 1;
  a.waterMax = waterMax;
  a.waterMin = 20;
  a.waterParam = 300;
  a.fanAlgorithm = 2;
  a.fanParam = 60;
  return a;
}

// These constants build on each other, so their order matters: within one file, namespace-scope
// objects are initialised from top to bottom, and `kWrite` needs a finished `kBlock`.
const Algorithm kBlock = linearBlock(30, 80);
const std::string kWrite = protocol::blockWriteCommand(1, kBlock);
// Holds the same powers, 42 and 45, as the defaults of `autoSend`, so an answer carrying `kAuto`
// belongs to a plain `autoSend`. If one changes, the other has to follow.
const std::string kAuto = protocol::autoModeCommand(5, 42, 45, 1);
const std::string kAutoOther = protocol::autoModeCommand(5, 60, 70, 1);
const std::string kExpert = *protocol::temperDiffSwitchCommand(3, 5);

// One thing that happens at `at` ms.
struct Step {
  // Says which tracker call the step becomes. The other fields are filled only for the kinds named
  // beside them and are otherwise ignored by `play`.
  enum What { Write, WriteOf, AutoSend, ModeSend, Answer, Read, Status, Drop, Tick } what = Tick;
  int at = 0;
  bool written = true;       // Answer
  std::string hex;           // Answer, AutoSend, WriteOf
  Algorithm held;            // Read
  AutoValues reported;       // Status
  int water = 42, fan = 45;  // AutoSend
};

Step step(Step::What what, int at) {
  Step s;
  s.what = what;
  s.at = at;
  return s;
}
Step write(int at) { return step(Step::Write, at); }
// For a block whose command differs from `kWrite`; the matching answer must then be given the same
// hex.
Step writeOf(int at, std::string hex) {
  Step s = step(Step::WriteOf, at);
  s.hex = std::move(hex);
  return s;
}
// Answers are told apart by the command they carry. The default belongs to `write`, so scripts
// about automatic or expert mode have to pass `kAuto` or `kExpert`, or the answer would count for
// another command.
Step answer(int at, bool written, std::string hex = kWrite) {
  Step s = step(Step::Answer, at);
  s.written = written;
  s.hex = std::move(hex);
  return s;
}
Step read(int at, Algorithm held) {
  Step s = step(Step::Read, at);
  s.held = held;
  return s;
}
// The command is built from the same powers that the tracker gets as plain numbers. The numbers
// are passed on unreduced, which lets a script send 300 and see how the tracker compares it.
Step autoSend(int at, int water = 42, int fan = 45) {
  Step s = step(Step::AutoSend, at);
  s.hex = protocol::autoModeCommand(5, water, fan, 1);
  s.water = water;
  s.fan = fan;
  return s;
}
// Expert mode chosen by hand (reported as 3).
Step expert(int at) { return step(Step::ModeSend, at); }
// The values are what the cooler reports: its mode first, then pump and fan power. Mode 4 is the
// automatic one here.
Step status(int at, int mode, int water, int fan) {
  Step s = step(Step::Status, at);
  s.reported = {mode, water, fan};
  return s;
}
Step drop(int at) { return step(Step::Drop, at); }
Step tick(int at) { return step(Step::Tick, at); }

struct Played {
  // An entry holds the index of the block to read back, or nullopt when the answer calls for no
  // read.
  std::vector<std::optional<int>> readBacks;  // one per answer
};

// Feeds the script into the tracker in the order given, so the times must not run backwards. The
// tracker has no clock of its own and learns the time from each call. It is taken by reference, so
// a second `play` on the same tracker continues where the first one ended.
Played play(AppliedTracker& t, const std::vector<Step>& steps) {
  Played run;
  for (const Step& s : steps) {
    const Millis now(s.at);
    switch (s.what) {
      case Step::Write:
        t.blockWriteSent(1, kWrite, now);
        break;
      case Step::WriteOf:
        t.blockWriteSent(1, s.hex, now);
        break;
      case Step::AutoSend:
        t.autoCommandSent(s.hex, s.water, s.fan, now);
        break;
      case Step::ModeSend:
        t.modeSwitchSent(3, kExpert, now);
        break;
      case Step::Answer:
        // Only answers can ask for a read-back, so the list has one entry for each Answer step and
        // none for the rest.
        run.readBacks.push_back(t.commandAnswered(s.hex, s.written, now));
        break;
      case Step::Read:
        t.blockRead(1, s.held, now);
        break;
      case Step::Status:
        t.statusFrame(s.reported, now);
        break;
      case Step::Drop:
        t.linkDropped(now);
        break;
      case Step::Tick:
        // A tick brings no news, only time; it is how a script lets a deadline pass.
        t.advance(now);
        break;
    }
  }
  return run;
}

TEST(AppliedStateTest, BlockWrites) {
  // The block a limiting cooler would return: equal to the sent one except for a pump maximum of
  // 60 in place of 80.
  Algorithm clamped = kBlock;
  clamped.waterMax = 60;
  struct Case {
    const char* name;
    bool readBack;
    std::vector<Step> steps;
    Applied expected;
    std::vector<HeldDifference> different;
    std::vector<std::optional<int>> readBacks;
  };
  // The times sit on both sides of the limits. Unanswered, a write is still pending at 4999 and
  // timed out at 5000. The answer starts a new wait of 5000 ms for the read-back, so one answered
  // at 100 holds until 5099 and expires at 5100. A timeout is not final, since a read at 9100
  // still confirms, but a refusal is: the later read changes nothing. With read-back off there is
  // no second deadline, and the block stays written even at 60000.
  const Case cases[] = {
      {"sent, no answer yet", true, {write(0), tick(4999)}, Applied::Pending, {}, {}},
      {"answered, read-back due", true, {write(0), answer(100, true)}, Applied::Written, {}, {1}},
      {"read back as sent",
       true,
       {write(0), answer(100, true), read(300, kBlock)},
       Applied::Confirmed,
       {},
       {1}},
      {"read back clamped",
       true,
       {write(0), answer(100, true), read(300, clamped)},
       Applied::Mismatch,
       {{"水泵最大值", 80, 60}},
       {1}},
      {"refused: no read-back, a later read changes nothing",
       true,
       {write(0), answer(100, false), read(300, kBlock)},
       Applied::Failed,
       {},
       {std::nullopt}},
      {"another command's answer is not this one's",
       true,
       {write(0), answer(100, false, kAuto)},
       Applied::Pending,
       {},
       {std::nullopt}},
      {"no answer in time", true, {write(0), tick(5000)}, Applied::TimedOut, {}, {}},
      {"answered, read-back never came",
       true,
       {write(0), answer(100, true), tick(5099)},
       Applied::Written,
       {},
       {1}},
      {"answered, read-back never came, deadline",
       true,
       {write(0), answer(100, true), tick(5100)},
       Applied::TimedOut,
       {},
       {1}},
      {"late read-back still confirms",
       true,
       {write(0), answer(100, true), tick(9000), read(9100, kBlock)},
       Applied::Confirmed,
       {},
       {1}},
      {"link dropped before the read-back",
       true,
       {write(0), answer(100, true), drop(800)},
       Applied::Failed,
       {},
       {1}},
      {"link dropped after confirming",
       true,
       {write(0), answer(100, true), read(300, kBlock), drop(800)},
       Applied::Confirmed,
       {},
       {1}},
      {"a read answered before the write's answer is an older read",
       true,
       {write(0), read(50, clamped)},
       Applied::Pending,
       {},
       {}},
      {"without read-back a written block waits for a read",
       false,
       {write(0), answer(100, true), tick(60000)},
       Applied::Written,
       {},
       {std::nullopt}},
      {"without read-back the user's read confirms",
       false,
       {write(0), answer(100, true), read(61000, kBlock)},
       Applied::Confirmed,
       {},
       {std::nullopt}},
  };
  for (const Case& c : cases) {
    AppliedTracker t;
    // Set before the script runs, because the tracker decides on a read-back at the moment it
    // takes the answer.
    t.setReadBack(c.readBack);
    const Played run = play(t, c.steps);
    // Comparing names makes a failure print readable states, and the std::string on one side makes
    // it compare text and not pointers.
    EXPECT_EQ(appliedName(t.block(1).state), std::string(appliedName(c.expected))) << c.name;
    EXPECT_EQ(t.block(1).different, c.different) << c.name;
    EXPECT_EQ(run.readBacks, c.readBacks) << c.name;
    // The record keeps the command it is about in whatever state it ends.
    EXPECT_EQ(t.block(1).hex, kWrite) << c.name;
    // Blocks 0 and 2 were never written, so a change there would mean that records mix.
    EXPECT_EQ(t.block(0).state, Applied::None) << c.name;
    EXPECT_EQ(t.block(2).state, Applied::None) << c.name;
  }
}

TEST(AppliedStateTest, BlockValuesCompareAsTheirBytesTravel) {
  // 300 travels as 44 in its byte; the cooler answers 44 and that is what was sent.
  Algorithm wide = kBlock;
  // One byte holds 0 to 255, so 300 goes out as 300 - 256 = 44. Comparing the plain numbers would
  // report a mismatch that the cooler did not cause.
  wide.coolValue = 300;
  Algorithm held = kBlock;
  held.coolValue = 44;
  AppliedTracker t;
  const std::string hex = protocol::blockWriteCommand(1, wide);
  play(t, {writeOf(0, hex), answer(100, true, hex), read(200, held)});
  EXPECT_EQ(t.block(1).state, Applied::Confirmed);
}

TEST(AppliedStateTest, AutomaticCommands) {
  // What a frame of mode 1 with powers 50 and 50 differs in from the default command: sent value
  // first, reported value second, in the order mode, pump, fan.
  const std::vector<HeldDifference> ignored = {
      {"模式", 4, 1}, {"水泵功率", 42, 50}, {"风扇功率", 45, 50}};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Applied expected;
    std::vector<HeldDifference> different;
  };
  // Unlike a block write, the 5000 ms here run from the command and the answer does not extend
  // them: answered at 50, it is judged at 5000. The grace time runs from the first differing
  // frame, not from the command: 1000 + 15000 = 16000, so 15999 is still a mismatch. The repeat at
  // 7500 does not restart it. Once confirmed, a record needs no deadline to change: the differing
  // frame at 2000 makes a mismatch at once.
  const Case cases[] = {
      {"sent", {autoSend(0)}, Applied::Pending, {}},
      {"written", {autoSend(0), answer(50, true, kAuto)}, Applied::Written, {}},
      {"followed",
       {autoSend(0), answer(50, true, kAuto), status(1000, 4, 42, 45)},
       Applied::Confirmed,
       {}},
      {"followed before the answer came",
       {autoSend(0), status(40, 4, 42, 45), answer(50, true, kAuto)},
       Applied::Confirmed,
       {}},
      {"refused", {autoSend(0), answer(50, false, kAuto)}, Applied::Failed, {}},
      {"a frame from before the command is no verdict",
       {autoSend(0), answer(50, true, kAuto), status(1000, 1, 50, 50), tick(4999)},
       Applied::Written,
       {}},
      {"then it follows",
       {autoSend(0), answer(50, true, kAuto), status(1000, 1, 50, 50), status(2000, 4, 42, 45),
        tick(30000)},
       Applied::Confirmed,
       {}},
      {"other values at the deadline",
       {autoSend(0), answer(50, true, kAuto), status(1000, 1, 50, 50), tick(5000)},
       Applied::Mismatch,
       ignored},
      {"silent cooler", {autoSend(0), answer(50, true, kAuto), tick(5000)}, Applied::TimedOut, {}},
      {"other values for just under the grace time",
       {autoSend(0), answer(50, true, kAuto), status(1000, 1, 50, 50), autoSend(7500),
        status(8000, 1, 50, 50), tick(15999)},
       Applied::Mismatch,
       ignored},
      {"other values for the grace time",
       {autoSend(0), answer(50, true, kAuto), status(1000, 1, 50, 50), autoSend(7500),
        status(8000, 1, 50, 50), tick(16000)},
       Applied::NotFollowing,
       ignored},
      {"not following stays through repeated commands",
       {autoSend(0), status(1000, 1, 50, 50), tick(16000), autoSend(22500),
        answer(22550, true, kAuto), status(23000, 1, 50, 50)},
       Applied::NotFollowing,
       ignored},
      {"a follower again",
       {autoSend(0), status(1000, 1, 50, 50), tick(16000), autoSend(22500),
        status(23000, 4, 42, 45)},
       Applied::Confirmed,
       {}},
      {"refused writes are not called not following",
       {autoSend(0), answer(50, false, kAuto), status(1000, 1, 50, 50), tick(30000)},
       Applied::Failed,
       {}},
      {"confirmed, the same command again",
       {autoSend(0), status(1000, 4, 42, 45), autoSend(7500)},
       Applied::Confirmed,
       {}},
      {"confirmed, new powers",
       {autoSend(0), status(1000, 4, 42, 45), autoSend(7500, 60, 70)},
       Applied::Pending,
       {}},
      {"confirmed, then the cooler moves away",
       {autoSend(0), status(1000, 4, 42, 45), status(2000, 4, 42, 30)},
       Applied::Mismatch,
       {{"风扇功率", 45, 30}}},
      {"link dropped before the answer", {autoSend(0), drop(30)}, Applied::Failed, {}},
      {"after the link dropped frames are not compared",
       {autoSend(0), status(1000, 4, 42, 45), drop(2000), status(3000, 1, 0, 0), tick(30000)},
       Applied::Confirmed,
       {}},
      {"a block write takes the cooler over",
       {autoSend(0), status(1000, 4, 42, 45), write(2000), status(3000, 2, 60, 60), tick(30000)},
       Applied::None,
       {}},
      {"powers above a byte compare as they travel",
       {autoSend(0, 300, 45), status(1000, 4, 44, 45)},
       Applied::Confirmed,
       {}},
  };
  for (const Case& c : cases) {
    AppliedTracker t;
    // The returned read-backs are dropped, since these cases are about the record's state alone.
    play(t, c.steps);
    EXPECT_EQ(appliedName(t.automatic().state), std::string(appliedName(c.expected))) << c.name;
    EXPECT_EQ(t.automatic().different, c.different) << c.name;
  }
}

// A mode chosen by hand ends the automatic record and is what the frames are compared with:
// the cooler reporting that mode confirms it, and the automatic command's values no longer
// count, so nothing becomes "not following".
TEST(AppliedStateTest, HandChosenModes) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Applied chosen;
    Applied automatic;
    std::vector<HeldDifference> different;
  };
  // Only the mode is compared for a choice by hand: a frame of 3, 60, 60 confirms it whatever the
  // powers are, and a wrong frame yields a single difference, mode 3 against 4. As with automatic
  // commands, a differing frame at 900 gives no verdict until 5000. Sending an automatic command
  // later leaves the choice's own record confirmed and opens a new pending one beside it.
  const Case cases[] = {
      {"sent",
       {autoSend(0), status(1000, 4, 42, 45), expert(2000)},
       Applied::Pending,
       Applied::None,
       {}},
      {"followed",
       {autoSend(0), status(1000, 4, 42, 45), expert(2000), answer(2050, true, kExpert),
        status(3000, 3, 60, 60), tick(40000)},
       Applied::Confirmed,
       Applied::None,
       {}},
      {"a frame from before the switch is no verdict",
       {expert(0), answer(50, true, kExpert), status(900, 4, 42, 45), tick(4999)},
       Applied::Written,
       Applied::None,
       {}},
      {"another mode at the deadline",
       {expert(0), answer(50, true, kExpert), status(900, 4, 42, 45), tick(5000)},
       Applied::Mismatch,
       Applied::None,
       {{"模式", 3, 4}}},
      {"refused", {expert(0), answer(50, false, kExpert)}, Applied::Failed, Applied::None, {}},
      {"link dropped", {expert(0), drop(30)}, Applied::Failed, Applied::None, {}},
      {"automatic again",
       {expert(0), status(1000, 3, 60, 60), autoSend(2000)},
       Applied::Confirmed,
       Applied::Pending,
       {}},
  };
  for (const Case& c : cases) {
    AppliedTracker t;
    play(t, c.steps);
    EXPECT_EQ(appliedName(t.chosenMode().state), std::string(appliedName(c.chosen))) << c.name;
    EXPECT_EQ(appliedName(t.automatic().state), std::string(appliedName(c.automatic))) << c.name;
    EXPECT_EQ(t.chosenMode().different, c.different) << c.name;
    // Holds even for the case that ends in a mismatch, so a wrong mode after a choice by hand
    // never starts the grace time.
    EXPECT_FALSE(t.otherValuesSince()) << c.name;
    const bool lastWasChoice = c.steps.back().what != Step::AutoSend;
    // The addresses are compared, so `latest` must refer to the record itself and not to a copy
    // with equal contents.
    EXPECT_EQ(&t.latest(), lastWasChoice ? &t.chosenMode() : &t.automatic()) << c.name;
  }
}

TEST(AppliedStateTest, GraceTimeIsTheTrackersSetting) {
  // The first value is the wait for a verdict, the second the grace time. With 30000 in place of
  // the default, the frame at 1000 turns into "not following" at 31000, and one millisecond
  // earlier it is still a mismatch.
  AppliedTracker t(AppliedTracker::Timing{Millis(5000), Millis(30000)});
  play(t, {autoSend(0), status(1000, 1, 50, 50), tick(30999)});
  EXPECT_EQ(t.automatic().state, Applied::Mismatch);
  t.advance(Millis(31000));
  EXPECT_EQ(t.automatic().state, Applied::NotFollowing);
}

TEST(AppliedStateTest, OtherValuesSinceTheFirstDifferingFrame) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::optional<int> since;
  };
  // The start stays at 1000 although the command is repeated at 7500 and a second differing frame
  // comes at 8000. It is cleared by a matching frame, by a block write and by a dropped link, and
  // a refused command never sets it, because then the cooler had nothing to follow.
  const Case cases[] = {
      {"follows", {autoSend(0), status(1000, 4, 42, 45)}, std::nullopt},
      {"differs, through a repeated command",
       {autoSend(0), status(1000, 1, 50, 50), autoSend(7500), status(8000, 1, 50, 50)},
       1000},
      {"differed, then followed",
       {autoSend(0), status(1000, 1, 50, 50), status(2000, 4, 42, 45)},
       std::nullopt},
      {"writes refused",
       {autoSend(0), answer(50, false, kAuto), status(1000, 1, 50, 50)},
       std::nullopt},
      {"taken over by a block write",
       {autoSend(0), status(1000, 1, 50, 50), write(2000)},
       std::nullopt},
      {"link dropped", {autoSend(0), status(1000, 1, 50, 50), drop(2000)}, std::nullopt},
  };
  for (const Case& c : cases) {
    AppliedTracker t;
    play(t, c.steps);
    const auto since = t.otherValuesSince();
    // The time is turned into a plain count of milliseconds, so that it can be compared with the
    // table, and a missing time stays missing.
    EXPECT_EQ(since ? std::optional<int>(static_cast<int>(since->count())) : std::nullopt, c.since)
        << c.name;
  }
}

TEST(AppliedStateTest, LatestIsWhatWasSentLast) {
  AppliedTracker t;
  // Before anything is sent `latest` still returns a record, in state none, so callers need no
  // check for an empty one.
  EXPECT_STREQ(appliedName(t.latest().state), "none");
  play(t, {autoSend(0), status(1000, 4, 42, 45)});
  EXPECT_EQ(t.latest().hex, kAuto);
  EXPECT_STREQ(appliedName(t.latest().state), "confirmed");
  // Continues on the same tracker. The failed write is now the latest, although the automatic
  // command before it had been confirmed.
  play(t, {write(2000), answer(2100, false)});
  EXPECT_EQ(t.latest().hex, kWrite);
  EXPECT_STREQ(appliedName(t.latest().state), "failed");
}

// The other tests compare states through these names, and the watch reports its state with them,
// so a changed name shows up here first.
TEST(AppliedStateTest, StableNames) {
  const std::pair<Applied, const char*> names[] = {
      {Applied::None, "none"},          {Applied::Pending, "pending"},
      {Applied::Written, "written"},    {Applied::Confirmed, "confirmed"},
      {Applied::Mismatch, "mismatch"},  {Applied::Failed, "failed"},
      {Applied::TimedOut, "timed-out"}, {Applied::NotFollowing, "not-following"},
  };
  for (const auto& [state, name] : names) EXPECT_STREQ(appliedName(state), name);
}

}  // namespace
}  // namespace polarune::app
