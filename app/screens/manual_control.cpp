/*
 * Shows three parameter records held in Global, one row per mode, and lets the user edit them in
 * place. Edits go straight into the record, and redraw() copies the records and settings back into
 * the widgets, so the widgets hold no values of their own to save. The row buttons hand a block to
 * NativeMethod for reading or writing; blocks that were read come back through FanDataReadEvent,
 * which is heard only while the page is open. Login events are heard for the page's whole life,
 * because they can end the advanced view while it is hidden.
 */
#include "screens/manual_control.h"

#include "common/const.h"
#include "common/global.h"
#include "common/mode_block.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "components/app_style.h"
#include "components/dialogs.h"
#include "control/control_signals.h"
#include "screens/temperature_setting_number.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// The order matters in all three tables: the mode and row names are indexed by mode (0 to 2), the
// kind names by drop-down position, where position 0 carries kind 1.
constexpr const char* kModeNames[] = {"文档模式", "娱乐模式", "专家模式"};
constexpr const char* kRowNames[] = {"docModeRow", "entertainmentModeRow", "expertModeRow"};
constexpr const char* kKindNames[] = {"温差控制", "温度控制", "功率控制"};
// The linear algorithm is the one that works with a maximum and a minimum, so it decides which
// fields a row shows; the power algorithm is the single choice of the simple view.
constexpr int kLinear = 1;
constexpr int kPowerAlgorithm = 2;

QFont fieldFont(const QWidget* w) {
  QFont f = w->font();
  f.setPointSize(14);
  return f;
}

QPushButton* rowButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumSize(60, 32);
  setStyleRole(b, "primaryCompact");
  return b;
}

}  // namespace

// Having no user counts as having no permission. The result is true only when the setting was
// really changed and saved, so a caller redraws just then. Being static, it touches the
// configuration alone; a page that is already built must redraw itself.
bool ManualControl::closeAdvancedViewWithoutPermission() {
  Global& global = Global::instance();
  const bool permitted = global.user && global.user->hasAdvancedPermission();
  if (!global.config.manualControlIsAdvanced || permitted) return false;
  global.config.manualControlIsAdvanced = false;
  global.saveConfig();
  return true;
}

ManualControl::ManualControl(QWidget* parent) : QWidget(parent) {
  setObjectName("manualControl");
  // The advanced view needs a user with the permission; whoever logs out (or in without it)
  // leaves the simple view behind, stored so.
  account_ = eventBus.on<LoginOrLogoutEvent>([this](const LoginOrLogoutEvent&) {
    if (closeAdvancedViewWithoutPermission()) redraw();
  });
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("manualControlScrollArea");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* body = new QWidget(scroll);
  body->setObjectName("manualControlBody");
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(12, 6, 12, 12);
  layout->setSpacing(6);

  versionButton_ = new QPushButton(body);
  versionButton_->setObjectName("versionSwitchButton");
  versionButton_->setFlat(true);
  versionButton_->setCursor(Qt::PointingHandCursor);
  setStyleRole(versionButton_, "actionLinkFlush");
  connect(versionButton_, &QPushButton::clicked, this, [this] { switchVersion(); });
  auto* top = new QHBoxLayout;
  top->addWidget(versionButton_);
  top->addStretch(1);
  layout->addLayout(top);

  // Sized once, before any row is built: buildRow() works through references into this vector, and
  // the handlers later find their row by index. The mode must be set first, since buildRow() reads
  // it for names and captures.
  rows_.resize(3);
  for (int mode = 0; mode < 3; ++mode) {
    rows_[mode].mode = mode;
    buildRow(rows_[mode], layout);
    // Rows are separated by a gap.
    layout->addSpacing(14);
  }
  layout->addStretch(1);
  scroll->setWidget(body);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  // The rows were built without texts or values; this first pass fills them in.
  redraw();
}

namespace {

// The translation key of what a field holds, by the field's object name.
const char* fieldMeaning(const QString& objectName) {
  static const std::pair<const char*, const char*> kMeanings[] = {
      {"coolValueField", "制冷值"},    {"waterMaxField", "水泵最大值"},
      {"waterMinField", "水泵最小值"}, {"fanMaxField", "风扇最大值"},
      {"fanMinField", "风扇最小值"},   {"waterParamField", "水泵参数"},
      {"fanParamField", "风扇参数"},
  };
  for (const auto& [name, key] : kMeanings) {
    if (objectName == QLatin1String(name)) return key;
  }
  return "";
}

}  // namespace

// Returns a reference into Global, so assigning through it edits the shared record itself.
// Handlers call it at each use instead of keeping the reference.
Algorithm& ManualControl::record(int mode) { return blockOfMode(Global::instance(), mode); }

