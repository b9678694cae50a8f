/*
 * Builds the text of a desktop entry and stores it on disk or deletes it. exists(), write() and
 * remove() take the location from path(), so they act on the same file. write() validates the
 * program path, creates the folder, then saves what contents() assembles around the escaped path.
 * The error string must not be null; it is set only on failure.
 */
#include "control/autostart_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace polarune::app {

std::string AutostartFile::path() {
  return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
          "/autostart/polarune.desktop")
      .toStdString();
}

bool AutostartFile::exists() { return QFileInfo::exists(QString::fromStdString(path())); }

std::string AutostartFile::quotedExec(const std::string& program) {
  // Exec= arguments: inside double quotes, '"', '`', '$' and '\' take a backslash; then the
  // value's own escaping doubles every backslash, and '%' (field codes) is written "%%".
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  // Runs over the finished first pass, so backslashes added there are doubled too: a$b becomes
  // "a\$b" and then "a\\$b", and one literal backslash ends up as four.
  for (char c : quoted) {
    if (c == '\\') {
      value += "\\\\";
    } else if (c == '%') {
      value += "%%";
    } else {
      value += c;
    }
  }
  return value;
}

std::string AutostartFile::contents(const std::string& program) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=polarune\n"
         "Comment=Keeps the liquid cooler following the CPU temperature\n"
         "Exec=" +
         quotedExec(program) +
         " --background\n"
         "Icon=io.github.polarune.Polarune\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartFile::write(const std::string& program, std::string* error) {
  // quotedExec() passes line breaks through, and one inside the path would cut the Exec= line in
  // two.
  if (program.empty() || program[0] != '/' || program.find_first_of("\n\r") != std::string::npos) {
    *error = "autostart: the program path \"" + program + "\" cannot be started from a file";
    return false;
  }
  const QString file = QString::fromStdString(path());
  const QString folder = QFileInfo(file).absolutePath();
  if (!QDir().mkpath(folder)) {
    *error = "autostart: cannot create " + folder.toStdString();
    return false;
  }
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    *error =
        "autostart: cannot write " + file.toStdString() + ": " + out.errorString().toStdString();
    return false;
  }
  out.write(QByteArray::fromStdString(contents(program)));
  // QSaveFile replaces the target only here, so a failure leaves an earlier entry as it was. An
  // error during write() above also makes commit() fail.
  if (!out.commit()) {
    *error =
        "autostart: cannot write " + file.toStdString() + ": " + out.errorString().toStdString();
    return false;
  }
  return true;
}

bool AutostartFile::remove(std::string* error) {
  QFile file(QString::fromStdString(path()));
  if (!file.exists() || file.remove()) return true;
  *error = "autostart: cannot remove " + path() + ": " + file.errorString().toStdString();
  return false;
}

}  // namespace polarune::app
