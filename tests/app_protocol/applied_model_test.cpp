// The applied state against the simulated cooler: commands travel the real channel, the
// cooler model decides the bridge's answer and sends the frames, time moves by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge_fixture.h"
#include "control/applied_watch.h"
#include "control/status_notes.h"
#include "coolersim/cooler.h"
#include "protocol/device_commands.h"
#include "protocol/frame_handler.h"

namespace polarune::app {
namespace {

using namespace std::chrono_literals;
using coolersim::BlockField;
using coolersim::Cooler;
using coolersim::CoolerConfig;

// Two hex digits make one byte, so "820000" becomes 0x82, 0, 0. A single digit left at the end is
// dropped, and text that is not hex makes stoi throw.
coolersim::Bytes bytesOf(const std::string& hex) {
  coolersim::Bytes bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

Algorithm linearBlock() {
  Algorithm a;
  a.controlKind = 2;
  a.coolValue = 30;
  a.waterAlgorithm = 1;
  a.waterMax = 80;
  a.waterMin = 20;
  a.waterParam = 300;
  a.fanAlgorithm = 2;
  a.fanParam = 60;
  return a;
}

// Joins the app to a simulated cooler. Commands leave through `writeCommand` into the cooler,
// whose result is the bridge's answer; frames come back through `run`, which also moves `now`.
// Because the watch reads `now` as its clock, deadlines pass only when a test calls `run`.
class AppliedModelTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // The watch is a single shared instance, so it gets this fixture's clock before it starts.
    watch.setClock([this] { return now; });
    watch.start();
    // The lambda dereferences `cooler`, so `connect` has to run before a command is delivered.
    writeCommand = [this](const std::string& hex) {
      std::lock_guard lock(coolerMutex);
      return cooler->receive(bytesOf(hex));
    };
  }
  void TearDown() override {
    watch.stop();
    // The clock lambda captures this fixture, and the watch outlives it; left in place, it would
    // point at a destroyed object.
    watch.setClock(nullptr);
    BridgeFixture::TearDown();
  }

  // A new-protocol cooler the app has already heard from; `world` sets its faults.
  void connect(const std::function<void(CoolerConfig&)>& world, int mode = 1) {
    CoolerConfig config;
    config.name = "Cooler-7";
    config.id = "AA:BB:CC:DD:EE:07";
    config.generation = 3;
    config.mode = mode;
    cooler = std::make_unique<Cooler>(config);
    cooler->onConnected();
    global.blueConnectName = "Cooler-7";
    frameCount = 1;
    // The faults are set only after this first run, so the connection itself succeeds with a
    // healthy cooler and each case starts from the same state.
    run(1500ms);
    ASSERT_EQ(global.fan.version, 3);
    world(cooler->config());
    // Empties the list of sent commands, so that a test later sees just what it caused itself.
    sent();
  }
  // The bridge answers what was sent (and what the answers make the app send), then the
  // cooler runs for `elapsed` and the app reads its frames.
  void run(std::chrono::milliseconds elapsed) {
    // More than one round is needed since an answer can trigger a new command: the write's answer
    // leads to the read-back, which needs an answer of its own.
    for (int round = 0; round < 3; ++round) deliverReplies();
    std::vector<coolersim::Bytes> frames;
    {
      // The lock ends with this block, before the frames are handled, so the handler never runs
      // while holding the mutex that `writeCommand` takes.
      std::lock_guard lock(coolerMutex);
      cooler->advance(elapsed);
      frames = cooler->takeFrames();
    }
    // Time moves before the frames are handled, so they count as arriving at the end of the step.
    now += elapsed;
    for (const auto& f : frames) {
      const std::vector<int> frame(f.begin(), f.end());
      FrameHandler::handle(frame, frameCount);
    }
    // Polling comes last, so a deadline is judged with the frames of this step already taken in.
    watch.poll();
  }
  // Small steps let the watch poll on the way, as it would in use; a total that is no multiple of
  // 500 ms is rounded up to the next step.
  void runFor(std::chrono::milliseconds total) {
    for (auto t = 0ms; t < total; t += 500ms) run(500ms);
  }

