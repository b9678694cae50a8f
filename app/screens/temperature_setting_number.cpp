/*
 * Checks the trimmed text against a pattern of plain digits, then lets toInt() do the range check.
 */
#include "screens/temperature_setting_number.h"

#include <QRegularExpression>

namespace polarune::app {

std::optional<int> parseWholeNumber(const QString& text) {
  static const QRegularExpression kWhole(QStringLiteral("^[+-]?[0-9]+$"));
  const QString t = text.trimmed();
  if (!kWhole.match(t).hasMatch()) {
    return std::nullopt;
  }
  bool ok = false;
  // QString::toInt takes no "+" sign.
  const int value = (t.startsWith('+') ? t.mid(1) : t).toInt(&ok, 10);
  // The pattern accepts 99999999999, which does not fit an int and fails here.
  if (!ok) {
    return std::nullopt;
  }
  return value;
}

}  // namespace polarune::app
