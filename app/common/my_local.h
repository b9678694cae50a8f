#pragma once
// Connects the program's translations to Qt's translation mechanism. Installed as the
// application's most recent translator, it is asked first, so texts that reach Qt's own
// lookup (QObject::tr, Qt's built-in controls) are translated from our tables when they
// hold the text, and fall through to Qt otherwise.
#include <QTranslator>

namespace polarune::app {

class MyLocalizationsDelegate : public QTranslator {
  Q_OBJECT
 public:
  using QTranslator::QTranslator;
  // Our tables for "en" and "zh" only.
  static bool isSupported(const QString& languageCode);
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
};

}  // namespace polarune::app
