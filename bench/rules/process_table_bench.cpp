// The cost of the process-rule check on one loop tick, on the real /proc with at least 500
// processes: the benchmark forks idle children of its own until /proc lists that many. A
// tick of the loop comes every 1.5 s, so the budget of 0.05 % of a core is 750 µs per scan.
//
//   ProcessTable/Steady  the scan a tick makes once the table is known (the usual case)
//   ProcessTable/Cold    the first scan, every process's names read
//
// "processes" is the size of the table; "per_tick_core_%" the share of a core at one scan per
// 1.5 s tick.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "rules/process_table.h"

namespace {

using polarune::app::rules::ProcessTable;

constexpr std::size_t kProcesses = 500;
constexpr double kTickSeconds = 1.5;

std::size_t processCount() {
  std::size_t n = 0;
  if (DIR* d = ::opendir("/proc")) {
    while (const dirent* e = ::readdir(d)) {
      if (std::isdigit(static_cast<unsigned char>(e->d_name[0]))) ++n;
    }
    ::closedir(d);
  }
  return n;
}

// Idle children that keep /proc at kProcesses entries or more for the benchmark's life.
class Crowd {
 public:
  Crowd() {
    for (std::size_t have = processCount(); have < kProcesses; ++have) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::pause();
        ::_exit(0);
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~Crowd() {
    for (pid_t pid : children_) ::kill(pid, SIGKILL);
    for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> children_;
};

Crowd& crowd() {
  static Crowd c;
  return c;
}

const std::set<std::string> kWanted = {"steam", "blender", "Cyberpunk2077.exe"};

void report(benchmark::State& state, const ProcessTable& table) {
  state.counters["processes"] = static_cast<double>(table.processCount());
  state.counters["per_tick_core_%"] =
      benchmark::Counter(kTickSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}

void Steady(benchmark::State& state) {
  crowd();
  ProcessTable table;
  table.running(kWanted);
  std::size_t read = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.running(kWanted));
    read += table.namesReadLastScan();
  }
  report(state, table);
  state.counters["names_read_per_scan"] =
      static_cast<double>(read) / static_cast<double>(state.iterations());
}
BENCHMARK(Steady)->Name("ProcessTable/Steady")->Unit(benchmark::kMicrosecond);

void Cold(benchmark::State& state) {
  crowd();
  ProcessTable last;
  for (auto _ : state) {
    ProcessTable table;
    benchmark::DoNotOptimize(table.running(kWanted));
    state.PauseTiming();
    last = std::move(table);
    state.ResumeTiming();
  }
  report(state, last);
}
BENCHMARK(Cold)->Name("ProcessTable/Cold")->Unit(benchmark::kMicrosecond);

}  // namespace
