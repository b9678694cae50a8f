#pragma once
// Whether a process has ended: no such process any more, or only its exit status left for
// whoever adopted it.
#include <sys/types.h>

#include <QFile>
#include <QString>

namespace polarune::testing {

inline bool processGone(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close > 0 && line.mid(close + 2, 1) == "Z";
}

}  // namespace polarune::testing
