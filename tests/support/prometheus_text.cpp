/*
 * Reads a metrics page line by line into families keyed by metric name, and stops at the first
 * broken rule with the reason in the error field. HELP and TYPE lines fill in a family; sample
 * lines go through the series reader and then the number reader before they are appended to it.
 * The current family and the set of finished ones carry over from line to line and keep each
 * family in one piece. Families read before a failure stay in the result, so callers need to look
 * at the error first.
 */
#include "prometheus_text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

namespace polarune::test {

namespace {

bool validName(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_' || s[0] == ':'))
    return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':')) return false;
  }
  return true;
}

// The metric name rules apply, but a colon or a leading double underscore is refused too, so
// "__name__" fails.
bool validLabelName(const std::string& s) {
  if (s.empty() || s.rfind("__", 0) == 0 || s.find(':') != std::string::npos) return false;
  return validName(s);
}

// Only the three exact spellings give a non-finite value. Whatever strtod itself turns into
// infinity or NaN, such as "inf" or the overflowing "1e999", is refused, and so is a text it reads
// only in part, such as "12x".
std::optional<double> number(const std::string& s) {
  if (s == "NaN") return NAN;
  if (s == "+Inf") return INFINITY;
  if (s == "-Inf") return -INFINITY;
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || std::isinf(v) || std::isnan(v)) return std::nullopt;
  return v;
}

// name{a="x",b="y"} -> name, labels; the rest of the line after it in `rest`.
bool readSeries(const std::string& line, std::string* name,
                std::map<std::string, std::string>* labels, std::string* rest, std::string* why) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != '{' && line[i] != ' ') ++i;
  *name = line.substr(0, i);
  // The comma expression stores the reason and then returns false; the failures below use the same
  // form.
  if (!validName(*name)) return *why = "bad metric name \"" + *name + "\"", false;
  if (i < line.size() && line[i] == '{') {
    ++i;
    while (true) {
      // Testing for the brace at the top of each round accepts an empty list, and also a comma
      // after the last label, as in {a="x",}.
      if (i < line.size() && line[i] == '}') {
        ++i;
        break;
      }
      std::size_t eq = line.find('=', i);
      if (eq == std::string::npos) return *why = "label without =", false;
      const std::string label = line.substr(i, eq - i);
      if (!validLabelName(label)) return *why = "bad label name \"" + label + "\"", false;
      i = eq + 1;
      if (i >= line.size() || line[i] != '"') return *why = "label value not quoted", false;
      ++i;
      std::string value;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash takes the next character with it, so an escaped quote does not end the
        // value. Only n, a backslash and a quote may follow.
        if (c == '\\') {
          if (i >= line.size()) return *why = "escape at end", false;
          const char e = line[i++];
          if (e == 'n')
            value += '\n';
          else if (e == '\\' || e == '"')
            value += e;
          else
            return *why = "bad escape", false;
        } else if (c == '\n') {
          return *why = "raw newline in label value", false;
        } else {
          value += c;
        }
      }
      if (!closed) return *why = "label value not closed", false;
      // emplace leaves an existing entry alone and reports it, which is how a repeated label is
      // noticed.
      if (!labels->emplace(label, value).second) return *why = "label twice: " + label, false;
      if (i < line.size() && line[i] == ',') {
        ++i;
      } else if (i < line.size() && line[i] == '}') {
        ++i;
        break;
      } else {
        return *why = "label list not closed", false;
      }
    }
  }
  // For a line such as x{a="b"} 5 17 the rest becomes "5 17", which the caller splits.
  if (i >= line.size() || line[i] != ' ') return *why = "no space before the value", false;
  *rest = line.substr(i + 1);
  return true;
}

}  // namespace

std::optional<double> PromText::value(const std::string& name,
                                      const std::map<std::string, std::string>& labels) const {
  const auto f = families.find(name);
  if (f == families.end()) return std::nullopt;
  for (const PromSample& s : f->second.samples) {
    if (s.labels == labels) return s.value;
  }
  return std::nullopt;
}

