// Status frames by kind and generation, their timing, silence after connecting, and the
// thermal model that moves the reported temperatures.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "coolersim/cooler.h"
#include "hex.h"

using namespace polarune::coolersim;
using namespace std::chrono_literals;

namespace {

// Runs a simulated cooler on simulated time and checks which frames it queues, when, and what they
// carry. Tests configure a cooler, connect it, move its clock with advance and drain the queue
// with takeFrames, so each drain shows only the frames since the previous one. Frame kinds are
// compared as lists of first bytes, and temperatures in frames against the thermal model at the
// same instant. The thermal tests let the model run long enough to settle, then compare plates,
// water and room.
CoolerConfig config(int generation, double firmware1, int mode) {
  CoolerConfig c;
  c.name = "Cooler-A";
  c.id = "AA:BB:CC:DD:EE:01";
  c.generation = generation;
  c.firmware1 = firmware1;
  c.firmware2 = 2.0;
  c.mode = mode;
  return c;
}

// Keeps the order of the frames, so comparisons also check which kind comes first; at() throws on
// an empty frame.
std::vector<int> kinds(const std::vector<Bytes>& frames) {
  std::vector<int> k;
  for (const auto& f : frames) k.push_back(f.at(0));
  return k;
}

struct GenerationCase {
  int generation;
  double firmware1;
  std::vector<int> firstSecond;  // frame kinds one second after connecting
  std::vector<int> nextSecond;   // and in each second after that
};

class StatusFrameTest : public testing::TestWithParam<GenerationCase> {};

TEST_P(StatusFrameTest, KindsPerSecondByGeneration) {
  const auto& p = GetParam();
  // Generation 0 numbers its modes from 0, the others from 1.
  Cooler cooler(config(p.generation, p.firmware1, p.generation ? 1 : 0));
  cooler.advance(5s);
  EXPECT_TRUE(cooler.takeFrames().empty()) << "frames before any connection";

  cooler.onConnected();
  // The split at 999 ms pins the first frames to exactly one second after connecting.
  cooler.advance(999ms);
  EXPECT_TRUE(cooler.takeFrames().empty());
  cooler.advance(1ms);
  EXPECT_EQ(kinds(cooler.takeFrames()), p.firstSecond);
  cooler.advance(1s);
  EXPECT_EQ(kinds(cooler.takeFrames()), p.nextSecond);

  // A new connection announces the device again.
  cooler.onDisconnected();
  cooler.onConnected();
  cooler.advance(1s);
  EXPECT_EQ(kinds(cooler.takeFrames()), p.firstSecond);
}

// Kind 194 announces the device once per connection, ahead of the first 192; generation 0 sends 73
// alone.
INSTANTIATE_TEST_SUITE_P(Generations, StatusFrameTest,
                         testing::Values(GenerationCase{0, 7.5, {73}, {73}},
                                         GenerationCase{3, 7.5, {194, 192}, {192}},
                                         GenerationCase{7, 8.1, {194, 192}, {192}},
                                         // Before firmware 7.5 ambient and water travel in kind 73.
                                         GenerationCase{1, 7.2, {194, 192, 73}, {192, 73}}));

TEST(StatusFrames, CarryTheStateTheModelHolds) {
  Cooler cooler(config(3, 7.5, 1));
  cooler.setCpuTemperature(70);
  cooler.onConnected();
  ASSERT_TRUE(cooler.receive(hexBytes("840002010502002a000002002d000004001e0000")));
  cooler.advance(30s);
  auto frames = cooler.takeFrames();
  ASSERT_EQ(kinds(frames).front(), 194);
  const Bytes& info = frames.front();
  // The six id bytes come first, then each firmware version as two bytes: 07 05 for 7.5 and 02 00
  // for 2.0.
  EXPECT_EQ(Bytes(info.begin() + 1, info.begin() + 11), hexBytes("aabbccddee0107050200"));

  // The last frame is due at second 30, just where advance stops, so its rounded temperatures must
  // equal the model's current ones.
  const Bytes& s = frames.back();
  ASSERT_EQ(s.at(0), 0xc0);
  const auto& t = cooler.thermal();
  EXPECT_EQ(s[2], 3);
  EXPECT_EQ(s[3], 4);
  EXPECT_EQ(s[4], std::lround(t.leftPlate()));
  EXPECT_EQ(s[5], std::lround(t.rightPlate()));
  EXPECT_EQ(s[8], std::lround(t.ambient()));
  EXPECT_EQ(s[9], std::lround(t.water()));
  EXPECT_EQ(s[13], 42);
  EXPECT_EQ(s[14], 45);
}

TEST(StatusFrames, OldProtocolFrameCarriesModeAndDifferences) {
  Cooler cooler(config(0, 7.5, 0));
  cooler.setCpuTemperature(60);
  cooler.onConnected();
  ASSERT_TRUE(
      cooler.receive(hexBytes("41001050060003"
                              "64323701026404500600")));
  cooler.advance(20s);
  const auto frames = cooler.takeFrames();
  ASSERT_EQ(frames.size(), 20u);
  const Bytes& s = frames.back();
  ASSERT_EQ(s.size(), 20u);
  EXPECT_EQ(s[0], 73);
  EXPECT_EQ(s[2], 17);
  // This 3 is the seventh byte of the command sent above, and the 1 checked next is the mode that
  // its first byte, 41, selects.
  EXPECT_EQ(s[4], 3);
  EXPECT_EQ(s[13], 1);
  const auto& t = cooler.thermal();
  EXPECT_EQ(s[10], std::lround(t.leftPlate()));
  EXPECT_EQ(s[11], std::lround(t.rightPlate()));
  EXPECT_EQ(s[16], std::lround(t.ambient()));
  EXPECT_EQ(s[17], std::lround(t.water()));
}

TEST(Silence, StopsFramesAfterEachConnection) {
  auto c = config(3, 7.5, 1);
  c.silentAfterSeconds = 3;
  Cooler cooler(c);
  cooler.onConnected();
  cooler.advance(2s);
  // Frames go out at seconds 1 and 2; the one due at second 3 is already withheld, since the
  // silence begins at that instant.
  EXPECT_EQ(kinds(cooler.takeFrames()), (std::vector<int>{194, 192, 192}));
  cooler.advance(10s);
  EXPECT_TRUE(cooler.takeFrames().empty());
  // Silence stops only the output: the command is still accepted.
  ASSERT_TRUE(cooler.receive(hexBytes("4e000101")));
  EXPECT_TRUE(cooler.takeFrames().empty()) << "a silent cooler answers nothing";

  cooler.onDisconnected();
  cooler.onConnected();
  cooler.advance(1s);
  EXPECT_EQ(kinds(cooler.takeFrames()), (std::vector<int>{194, 192}));
}

// The flap schedule runs on the cooler's own clock: a reconnection during a silence does not
// end it, and the frames come back on time whether or not anyone is connected.
TEST(Silence, FlapRepeatsSilenceAndReturn) {
  auto c = config(0, 7.5, 0);
  // Three seconds of talk, then two of silence: silent from 3 up to 5, talking from 5 up to 8,
  // silent from 8 up to 10, then talking again. A frame due on a boundary follows the phase that
  // begins there.
  c.flap = CoolerConfig::Flap{3, 2};
  Cooler cooler(c);
  cooler.onConnected();
  std::vector<int> talking;
  for (int second = 1; second <= 12; ++second) {
    // This reconnect happens at second 8, before the clock moves on, and the frame of second 9
    // must still be missing.
    if (second == 9) {  // inside the second silence
      cooler.onDisconnected();
      cooler.onConnected();
    }
    cooler.advance(1s);
    EXPECT_EQ(cooler.silent(), cooler.takeFrames().empty()) << second;
    if (!cooler.silent()) talking.push_back(second);
  }
  EXPECT_EQ(talking, (std::vector<int>{1, 2, 5, 6, 7, 10, 11, 12}));
}

TEST(StatusFrames, IntervalShortenedWhileRunningTakesEffect) {
  Cooler cooler(config(0, 7.5, 0));
  cooler.onConnected();
  cooler.advance(900ms);
  cooler.config().frameInterval = 100ms;
  cooler.advance(250ms);
  // The 900 ms already waited exceed the new interval, so one frame is due almost at once and two
  // more follow at 100 ms steps. Keeping the old deadline of 1000 ms would give only two, and
  // making up missed intervals would give many more.
  EXPECT_EQ(kinds(cooler.takeFrames()), (std::vector<int>{73, 73, 73}));
}

TEST(Thermal, PumpAndFansDecideWhetherTheTargetIsReached) {
  auto settle = [](const char* autoCommand) {
    auto c = config(3, 7.5, 4);
    c.ambient = 25;
    Cooler cooler(c);
    cooler.setCpuTemperature(80);
    cooler.onConnected();
    // EXPECT_ rather than ASSERT_, because this lambda returns a value.
    EXPECT_TRUE(cooler.receive(hexBytes(autoCommand)));
    cooler.advance(std::chrono::minutes(10));
    // The deduced return type makes this a copy, which is needed because the cooler ends with the
    // lambda.
    return cooler.thermal();
  };
  // Both aim 5 °C below the room under a heavy load.
  const auto strong = settle("84000201050200640000020064000004001e0000");  // pump and fans 100
  const auto weak = settle("84000201050200140000020014000004001e0000");    // 20
  for (const auto& t : {strong, weak}) {
    EXPECT_LT(t.ambient(), t.water());
    EXPECT_LT(t.leftPlate(), t.water());
    EXPECT_LT(t.rightPlate(), 80);
  }
  // Control kind 1 with value 5 aims at 25 − 5 = 20 °C, which full pump and fan power can hold.
  EXPECT_NEAR(strong.leftPlate(), 20, 0.3);
  EXPECT_GT(weak.leftPlate(), weak.ambient()) << "too little flow to pull below the room";
  EXPECT_LT(strong.water(), weak.water());
  EXPECT_LT(strong.leftPlate(), weak.leftPlate());
}

// No connection is made here: the thermal model advances without one.
TEST(Thermal, CoolsDownWhenTheCpuDoes) {
  Cooler cooler(config(3, 7.5, 4));
  cooler.setCpuTemperature(90);
  cooler.advance(std::chrono::minutes(5));
  const double hot = cooler.thermal().water();
  cooler.setCpuTemperature(40);
  // Thirty seconds is short enough that the water is still falling, so the later reading must be
  // lower again.
  cooler.advance(30s);
  const double cooling = cooler.thermal().water();
  cooler.advance(std::chrono::minutes(5));
  EXPECT_LT(cooling, hot);
  EXPECT_LT(cooler.thermal().water(), cooling);
}

}  // namespace
