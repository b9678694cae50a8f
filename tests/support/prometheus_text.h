#pragma once
// A strict reader of the Prometheus text format (0.0.4) for the tests of the metrics: every
// sample's family has its HELP and TYPE lines before it, each once; a family's samples stand
// together; names and label names are valid, label values properly escaped and quoted; values
// are numbers; no series appears twice; every line ends with a newline; nothing else (no
// blank lines, no other comments). Anything else is an error naming the line.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace polarune::test {

struct PromSample {
  std::map<std::string, std::string> labels;
  double value = 0;
};

struct PromFamily {
  std::string help;
  std::string type;
  std::vector<PromSample> samples;
};

struct PromText {
  std::map<std::string, PromFamily> families;
  std::string error;  // "" when the text is valid

  // The value of `name` with exactly `labels`; nullopt when there is no such sample.
  std::optional<double> value(const std::string& name,
                              const std::map<std::string, std::string>& labels = {}) const;
};

PromText parsePromText(const std::string& text);

}  // namespace polarune::test
