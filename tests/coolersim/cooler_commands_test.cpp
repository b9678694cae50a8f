// Every command against the device model: each one accepted and changing the state the
// command tables describe.
#include <gtest/gtest.h>

#include <functional>

#include "coolersim/cooler.h"
#include "hex.h"

using namespace polarune::coolersim;

namespace {

// Feeds commands written as hex text to a simulated cooler and compares its resulting state, log
// or frames with fixed expectations. The command table starts each row from a connected cooler,
// passes its commands through receive in order and then lets the row's own check inspect the end
// state. The query table sets up state first, sends one query and reads the answer with
// takeFrames, which also empties the queue. No test here advances simulated time, so no periodic
// status frame can mix with the answers.
Cooler connectedCooler(int generation, int mode) {
  CoolerConfig c;
  c.name = "Cooler-A";
  c.id = "AA:BB:CC:DD:EE:01";
  c.generation = generation;
  c.mode = mode;
  Cooler cooler(c);
  cooler.onConnected();
  return cooler;
}

// Takes 34 hex digits, which are 17 bytes. Shorter text leaves the rest of the block at zero;
// longer text must not be passed, because std::copy does not check the destination's size.
Block blockOf(std::string_view hex34) {
  const auto bytes = hexBytes(hex34);
  Block b{};
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}

// The check sees only the state after the last command, so a row with several commands proves
// their combined effect.
struct CommandCase {
  const char* what;
  int generation;
  // Generation 0 counts its modes from 0, generation 3 from 1. Rows with a single switching
  // command start in a mode other than the expected one, so that the change shows.
  int startMode;
  std::vector<const char*> commands;
  // Has to return void: a failing ASSERT_ macro leaves the enclosing function with a plain return.
  std::function<void(const Cooler&)> check;
};

class CommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandTest, ChangesStateAsTheCommandSays) {
  const CommandCase& c = GetParam();
  Cooler cooler = connectedCooler(c.generation, c.startMode);
  std::vector<Bytes> sent;
  for (const char* hex : c.commands) {
    sent.push_back(hexBytes(hex));
    ASSERT_TRUE(cooler.receive(sent.back())) << hex;
  }
  // The log must hold every accepted command in order, including the unknown, short and empty ones
  // that alter no state.
  EXPECT_EQ(cooler.commandLog(), sent);
  c.check(cooler);
}

const Block kExpertExample = blockOf("021e015014012c02003c00000000000000");