// Ties a new text field to one integer of the mode's record through a pointer to member, so a
// single function serves all seven fields of a row. The handlers capture the mode and the member
// by value and look the record up on each edit. The binding added to the row is what lets
// showRow() fill the field later; placing the field in a layout is left to the caller.
MyTextField* ManualControl::addField(ModeRow& row, int Algorithm::*member, const char* name) {
  const int mode = row.mode;
  auto* field = new MyTextField(row.box);
  field->setObjectName(name);
  field->setKeyboardType(KeyboardType::SignedDecimal);
  field->setTextStyle(fieldFont(field));
  field->setFixedWidth(86);
  // Every edit that is a whole number goes into the record at once; anything else is not
  // taken, and the field shows the record's value again when it loses focus.
  field->setOnChanged([mode, member](const QString& t) {
    // The record changes without a redraw, because a redraw sets the text of every field and would
    // replace an entry the user has not finished.
    if (const std::optional<int> v = parseWholeNumber(t)) {
      record(mode).*member = *v;
    }
  });
  field->setOnFocusLost([field, mode, member](const QString& t) {
    if (!parseWholeNumber(t)) {
      field->setText(QString::number(record(mode).*member));
    }
  });
  row.fields.push_back({field, member});
  return field;
}

// Creates a row's widgets and handlers once; labels, values and visibility come from showRow().
// The row's mode must already be set.
void ManualControl::buildRow(ModeRow& row, QVBoxLayout* layout) {
  row.box = new QWidget(layout->parentWidget());
  row.box->setObjectName(kRowNames[row.mode]);
  auto* v = new QVBoxLayout(row.box);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);
  row.heading = new QLabel(row.box);
  row.heading->setObjectName("modeHeadingLabel");
  QFont hf = row.heading->font();
  hf.setBold(true);
  hf.setPointSize(12);
  row.heading->setFont(hf);
  v->addWidget(row.heading);
  auto* h = new QHBoxLayout;
  h->setSpacing(6);
  v->addLayout(h);

  const int mode = row.mode;
  row.kind = new QComboBox(row.box);
  row.kind->setObjectName("kindComboBox");
  // Wide enough for the longest label in either language.
  row.kind->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Each item carries its kind number, 1 to 3, as data. The handler stores that number and
  // showRow() searches for it, so neither depends on the translated label.
  for (int k = 1; k <= 3; ++k) {
    row.kind->addItem(QString(), k);
  }
  // The activated signal comes only from a choice by the user, so setting the index from code does
  // not write to the record.
  connect(row.kind, &QComboBox::activated, this, [this, mode](int index) {
    record(mode).controlKind = rows_[mode].kind->itemData(index).toInt();
    redraw();
  });
  h->addWidget(row.kind, 0, Qt::AlignVCenter);
  h->addWidget(addField(row, &Algorithm::coolValue, "coolValueField"), 0, Qt::AlignVCenter);

  // Pump and fan: the drop-down, then the parameter area the record's algorithm calls for.
  struct Side {
    // Points into the ModeRow being built: the created drop-down is stored through the first
    // pointer, and the second is the row's two-element array with the maximum at 0 and the minimum
    // at 1. The names are in the order drop-down, maximum, parameter, minimum.
    QComboBox** box;
    QWidget** maxMin;
    int Algorithm::*algorithm;
    int Algorithm::*max;
    int Algorithm::*param;
    int Algorithm::*min;
    const char* names[4];
  };
  const Side sides[] = {
      {&row.waterAlgorithm,
       row.waterMaxMin,
       &Algorithm::waterAlgorithm,
       &Algorithm::waterMax,
       &Algorithm::waterParam,
       &Algorithm::waterMin,
       {"waterAlgorithmComboBox", "waterMaxField", "waterParamField", "waterMinField"}},
      {&row.fanAlgorithm,
       row.fanMaxMin,
       &Algorithm::fanAlgorithm,
       &Algorithm::fanMax,
       &Algorithm::fanParam,
       &Algorithm::fanMin,
       {"fanAlgorithmComboBox", "fanMaxField", "fanParamField", "fanMinField"}},
  };
  for (const Side& side : sides) {
    auto* box = new QComboBox(row.box);
    box->setObjectName(side.names[0]);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Copied out of the table because the table is local to this function, while the handler runs
    // long after it has returned.
    const auto member = side.algorithm;
    connect(box, &QComboBox::activated, this, [this, box, mode, member](int index) {
      record(mode).*member = box->itemData(index).toInt();
      redraw();
    });
    *side.box = box;
    h->addWidget(box, 0, Qt::AlignVCenter);
    auto* area = new QWidget(row.box);
    // Compares the two pointers, not their text: on the first pass both are the same table entry,
    // which marks the pump's side.
    area->setObjectName(side.names[0] == sides[0].names[0] ? "waterParameterArea"
                                                           : "fanParameterArea");
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    side.maxMin[0] = addField(row, side.max, side.names[1]);
    MyTextField* param = addField(row, side.param, side.names[2]);
    side.maxMin[1] = addField(row, side.min, side.names[3]);
    // addField() made these children of the row box; they move into the area so that they stack as
    // maximum, parameter, minimum. Later only the outer two are hidden and shown, the parameter
    // field stays.
    for (QWidget* w : {side.maxMin[0], static_cast<QWidget*>(param), side.maxMin[1]}) {
      w->setParent(area);
      stack->addWidget(w);
    }
    h->addWidget(area, 0, Qt::AlignVCenter);
  }

  row.read = rowButton(row.box, "readButton");
  row.write = rowButton(row.box, "switchButton");
  // Only sends the request. The values on screen change when the read is announced and
  // eventHandle() redraws.
  connect(row.read, &QPushButton::clicked, this,
          [mode] { NativeMethod::instance().sendBlockRead(mode); });
  connect(row.write, &QPushButton::clicked, this, [mode] {
    // Writes the block and switches the cooler to this mode; the automatic control stops
    // until the cooler or the user picks automatic mode again.
    NativeMethod::instance().sendBlockWrite(mode);
    // The stored mode counts from 0 and the published choice from 1, so expert mode is kept as 2
    // and published as 3. The mode is stored first, so whoever receives the choice finds Global
    // already up to date.
    Global::instance().fan.lastMode = mode;
    ControlSignals::instance().handChoice.publish(HandChoice{mode + 1});
  });
  h->addWidget(row.read, 0, Qt::AlignVCenter);
  h->addWidget(row.write, 0, Qt::AlignVCenter);
  // A refused or unconfirmed write shows here and is left to the user: nothing resends it.
  row.applied = new AppliedMark(mode, row.box);
  h->addWidget(row.applied, 0, Qt::AlignVCenter);
  h->addStretch(1);
  layout->addWidget(row.box);
}

