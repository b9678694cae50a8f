/*
 * Writes a bus configuration into a fresh temporary directory, runs dbus-daemon on it and takes
 * the bus address from the daemon's first output line. The same directory holds the socket, so it
 * must last as long as the daemon.
 */
#include "private_bus.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace polarune::testing {

namespace {

std::string config(const std::filesystem::path& dir, PrivateBus::Policy policy) {
  std::string rules =
      "    <allow user=\"*\"/>\n"
      "    <allow own=\"*\"/>\n"
      "    <allow send_type=\"method_call\"/>\n"
      "    <allow send_type=\"signal\"/>\n"
      "    <allow send_type=\"method_return\"/>\n"
      "    <allow send_type=\"error\"/>\n"
      "    <allow receive_type=\"method_call\"/>\n"
      "    <allow receive_type=\"signal\"/>\n"
      "    <allow receive_type=\"method_return\"/>\n"
      "    <allow receive_type=\"error\"/>\n";
  // The daemon lets the last matching rule win, so this deny has to follow the general allows.
  if (policy == PrivateBus::Policy::RefuseBluez)
    rules += "    <deny send_destination=\"org.bluez\"/>\n";
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>system</type>\n"
         "  <listen>unix:dir=" +
         dir.string() +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n" +
         rules +
         "  </policy>\n"
         "</busconfig>\n";
}

}  // namespace

PrivateBus::PrivateBus(Policy policy) {
  // mkdtemp replaces the six X characters in place, so afterwards `pattern` holds the real
  // directory name.
  std::string pattern = (std::filesystem::temp_directory_path() / "polarune-bus-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  const auto configFile = dir_ / "bus.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(configFile) << config(dir_, policy);
  // The address goes to descriptor 1, the pipe readLine reads, and --nofork keeps the daemon in
  // the process that ChildProcess signals and reaps.
  daemon_ = std::make_unique<ChildProcess>(std::vector<std::string>{
      "dbus-daemon", "--config-file=" + configFile.string(), "--print-address=1", "--nofork"});
  auto line = daemon_->readLine(std::chrono::seconds(10));
  if (!line || line->empty()) throw std::runtime_error("dbus-daemon printed no address");
  address_ = *line;
}

PrivateBus::~PrivateBus() {
  // The daemon stops before its directory goes, and the error_code overload keeps a failed removal
  // from throwing out of the destructor.
  daemon_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace polarune::testing
