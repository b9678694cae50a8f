// Machine identity: splitting command output, the second-line rule over real shell commands,
// and the reading of a child's output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console.h"
#include "machine_identity.h"

namespace thermlink {
namespace {

struct SplitCase {
  std::string text;
  std::vector<std::string> pieces;
};

// Only a newline ends a piece. Text after the last newline becomes a piece if it is not empty, so
// "one\ntwo\n" gives two pieces, not three, while the empty line inside "one\n\ntwo" is kept.
// Carriage returns and trailing blanks stay in the piece.
TEST(SplitLines, PiecesBetweenNewlines) {
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"\n", {""}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"no newline", {"no newline"}},
      {"UUID\r\r\nABC  \r\r\n\r\r\n", {"UUID\r\r", "ABC  \r\r", "\r\r"}},
      {"a\n\n\n", {"a", "", ""}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.pieces) << "text: " << c.text;
  }
}

struct SerialCase {
  const char* name;
  std::vector<const char*> commands;
  std::string expected;
};

// Commands are tried in order, and the first whose output has a usable second line supplies the
// result untrimmed. The all-F placeholder is skipped only for the first command and only on an
// exact match, so one trailing blank or carriage return makes it an ordinary value. If no command
// delivers, the result is empty.
TEST(ReadSerialNumber, SecondLineOfTheFirstCommandThatHasOne) {
  // The shell's true prints nothing, which splits into no pieces and therefore has no second line.
  const char* kNothing = "true";
  const std::vector<SerialCase> cases = {
      {"padded identifier with carriage returns",
       {R"(printf 'UUID  \r\r\n12345678-ABCD-ABCD-ABCD-1234567890AB  \r\r\n\r\r\n')", kNothing},
       "12345678-ABCD-ABCD-ABCD-1234567890AB  \r\r"},
      {"all-F placeholder moves on to the processor",
       {"printf 'UUID\\nFFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF\\n'",
        "printf 'ProcessorId\\nBFEBFBFF000906EA\\n'"},
       "BFEBFBFF000906EA"},
      {"placeholder followed by a blank is kept",
       {"printf 'UUID\\nFFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF \\n'", "printf 'P\\nX\\n'"},
       "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF "},
      {"placeholder followed by a carriage return is kept",
       {"printf 'UUID\\nFFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF\\r\\n'", "printf 'P\\nX\\n'"},
       "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF\r"},
      {"only the first source knows the placeholder",
       {kNothing, "printf 'P\\nFFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF\\n'"},
       "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
      {"a value of two carriage returns",
       {"printf 'UUID\\n\\r\\r\\n'", "printf 'P\\nX\\n'"},
       "\r\r"},
      {"output without a newline moves on",
       {"printf 'no newline'", kNothing, "printf 'SerialNumber\\nDISK-1\\n'"},
       "DISK-1"},
      {"silent sources all the way down", {kNothing, kNothing, kNothing, kNothing}, ""},
      {"a child that cannot run is one piece and moves on",
       {"/nonexistent/tool", "printf 'SerialNumber\\nS-2\\n'"},
       "S-2"},
  };
  for (const SerialCase& c : cases) {
    EXPECT_EQ(ReadSerialNumber(c.commands), c.expected) << c.name;
  }
}

TEST(ReadSerialNumber, IdentityCommandsPrintHeaderAndValueOrNothing) {
  // Whatever this machine lets us read, each source gives either nothing or exactly a header
  // line and a non-empty value, so the second-line rule picks the value.
  ASSERT_EQ(IdentityCommands().size(), 4u);
  // These commands run for real, so the result depends on the machine and its permissions; a
  // source without output is skipped, not failed.
  for (const char* command : IdentityCommands()) {
    const std::vector<std::string> lines = SplitLines(RunCommand(command));
    if (lines.empty()) continue;
    // Must be an ASSERT, because the next check indexes the second line.
    ASSERT_EQ(lines.size(), 2u) << command;
    EXPECT_FALSE(lines[1].empty()) << command;
  }
}

TEST(RunCommand, JoinsLongOutputWithoutLossAndPrintsItsTrace) {
  std::vector<std::string> printed;
  SetConsoleObserver([&printed](const std::string& line) { printed.push_back(line); });
  // The second command writes to stderr, so finding its text in the output shows that both streams
  // are read. The shell runs the two in sequence, which fixes the order of the text.
  const std::string output = RunCommand("seq 1 3000; echo to-stderr >&2");
  SetConsoleObserver({});

  std::string expected;
  for (int i = 1; i <= 3000; ++i) expected += std::to_string(i) + "\n";
  expected += "to-stderr\n";
  // The numbers and the stderr line come to 13903 bytes, so with chunks of at most 1024 bytes the
  // output has to arrive in several pieces.
  ASSERT_GT(expected.size(), 4u * 1024u);
  EXPECT_EQ(output, expected);

  // The trace needs a command line, the "@0" line, at least one chunk and the final joined line
  // before the indexing below is valid.
  ASSERT_GE(printed.size(), 4u);
  EXPECT_EQ(printed.front(), "pszCmd_w is seq 1 3000; echo to-stderr >&2");
  EXPECT_EQ(printed[1], "@0");
  EXPECT_EQ(printed.back(), "strRetTmp:" + expected);
  std::string fromChunks;
  // Skips the two leading lines and the last one, leaving just the chunks. The prefix "buff = " is
  // seven characters long, hence substr(7).
  for (std::size_t i = 2; i + 1 < printed.size(); ++i) {
    ASSERT_EQ(printed[i].rfind("buff = ", 0), 0u) << printed[i];
    const std::string chunk = printed[i].substr(7);
    EXPECT_LE(chunk.size(), 1024u);
    fromChunks += chunk;
  }
  EXPECT_EQ(fromChunks, expected);
}

TEST(PlatformVersion, IsLinuxAndTheKernelRelease) {
  const std::string release = RunCommand("uname -r");
  // The command output keeps its newline and PlatformVersion has none, so one is added before
  // comparing.
  EXPECT_EQ(PlatformVersion() + "\n", "Linux " + release);
}

}  // namespace
}  // namespace thermlink
