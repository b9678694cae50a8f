/*
 * Parses the command line against one table, kCommands, whose rows also hold the help texts.
 * parseArguments finds the row of the first argument, then checks the remaining ones against what
 * that row allows and collects them in an Invocation; parseDuration turns the --since value into
 * milliseconds. Nothing is printed here: a mistake comes back as nullopt with its text in the
 * caller's string, and help is only flagged, for the caller to fetch with helpText.
 */
#include "ctl_arguments.h"

#include <limits>

namespace polarune::ctl {

namespace {

// What the parser needs to know of one command. The strings are literals, so a pointer to a row
// stays good for the whole run.
struct CommandSpec {
  const char* name;
  int operands;         // how many operands it takes
  bool takesSince;      // --since (required where it is taken)
  const char* options;  // other options it takes, space separated
  const char* help;
};

// A new command needs a row here and a branch in run() in main.cpp, which takes a name it does not
// test for as "export". A new entry in an options column also needs its flag set in
// parseArguments, or it is accepted without effect.
const CommandSpec kCommands[] = {
    {"status", 0, false, "--json",
     "Usage: polarune-ctl status [--json]\n"
     "Prints the cooler's state as the running polarune sees it: link, cooler name, mode,\n"
     "temperatures, powers, applied state and active alerts. --json prints one JSON object\n"
     "with the interface's property names; a reading polarune does not have is null.\n"},
    {"watch", 0, false, "",
     "Usage: polarune-ctl watch\n"
     "Prints one line per change of the cooler's state until interrupted (Ctrl+C).\n"},
    {"mode", 1, false, "",
     "Usage: polarune-ctl mode NAME\n"
     "Switches the cooler to mode NAME: document, entertainment, expert or auto.\n"
     "Needs \"Allow scripts to control the cooler\" in polarune's advanced settings.\n"},
    {"connect", 1, false, "",
     "Usage: polarune-ctl connect NAME\n"
     "Connects the cooler named NAME (an empty NAME: the auto-connect cooler).\n"
     "Needs \"Allow scripts to control the cooler\" in polarune's advanced settings.\n"},
    {"disconnect", 0, false, "",
     "Usage: polarune-ctl disconnect\n"
     "Drops the link to the connected cooler.\n"
     "Needs \"Allow scripts to control the cooler\" in polarune's advanced settings.\n"},
    {"rules", 0, false, "",
     "Usage: polarune-ctl rules\n"
     "Lists the automatic switching's rules in order, one per line: number, name, on or off,\n"
     "condition, mode and state (in force, holds, settling, overridden, not holding, off or\n"
     "broken). A \"*\" marks the rule in force.\n"},
    {"history", 1, true, "--csv",
     "Usage: polarune-ctl history METRIC --since DURATION [--csv]\n"
     "Prints the recorded readings of METRIC (cpu, water, ambient, plate_left, plate_right,\n"
     "pump, fan) from DURATION ago (e.g. 90s, 10m, 24h, 7d) to now, oldest first: the time\n"
     "(ISO 8601, UTC) and the value per line, or as CSV with --csv.\n"},
    {"export", 1, true, "",
     "Usage: polarune-ctl export --since DURATION FILE\n"
     "Writes every recorded series from DURATION ago to now to FILE as CSV.\n"},
    {"metrics", 0, false, "",
     "Usage: polarune-ctl metrics\n"
     "Prints the current readings, link health, applied state and active alerts in the\n"
     "Prometheus text format (for node_exporter's textfile collector, say). A reading\n"
     "polarune does not have is left out.\n"},
    {"export-settings", 1, false, "",
     "Usage: polarune-ctl export-settings FILE\n"
     "Writes polarune's whole setup (the settings record and its own settings, never the\n"
     "login or anything secret) to FILE as JSON, whole or not at all.\n"},
    {"import-settings", 1, false, "--skip-unknown",
     "Usage: polarune-ctl import-settings FILE [--skip-unknown]\n"
     "Replaces polarune's setup with the one in FILE (written by export-settings), all of it\n"
     "or nothing, and prints each change. A file with a mistake is refused with the field it\n"
     "names. Fields a newer polarune added are skipped only with --skip-unknown.\n"
     "Needs \"Allow scripts to control the cooler\" in polarune's advanced settings.\n"},
};

// The match is exact and case-sensitive: "Status" finds nothing and gives null.
const CommandSpec* specOf(const QString& name) {
  for (const CommandSpec& c : kCommands) {
    if (name == QLatin1String(c.name)) return &c;
  }
  return nullptr;
}

const char* const kGeneralHelp =
    "Usage: polarune-ctl COMMAND [OPTIONS]\n"
    "Reads and switches the cooler through the running polarune (session D-Bus).\n"
    "\n"
    "Commands:\n"
    "  status [--json]                     the cooler's state\n"
    "  watch                               one line per change until interrupted\n"
    "  mode NAME                           document, entertainment, expert or auto\n"
    "  connect NAME                        connect the named cooler\n"
    "  disconnect                          drop the link\n"
    "  rules                               the automatic switching's rules\n"
    "  history METRIC --since D [--csv]    recorded readings of one series\n"
    "  export --since D FILE               every series as a CSV file\n"
    "  metrics                             the state in the Prometheus text format\n"
    "  export-settings FILE                the whole setup as a JSON file\n"
    "  import-settings FILE                the setup from such a file\n"
    "\n"
    "polarune-ctl COMMAND --help describes one command.\n"
    "Exit status: 0 done, 1 polarune not running, 2 usage error, 3 refused by polarune\n"
    "(scripts not allowed to control the cooler), 4 other failure.\n";

}  // namespace

// "10m" splits into the unit 60'000 and the digits "10", which gives 600'000.
std::optional<qint64> parseDuration(const QString& text) {
  // One digit and a unit is the shortest form; this also keeps back() off an empty string.
  if (text.size() < 2) return std::nullopt;
  qint64 unit = 0;
  // toLatin1 gives 0 for a character outside Latin-1, which lands in the default branch.
  switch (text.back().toLatin1()) {
    case 's':
      unit = 1000;
      break;
    case 'm':
      unit = 60'000;
      break;
    case 'h':
      unit = 3'600'000;
      break;
    case 'd':
      unit = 86'400'000;
      break;
    default:
      return std::nullopt;
  }
  const QString digits = text.chopped(1);
  for (QChar c : digits) {
    // isDigit alone also accepts the digits of other scripts, hence the ASCII limit. Signs, spaces
    // and points fail here too: "-5m" and "1.5h" are refused.
    if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
  }
  bool ok = false;
  // ok turns false when the digits do not fit a qint64. The limit that follows is divided by the
  // unit rather than n multiplied by it, so the test itself cannot overflow: for days it is 3650,
  // for hours 87'600.
  const qint64 n = digits.toLongLong(&ok);
  // Ten years is more than any history holds; more is a typing error.
  if (!ok || n <= 0 || n > 3650LL * 86'400'000 / unit) return std::nullopt;
  return n * unit;
}

bool isCommand(const QString& name) { return specOf(name) != nullptr; }

// A name that is not in the table gets the general help, just as "" does.
QString helpText(const QString& command) {
  const CommandSpec* spec = specOf(command);
  return QString::fromUtf8(spec ? spec->help : kGeneralHelp);
}

std::optional<Invocation> parseArguments(const QStringList& args, QString* error) {
  // Lets each error path set the message and return in one statement; callers may pass a null
  // error.
  const auto fail = [&](const QString& why) -> std::optional<Invocation> {
    if (error) *error = why;
    return std::nullopt;
  };
  Invocation inv;
  if (args.isEmpty()) return fail("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    inv.help = true;
    // "help mode" describes mode. An unknown name after help leaves command empty, which selects
    // the general help.
    if (args.size() > 1 && isCommand(args[1])) inv.command = args[1];
    return inv;
  }
  const CommandSpec* spec = specOf(args[0]);
  if (!spec) return fail("unknown command \"" + args[0] + "\"");
  inv.command = args[0];
  const QStringList options = QString::fromLatin1(spec->options).split(' ', Qt::SkipEmptyParts);
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // Returns before the operand count is checked, so "mode --help" works without a NAME. Mistakes
    // to the left of it are still reported first.
    if (a == "--help" || a == "-h") {
      inv.help = true;
      return inv;
    }
    if (a == "--since" && spec->takesSince) {
      if (i + 1 >= args.size()) return fail("--since needs a duration such as 10m");
      // The increment consumes the duration, so it is not counted as an operand, and args[i] in
      // the message below is the duration itself. When --since is repeated, the last one counts.
      const auto d = parseDuration(args[++i]);
      if (!d) return fail("\"" + args[i] + "\" is not a duration such as 90s, 10m, 24h or 7d");
      inv.sinceMs = *d;
      inv.hasSince = true;
    } else if (a.startsWith("--") && options.contains(a)) {
      // Or-ing keeps a flag that an earlier argument has set.
      inv.json = inv.json || a == "--json";
      inv.csv = inv.csv || a == "--csv";
      inv.skipUnknown = inv.skipUnknown || a == "--skip-unknown";
    } else if (a.startsWith("--")) {
      // --since also ends here for a command that does not take it.
      return fail("unknown option \"" + a + "\" for " + inv.command);
    } else {
      // Whatever does not start with "--" is an operand, an empty string included: connect "" has
      // its one operand.
      inv.operands << a;
    }
  }
  // From here on operands holds exactly as many entries as the row says, which is what lets
  // main.cpp index operands[0] unchecked.
  if (inv.operands.size() != spec->operands) {
    return fail(inv.command + " takes " + QString::number(spec->operands) + " operand(s), got " +
                QString::number(inv.operands.size()));
  }
  if (spec->takesSince && !inv.hasSince) return fail(inv.command + " needs --since");
  return inv;
}

}  // namespace polarune::ctl