  AppliedWatch& watch = AppliedWatch::instance();
  AppliedWatch::Millis now{100000};
  std::mutex coolerMutex;
  std::unique_ptr<Cooler> cooler;
  int frameCount = 0;
};

TEST_F(AppliedModelTest, BlockWriteReadBack) {
  const std::string write = protocol::blockWriteCommand(1, linearBlock());
  struct Case {
    const char* name;
    std::function<void(CoolerConfig&)> world;
    const char* state;
    std::vector<HeldDifference> different;
    std::vector<std::string> bridgeGot;  // after the press, in order
    int heldWaterMax;                    // what the row shows afterwards
  };
  // "820000" is the read-back, which follows a write that was accepted. The silent cooler still
  // gets it, as its write was answered, but no block returns and the record times out. A rejected
  // write ends at once with only the write on the bridge.
  const Case cases[] = {
      {"takes it", [](CoolerConfig&) {}, "confirmed", {}, {write, "820000"}, 80},
      {"rejects writes: no read-back, no second try",
       [](CoolerConfig& c) { c.rejectWrites = true; },
       "failed",
       {},
       {write},
       80},
      {"clamps the pump maximum",
       [](CoolerConfig& c) {
         // The limit is 0 to 60, so the 80 that was sent is held as 60, and both numbers must show
         // up in the difference.
         c.limits[BlockField::waterMax] = {0, 60};
       },
       "mismatch",
       {{"水泵最大值", 80, 60}},
       {write, "820000"},
       60},
      {"goes silent",
       [](CoolerConfig& c) { c.silentAfterSeconds = 0; },
       "timed-out",
       {},
       {write, "820000"},
       80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    global.reset();
    watch.start();
    connect(c.world);
    global.entertainmentAlgorithm = linearBlock();
    native.sendBlockWrite(1);
    // Replies are delivered only inside `run`, so straight after the press nothing can have been
    // answered.
    EXPECT_STREQ(appliedName(watch.block(1).state), "pending");
    runFor(10s);
    EXPECT_STREQ(appliedName(watch.block(1).state), c.state);
    EXPECT_EQ(watch.block(1).different, c.different);
    EXPECT_EQ(sent(), c.bridgeGot);
    // The read-back overwrites the app's own block: after clamping the row shows 60, while without
    // a read-back the sent 80 stays.
    EXPECT_EQ(global.entertainmentAlgorithm.waterMax, c.heldWaterMax);
    EXPECT_EQ(watch.stateName(), c.state);
  }
}

TEST_F(AppliedModelTest, AutomaticControlFollowed) {
  struct Case {
    const char* name;
    std::function<void(CoolerConfig&)> world;
    std::chrono::milliseconds after;
    const char* state;
  };
  // Samples come every 1.5 s and a command needs five, so the first goes out 6 s into the loop.
  // After 13.5 s it is 7.5 s old, enough for a mismatch but not for "not-following"; after 27 s it
  // is 21 s old and the grace time has run out.
  const Case cases[] = {
      {"follows", [](CoolerConfig&) {}, 20s, "confirmed"},
      {"ignores automatic commands, within the grace time",
       [](CoolerConfig& c) { c.ignoreAutoCommands = true; }, 13500ms, "mismatch"},
      {"ignores automatic commands", [](CoolerConfig& c) { c.ignoreAutoCommands = true; }, 27s,
       "not-following"},
      {"rejects writes", [](CoolerConfig& c) { c.rejectWrites = true; }, 20s, "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    global.reset();
    watch.start();
    connect(c.world, kReportedAutomaticMode);
    // The control's own decision: power curve at 45 °C, every 7.5 s while the cooler stays
    // in automatic mode.
    ASSERT_EQ(global.fan.lastMode, 4);
    global.config.modeIndex = 2;
    for (auto t = 0ms; t < c.after; t += 1500ms) {
      global.newModeSecondTempers.push_back(45.0);
      native.autoControlStep();
      run(1500ms);
    }
    EXPECT_STREQ(appliedName(watch.automatic().state), c.state);
    EXPECT_EQ(watch.stateName(), c.state);
    // The tray's tooltip carries the same state as the status bar's mark.
    const auto& notes = StatusNotes::instance().notes();
    const auto note = std::find_if(notes.begin(), notes.end(), [](const auto& n) {
      return n.first == AppliedWatch::kStatusNoteKey;
    });
    // Must stop the test on failure, as the next line dereferences the iterator.
    ASSERT_NE(note, notes.end());
    EXPECT_EQ(note->second.text, appliedDescription(watch.automatic()));
  }
  watch.stop();
  for (const auto& [key, note] : StatusNotes::instance().notes()) {
    EXPECT_NE(key, AppliedWatch::kStatusNoteKey) << "a stopped watch leaves no tray line";
  }
}

}  // namespace
}  // namespace polarune::app
