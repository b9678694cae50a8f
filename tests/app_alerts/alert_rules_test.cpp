// The alert rules on a hand-moved clock: each case is a run of moments, each moment changes
// some readings and names the alerts that must rise ("+id(urgency)") or recover ("-id").
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alerts/alert_rules.h"

namespace polarune::app {
namespace {

using Set = std::function<void(AlertInputs&)>;

// One step of a case. `set` edits the inputs left by the earlier steps, so a reading stays until a
// later step changes it, and `expect` is compared whole and in order: an empty list demands
// silence.
struct Moment {
  double at;  // seconds after the start
  Set set;
  std::vector<std::string> expect;
};

// `settings` edits a default AlertSettings before the rules are built, so a case states only what
// differs from the defaults, such as a 10 s warm-up and 2 degrees of hysteresis.
struct Case {
  const char* name;
  std::function<void(AlertSettings&)> settings;
  std::vector<Moment> moments;
};

const AlertTime kStart{};

// The cast is explicit because seconds held in a double do not convert to the clock's own duration
// by themselves. It lets a case use moments such as 9.9, just short of a 10 s limit.
AlertTime at(double seconds) {
  return kStart +
         std::chrono::duration_cast<AlertTime::duration>(std::chrono::duration<double>(seconds));
}

// Urgency is written for a raise only, so "+cpu-hot(2)" is a critical raise and "-cpu-hot" a
// recovery whatever its critical flag says.
std::string text(const AlertChange& c) {
  const std::string id(alertRuleId(c.rule));
  return c.raised ? "+" + id + (c.critical ? "(2)" : "(1)") : "-" + id;
}

// Leaves `connected` alone: the CPU cases raise without a cooler, unlike the water and plate
// cases.
Set cpu(double t) {
  return [t](AlertInputs& in) { in.cpuTemperature = t; };
}
Set nothing() {
  return [](AlertInputs&) {};
}
// A connected cooler that sent a status frame at `seconds`.
Set frameAt(double seconds) {
  // The frame time goes through at(), the same conversion the table test uses for the evaluation
  // time, so the age of a frame is exactly the difference of the two numbers in a case.
  return [seconds](AlertInputs& in) {
    in.connected = true;
    in.statusSinceConnect = true;
    in.lastStatusFrame = at(seconds);
  };
}
Set water(int t) {
  return [t](AlertInputs& in) {
    in.connected = true;
    in.waterTemperature = t;
  };
}
// Also marks a status frame as received, since the condensation rule stays silent without one. A
// case that wants it missing must undo that after the call.
Set plates(int ambient, int left, int right) {
  return [=](AlertInputs& in) {
    in.connected = true;
    in.statusSinceConnect = true;
    in.ambientTemperature = ambient;
    in.leftPlate = left;
    in.rightPlate = right;
  };
}

void enable(AlertSettings& s, AlertRule rule) { s.of(rule).enabled = true; }
auto enabled(AlertRule rule) {
  return [rule](AlertSettings& s) { enable(s, rule); };
}

const std::vector<Case>& cases() {
  // Limits are tested on both sides. With the CPU threshold at 90, a reading of 90 never starts
  // the warm-up; 95 at 0 s is still silent at 9.9 s and raises at 10 s. Recovery needs 90 - 2 = 88
  // or less for the same 10 s, so 89 holds the alert and a hot reading at 45 s moves the start of
  // the count to 46 s and the recovery to 56 s.
  static const std::vector<Case> all = {
      {"CpuWarmUpMustHoldTenSeconds",
       enabled(AlertRule::CpuHot),
       {{0, cpu(95), {}}, {9.9, cpu(96), {}}, {10, cpu(96), {"+cpu-hot(2)"}}, {20, cpu(97), {}}}},
      {"CpuAtTheThresholdIsNotAbove",
       enabled(AlertRule::CpuHot),
       {{0, cpu(90), {}}, {60, cpu(90), {}}}},
      {"OneCoolReadingStartsTheWarmUpAgain",
       enabled(AlertRule::CpuHot),
       {{0, cpu(95), {}},
        {6, cpu(85), {}},
        {7, cpu(95), {}},
        {16, cpu(95), {}},
        {17, cpu(95), {"+cpu-hot(2)"}}}},
      {"CpuRecoversOnlyTwoDegreesInsideForTheWarmUp",
       enabled(AlertRule::CpuHot),
       {{0, cpu(95), {}},
        {10, cpu(95), {"+cpu-hot(2)"}},
        {11, cpu(89), {}},  // below the threshold, inside the hysteresis
        {40, cpu(89), {}},
        {41, cpu(88), {}},
        {45, cpu(95), {}},  // one hot reading: the recovery count starts again
        {46, cpu(87), {}},
        {55.9, cpu(87), {}},
        {56, cpu(87), {"-cpu-hot"}}}},
      {"MissingCpuReadingNeverRaisesNorClears",
       enabled(AlertRule::CpuHot),
       {{0, cpu(0), {}},
        {100, cpu(0), {}},
        {101, cpu(95), {}},
        {111, cpu(95), {"+cpu-hot(2)"}},
        {112, cpu(0), {}},
        {200, cpu(0), {}},
        {201, cpu(80), {}},
        {211, cpu(80), {"-cpu-hot"}}}},
      {"RuleSwitchedOffNeverRaises",
       [](AlertSettings&) {},
       {{0, cpu(120), {}}, {60, cpu(120), {}}}},
      {"CustomThresholdWarmUpAndHysteresis",
       [](AlertSettings& s) {
         // With no warm-up each change comes in the same evaluation as its reading: 71 is above 70
         // and raises, 66 is still over 70 - 5 = 65 and holds, and 65 recovers.
         enable(s, AlertRule::CpuHot);
         s.of(AlertRule::CpuHot).threshold = 70;
         s.warmUpSeconds = 0;
         s.hysteresis = 5;
       },
       {{0, cpu(71), {"+cpu-hot(2)"}}, {1, cpu(66), {}}, {2, cpu(65), {"-cpu-hot"}}}},
      {"WaterHotNeedsAConnectedCoolerAndAReading",
       enabled(AlertRule::WaterHot),
       {{0,
         [](AlertInputs& in) {
           // 50 is above the default 45, so only the missing connection keeps the rule silent up
           // to 30 s. The reading of 0 that follows counts as none, which is why the warm-up runs
           // from 51 s and the raise comes at 61 s.
           in.connected = false;
           in.waterTemperature = 50;
         },
         {}},
        {30, nothing(), {}},
        {31, water(0), {}},
        {50, water(0), {}},
        {51, water(50), {}},
        {61, water(50), {"+water-hot(1)"}},
        {62, water(43), {}},
        {72, water(43), {"-water-hot"}}}},
      {"CondensationWhenAPlateIsFarBelowAmbient",
       enabled(AlertRule::Condensation),
       {{0, plates(26, 15, 16), {}},  // 11 below > 10
        {10, plates(26, 15, 16), {"+condensation(2)"}},
        {11, plates(26, 17, 15), {}},
        {21, plates(26, 18, 19), {}},  // 8 below: inside by the hysteresis
        {31, plates(26, 18, 19), {"-condensation"}}}},
      {"CondensationOnlyWithLiveReadings",
       enabled(AlertRule::Condensation),
       {{0,
         [](AlertInputs& in) {
           // plates() has to run first, because it sets statusSinceConnect and the next line takes
           // it back. The plates are 26 - 5 = 21 below ambient, well past the limit of 10, so the
           // silence can only come from the missing frame.
           plates(26, 5, 5)(in);
           in.statusSinceConnect = false;  // connected, no status frame yet
         },
         {}},
        {30, nothing(), {}},
        {31, plates(0, 5, 5), {}},  // no ambient reading
        {60, nothing(), {}},
        {61,
         [](AlertInputs& in) {
           // Restores a full set of readings after the step without an ambient value, then drops
           // the connection, leaving that as the one reason for silence.
           plates(26, 5, 5)(in);
           in.connected = false;
         },
         {}},
        {90, nothing(), {}}}},
      {"LinkLostAfterTheGraceTimeFromTheLastFrame",
       enabled(AlertRule::LinkLost),
       {{0,
         [](AlertInputs& in) {
           // The cooler stays connected throughout, so the alert rests on the age of the last
           // frame alone: 20 s is not yet over the default grace of 20, 20.5 s is.
           frameAt(0)(in);
           in.autoConnect = true;
         },
         {}},
        {20, nothing(), {}},
        {20.5, nothing(), {"+link-lost(1)"}},
        {60, nothing(), {}},
        {61, frameAt(61), {"-link-lost"}}}},
      {"LinkLostIsCriticalUnderAutomaticControl",
       enabled(AlertRule::LinkLost),
       {{0,
         [](AlertInputs& in) {
           frameAt(0)(in);
           in.autoConnect = true;
           // The one input that differs from the case before, and it lifts the urgency from 1 to
           // 2.
           in.autoControl = true;
         },
         {}},
        {21, nothing(), {"+link-lost(2)"}}}},
      {"LinkThatRecoversWithinTheGraceStaysSilent",
       enabled(AlertRule::LinkLost),
       {{0,
         [](AlertInputs& in) {
           // Losing the connection at 15 s raises nothing by itself. The frame at 19 s restarts
           // the grace time, so 39 s is exactly 20 s later and silent, and 39.5 s raises.
           frameAt(0)(in);
           in.autoConnect = true;
         },
         {}},
        {15, [](AlertInputs& in) { in.connected = false; }, {}},
        {19, frameAt(19), {}},
        {39, nothing(), {}},
        {39.5, nothing(), {"+link-lost(1)"}}}},
      {"LinkLostNeedsAutoConnectAndACoolerThatTalked",
       enabled(AlertRule::LinkLost),
       {{0, [](AlertInputs& in) { in.autoConnect = true; }, {}},
        {100, nothing(), {}},
        {101, frameAt(101), {}},
        {101, [](AlertInputs& in) { in.autoConnect = false; }, {}},
        {200, nothing(), {}},
        {201, [](AlertInputs& in) { in.autoConnect = true; }, {"+link-lost(1)"}},
        {202, [](AlertInputs& in) { in.autoConnect = false; }, {"-link-lost"}}}},
      {"NotFollowingAfterItsGraceTime",
       enabled(AlertRule::NotFollowing),
       {{0, [](AlertInputs& in) { in.notFollowingSince = at(0); }, {}},
        {15, nothing(), {}},
        {15.5, nothing(), {"+not-following(1)"}},
        {16, [](AlertInputs& in) { in.notFollowingSince.reset(); }, {"-not-following"}}}},
  };
  return all;
}

TEST(AlertRules, Table) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    AlertSettings settings;
    c.settings(settings);
    AlertRules rules(settings);
    // Lives as long as the rules object, one pair per case: warm-ups and active alerts carry over
    // between moments but never into the next case.
    AlertInputs in;
    for (const Moment& m : c.moments) {
      SCOPED_TRACE("at " + std::to_string(m.at));
      m.set(in);
      std::vector<std::string> got;
      // Evaluated exactly once per moment, after its inputs are set, so time passes for the rules
      // only at the moments listed.
      for (const AlertChange& change : rules.evaluate(in, at(m.at))) got.push_back(text(change));
      EXPECT_EQ(got, m.expect);
    }
  }
}

