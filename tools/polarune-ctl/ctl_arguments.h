#pragma once
// The command line of polarune-ctl: which command, its operands and options, or why the line
// is not one the program understands.
#include <QString>
#include <QStringList>

#include <optional>

namespace polarune::ctl {

// Exit codes, as documented in the manual page.
enum Exit : int {
  kOk = 0,
  kNotRunning = 1,  // polarune is not running (or no session bus)
  kUsage = 2,       // a usage error, including a value polarune calls invalid
  kRefused = 3,     // polarune refuses to change the cooler (scripts not allowed)
  kFailed = 4,      // anything else polarune reports (unwritable file, history off, ...)
};

struct Invocation {
  QString command;  // "status", "watch", "mode", ... ; "" with help for the general help
  QStringList operands;
  bool help = false;
  bool json = false;
  bool csv = false;
  bool skipUnknown = false;
  qint64 sinceMs = 0;  // how far back --since reaches, milliseconds
  bool hasSince = false;
};

// "90s", "10m", "24h", "7d" (a whole number and a unit) as milliseconds; nullopt otherwise.
std::optional<qint64> parseDuration(const QString& text);

// Parses argv (without the program name). On failure `error` says what is wrong.
std::optional<Invocation> parseArguments(const QStringList& args, QString* error);

// The help of one command, or the general help for "".
QString helpText(const QString& command);
bool isCommand(const QString& name);

}  // namespace polarune::ctl
