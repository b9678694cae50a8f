#pragma once

// The home page's "手动控制" tab: the cooler's three per-mode parameter blocks (document,
// entertainment, expert), one row each. A row reads its block from the cooler, edits it in
// place in Global and writes it back while switching the cooler to that mode. The simple
// version offers only the power algorithm; the advanced one (a user with the advanced
// permission) offers all four.

#include "common/events.h"
#include "components/applied_mark.h"
#include "components/my_text_field.h"
#include "models/algorithm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVector>
#include <QWidget>

#include <map>
#include <string>

namespace polarune::app {

class ManualControl : public QWidget {
  Q_OBJECT

 public:
  explicit ManualControl(QWidget* parent = nullptr);

  // The advanced view belongs to a user with the permission: without one it is closed and
  // the simple view stored. True when it was open.
  static bool closeAdvancedViewWithoutPermission();

  // Redraws on FanDataReadEvent, so the rows show the blocks just read.
  void eventHandle(const Event& event);
  // The algorithm a selector shows for `key`: the key when the algorithm list holds it, else
  // the list's first key. The record keeps its own value.
  int _tryAlgorihmValue(int key) const;
  // Shows the records and the settings afresh.
  void redraw();

  // Algorithm key -> translation key: all four in the advanced version, else power only.
  const std::map<int, std::string>& algorithms() const { return algorithms_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // One field bound to one integer of a mode's record.
  struct Binding {
    MyTextField* field;
    int Algorithm::*member;
  };
  struct ModeRow {
    int mode;  // 0 document, 1 entertainment, 2 expert
    QWidget* box;
    QLabel* heading;
    QComboBox* kind;
    QComboBox* waterAlgorithm;
    QComboBox* fanAlgorithm;
    QWidget* waterMaxMin[2];
    QWidget* fanMaxMin[2];
    QVector<Binding> fields;
    QPushButton* read;
    QPushButton* write;
    AppliedMark* applied;  // whether the cooler took the last write of this block
  };

  void buildRow(ModeRow& row, QVBoxLayout* layout);
  void showRow(ModeRow& row);
  MyTextField* addField(ModeRow& row, int Algorithm::*member, const char* name);
  void fillAlgorithms(QComboBox* box, int key);
  void switchVersion();
  static Algorithm& record(int mode);

  std::map<int, std::string> algorithms_;
  QPushButton* versionButton_;
  QVector<ModeRow> rows_;
  bool open_ = false;
  Subscription subscription_;
  // For the life of the page, shown or not: a logout closes the advanced view.
  Subscription account_;
};

}  // namespace polarune::app