TEST(AlertRules, ChangesCarryValueAndThresholdAndSwitchingOffRecovers) {
  AlertSettings settings;
  settings.of(AlertRule::CpuHot).enabled = true;
  settings.of(AlertRule::WaterHot).enabled = true;
  // Lets the first evaluation raise both alerts without a second call.
  settings.warmUpSeconds = 0;
  AlertRules rules(settings);
  AlertInputs in;
  in.connected = true;
  in.cpuTemperature = 93.5;
  in.waterTemperature = 47;
  const auto raised = rules.evaluate(in, at(0));
  ASSERT_EQ(raised.size(), 2u);
  // Changes are expected in a fixed order, CPU before water, and activeRules() below in the same
  // one.
  EXPECT_EQ(raised[0].rule, AlertRule::CpuHot);
  EXPECT_DOUBLE_EQ(raised[0].value, 93.5);
  EXPECT_DOUBLE_EQ(raised[0].threshold, 90);
  EXPECT_EQ(raised[1].rule, AlertRule::WaterHot);
  EXPECT_DOUBLE_EQ(raised[1].value, 47);
  EXPECT_DOUBLE_EQ(raised[1].threshold, 45);
  EXPECT_EQ(rules.activeRules(), (std::vector{AlertRule::CpuHot, AlertRule::WaterHot}));

  // A new value on an active alert is no change and returns nothing; it is seen only through
  // current(), which a caller has to ask to refresh a shown value.
  in.cpuTemperature = 99;
  EXPECT_TRUE(rules.evaluate(in, at(1)).empty());
  EXPECT_DOUBLE_EQ(rules.current(AlertRule::CpuHot).value, 99);

  settings.of(AlertRule::CpuHot).enabled = false;
  // Nothing is reported here: the recovery comes out of the next evaluation, although 99 is still
  // far above 90, and the water alert stays active.
  rules.setSettings(settings);
  const auto dropped = rules.evaluate(in, at(2));
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].rule, AlertRule::CpuHot);
  EXPECT_FALSE(dropped[0].raised);
  EXPECT_EQ(rules.activeRules(), (std::vector{AlertRule::WaterHot}));
}

}  // namespace
}  // namespace polarune::app
