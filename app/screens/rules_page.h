#pragma once

// "Automatic switching": the rules that switch the cooler's mode by themselves, in order, with
// add, edit, delete, move up and down, an on/off switch each, the settle time, and a live
// line per rule (holds, settling, overridden by your choice). Opened over the advanced
// settings and closed with its back button. Every change is stored at once and the rules
// are read again. What cannot be stored (no name, no program, not a clock time, a settle
// time out of range) is refused where it was typed, with the reason.

#include "common/subscription.h"
#include "rules/rule.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace polarune::app {

class ToggleSwitch;

class RulesPage : public QWidget {
  Q_OBJECT

 public:
  explicit RulesPage(QWidget* parent = nullptr);

 private:
  struct Row {
    QWidget* box = nullptr;
    ToggleSwitch* toggle = nullptr;
    QLabel* status = nullptr;
  };

  QWidget* buildEditor();
  void rebuildList();
  void refreshStatuses();
  void commitSettle();
  // Opens the editor on rule `index` (-1: a new rule).
  void openEditor(int index);
  void saveEditor();
  void showEditorKind();
  // Stores `rules` and has the service read them again.
  void store(std::vector<rules::Rule> list);

  QVBoxLayout* list_ = nullptr;
  std::vector<Row> rows_;
  QLineEdit* settle_ = nullptr;
  QLabel* settleNotice_ = nullptr;

  QWidget* editor_ = nullptr;
  int editing_ = -1;
  QLineEdit* name_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* programs_ = nullptr;
  QComboBox* profile_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  std::vector<QCheckBox*> days_;
  QComboBox* mode_ = nullptr;
  QWidget* programRow_ = nullptr;
  QWidget* profileRow_ = nullptr;
  QWidget* timeRow_ = nullptr;
  QLabel* editorNotice_ = nullptr;
  QPushButton* add_ = nullptr;
  Subscription subscription_;
};

}  // namespace polarune::app
