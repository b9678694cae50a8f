/*
 * Checks, parses and prints the plain data of a rule, and tests its time window. validate()
 * returns the first reason why a rule cannot be used, or nothing. parseClockTime() refuses bad
 * text itself, while splitPrograms() only splits and leaves the limits on counts and names to
 * validate(). Nothing here keeps state between calls.
 */
#include "rules/rule.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <QString>

namespace polarune::app::rules {

// The mode numbers have a gap (4 is followed by 8), so they are searched for and cannot serve as
// an index.
const CoolerMode* modeByNumber(int number) {
  for (const CoolerMode& m : kModes) {
    if (m.number == number) return &m;
  }
  return nullptr;
}

const CoolerMode* modeByName(const std::string& name) {
  for (const CoolerMode& m : kModes) {
    if (name == m.name) return &m;
  }
  return nullptr;
}

std::optional<Refusal> validate(const Rule& rule) {
  if (rule.name.empty()) return Refusal{"规则需要名称", {}};
  // The byte test runs first and spares converting very long text: a UTF-8 character takes at most
  // 4 bytes, so more than 160 bytes cannot be 40 characters. The second test counts UTF-16 units,
  // so a character outside the basic plane counts as two.
  if (rule.name.size() > kMaxNameLength * 4 ||
      QString::fromStdString(rule.name).size() > static_cast<qsizetype>(kMaxNameLength)) {
    return Refusal{"名称最多%1个字符", std::to_string(kMaxNameLength)};
  }
  if (!modeByNumber(rule.mode)) return Refusal{"未知的模式", {}};
  const Condition& c = rule.condition;
  switch (c.kind) {
    case ConditionKind::Program:
      if (c.programs.empty()) return Refusal{"请输入至少一个程序名", {}};
      if (c.programs.size() > kMaxPrograms) {
        return Refusal{"程序名最多%1个", std::to_string(kMaxPrograms)};
      }
      for (const std::string& p : c.programs) {
        if (p.empty() || p.size() > kMaxProgramNameLength || p.find('/') != std::string::npos ||
            p == "." || p == "..") {
          return Refusal{"程序名不能含有“/”：%1", p};
        }
      }
      return std::nullopt;
    case ConditionKind::PowerProfile:
      if (std::find_if(kProfiles.begin(), kProfiles.end(),
                       [&](const char* p) { return c.profile == p; }) == kProfiles.end()) {
        return Refusal{"未知的电源模式：%1", c.profile};
      }
      return std::nullopt;
    case ConditionKind::Time:
      if (c.fromMinute < 0 || c.fromMinute >= 1440 || c.toMinute < 0 || c.toMinute >= 1440) {
        return Refusal{"不是时间：%1",
                       std::to_string(c.fromMinute) + "-" + std::to_string(c.toMinute)};
      }
      if (c.fromMinute == c.toMinute) return Refusal{"开始和结束时间相同", {}};
      // Only bits 0 to 6 are days; a mask of 0x80 counts as no day at all.
      if ((c.days & 0x7f) == 0) return Refusal{"请至少选择一天", {}};
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<int> parseClockTime(const std::string& text) {
  std::size_t i = 0;
  // Advances the shared position i past at most maxCount digits. For "123:00" it stops at the "3",
  // and the colon test below then refuses the text.
  auto digits = [&](int maxCount) -> std::optional<int> {
    int value = 0;
    int count = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) &&
           count < maxCount) {
      value = value * 10 + (text[i] - '0');
      ++i;
      ++count;
    }
    if (count == 0) return std::nullopt;
    return value;
  };
  const auto hours = digits(2);
  if (!hours || i >= text.size() || text[i] != ':') return std::nullopt;
  ++i;
  const std::size_t minuteStart = i;
  const auto minutes = digits(2);
  // Hours may have one digit but minutes need two: "7:5" is refused here, and so is "7:055", which
  // leaves a digit unread.
  if (!minutes || i != text.size() || i - minuteStart != 2) return std::nullopt;
  if (*hours > 23 || *minutes > 59) return std::nullopt;
  return *hours * 60 + *minutes;
}

std::string clockText(int minute) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
  return text;
}

std::string conditionText(const Rule& rule) {
  if (rule.broken()) return rule.brokenReason;
  const Condition& c = rule.condition;
  std::string text;
  switch (c.kind) {
    case ConditionKind::Program:
      text = "programs";
      for (std::size_t i = 0; i < c.programs.size(); ++i) {
        text += (i ? ", " : " ") + c.programs[i];
      }
      break;
    case ConditionKind::PowerProfile:
      text = "profile " + c.profile;
      break;
    case ConditionKind::Time:
      text = "time " + clockText(c.fromMinute) + "-" + clockText(c.toMinute);
      for (std::size_t d = 0; d < kDayNames.size(); ++d) {
        if ((c.days >> d) & 1U) text += std::string(" ") + kDayNames[d];
      }
      break;
  }
  return text;
}

std::vector<std::string> splitPrograms(const std::string& text) {
  std::vector<std::string> names;
  std::string current;
  for (char ch : text) {
    if (ch == ',' || std::isspace(static_cast<unsigned char>(ch))) {
      // Runs of separators make no empty names, and the clear() after the move gives current a
      // known state again.
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current += ch;
    }
  }
  if (!current.empty()) names.push_back(std::move(current));
  return names;
}

bool timeWindowHolds(const Condition& c, int weekday, int minute) {
  // Adding 7 allows the day before Monday to be asked for: (-1 + 7) % 7 = 6, Sunday.
  auto chosen = [&](int day) { return (c.days >> ((day + 7) % 7)) & 1U; };
  if (c.fromMinute < c.toMinute) {
    return chosen(weekday) && minute >= c.fromMinute && minute < c.toMinute;
  }
  // Across midnight: the evening part on a chosen day, the morning part after one.
  if (minute >= c.fromMinute) return chosen(weekday);
  // For 22:00-07:00 (1320 to 420), Tuesday 06:00 is minute 360, below 420, and holds if Monday is
  // chosen.
  if (minute < c.toMinute) return chosen(weekday - 1);
  return false;
}

}  // namespace polarune::app::rules
