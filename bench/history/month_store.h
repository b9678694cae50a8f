#pragma once
// A history file holding a simulated month of one sample per 1.5 s, as a program that ran for
// 30 days leaves it, made once per benchmark run in a temporary folder.
#include <cstdint>
#include <string>

#include "history/history_types.h"

namespace polarune::bench {

struct MonthStore {
  std::string path;
  std::int64_t endMs = 0;  // the time of the newest sample
};

const MonthStore& monthStore();
// The sample of tick i at time t: slow waves through the readings, as under a changing load.
app::history::Sample simulatedSample(std::int64_t t, std::int64_t i);
// The file's size with its WAL, in bytes.
std::int64_t storeBytes(const std::string& path);

}  // namespace polarune::bench
