#include "machine_identity.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "console.h"

extern char** environ;

namespace thermlink {
namespace {

// Each command prints its header and value only when the value was read and is not empty;
// errors of the tools are silenced, as they would otherwise become the "second line".
constexpr std::array<const char*, 4> kIdentityCommands = {
    R"(v=$( { tr a-f A-F </sys/class/dmi/id/product_uuid; } 2>/dev/null) && [ -n "$v" ] && )"
    R"(printf 'UUID\n%s\n' "$v")",
    R"(v=$( { dd if=/dev/cpu/0/cpuid iflag=skip_bytes skip=1 bs=16 count=1 | od -An -tx4 | )"
    R"(awk '{ print toupper($4 $1) }'; } 2>/dev/null) && [ -n "$v" ] && )"
    R"(printf 'ProcessorId\n%s\n' "$v")",
    R"(v=$( { cat /sys/class/dmi/id/product_serial; } 2>/dev/null) && [ -n "$v" ] && )"
    R"(printf 'SerialNumber\n%s\n' "$v")",
    R"(v=$( { lsblk -dn -o SERIAL | awk 'NF { print; exit }'; } 2>/dev/null) && [ -n "$v" ] && )"
    R"(printf 'SerialNumber\n%s\n' "$v")",
};

constexpr std::size_t kChunkSize = 1024;

}  // namespace

std::string RunCommand(const std::string& command) {
  PrintLine("pszCmd_w is " + command);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    PrintLine("@ CreatePipe failed!");
    return " ";
  }
  const int readEnd = pipeEnds[0];
  const int writeEnd = pipeEnds[1];
  PrintLine("@0");

  // The child's standard output and standard error both go to the pipe's write end.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, STDERR_FILENO);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(writeEnd);
  if (spawned != 0) {
    close(readEnd);
    PrintLine("@ CreateProcess failed!");
    return "Cannot create process";
  }

  std::string output;
  std::array<char, kChunkSize> chunk;
  for (;;) {
    const ssize_t got = read(readEnd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of output: the child and its descendants closed the pipe
    PrintLine("buff = " + std::string(chunk.data(), static_cast<std::size_t>(got)));
    output.append(chunk.data(), static_cast<std::size_t>(got));
  }
  close(readEnd);
  // Reaps the shell, which has ended or is ending now that its output is closed.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  PrintLine("strRetTmp:" + output);
  return output;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t newline = text.find('\n'); newline != std::string_view::npos;
       newline = text.find('\n', start)) {
    pieces.emplace_back(text.substr(start, newline - start));
    start = newline + 1;
  }
  if (start < text.size()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::span<const char* const> IdentityCommands() { return kIdentityCommands; }

std::string ReadSerialNumber(std::span<const char* const> commands) {
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::vector<std::string> lines = SplitLines(RunCommand(commands[i]));
    if (lines.size() < 2) continue;
    // Only the first source knows a placeholder: firmware without a UUID reports all F.
    if (i == 0 && lines[1] == kUuidPlaceholder) continue;
    return lines[1];
  }
  return "";
}

std::string PlatformVersion() {
  struct utsname names {};
  if (uname(&names) != 0) return "Linux ";
  return std::string("Linux ") + names.release;
}

}  // namespace thermlink