// In the generation 3 rows the first byte picks the mode (81 to 84 give 1 to 4) and the third the
// form: 03 is followed by a whole 17-byte block, 02 by a control kind and its value. In the
// generation 0 rows 40, 41 and 42 give modes 0, 1 and 2, and the seventh byte is the difference.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    testing::Values(
        CommandCase{"automatic mode with target and powers",
                    3,
                    1,
                    {"840002010502002a000002002d000004001e0000"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 4);
                      // Stops this lambda before the lines below dereference a target that is not
                      // there.
                      ASSERT_TRUE(c.autoTarget());
                      EXPECT_EQ(c.autoTarget()->kind, 1);
                      EXPECT_EQ(c.autoTarget()->value, 5);
                      // The powers are single bytes of the command: 2a is 42 for the pump, 2d is
                      // 45 for the fans.
                      EXPECT_EQ(c.pumpPower(), 42);
                      EXPECT_EQ(c.fanPower(), 45);
                    }},
        CommandCase{"block write switches to entertainment",
                    3,
                    1,
                    {"8200030100020000000002000000000000000000"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 2);
                      EXPECT_EQ(c.block(ModeBlock::Entertainment),
                                blockOf("0100020000000002000000000000000000"));
                    }},
        CommandCase{"block write stores the expert block",
                    3,
                    1,
                    {"830003021e015014012c02003c00000000000000"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 3);
                      EXPECT_EQ(c.block(ModeBlock::Expert), kExpertExample);
                      // A write to one mode's block must leave the other modes' blocks alone.
                      EXPECT_EQ(c.block(ModeBlock::Document), factoryBlock(ModeBlock::Document));
                      EXPECT_EQ(c.fanPower(), 60);  // fan algorithm 2, parameter 60
                    }},
        CommandCase{"difference switch to document",
                    3,
                    4,
                    {"810002010302002a000002640000040030"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 1);
                      EXPECT_EQ(c.block(ModeBlock::Document)[0],
                                1);  // temperature difference
                      EXPECT_EQ(c.block(ModeBlock::Document)[1], 3);
                    }},
        CommandCase{"difference switch to expert",
                    3,
                    1,
                    {"830002010902002a000002640000040030"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 3);
                      // The fifth command byte lands in the block's second byte; 9 differs from
                      // the factory value 8, so a switch that stored nothing would fail here.
                      EXPECT_EQ(c.block(ModeBlock::Expert)[1], 9);
                    }},
        CommandCase{"old protocol document",
                    0,
                    2,
                    {"400010500a00"
                     "03"
                     "64323701025a04500600"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 0);
                      EXPECT_EQ(c.modeDifferences()[0], 3);
                    }},
        CommandCase{"old protocol entertainment",
                    0,
                    0,
                    {"41001050060003"
                     "64323701026404500600"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 1);
                      EXPECT_EQ(c.modeDifferences()[1], 3);
                    }},
        CommandCase{"old protocol expert",
                    0,
                    0,
                    {"420010320600"
                     "07"
                     "64323701026404500600"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 2);
                      EXPECT_EQ(c.modeDifferences()[2], 7);
                      // Only the difference of the mode switched to may change.
                      EXPECT_EQ(c.modeDifferences()[0], kFactoryModeDifferences[0]);
                    }},
        CommandCase{"standby",
                    3,
                    4,
                    {"60000188"},
                    [](const Cooler& c) {
                      EXPECT_TRUE(c.standby());
                      // Standby is reported as a mode of its own, replacing the 4 the cooler
                      // started in.
                      EXPECT_EQ(c.mode(), 8);
                      EXPECT_EQ(c.pumpPower(), 0);
                      EXPECT_EQ(c.fanPower(), 0);
                    }},
        CommandCase{"a mode switch ends standby",
                    0,
                    1,
                    {"60000188",
                     "41001050060003"
                     "64323701026404500600"},
                    [](const Cooler& c) {
                      EXPECT_FALSE(c.standby());
                      EXPECT_EQ(c.mode(), 1);
                      // Standby had set the pump to 0, so the switch has to bring back a running
                      // power as well as the mode.
                      EXPECT_GT(c.pumpPower(), 0);
                    }},
        CommandCase{"factory reset restores the default blocks",
                    3,
                    1,
                    {"830003021e015014012c02003c00000000000000",
                     "840002010502002a000002002d000004001e0000", "a20001"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.block(ModeBlock::Expert), factoryBlock(ModeBlock::Expert));
                      EXPECT_FALSE(c.autoTarget());
                      // The two earlier commands moved the cooler to modes 3 and 4, so 1 shows
                      // that the reset changes the mode too.
                      EXPECT_EQ(c.mode(), 1);
                    }},
        CommandCase{"unknown and short commands change nothing",
                    3,
                    4,
                    {"ff00", "", "8100", "99000102"},
                    [](const Cooler& c) {
                      EXPECT_EQ(c.mode(), 4);
                      EXPECT_EQ(c.block(ModeBlock::Document), factoryBlock(ModeBlock::Document));
                    }}),
    [](const testing::TestParamInfo<CommandCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) {
        // Test names may hold only letters, digits and underscores, and must be unique, so two
        // descriptions must not differ in punctuation alone. The cast is needed because
        // std::isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Queries are answered at once, with the frame kind equal to the command's first byte.
struct QueryCase {
  const char* command;
  const char* answer;
};

class QueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryTest, AnswersWithItsFrame) {
  CoolerConfig config;
  config.id = "AA:BB:CC:DD:EE:01";
  config.generation = 3;
  config.mode = 1;
  config.idlePowerMilliwatts = 500;
  Cooler cooler(config);
  cooler.onConnected();
  // Replaces the factory expert block, so the 83 query must return what was written, while the 81
  // and 82 queries still return factory blocks.
  ASSERT_TRUE(cooler.receive(hexBytes("830003021e015014012c02003c00000000000000")));
  ASSERT_TRUE(cooler.receive(hexBytes("60000188")));  // standby: pump and fans draw nothing
  // Writes and standby are accepted without an answer; a frame left here would be counted as the
  // query's.
  ASSERT_TRUE(cooler.takeFrames().empty());