PromText parsePromText(const std::string& text) {
  PromText out;
  // Checked up front because getline returns a last line without its newline just like the others.
  // An empty text passes and gives no families.
  if (!text.empty() && text.back() != '\n') {
    out.error = "the text does not end with a newline";
    return out;
  }
  std::set<std::string> finished;  // families whose samples are over
  std::set<std::string> series;
  std::string current;  // the family whose lines are being read
  std::istringstream in(text);
  int number_ = 0;
  for (std::string line; std::getline(in, line);) {
    ++number_;
    const std::string where = "line " + std::to_string(number_) + " \"" + line + "\": ";
    auto fail = [&](const std::string& why) {
      out.error = where + why;
      return out;
    };
    if (line.empty()) return fail("blank line");
    // Moves to the family of this line. With lines for a, b and a again, the step to b marks a as
    // finished, so the third line is refused.
    auto enter = [&](const std::string& name) {
      if (name != current) {
        if (!current.empty()) finished.insert(current);
        if (finished.count(name)) return false;
        current = name;
      }
      return true;
    };
    if (line[0] == '#') {
      std::istringstream words(line);
      std::string hash, kind, name;
      words >> hash >> kind >> name;
      if (hash != "#" || (kind != "HELP" && kind != "TYPE")) return fail("not HELP or TYPE");
      if (!validName(name)) return fail("bad metric name");
      if (!enter(name)) return fail("family split apart");
      PromFamily& f = out.families[name];
      if (!f.samples.empty()) return fail("HELP or TYPE after the samples");
      // The words above were split at whitespace of any length; matching the exact prefix also
      // demands single spaces and a space after the name.
      const std::string prefix = "# " + kind + " " + name + " ";
      if (line.rfind(prefix, 0) != 0) return fail("no text");
      const std::string rest = line.substr(prefix.size());
      if (kind == "HELP") {
        if (!f.help.empty()) return fail("HELP twice");
        if (rest.empty()) return fail("empty HELP");
        f.help = rest;
      } else {
        if (!f.type.empty()) return fail("TYPE twice");
        if (rest != "counter" && rest != "gauge" && rest != "histogram" && rest != "summary" &&
            rest != "untyped") {
          return fail("unknown type");
        }
        f.type = rest;
      }
      continue;
    }
    std::string name, rest, why;
    PromSample sample;
    if (!readSeries(line, &name, &sample.labels, &rest, &why)) return fail(why);
    if (!enter(name)) return fail("family split apart");
    // This creates the family if no HELP or TYPE line did; its empty help then fails the next
    // check.
    PromFamily& f = out.families[name];
    if (f.help.empty() || f.type.empty()) return fail("sample without HELP and TYPE");
    // Names shorter than "_total" are turned away first, since size() - 6 is unsigned and would
    // wrap round in the next check.
    if (f.type == "counter" && name.size() < 6) return fail("counter without _total");
    if (f.type == "counter" && name.compare(name.size() - 6, 6, "_total") != 0)
      return fail("counter without _total");
    std::istringstream parts(rest);
    std::string valueText, timestamp, extra;
    parts >> valueText >> timestamp >> extra;
    if (!extra.empty()) return fail("trailing text");
    const auto v = number(valueText);
    if (!v) return fail("bad value");
    if (!timestamp.empty() && !number(timestamp)) return fail("bad timestamp");
    sample.value = *v;
    // The labels come out of a sorted map, so {a="1",b="2"} and {b="2",a="1"} give the same key
    // and count as one series.
    std::string key = name;
    for (const auto& [k, val] : sample.labels) key += "\x1f" + k + "=" + val;
    if (!series.insert(key).second) return fail("series twice");
    f.samples.push_back(std::move(sample));
  }
  // Catches families that had HELP or TYPE lines but were never followed by a sample.
  for (const auto& [name, f] : out.families) {
    if (f.samples.empty()) {
      out.error = "family " + name + " has no sample";
      return out;
    }
  }
  return out;
}

}  // namespace polarune::test
