/*
 * Builds a grid of three temperature rows, each with a start, an end and a difference, and carries
 * the edits back into a Config on request. The fields sit in one flat vector indexed by the Field
 * enum, so row and column come from dividing by three, and the same index finds the last accepted
 * text. One test serves both the revert when a field is left and the final read, so the two agree
 * on what counts as a value. The constructor must create the fields and labels before it calls
 * retranslate, which writes into them.
 */
#include "screens/temperature_setting_simple_view.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "components/dialogs.h"
#include "screens/temperature_setting_number.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

constexpr const char* kRowNames[] = {"文档模式:", "娱乐模式:", "专家模式:"};
constexpr const char* kFieldNames[] = {
    "docStartField",           "docEndField",           "docDifferenceField",
    "entertainmentStartField", "entertainmentEndField", "entertainmentDifferenceField",
    "expertStartField",        "expertEndField",        "expertDifferenceField"};

// Indexes 2, 5 and 8 are the differences, as 5 % 3 == 2. This holds only while the Field enum
// keeps its order of start, end, difference.
bool isDifference(int f) { return f % 3 == 2; }

}  // namespace

TemperatureSettingSimpleView::TemperatureSettingSimpleView(QWidget* parent) : QWidget(parent) {
  setObjectName("temperatureSettingSimpleView");
  const Config& c = Global::instance().config;
  // Unset bounds show the values the automatic control compares against.
  const int start[kFieldCount] = {c.startDoc(),          c.endDoc(),
                                  c.docModeDifference,   c.startEntertainment(),
                                  c.endEntertainment(),  c.entertainmentModeDifference,
                                  c.startExpert(),       100,
                                  c.expertModeDifference};

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->setSpacing(12);
  heading_ = new QLabel(this);
  heading_->setObjectName("simpleViewHeadingLabel");
  layout->addWidget(heading_);
  inForce_ = new QLabel(this);
  inForce_->setObjectName("inForceLabel");
  inForce_->setWordWrap(true);
  QFont bold = inForce_->font();
  bold.setBold(true);
  inForce_->setFont(bold);
  inForce_->hide();
  layout->addWidget(inForce_);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(14);
  for (int f = 0; f < kFieldCount; ++f) {
    // f is captured by value, so each callback keeps its own index after the loop has moved on.
    auto* field = new MyTextField(
        QString::number(start[f]), {}, KeyboardType::SignedDecimal, nullptr,
        [this, f](const QString&) { check(Field(f)); }, this);
    field->setObjectName(kFieldNames[f]);
    field->setMinimumWidth(110);
    fields_.push_back(field);
    // Gives the first bad edit a value to return to. It is pushed in step with fields_, so one
    // index serves both vectors.
    accepted_.push_back(field->text());
  }
  fields_[ExpertEnd]->setText("100");
  fields_[ExpertEnd]->setFieldEnabled(false);
  for (int r = 0; r < 3; ++r) {
    auto* name = new QLabel(this);
    name->setObjectName(QString("modeRow%1Label").arg(r));
    name->setMinimumWidth(90);
    rowLabels_.push_back(name);
    auto* tilde = new QLabel("～", this);
    separators_.push_back(tilde);
    grid->addWidget(name, r, 0, Qt::AlignVCenter);
    // Row r owns fields 3r to 3r + 2, so row 1 holds 3, 4 and 5. Column 4 stays empty as a gap
    // before the difference, and column 6 takes the spare width.
    grid->addWidget(fields_[r * 3], r, 1);
    grid->addWidget(tilde, r, 2, Qt::AlignBottom);
    grid->addWidget(fields_[r * 3 + 1], r, 3);
    grid->addWidget(fields_[r * 3 + 2], r, 5);
  }
  grid->setColumnMinimumWidth(4, 24);
  grid->setColumnStretch(6, 1);
  layout->addLayout(grid);
  layout->addStretch(1);
  retranslate();
}

void TemperatureSettingSimpleView::retranslate() {
  heading_->setText(app::tr("根据CPU温度自动切换模式"));
  for (int r = 0; r < 3; ++r) {
    rowLabels_[r]->setText(app::tr(kRowNames[r]));
  }
  for (int f = 0; f < kFieldCount; ++f) {
    fields_[f]->setDecoration({isDifference(f) ? app::tr("温差") : app::tr("温度"),
                               {},
                               TextFieldDecoration::Border::Outline});
    // The drawn label says "temperature" for both ends of a range; a screen reader gets the
    // row and which end.
    const QString which = f % 3 == 0   ? app::tr("起始温度")
                          : f % 3 == 1 ? app::tr("结束温度")
                                       : app::tr("温差");
    // Field 7 belongs to row 7 / 3 == 2, the expert row, and 7 % 3 == 1 makes it the end.
    fields_[f]->lineEdit()->setAccessibleName(app::tr(kRowNames[f / 3]) + " " + which);
  }
}

void TemperatureSettingSimpleView::setInForce(const QString& text) {
  inForce_->setText(text);
  inForce_->setVisible(!text.isEmpty());
}

// tooLarge is written on every call. A false result with tooLarge false means the text did not
// parse; with tooLarge true, it parsed but the difference is out of range.
bool TemperatureSettingSimpleView::acceptable(Field f, const QString& text, bool* tooLarge) const {
  const std::optional<int> v = parseWholeNumber(text);
  *tooLarge = v && isDifference(f) && !NativeMethod::isValidModeDifference(*v);
  return v && !*tooLarge;
}

void TemperatureSettingSimpleView::check(Field f) {
  // The expert end is fixed, so there is no edit to accept or revert.
  if (f == ExpertEnd) {
    return;
  }
  bool tooLarge = false;
  if (acceptable(f, fields_[f]->text(), &tooLarge)) {
    accepted_[f] = fields_[f]->text();
    return;
  }
  // Reverts before the message, so the field already shows the kept value while the user reads it.
  fields_[f]->setText(accepted_[f]);
  if (tooLarge) {
    // The difference travels to the cooler in one byte.
    alter(this, app::tr("温差不能大于255"));
  }
}

void TemperatureSettingSimpleView::applyTo(Config& config) const {
  // Tests the field's present text instead of taking accepted_, because the text may have changed
  // since the field was last checked.
  const auto read = [this](Field f, auto& target) {
    bool tooLarge = false;
    if (acceptable(f, fields_[f]->text(), &tooLarge)) {
      target = *parseWholeNumber(fields_[f]->text());
    }
  };
  read(DocStart, config.startTemperatureOfDocMode);
  read(DocEnd, config.endTemperatureOfDocMode);
  read(DocDifference, config.docModeDifference);
  read(EntertainmentStart, config.startTemperatureOfEntertainmentMode);
  read(EntertainmentEnd, config.endTemperatureOfEntertainmentMode);
  read(EntertainmentDifference, config.entertainmentModeDifference);
  // ExpertEnd has no read beside this one: its field is fixed and this view stores nothing for it.
  read(ExpertStart, config.startTemperatureOfExpertMode);
  read(ExpertDifference, config.expertModeDifference);
}

}  // namespace polarune::app
