#include "alerts/alert_command_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <unistd.h>

namespace polarune::app {

struct AlertCommandRunner::Run {
  std::unique_ptr<QProcess> process;
  QTimer limit;
  QTimer kill;
  AlertCommandResult result;
  bool timedOut = false;
};

namespace {

// The whole group: a script's own children end with it.
void signalGroup(const QProcess& process, int sig) {
  const qint64 pid = process.processId();
  if (pid > 0) ::kill(static_cast<pid_t>(-pid), sig);
}

// Why `program` cannot be started; "" when it can.
std::string unusable(const std::string& program) {
  const QFileInfo info(QString::fromStdString(program));
  if (!info.isAbsolute()) return "not an absolute path";
  if (!info.exists()) return "no such file";
  if (!info.isFile()) return "not a file";
  if (!info.isExecutable()) return "not executable";
  return {};
}

}  // namespace

AlertCommandRunner::AlertCommandRunner(AlertCommandLimits limits) : limits_(limits) {
  runs_.resize(kAlertRules.size());
}

AlertCommandRunner::~AlertCommandRunner() {
  for (auto& run : runs_) {
    if (!run || !run->process) continue;
    run->process->disconnect();
    signalGroup(*run->process, SIGKILL);
    run->process->waitForFinished(2000);
  }
}

bool AlertCommandRunner::running(AlertRule rule) const {
  const auto& run = runs_[static_cast<std::size_t>(rule)];
  return run && run->process;
}

bool AlertCommandRunner::run(AlertRule rule, AlertEvent event, bool test,
                             const AlertCommand& command, const Environment& environment) {
  AlertCommandResult result;
  result.rule = rule;
  result.event = event;
  result.test = test;
  result.program = command.empty() ? std::string() : command.front();
  if (running(rule)) {
    result.outcome = AlertActionOutcome::Skipped;
    result.reason = "the previous command of this alert still runs";
    finished.publish(result);
    return false;
  }
  result.reason = command.empty() ? "no command" : unusable(command.front());
  if (!result.reason.empty()) {
    result.outcome = AlertActionOutcome::NotStarted;
    finished.publish(result);
    return false;
  }
  result.reason.clear();

  auto& slot = runs_[static_cast<std::size_t>(rule)];
  slot = std::make_unique<Run>();
  Run& run = *slot;
  run.result = result;
  run.process = std::make_unique<QProcess>();
  QProcess& p = *run.process;
  p.setProgram(QString::fromStdString(command.front()));
  QStringList arguments;
  for (std::size_t i = 1; i < command.size(); ++i) arguments << QString::fromStdString(command[i]);
  p.setArguments(arguments);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) {
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  // A group of its own, so the time limit ends what the command started too.
  p.setChildProcessModifier([] { ::setpgid(0, 0); });

  QObject::connect(&p, &QProcess::readyReadStandardOutput, [this, &run] { read(run); });
  QObject::connect(&p, &QProcess::errorOccurred, [this, &run](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    run.result.outcome = AlertActionOutcome::NotStarted;
    run.result.reason = run.process->errorString().toStdString();
    end(run);
  });
  QObject::connect(
      &p, &QProcess::finished, [this, &run](int exitCode, QProcess::ExitStatus status) {
        AlertCommandResult& r = run.result;
        r.exitCode = status == QProcess::NormalExit ? exitCode : -1;
        if (run.timedOut) {
          r.outcome = AlertActionOutcome::TimedOut;
        } else {
          r.outcome = r.exitCode == 0 ? AlertActionOutcome::Done : AlertActionOutcome::Failed;
        }
        end(run);
      });
  run.limit.setSingleShot(true);
  run.kill.setSingleShot(true);
  QObject::connect(&run.limit, &QTimer::timeout, [this, &run] {
    run.timedOut = true;
    signalGroup(*run.process, SIGTERM);
    run.kill.start(limits_.killAfter);
  });
  QObject::connect(&run.kill, &QTimer::timeout, [&run] { signalGroup(*run.process, SIGKILL); });
  run.limit.start(limits_.timeLimit);
  p.start();
  // A program that could not be started has ended its run (and this slot) already.
  return running(rule);
}

void AlertCommandRunner::read(Run& run) {
  const QByteArray bytes = run.process->readAllStandardOutput();
  std::string& out = run.result.output;
  const std::size_t room = limits_.outputLimit - std::min(out.size(), limits_.outputLimit);
  const auto size = static_cast<std::size_t>(bytes.size());
  out.append(bytes.constData(), std::min(room, size));
  if (size > room) run.result.outputCut = true;
}

void AlertCommandRunner::end(Run& run) {
  const AlertRule rule = run.result.rule;
  run.limit.stop();
  run.kill.stop();
  // Whatever is left in the pipe belongs to the output too.
  read(run);
  // Kept as text: invalid UTF-8 (or a character cut at the limit) becomes U+FFFD here, so the
  // log in memory and in its file say the same.
  run.result.output =
      QString::fromUtf8(run.result.output.data(), static_cast<qsizetype>(run.result.output.size()))
          .toStdString();
  const AlertCommandResult result = run.result;
  // The process object is inside its own signal: it goes once the event loop is back.
  run.process->disconnect();
  run.process.release()->deleteLater();
  runs_[static_cast<std::size_t>(rule)].reset();
  finished.publish(result);
}

}  // namespace polarune::app