// With the simple list, which holds only key 2, a record with algorithm 1 is shown as 2. An empty
// list returns the key unchanged, which also keeps begin() from being read on an empty map.
int ManualControl::_tryAlgorihmValue(int key) const {
  if (algorithms_.count(key) || algorithms_.empty()) {
    return key;
  }
  return algorithms_.begin()->first;
}

// Brings a selector in line with algorithms_ and selects the entry for the key. The labels are set
// on every call, even when the items are kept, so that a changed language reaches them. Signals
// are blocked because clearing, adding and selecting would otherwise announce index changes nobody
// made.
void ManualControl::fillAlgorithms(QComboBox* box, int key) {
  const QSignalBlocker blocker(box);
  // Often called from the box's own choice: its items are rebuilt only when the list changed.
  bool same = box->count() == static_cast<int>(algorithms_.size());
  int i = 0;
  // The map runs in ascending key order, and so do the items, so item i must carry the i-th key.
  // Going from the simple to the advanced list already fails on the count and skips this loop.
  for (auto it = algorithms_.begin(); same && it != algorithms_.end(); ++it, ++i) {
    same = box->itemData(i).toInt() == it->first;
  }
  if (!same) {
    box->clear();
    for (const auto& [k, label] : algorithms_) {
      box->addItem(QString(), k);
    }
  }
  i = 0;
  for (const auto& [k, label] : algorithms_) {
    box->setItemText(i++, app::tr(label));
  }
  box->setCurrentIndex(box->findData(_tryAlgorihmValue(key)));
}

