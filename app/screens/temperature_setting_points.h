#pragma once

// One curve's editing row, shared by the temperature setting and the pump and fan power
// page: the scheme drop-down ("安全方案" 0, "暴力方案" 1, "自定义" 2) and ten point fields
// showing the row of that scheme. Only the custom row can be edited; a field commits when it
// loses focus, writing into the table row itself, which the automatic control reads. From the
// keyboard, Up / Down step the focused point by 1 and Page Up / Page Down by 10; each step
// commits at once through the same cap as a typed value.

#include "common/const.h"
#include "components/my_text_field.h"

#include <QComboBox>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>

namespace polarune::app {

// The translation key of curve scheme 0 (safe), 1 (aggressive) or 2 (custom); "" for others.
const char* curveSchemeKey(int scheme);

class CurvePointRow : public QWidget {
  Q_OBJECT

 public:
  // onScheme gets the chosen scheme; onCommitted runs after a point was written.
  CurvePointRow(std::function<void(int scheme)> onScheme, std::function<void()> onCommitted,
                QWidget* parent = nullptr);

  // A committed value above the cap becomes the cap; nullopt: no upper bound.
  void setCap(std::optional<int> cap) { cap_ = cap; }
  // Shows row `scheme` of `table` afresh; a scheme outside 0..2 shows empty, locked fields.
  void showRow(CurveTable table, int scheme);
  // Texts in the labels' current language.
  void retranslate();

  // The row shown (the table row itself); null for a scheme outside the table.
  CurveList row() const { return row_; }
  int scheme() const { return scheme_; }
  QComboBox* schemeBox() const { return schemeBox_; }
  MyTextField* field(int i) const { return fields_.value(i); }
  // The ten values the fields stand for: each field's whole number (an empty field is 0),
  // or the value shown for it when its text is not a whole number.
  std::vector<int> fieldValues() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void commit(int i, const QString& text);
  // Point i moved by `delta` from what its field shows, committed as if typed.
  void step(int i, int delta);
  // The value shown at column i: the row's own, or for a row shorter than ten the value the
  // automatic control uses in its place.
  std::optional<int> shownValue(int i) const;

  std::function<void(int)> onScheme_;
  std::function<void()> onCommitted_;
  std::optional<int> cap_;
  CurveTable table_ = CurveTable::tempDiffModeTempers;
  int scheme_ = 0;
  CurveList row_;
  QComboBox* schemeBox_;
  QVector<MyTextField*> fields_;
};

}  // namespace polarune::app
