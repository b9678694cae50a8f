#pragma once

// The temperature setting's simple view: a CPU-temperature range and a temperature
// difference for each of the cooler's three modes. The fields are filled once, from the
// settings, when the view is made; edits stay in the fields until "应用" reads them.

#include "components/my_text_field.h"
#include "models/config.h"

#include <QLabel>
#include <QVector>
#include <QWidget>

namespace polarune::app {

class TemperatureSettingSimpleView : public QWidget {
  Q_OBJECT

 public:
  // The nine fields: start, end and difference of document, entertainment and expert mode.
  // The expert end always reads "100" and cannot be edited.
  enum Field {
    DocStart,
    DocEnd,
    DocDifference,
    EntertainmentStart,
    EntertainmentEnd,
    EntertainmentDifference,
    ExpertStart,
    ExpertEnd,
    ExpertDifference,
    kFieldCount
  };

  explicit TemperatureSettingSimpleView(QWidget* parent = nullptr);

  MyTextField* field(Field f) const { return fields_[f]; }
  void retranslate();
  // A line over the ranges naming what the automatic control runs instead of them; "" hides
  // it (the ranges are what runs).
  void setInForce(const QString& text);

  // Reads the eight editable fields into `config`. A text that is not a whole number, or a
  // difference that cannot be sent, leaves its setting unchanged.
  void applyTo(Config& config) const;

 private:
  // Called when a field loses focus: a text that cannot be taken reverts to the last one
  // that could, so the field never shows a value that "应用" would not store.
  void check(Field f);
  bool acceptable(Field f, const QString& text, bool* tooLarge) const;

  QVector<MyTextField*> fields_;
  QVector<QString> accepted_;
  QLabel* heading_;
  QLabel* inForce_;
  QVector<QLabel*> rowLabels_;
  QVector<QLabel*> separators_;
};

}  // namespace polarune::app
