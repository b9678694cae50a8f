#pragma once

// Start at login: the desktop's autostart entry $XDG_CONFIG_HOME/autostart/polarune.desktop
// (by default ~/.config/autostart/), which starts the running program with --background.
// The settings row shows whether the file is there; there is no stored flag besides it.

#include <string>

namespace polarune::app {

class AutostartFile {
 public:
  // The entry's path.
  static std::string path();
  static bool exists();

  // Writes the entry with Exec= `program` (an absolute path) plus --background. False, with
  // one line in `error`, when the folder or the file cannot be written or the path is not
  // absolute or holds a line break.
  static bool write(const std::string& program, std::string* error);
  // Removes the entry; true when it is gone (also when it never existed).
  static bool remove(std::string* error);

  // The entry's text for `program` (its Exec= line quoted as desktop entries require).
  static std::string contents(const std::string& program);
  // `program` as one argument of an Exec= value.
  static std::string quotedExec(const std::string& program);
};

}  // namespace polarune::app