  ASSERT_TRUE(cooler.receive(hexBytes(GetParam().command)));
  const auto frames = cooler.takeFrames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], hexBytes(GetParam().answer));
}

// A third byte of 00 asks for the mode's block, and the answer repeats the three command bytes
// before the 17 block bytes. In the power answer 000001f4 is 500 mW, the configured idle power.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryTest,
    testing::Values(
        QueryCase{
            "4e000101",
            "4e0001000001f400000000000000000000000000"},  // 0.5 W
                                                          // Factory blocks: difference 3, 5 and 8
                                                          // °C on pump/fan 40/30, 60/50, 80/70 %.
        QueryCase{"810000", "8100000103020028000002001e00000000000000"},
        QueryCase{"820000", "820000010502003c000002003200000000000000"},
        QueryCase{"830000", "830000021e015014012c02003c00000000000000"}));

// Both commands carry the same kind and target and differ only in the powers, 0 and then 100 (hex
// 64), so the rise comes from those.
TEST(CoolerPower, ReportGrowsWithPumpAndFanPower) {
  Cooler cooler = connectedCooler(3, 1);
  ASSERT_TRUE(cooler.receive(hexBytes("84000201050200000000020000000004001e0000")));
  const auto idle = cooler.powerMilliwatts();
  ASSERT_TRUE(cooler.receive(hexBytes("84000201050200640000020064000004001e0000")));
  EXPECT_EQ(cooler.pumpPower(), 100);
  EXPECT_GT(cooler.powerMilliwatts(), idle);
  cooler.takeFrames();
  ASSERT_TRUE(cooler.receive(hexBytes("4e000101")));
  const auto f = cooler.takeFrames().at(0);
  // Bytes 3 to 6 hold the power with the highest byte first: 00 00 01 f4 would be 500. The first
  // byte is widened before the shift because, as a promoted int, a value of 128 or more would
  // reach the sign bit.
  EXPECT_EQ((std::uint32_t{f[3]} << 24) | (f[4] << 16) | (f[5] << 8) | f[6],
            cooler.powerMilliwatts());
}

TEST(CoolerFaults, RejectedWriteChangesNothingAndIsNotLogged) {
  Cooler cooler = connectedCooler(3, 1);
  // The setting is changed on the live cooler and applies from the next receive, without a
  // reconnect.
  cooler.config().rejectWrites = true;
  EXPECT_FALSE(cooler.receive(hexBytes("840002010502002a000002002d000004001e0000")));
  EXPECT_FALSE(cooler.receive(hexBytes("4e000101")));
  EXPECT_EQ(cooler.mode(), 1);
  EXPECT_TRUE(cooler.commandLog().empty());
  EXPECT_TRUE(cooler.takeFrames().empty());
  cooler.config().rejectWrites = false;
  // The same command now works, so the earlier refusals left nothing behind that blocks it.
  EXPECT_TRUE(cooler.receive(hexBytes("840002010502002a000002002d000004001e0000")));
  EXPECT_EQ(cooler.mode(), 4);
}

}  // namespace
