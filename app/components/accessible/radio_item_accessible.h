#pragma once

// One item of the segmented selector (RadioButton) as a screen reader gets it: a radio
// button named by its whole label (the drawn one may be cut with "…"), checked when it is
// the selected item, pressed like the item itself.

#include <QAccessibleWidget>

class QPushButton;

namespace polarune::app {

class RadioButton;

class RadioItemAccessible : public QAccessibleWidget {
 public:
  explicit RadioItemAccessible(QPushButton* item);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

 private:
  RadioButton* group() const;
  int index() const;
};

}  // namespace polarune::app
