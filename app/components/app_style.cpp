#include "components/app_style.h"

#include "components/palette_roles.h"

#include <QApplication>
#include <QFile>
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
  // "@name" (ASCII letters) is a colour role. Scanned by hand: a regular expression here
  // would be the only one a run compiles at rest, and PCRE2's compiler and JIT stay resident.
  const auto isLetter = [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  };
  QString out;
  qsizetype from = 0;
  for (qsizetype at = sheet.indexOf(u'@'); at >= 0;) {
    qsizetype end = at + 1;
    while (end < sheet.size() && isLetter(sheet[end])) ++end;
    if (end > at + 1) {
      out += QStringView(sheet).mid(from, at - from);
      const QString name = sheet.mid(at + 1, end - at - 1);
      const auto colour = palette::roleColour(name.toLatin1().constData());
      if (colour) {
        out += cssColour(*colour);
      } else {
        qWarning("the style sheet names an unknown colour role: @%s", qPrintable(name));
        out += QStringView(sheet).mid(at, end - at);
      }
      from = end;
    }
    at = sheet.indexOf(u'@', end);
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
  repolish(widget);
}

void repolish(QWidget* widget) {
  // The style sheet gives a repolished widget the font it had when it was first polished,
  // often the application's, from before it had a parent: the family list it inherited (the
  // chosen family, then the Chinese faces) would be lost for good. The sheet names no family,
  // so the list the widget has now goes back once the rules (sizes, weights) apply anew.
  const QStringList families = widget->font().families();
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  if (widget->font().families() != families) {
    QFont font = widget->font();
    font.setFamilies(families);
    font.setResolveMask(QFont::AllPropertiesResolved);
    widget->setFont(font);
  }
  widget->update();
}

}  // namespace polarune::app
