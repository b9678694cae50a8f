#pragma once
// The hardware access the library opens while it loads: the kernel's MSR device of the first
// processor. When it opens, every thread of the process is pinned to the first logical
// processor (threads made later inherit that); when it does not (no root, no msr module),
// "DLL Load Error!" is printed and nothing else changes. Nothing in the bridge reads from it.
namespace thermlink {

class ReadCpuInfo {
 public:
  explicit ReadCpuInfo(const char* msrDevice = "/dev/cpu/0/msr");
  virtual ~ReadCpuInfo();
  ReadCpuInfo(const ReadCpuInfo&) = delete;
  ReadCpuInfo& operator=(const ReadCpuInfo&) = delete;

  bool opened() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace thermlink
