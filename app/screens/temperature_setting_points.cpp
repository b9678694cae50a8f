/*
 * Edits one curve row in place: showRow() picks the row and fills the fields, and commit() turns a
 * field's text into a stored number. Typed text and key steps both pass through commit(), which
 * checks the scheme, parses, caps, lengthens a short row, writes and then tells the owner. The
 * owner may answer by calling showRow() again, so row_ and the field texts can change before
 * commit() returns. While row_ is null nothing is written.
 */
#include "screens/temperature_setting_points.h"

#include "common/my_localizations.h"
#include "components/chart_common.h"
#include "screens/temperature_setting_number.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>

namespace polarune::app {

namespace {

// Indexed by scheme number; retranslate() reads Const::kSchemes entries, so the list must be at
// least that long.
constexpr const char* kSchemeNames[] = {"安全方案", "暴力方案", "自定义"};

}  // namespace

const char* curveSchemeKey(int scheme) {
  return scheme >= 0 && scheme < static_cast<int>(std::size(kSchemeNames)) ? kSchemeNames[scheme]
                                                                           : "";
}

CurvePointRow::CurvePointRow(std::function<void(int)> onScheme, std::function<void()> onCommitted,
                             QWidget* parent)
    : QWidget(parent),
      onScheme_(std::move(onScheme)),
      onCommitted_(std::move(onCommitted)),
      schemeBox_(new QComboBox(this)) {
  setObjectName("curvePointRow");
  schemeBox_->setObjectName("schemeComboBox");
  schemeBox_->setMinimumWidth(96);
  for (int s = 0; s < Const::kSchemes; ++s) {
    schemeBox_->addItem(QString(), s);
  }
  // activated comes from the user's choice and not from setCurrentIndex(), so showRow() can select
  // an entry without calling onScheme_.
  connect(schemeBox_, &QComboBox::activated, this, [this](int index) {
    if (onScheme_) {
      onScheme_(schemeBox_->itemData(index).toInt());
    }
  });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(schemeBox_);
  QFont font = this->font();
  font.setPointSize(14);
  for (int i = 0; i < Const::kColumns; ++i) {
    auto* field = new MyTextField(
        QString(), {}, KeyboardType::SignedDecimal, nullptr,
        [this, i](const QString& t) { commit(i, t); }, this);
    field->setObjectName(QString("point%1Field").arg(i));
    field->setTextStyle(font);
    field->setMinimumWidth(44);
    field->lineEdit()->installEventFilter(this);
    layout->addWidget(field, 1);
    fields_.push_back(field);
  }
  retranslate();
}

void CurvePointRow::retranslate() {
  for (int s = 0; s < Const::kSchemes; ++s) {
    schemeBox_->setItemText(s, app::tr(kSchemeNames[s]));
  }
  // A screen reader names each field by the CPU temperature of its point.
  const std::vector<int>& cpu = chart::defaultCpuTempers();
  for (int i = 0; i < fields_.size() && i < static_cast<int>(cpu.size()); ++i) {
    fields_[i]->lineEdit()->setAccessibleName(app::tr("CPU温度") + " " + QString::number(cpu[i]) +
                                              " " + chart::kCelsius);
  }
}

void CurvePointRow::showRow(CurveTable table, int scheme) {
  table_ = table;
  scheme_ = scheme;
  const bool known = scheme >= 0 && scheme < Const::kSchemes;
  row_ = known ? Const::table(table)[scheme] : nullptr;
  {
    const QSignalBlocker blocker(schemeBox_);
    schemeBox_->setCurrentIndex(known ? scheme : -1);
  }
  const bool editable = scheme == Const::kCustomScheme;
  for (int i = 0; i < fields_.size(); ++i) {
    const std::optional<int> v = shownValue(i);
    fields_[i]->setText(v ? QString::number(*v) : QString());
    fields_[i]->setFieldEnabled(editable);
  }
}

// For a stored row of 7 values, columns 0 to 6 come from the row and 7 to 9 from Const::value().
std::optional<int> CurvePointRow::shownValue(int i) const {
  if (!row_) {
    return std::nullopt;
  }
  if (i < static_cast<int>(row_->size())) {
    return (*row_)[i];
  }
  return Const::value(table_, scheme_, i);
}

// Reads the texts and not the row, so a number still being typed counts before its field commits;
// "abc" gives the point's shown value instead.
std::vector<int> CurvePointRow::fieldValues() const {
  std::vector<int> values;
  for (int i = 0; i < fields_.size(); ++i) {
    const QString t = fields_[i]->text();
    std::optional<int> v = t.isEmpty() ? 0 : parseWholeNumber(t);
    values.push_back(v ? *v : shownValue(i).value_or(0));
  }
  return values;
}

void CurvePointRow::commit(int i, const QString& text) {
  if (!row_ || scheme_ != Const::kCustomScheme) {
    return;
  }
  std::optional<int> value = text.isEmpty() ? 0 : parseWholeNumber(text);
  if (!value) {
    // Not a whole number: the point keeps its value and the field shows it again.
    fields_[i]->setText(shownValue(i) ? QString::number(*shownValue(i)) : QString());
    return;
  }
  if (cap_) {
    value = std::min(*value, *cap_);
  }
  // A stored row shorter than ten grows to ten with the values the control used in its place,
  // so writing a late column never reads or writes past the end.
  if (i >= static_cast<int>(row_->size())) {
    // Each pass appends at the row's current end, so shownValue(c) finds column c missing and
    // takes the substitute. With 7 values and i = 8, columns 7, 8 and 9 are added, then 8 is
    // overwritten.
    for (int c = static_cast<int>(row_->size()); c < Const::kColumns; ++c) {
      row_->push_back(shownValue(c).value_or(0));
    }
  }
  (*row_)[i] = *value;
  if (onCommitted_) {
    onCommitted_();
  }
}

}  // namespace polarune::app
