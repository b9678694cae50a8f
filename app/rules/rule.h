#pragma once
// One rule of the automatic switching: a name, one condition, one of the cooler's own modes,
// and an on/off switch. Rules are plain data; what holds now is decided elsewhere
// (rule_decision.h) from what the watchers report.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace polarune::app::rules {

enum class ConditionKind { Program, PowerProfile, Time };

// The power profiles power-profiles-daemon reports, by its own names.
inline constexpr std::array<const char*, 3> kProfiles = {"performance", "balanced", "power-saver"};

struct Condition {
  ConditionKind kind = ConditionKind::Program;
  std::vector<std::string> programs;  // Program: any of these names running
  std::string profile;                // PowerProfile: one of kProfiles
  int fromMinute = 0;                 // Time: minutes after midnight, [from, to)
  int toMinute = 0;                   // before `from`: the window crosses midnight
  unsigned days = 0x7f;               // Time: bit 0 Monday .. bit 6 Sunday, the day it starts
};

// The cooler's own modes as it numbers them in its status frames.
struct CoolerMode {
  int number;
  const char* name;  // the name in the settings file and on D-Bus
  const char* key;   // translation key of the mode's name
};
inline constexpr std::array<CoolerMode, 5> kModes = {{{1, "document", "文档模式"},
                                                      {2, "entertainment", "娱乐模式"},
                                                      {3, "expert", "专家模式"},
                                                      {4, "automatic", "自动模式"},
                                                      {8, "standby", "待机"}}};
const CoolerMode* modeByNumber(int number);
const CoolerMode* modeByName(const std::string& name);

struct Rule {
  std::string name;
  bool enabled = true;
  Condition condition;
  int mode = 1;  // a number of kModes
  // Set when the settings file held something unusable here: the rule is shown, never holds.
  std::string brokenReason;
  std::string rawText;  // what the file held for a broken rule, written back unchanged

  bool broken() const { return !brokenReason.empty(); }
};

// A name must be 1..kMaxNameLength characters; a program rule 1..kMaxPrograms names, each
// without "/" (a file name, not a path) and at most 255 bytes.
inline constexpr std::size_t kMaxNameLength = 40;
inline constexpr std::size_t kMaxPrograms = 16;
inline constexpr std::size_t kMaxProgramNameLength = 255;
inline constexpr std::size_t kMaxRules = 50;

// Why `rule` cannot be stored (a translation key, "%1" filled with the detail), or nullopt.
struct Refusal {
  std::string key;
  std::string detail;
};
std::optional<Refusal> validate(const Rule& rule);

// "7:05", "07:05" -> 425; nullopt for anything that is not a clock time.
std::optional<int> parseClockTime(const std::string& text);
std::string clockText(int minute);  // "07:05"

// The days as the settings file names them, Monday first.
inline constexpr std::array<const char*, 7> kDayNames = {"mon", "tue", "wed", "thu",
                                                         "fri", "sat", "sun"};

// The condition in words for scripts, the same in every language: "programs steam, blender",
// "profile power-saver", "time 22:00-07:00 mon tue".
std::string conditionText(const Rule& rule);

// Program names typed in one field, split at commas and blanks.
std::vector<std::string> splitPrograms(const std::string& text);

// Whether the time window of `c` holds at `minute` (0..1439) of a day whose weekday is
// `weekday` (0 Monday .. 6 Sunday). A window that crosses midnight belongs to the day it
// starts on.
bool timeWindowHolds(const Condition& c, int weekday, int minute);

}  // namespace polarune::app::rules
