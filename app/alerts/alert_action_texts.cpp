/*
 * Words for an alert action's outcome, and the one-line summary built on them: outcome, exit code
 * for commands that ran to an end, a cut mark, then the detail's first line.
 */
#include "alerts/alert_action_texts.h"

#include "common/my_localizations.h"

namespace polarune::app {

namespace {

constexpr int kShownCharacters = 80;

}  // namespace

QString alertActionOutcomeText(const std::string& action) {
  if (action == "command-done") return app::tr("命令已完成");
  if (action == "command-timed-out") return app::tr("命令超时，已结束");
  if (action == "command-not-started") return app::tr("命令无法启动");
  if (action == "command-skipped") return app::tr("上一个命令仍在运行，已跳过");
  // "command-failed" has no test of its own: it lands here, and so does an unknown name.
  return app::tr("命令执行失败");
}

QString alertActionSummary(const AlertLogEntry& e) {
  QString text = alertActionOutcomeText(e.action);
  if (e.action == "command-done" || e.action == "command-failed") {
    text += " (" + app::tr("退出码") + " " + QString::number(static_cast<int>(e.value)) + ")";
  }
  if (e.outputCut) text += " (" + app::tr("输出已截断") + ")";
  // If the first line is blank, no detail is shown, even when later lines have text.
  const QString first = QString::fromStdString(e.detail).section('\n', 0, 0).trimmed();
  if (!first.isEmpty()) {
    text += ": " + (first.size() > kShownCharacters ? first.left(kShownCharacters) + "…" : first);
  }
  return text;
}

}  // namespace polarune::app
