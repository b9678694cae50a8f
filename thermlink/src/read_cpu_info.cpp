/*
 * Opens the MSR device from a static object's constructor and, only when that succeeds, confines
 * the threads already running to logical processor 0.
 */
#include "read_cpu_info.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "console.h"

namespace thermlink {
namespace {

void PinProcessToFirstProcessor() {
  cpu_set_t first;
  CPU_ZERO(&first);
  CPU_SET(0, &first);
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const pid_t tid = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
    // Affinity belongs to a thread, not to the process, so each task is set by its own id; an id
    // of 0 would mean the calling thread.
    if (tid > 0) sched_setaffinity(tid, sizeof first, &first);
  }
}

}  // namespace

ReadCpuInfo::ReadCpuInfo(const char* msrDevice) {
  fd_ = open(msrDevice, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    PrintLine("DLL Load Error!");
    return;
  }
  PinProcessToFirstProcessor();
}

ReadCpuInfo::~ReadCpuInfo() {
  if (fd_ >= 0) close(fd_);
}

// The one instance, made while the library loads and destroyed while it unloads.
static ReadCpuInfo gReadCpuInfo;

}  // namespace thermlink
