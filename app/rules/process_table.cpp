/*
 * Scans a proc directory with raw getdents64 calls and reports which wanted names match a listed
 * process. running() carries each process's names over from the last scan in known_, and calls
 * readNames() only for new entries and for those whose turn in the rotation has come; namesMatch()
 * then compares them with each wanted name. The map is rebuilt by each scan that opens the
 * directory, so processes that have gone drop out of it.
 */
#include "rules/process_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace polarune::app::rules {

namespace {

constexpr std::size_t kCommBytes = 15;

// A record of getdents64: inode (8 bytes), offset (8), record length (2), type (1), name.
constexpr std::size_t kInodeAt = 0;
constexpr std::size_t kLengthAt = 16;
constexpr std::size_t kNameAt = 19;

bool allDigits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9') return false;
  }
  return true;
}

}  // namespace

// Example: "chromium-browser" has 16 bytes, so the command name "chromium-browse" matches it. A
// command name shorter than 15 bytes was not cut and must match in full.
bool namesMatch(const std::string& comm, const std::string& exe, const std::string& wanted) {
  if (wanted.empty()) return false;
  if (comm == wanted || exe == wanted) return true;
  return comm.size() == kCommBytes && wanted.size() > kCommBytes &&
         wanted.compare(0, kCommBytes, comm) == 0;
}

ProcessTable::ProcessTable(std::string procDir) : procDir_(std::move(procDir)) {}

bool ProcessTable::readNames(int dirFd, const char* pid, Names& names) const {
  char path[64];
  std::snprintf(path, sizeof path, "%s/comm", pid);
  const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // gone, or not ours to see
  char buffer[64];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return false;
  std::size_t length = static_cast<std::size_t>(n);
  if (buffer[length - 1] == '\n') --length;
  const std::string comm(buffer, length);
  // The link is read again only when the command name changed or no executable name is stored, so
  // an unreadable link is tried again at each refresh.
  if (comm == names.comm && !names.exe.empty()) return true;  // same program as before
  names.comm = comm;
  std::snprintf(path, sizeof path, "%s/exe", pid);
  std::array<char, 4096> target{};
  // readlinkat() adds no terminator; the returned length bounds the string.
  const ssize_t m = ::readlinkat(dirFd, path, target.data(), target.size() - 1);
  names.exe.clear();
  if (m > 0) {
    std::string link(target.data(), static_cast<std::size_t>(m));
    // A replaced executable reads "/path/name (deleted)"; it is still that program.
    static constexpr std::string_view kDeleted = " (deleted)";
    if (link.size() > kDeleted.size() && link.ends_with(kDeleted)) {
      link.resize(link.size() - kDeleted.size());
    }
    const auto slash = link.rfind('/');
    names.exe = slash == std::string::npos ? link : link.substr(slash + 1);
  }
  return true;
}

std::set<std::string> ProcessTable::running(const std::set<std::string>& wanted) {
  std::set<std::string> found;
  namesRead_ = 0;
  if (wanted.empty()) {
    // With the cache dropped, the next scan that has wanted names reads every process afresh.
    known_.clear();
    return found;
  }
  const int dirFd = ::open(procDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return found;
  ++scan_;
  std::unordered_map<long, Names> now;
  now.reserve(known_.size() + 16);
  alignas(8) std::array<char, 32 * 1024> buffer;
  for (;;) {
    const long bytes = ::syscall(SYS_getdents64, dirFd, buffer.data(), buffer.size());
    if (bytes <= 0) break;
    for (long offset = 0; offset < bytes;) {
      const char* record = buffer.data() + offset;
      std::uint64_t inode = 0;
      unsigned short length = 0;
      std::memcpy(&inode, record + kInodeAt, sizeof inode);
      std::memcpy(&length, record + kLengthAt, sizeof length);
      // Must come before the skips below: an entry such as "self" would otherwise be read forever.
      offset += length;
      const char* name = record + kNameAt;
      if (!allDigits(name)) continue;
      const long pid = std::strtol(name, nullptr, 10);
      Names names;
      bool fresh = true;
      // With kRefreshTicks at 20, known process 1233 is due at scans 7, 27 and 47, since 1233 + 7
      // = 1240 divides by 20.
      if (auto it = known_.find(pid); it != known_.end() && it->second.inode == inode) {
        names = std::move(it->second);
        // Spread the re-reads over the rotation so no scan reads them all.
        fresh = (static_cast<unsigned long>(pid) + scan_) % kRefreshTicks == 0;
      }
      if (fresh) {
        names.inode = inode;
        ++namesRead_;
        if (!readNames(dirFd, name, names)) continue;  // vanished: skipped
      }
      for (const std::string& w : wanted) {
        if (namesMatch(names.comm, names.exe, w)) found.insert(w);
      }
      // The names are moved away here, so the matching above has to come first.
      now.emplace(pid, std::move(names));
    }
  }
  ::close(dirFd);
  known_ = std::move(now);
  return found;
}

}  // namespace polarune::app::rules