// Fills one row from its record. algorithms_ must be current, since both selectors are built from
// it, and the heading is set before the fields because its text becomes their accessible
// description.
void ManualControl::showRow(ModeRow& row) {
  const Algorithm& r = record(row.mode);
  row.heading->setText(app::tr(kModeNames[row.mode]));
  {
    const QSignalBlocker blocker(row.kind);
    for (int i = 0; i < row.kind->count(); ++i) {
      row.kind->setItemText(i, app::tr(kKindNames[i]));
    }
    // A kind the drop-down does not offer (read from the cooler) shows an empty choice; the
    // record keeps it and "切换" sends it unchanged.
    row.kind->setCurrentIndex(row.kind->findData(r.controlKind));
  }
  fillAlgorithms(row.waterAlgorithm, r.waterAlgorithm);
  fillAlgorithms(row.fanAlgorithm, r.fanAlgorithm);

  using Border = TextFieldDecoration::Border;
  const bool waterLinear = r.waterAlgorithm == kLinear;
  const bool fanLinear = r.fanAlgorithm == kLinear;
  for (const Binding& b : row.fields) {
    // Hidden fields are filled too, so the maximum and minimum are already right when the linear
    // algorithm brings them into view.
    b.field->setText(QString::number(r.*b.member));
    const QString name = b.field->objectName();
    // A screen reader gets what the field holds (the drawn label may be blank or split in
    // two) and the mode of its row.
    b.field->lineEdit()->setAccessibleName(app::tr(fieldMeaning(name)));
    b.field->lineEdit()->setAccessibleDescription(row.heading->text());
    if (name == "coolValueField") {
      b.field->setDecoration({app::tr("制冷值"), {}, Border::Outline});
    } else if (name == "waterMaxField") {
      b.field->setDecoration({app::tr("水泵最大值"), {}, Border::Underline});
    } else if (name == "waterMinField") {
      b.field->setDecoration({app::tr("水泵最小值"), {}, Border::Underline});
    } else if (name == "fanMaxField") {
      b.field->setDecoration({app::tr("风扇最大值"), {}, Border::Underline});
    } else if (name == "fanMinField") {
      b.field->setDecoration({app::tr("风扇最小值"), {}, Border::Underline});
    } else if (name == "waterParamField") {
      // With the linear algorithm the parameter field loses its label and border but stays in
      // place between maximum and minimum, still bound to its value. Otherwise it stands alone and
      // carries a label in two parts.
      b.field->setDecoration(
          waterLinear ? TextFieldDecoration{{}, {}, Border::None}
                      : TextFieldDecoration{app::tr("水泵"), app::tr("参数"), Border::Outline});
    } else if (name == "fanParamField") {
      b.field->setDecoration(
          fanLinear ? TextFieldDecoration{{}, {}, Border::None}
                    : TextFieldDecoration{app::tr("风扇"), app::tr("参数"), Border::Outline});
    }
  }
  // The parameter area follows the record's algorithm, not what the selector shows.
  for (QWidget* w : row.waterMaxMin) {
    w->setVisible(waterLinear);
  }
  for (QWidget* w : row.fanMaxMin) {
    w->setVisible(fanLinear);
  }
  row.read->setText(app::tr("读取"));
  row.write->setText(app::tr("切换"));
  row.applied->refresh();
}

// Rebuilds the algorithm list before the rows, because showRow() fills the selectors from it. The
// simple list takes its one entry from the same table as the full one, so the label cannot differ
// between the views.
void ManualControl::redraw() {
  const bool advanced = Global::instance().config.manualControlIsAdvanced;
  algorithms_.clear();
  if (advanced) {
    algorithms_ = Const::KMoreControls();
  } else {
    algorithms_[kPowerAlgorithm] = Const::KMoreControls().at(kPowerAlgorithm);
  }
  versionButton_->setText(advanced ? app::tr("切换至精简版") : app::tr("切换至高级版"));
  for (ModeRow& row : rows_) {
    showRow(row);
  }
}

// Going back to the simple view needs no permission. Going to the advanced view checks first for a
// user, then for the permission; each refusal shows its own message and returns before the setting
// is touched.
void ManualControl::switchVersion() {
  Global& global = Global::instance();
  if (global.config.manualControlIsAdvanced) {
    global.config.manualControlIsAdvanced = false;
    redraw();
    global.saveConfig();
    return;
  }
  // The user record already held decides.
  if (!global.user) {
    alter(this, app::tr("请先登录！"));
    return;
  }
  if (!global.user->hasAdvancedPermission()) {
    alter(this, app::tr("当前用户没有高级权限，请联系卖家！"));
    return;
  }
  global.config.manualControlIsAdvanced = true;
  redraw();
  global.saveConfig();
}

void ManualControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous events come from the window system, for example when a minimised window is
  // restored, and do not count as opening the tab. The flag keeps a repeated show from subscribing
  // again.
  if (!open_ && !event->spontaneous()) {
    open_ = true;
    subscription_ = eventBus.on([this](const Event& e) { eventHandle(e); });
    // Blocks read while the tab was hidden show now.
    redraw();
  }
}

void ManualControl::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (open_ && !event->spontaneous()) {
    // A minimised window stays open in this sense and goes on redrawing for blocks that are read;
    // only hiding the tab within the application ends the subscription.
    open_ = false;
    subscription_.cancel();
  }
}

void ManualControl::eventHandle(const Event& event) {
  // Matches the exact type of the event, so a class derived from FanDataReadEvent would not
  // trigger a redraw.
  if (open_ && typeid(event) == typeid(FanDataReadEvent)) {
    redraw();
  }
}

}  // namespace polarune::app
