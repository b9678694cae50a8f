#include "components/app_style.h"

#include "components/palette_roles.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>
#include <QtGlobal>

namespace polarune::app {

namespace palette {

std::optional<QColor> roleColour(const char* name, Scheme scheme) {
  for (const RoleValues& r : kRoleValues) {
    if (qstrcmp(r.name, name) == 0) {
      return QColor::fromRgba(scheme == Scheme::Dark ? r.dark : r.light);
    }
  }
  return std::nullopt;
}

std::optional<QColor> roleColour(const char* name) { return roleColour(name, activeScheme()); }

void setActiveScheme(Scheme scheme) {
  for (int i = 0; i < kRoleCount; ++i) {
    gActive.colour[i] =
        QColor::fromRgba(scheme == Scheme::Dark ? kRoleValues[i].dark : kRoleValues[i].light);
  }
  gActive.scheme = scheme;
}

}  // namespace palette

namespace {

QString cssColour(const QColor& c) {
  if (c.alpha() == 255) return c.name();
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(c.alpha());
}

}  // namespace

QString appStyleSheet() {
  QFile file(QStringLiteral(":/style/polarune.qss"));
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning("the style sheet is missing from the resources");
    return {};
  }
  const QString sheet = QString::fromUtf8(file.readAll());
  static const QRegularExpression kRole(QStringLiteral("@([A-Za-z]+)"));
  QString out;
  qsizetype from = 0;
  for (auto it = kRole.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += sheet.mid(from, m.capturedStart() - from);
    const auto colour = palette::roleColour(m.captured(1).toLatin1().constData());
    if (colour) {
      out += cssColour(*colour);
    } else {
      qWarning("the style sheet names an unknown colour role: %s", qPrintable(m.captured(0)));
      out += m.captured(0);
    }
    from = m.capturedEnd();
  }
  out += sheet.mid(from);
  return out;
}

void installAppStyleSheet() { qApp->setStyleSheet(appStyleSheet()); }

void setStyleRole(QWidget* widget, const char* role) {
  if (widget->property("role").toString() == QLatin1String(role)) return;
  widget->setProperty("role", QString::fromLatin1(role));
  // A property selector is read when the widget is polished: a widget not yet polished
  // reads it when it is first shown, one already shown is polished anew.
  if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace polarune::app
