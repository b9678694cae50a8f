#pragma once
// Machine identity and version texts: "serialNumber", "getPlatformVersion", "getVersion",
// "getBuildVersion".
//
// The identifier comes from the Linux identity commands below, tried in this order; each prints a
// header line and then the value, and prints nothing at all when the value cannot be read, so
// "the second line of the output is the identifier" holds for every source:
//   1. system UUID   /sys/class/dmi/id/product_uuid, upper-cased (so the all-F placeholder of
//                    firmware without a UUID is recognised and skipped)   header "UUID"
//   2. processor id  CPUID leaf 1 read from /dev/cpu/0/cpuid, EDX then EAX as 16 upper-case hex
//                    digits                                              header "ProcessorId"
//   3. firmware serial  /sys/class/dmi/id/product_serial                  header "SerialNumber"
//   4. disk serial   the first non-empty SERIAL column of `lsblk -dn`     header "SerialNumber"
// The DMI files and the cpuid device are readable by root only; an ordinary user usually gets
// the disk serial or "".
//
// The platform text is "Linux " followed by the kernel release as uname reports it, for
// example "Linux 6.1.0-18-amd64"; "Linux " alone when uname fails.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace thermlink {

inline constexpr const char* kLibraryVersion = "1.0.0";
inline constexpr const char* kBuildVersion = "21091508";
inline constexpr std::string_view kUuidPlaceholder = "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF";

// Runs `command` through /bin/sh -c and returns everything it wrote to standard output and
// standard error (one pipe for both), read in chunks of at most 1024 bytes. Prints
// "pszCmd_w is <command>", "@0", "buff = <chunk>" per chunk and "strRetTmp:<output>". Returns
// " " when the pipe cannot be made and "Cannot create process" when the child cannot start.
std::string RunCommand(const std::string& command);

// The pieces of `text` between newlines. Every newline ends a piece (which may be empty); text
// after the last newline is a piece only when it is not empty. '\r' is an ordinary character.
std::vector<std::string> SplitLines(std::string_view text);

// The identity commands above, in the order they are tried.
std::span<const char* const> IdentityCommands();

// The second line of the first command whose output has at least two lines (the first
// command's all-F placeholder excepted), or "" when none has.
std::string ReadSerialNumber(std::span<const char* const> commands = IdentityCommands());

std::string PlatformVersion();

}  // namespace thermlink
