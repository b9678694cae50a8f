/*
 * Shows the ordered list of automatic switching rules and edits it through one form at the foot of
 * the page. The rules live in RuleService, and the page keeps no copy: a switch, move, delete or
 * save takes a copy of the service's list, changes it and passes it to store(), which saves it,
 * reloads the service and rebuilds the rows. The settle time takes its own shorter path through
 * commitSettle(). When the service reports a change, only the status texts of the existing rows
 * are refreshed.
 */
#include "screens/rules_page.h"

#include "common/my_localizations.h"
#include "common/storage_manager.h"
#include "components/app_style.h"
#include "components/section_heading.h"
#include "rules/rule_service.h"
#include "rules/rule_settings.h"
#include "screens/advanced_setting.h"
#include "screens/sync_config_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace polarune::app {

namespace {

using rules::ConditionKind;
using rules::Rule;
using rules::RuleService;
using rules::RuleSettings;

// The position is the day's bit in Condition::days: bit 0 is Monday, bit 6 Sunday. The check boxes
// in days_ follow the same order.
constexpr const char* kDayKeys[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
// Runs parallel to rules::kProfiles: the same index gives the stored profile there and its
// translation key here, so the two must be reordered together.
constexpr const char* kProfileKeys[] = {"性能", "平衡", "节能"};

// The detail is put in only where the translated text has a %1, because QString::arg logs a
// warning when there is no place for its argument.
QString refusalText(const rules::Refusal& r) {
  QString text = app::tr(r.key);
  return text.contains("%1") ? text.arg(QString::fromStdString(r.detail)) : text;
}

// "Programs steam, blender → Expert mode" in the current language.
QString summaryOf(const Rule& r) {
  const rules::Condition& c = r.condition;
  QString when;
  switch (c.kind) {
    case ConditionKind::Program: {
      QStringList names;
      for (const std::string& p : c.programs) names << QString::fromStdString(p);
      when = app::tr("运行程序：%1").arg(names.join(", "));
      break;
    }
    case ConditionKind::PowerProfile: {
      // The search stops at 3 when no profile matches; the min() below then keeps the index inside
      // kProfileKeys.
      int i = 0;
      while (i < 3 && c.profile != rules::kProfiles[static_cast<std::size_t>(i)]) ++i;
      when = app::tr("电源模式：%1").arg(app::tr(kProfileKeys[std::min(i, 2)]));
      break;
    }
    case ConditionKind::Time: {
      QStringList days;
      // With days = 31 (binary 0011111) the bits 0 to 4 are set, so the five names from Monday to
      // Friday are listed, joined by spaces. All seven set gives the single word for every day
      // instead.
      for (int d = 0; d < 7; ++d) {
        if ((c.days >> d) & 1U) days << app::tr(kDayKeys[d]);
      }
      when = app::tr("时间：%1–%2，%3")
                 .arg(QString::fromStdString(rules::clockText(c.fromMinute)),
                      QString::fromStdString(rules::clockText(c.toMinute)),
                      days.size() == 7 ? app::tr("每天") : days.join(" "));
      break;
    }
  }
  // A mode number that is not known gives a null pointer, and the summary then ends after the
  // arrow.
  const rules::CoolerMode* m = rules::modeByNumber(r.mode);
  return when + " → " + (m ? app::tr(m->key) : QString());
}

QPushButton* smallButton(const QString& text, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  setStyleRole(b, "actionLink");
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

RulesPage::RulesPage(QWidget* parent) : QWidget(parent) {
  setObjectName("rulesPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 80);
  layout->setSpacing(8);
  layout->addWidget(sectionHeading(app::tr("自动切换"), this));
  auto* intro =
      new QLabel(app::tr("第一条成立的规则决定模式；都不成立时回到手动选择的模式。"), this);
  intro->setWordWrap(true);
  setStyleRole(intro, "secondary");
  layout->addWidget(intro);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("rulesScrollArea");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  setStyleRole(scroll, "clear");
  // Needs no parent here: setWidget() below makes the scroll area its owner.
  auto* listBox = new QWidget;
  list_ = new QVBoxLayout(listBox);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(4);
  // The stretch stays the last item of the list, so a few rows sit at the top instead of spreading
  // out. Rows are therefore inserted by position, never appended.
  list_->addStretch(1);
  scroll->setWidget(listBox);
  layout->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout;
  add_ = new QPushButton(app::tr("添加规则"), this);
  add_->setObjectName("addRuleButton");
  setStyleRole(add_, "primaryCompact");
  connect(add_, &QPushButton::clicked, this, [this] { openEditor(-1); });
  bottom->addWidget(add_);
  bottom->addStretch(1);
  auto* settleLabel = new QLabel(app::tr("稳定时间（秒）"), this);
  bottom->addWidget(settleLabel);
  settle_ = new QLineEdit(this);
  settle_->setObjectName("settleField");
  setStyleRole(settle_, "outline");
  settle_->setFixedWidth(70);
  settle_->setAccessibleName(settleLabel->text());
  settle_->setAccessibleDescription(app::tr("0到600秒"));
  // Enter and leaving the field both end up here, so commitSettle() has to cope with a value that
  // has not changed.
  connect(settle_, &QLineEdit::editingFinished, this, [this] { commitSettle(); });
  bottom->addWidget(settle_);
  layout->addLayout(bottom);
  settleNotice_ = new QLabel(this);
  settleNotice_->setObjectName("settleNotice");
  setStyleRole(settleNotice_, "error");
  settleNotice_->hide();
  layout->addWidget(settleNotice_);
  layout->addWidget(buildEditor());
  addSubPageBackButton(this);

  // Rows are left standing here, so a change reported by the service does not replace widgets the
  // user may be working with. Rebuilding them is left to store().
  subscription_ = RuleService::instance().changed.listen([this](int) { refreshStatuses(); });
  rebuildList();
}

// Makes the form once, hidden. openEditor() fills it for a new or an existing rule, so no state
// needs clearing when it is closed. The fields of all three condition kinds exist at the same
// time, and showEditorKind() shows the row that belongs to the chosen one.
QWidget* RulesPage::buildEditor() {
  editor_ = new QWidget(this);
  editor_->setObjectName("ruleEditor");
  auto* v = new QVBoxLayout(editor_);
  v->setContentsMargins(0, 8, 0, 0);
  auto labelled = [this](const QString& text, QWidget* field, QHBoxLayout* into) {
    auto* l = new QLabel(text, editor_);
    l->setBuddy(field);
    into->addWidget(l);
    into->addWidget(field);
    field->setAccessibleName(text);
  };

  auto* first = new QHBoxLayout;
  name_ = new QLineEdit(editor_);
  name_->setObjectName("ruleNameField");
  setStyleRole(name_, "outline");
  name_->setMaxLength(static_cast<int>(rules::kMaxNameLength));
  labelled(app::tr("名称"), name_, first);
  kind_ = new QComboBox(editor_);
  kind_->setObjectName("ruleKindBox");
  // The item order must match the values of ConditionKind: openEditor() and saveEditor() cast
  // between the index and the enum, and showEditorKind() expects program, profile and time at 0, 1
  // and 2.
  kind_->addItems({app::tr("程序运行中"), app::tr("电源模式"), app::tr("时间段")});
  labelled(app::tr("条件"), kind_, first);
  mode_ = new QComboBox(editor_);
  mode_->setObjectName("ruleModeBox");
  // The mode number travels as item data, so loading and saving a rule depend neither on the
  // position in the box nor on the translated text.
  for (const rules::CoolerMode& m : rules::kModes) mode_->addItem(app::tr(m.key), m.number);
  labelled(app::tr("切换到"), mode_, first);
  v->addLayout(first);

  programRow_ = new QWidget(editor_);
  auto* programs = new QHBoxLayout(programRow_);
  programs->setContentsMargins(0, 0, 0, 0);
  programs_ = new QLineEdit(programRow_);
  programs_->setObjectName("ruleProgramsField");
  setStyleRole(programs_, "outline");
  programs_->setPlaceholderText("steam, blender");
  labelled(app::tr("程序名（逗号分隔）"), programs_, programs);
  v->addWidget(programRow_);

  profileRow_ = new QWidget(editor_);
  auto* profile = new QHBoxLayout(profileRow_);
  profile->setContentsMargins(0, 0, 0, 0);
  profile_ = new QComboBox(profileRow_);
  profile_->setObjectName("ruleProfileBox");
  for (int i = 0; i < 3; ++i) {
    // The stored profile is the item data and the translation is just for display; saveEditor()
    // reads the data back, so a rule does not depend on the language it was made in.
    profile_->addItem(app::tr(kProfileKeys[i]),
                      QString(rules::kProfiles[static_cast<std::size_t>(i)]));
  }
  labelled(app::tr("电源模式"), profile_, profile);
  profile->addStretch(1);
  v->addWidget(profileRow_);

  timeRow_ = new QWidget(editor_);
  auto* time = new QHBoxLayout(timeRow_);
  time->setContentsMargins(0, 0, 0, 0);
  from_ = new QLineEdit(timeRow_);
  from_->setObjectName("ruleFromField");
  to_ = new QLineEdit(timeRow_);
  to_->setObjectName("ruleToField");
  for (QLineEdit* f : {from_, to_}) {
    setStyleRole(f, "outline");
    f->setFixedWidth(64);
    f->setPlaceholderText("22:00");
  }
  labelled(app::tr("从"), from_, time);
  labelled(app::tr("到"), to_, time);
  for (int d = 0; d < 7; ++d) {
    auto* box = new QCheckBox(app::tr(kDayKeys[d]), timeRow_);
    box->setObjectName(QStringLiteral("ruleDay%1").arg(d));
    days_.push_back(box);
    time->addWidget(box);
  }
  time->addStretch(1);
  v->addWidget(timeRow_);

  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(app::tr("保存规则"), editor_);
  save->setObjectName("ruleSaveButton");
  setStyleRole(save, "primaryCompact");
  auto* cancel = new QPushButton(app::tr("取消"), editor_);
  cancel->setObjectName("ruleCancelButton");
  setStyleRole(cancel, "secondary");
  connect(save, &QPushButton::clicked, this, [this] { saveEditor(); });
  // Typed text can stay in the hidden form, as openEditor() overwrites each field. The focus moves
  // to the add button because the button holding it disappears.
  connect(cancel, &QPushButton::clicked, this, [this] {
    editor_->hide();
    add_->setFocus();
  });
  connect(name_, &QLineEdit::returnPressed, this, [this] { saveEditor(); });
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  buttons->addStretch(1);
  v->addLayout(buttons);
  editorNotice_ = new QLabel(editor_);
  editorNotice_->setObjectName("ruleEditorNotice");
  editorNotice_->setWordWrap(true);
  setStyleRole(editorNotice_, "error");
  editorNotice_->hide();
  v->addWidget(editorNotice_);
  // Connected only after the three condition rows exist: adding the first items to an empty combo
  // box changes its index, which would otherwise call showEditorKind() before there is a row to
  // show or hide.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] { showEditorKind(); });
  editor_->hide();
  return editor_;
}

// Throws away the rows and makes them again from the service's settings, including the settle time
// field. Afterwards rows_[i] belongs to rule i, which refreshStatuses() and the indexes captured
// by the button handlers rely on.
void RulesPage::rebuildList() {
  // The row whose button was pressed is still delivering that click: removed now, freed later.
  for (Row& r : rows_) {
    list_->removeWidget(r.box);
    r.box->hide();
    // Nothing finds a row on its way out by name (a lookup by name must meet the new row).
    for (QObject* o : r.box->findChildren<QObject*>()) o->setObjectName({});
    r.box->deleteLater();
  }
  rows_.clear();
  const RuleSettings& s = RuleService::instance().settings();
  settle_->setText(QString::number(s.settleSeconds));
  if (s.rules.empty()) {
    auto* none = new QLabel(app::tr("还没有规则"));
    none->setObjectName("noRulesLabel");
    setStyleRole(none, "secondary");
    list_->insertWidget(0, none);
    // The note for an empty list takes a row entry too, so the next rebuild removes it like the
    // others. Its null status pointer makes refreshStatuses() pass over it.
    rows_.push_back({none, nullptr, nullptr});
  }
  for (std::size_t i = 0; i < s.rules.size(); ++i) {
    const Rule& rule = s.rules[i];
    const int index = static_cast<int>(i);
    Row row;
    row.box = new QWidget;
    row.box->setObjectName(QStringLiteral("ruleRow%1").arg(i));
    auto* h = new QHBoxLayout(row.box);
    h->setContentsMargins(0, 4, 0, 4);
    const QString name = QString::fromStdString(rule.name);
    // A broken rule gets no switch, no summary and no edit button, and its status is styled as an
    // error. It can still be moved and deleted.
    if (!rule.broken()) {
      row.toggle = new ToggleSwitch(row.box);
      row.toggle->setObjectName(QStringLiteral("ruleSwitch%1").arg(i));
      row.toggle->setChecked(rule.enabled);
      row.toggle->setAccessibleName(app::tr("启用规则 %1").arg(name));
      // The handler captures the position, not the rule. That holds because each change made on
      // this page goes through store(), which replaces the rows and with them the captured
      // positions.
      connect(row.toggle, &ToggleSwitch::clicked, this, [this, index](bool on) {
        std::vector<Rule> list = RuleService::instance().settings().rules;
        list[static_cast<std::size_t>(index)].enabled = on;
        store(std::move(list));
      });
      h->addWidget(row.toggle);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The number goes in before the name: a name that itself contains %1 or %2 is then inserted
    // last and not filled in again.
    auto* title = new QLabel(QStringLiteral("%1. %2").arg(i + 1).arg(name), row.box);
    texts->addWidget(title);
    auto* summary = new QLabel(rule.broken() ? QString() : summaryOf(rule), row.box);
    setStyleRole(summary, "secondary");
    summary->setVisible(!rule.broken());
    texts->addWidget(summary);
    row.status = new QLabel(row.box);
    row.status->setObjectName(QStringLiteral("ruleStatus%1").arg(i));
    setStyleRole(row.status, rule.broken() ? "error" : "secondary");
    texts->addWidget(row.status);
    h->addLayout(texts, 1);
    // The action is a generic parameter because each caller passes a lambda of its own type.
    // Position and rule name go into the object name and the accessible name, since the visible
    // text is the same in each row.
    auto addButton = [&](const char* key, const char* objectName, auto action, bool enabled) {
      QPushButton* b = smallButton(app::tr(key), QString(objectName) + QString::number(i), row.box);
      b->setAccessibleName(app::tr(key) + " " + name);
      b->setEnabled(enabled);
      connect(b, &QPushButton::clicked, this, action);
      h->addWidget(b);
    };
    if (!rule.broken()) {
      addButton(
          "编辑", "ruleEditButton", [this, index] { openEditor(index); }, true);
    }
    addButton(
        "上移", "ruleUpButton",
        [this, index] {
          std::vector<Rule> list = RuleService::instance().settings().rules;
          std::swap(list[static_cast<std::size_t>(index)],
                    list[static_cast<std::size_t>(index - 1)]);
          store(std::move(list));
        },
        index > 0);
    // The enabled flags of the two move buttons are what keeps the swaps in range. With three
    // rules, row 0 cannot move up (index - 1 would be -1) and row 2 cannot move down (2 + 1 is not
    // below 3).
    addButton(
        "下移", "ruleDownButton",
        [this, index] {
          std::vector<Rule> list = RuleService::instance().settings().rules;
          std::swap(list[static_cast<std::size_t>(index)],
                    list[static_cast<std::size_t>(index + 1)]);
          store(std::move(list));
        },
        index + 1 < static_cast<int>(s.rules.size()));
    addButton(
        "删除", "ruleDeleteButton",
        [this, index] {
          std::vector<Rule> list = RuleService::instance().settings().rules;
          list.erase(list.begin() + index);
          store(std::move(list));
        },
        true);
    // The old rows are already out of the layout, so rule i lands at position i, ahead of the
    // stretch.
    list_->insertWidget(index, row.box);
    rows_.push_back(row);
  }
  // The new status labels are still empty at this point.
  refreshStatuses();
}

void RulesPage::refreshStatuses() {
  const RuleService& service = RuleService::instance();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].status) continue;
    const QString text = QString::fromStdString(service.statusText(i));
    if (rows_[i].status->text() != text) rows_[i].status->setText(text);
    // The status is repeated on the row itself, so assistive technology can announce it with the
    // row and not just with the label inside.
    rows_[i].box->setAccessibleDescription(text);
  }
}

// Input that does not parse is refused with a notice, and the field returns to the value in force.
// A valid value hides the notice, and an unchanged one ends there without a save or reload. The
// rows are not rebuilt, since the rules stay the same.
void RulesPage::commitSettle() {
  const auto seconds = rules::parseSettleSeconds(settle_->text().trimmed().toStdString());
  const RuleSettings& s = RuleService::instance().settings();
  if (!seconds) {
    settleNotice_->setText(app::tr("请输入%1到%2之间的数字").arg(0).arg(rules::kMaxSettleSeconds));
    settleNotice_->show();
    settle_->setText(QString::number(s.settleSeconds));
    return;
  }
  settleNotice_->hide();
  if (*seconds == s.settleSeconds) return;
  RuleSettings changed = s;
  changed.settleSeconds = *seconds;
  changed.save(StorageManager::sharedPreferences());
  RuleService::instance().reload();
}

// An index of -1 opens the form for a new rule. Such a rule starts with the range 22:00 to 07:00,
// held as minutes of the day: 1320 and 420.
void RulesPage::openEditor(int index) {
  editing_ = index;
  const std::vector<Rule>& list = RuleService::instance().settings().rules;
  Rule r;
  r.condition.fromMinute = 22 * 60;
  r.condition.toMinute = 7 * 60;
  if (index >= 0 && index < static_cast<int>(list.size()))
    r = list[static_cast<std::size_t>(index)];
  name_->setText(QString::fromStdString(r.name));
  kind_->setCurrentIndex(static_cast<int>(r.condition.kind));
  QStringList names;
  for (const std::string& p : r.condition.programs) names << QString::fromStdString(p);
  programs_->setText(names.join(", "));
  const int profile = profile_->findData(QString::fromStdString(r.condition.profile));
  // findData() gives -1 for a profile or mode that is not in its box; both boxes then fall back to
  // their first item rather than showing none.
  profile_->setCurrentIndex(profile < 0 ? 0 : profile);
  from_->setText(QString::fromStdString(rules::clockText(r.condition.fromMinute)));
  to_->setText(QString::fromStdString(rules::clockText(r.condition.toMinute)));
  for (int d = 0; d < 7; ++d)
    days_[static_cast<std::size_t>(d)]->setChecked((r.condition.days >> d) & 1U);
  mode_->setCurrentIndex(std::max(0, mode_->findData(r.mode)));
  editorNotice_->hide();
  // Called directly because the combo box sends no signal when the new rule has the same kind as
  // the one shown before.
  showEditorKind();
  editor_->show();
  name_->setFocus();
}

void RulesPage::showEditorKind() {
  const int k = kind_->currentIndex();
  programRow_->setVisible(k == 0);
  profileRow_->setVisible(k == 1);
  timeRow_->setVisible(k == 2);
}

// Reads the form into a fresh Rule, so fields of the kinds not chosen keep their defaults. The
// checks run in order: clock times, validate(), duplicate name, number of rules. Each refusal
// leaves the form open with its text, and nothing is stored until all of them have passed.
void RulesPage::saveEditor() {
  auto refuse = [this](const QString& why, QWidget* where) {
    editorNotice_->setText(why);
    editorNotice_->show();
    if (where) where->setFocus();
  };
  Rule r;
  r.name = name_->text().trimmed().toStdString();
  r.mode = mode_->currentData().toInt();
  r.condition.kind = static_cast<ConditionKind>(kind_->currentIndex());
  QWidget* where = name_;
  switch (r.condition.kind) {
    case ConditionKind::Program:
      r.condition.programs = rules::splitPrograms(programs_->text().toStdString());
      break;
    case ConditionKind::PowerProfile:
      r.condition.profile = profile_->currentData().toString().toStdString();
      break;
    case ConditionKind::Time: {
      for (QLineEdit* f : {from_, to_}) {
        const auto minute = rules::parseClockTime(f->text().trimmed().toStdString());
        // The first time that does not parse ends the save and takes the focus, so with both
        // fields wrong the start time is reported first.
        if (!minute) {
          refuse(app::tr("不是时间：%1").arg(f->text()), f);
          return;
        }
        (f == from_ ? r.condition.fromMinute : r.condition.toMinute) = *minute;
      }
      // Cleared first so that the ticked boxes alone decide, whatever a new Condition starts with.
      // Monday, Wednesday and Sunday give 1 + 4 + 64 = 69.
      r.condition.days = 0;
      for (int d = 0; d < 7; ++d) {
        if (days_[static_cast<std::size_t>(d)]->isChecked()) r.condition.days |= 1U << d;
      }
      where = from_;
      break;
    }
  }
  if (const auto refusal = rules::validate(r)) {
    if (r.name.empty() || refusal->key == "名称最多%1个字符")
      where = name_;
    else if (r.condition.kind == ConditionKind::Program)
      where = programs_;
    refuse(refusalText(*refusal), where);
    return;
  }
  std::vector<Rule> list = RuleService::instance().settings().rules;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The rule being edited is left out of the comparison, or saving it under its own name would
    // count as a duplicate.
    if (static_cast<int>(i) != editing_ && list[i].name == r.name) {
      refuse(app::tr("已有同名规则：%1").arg(QString::fromStdString(r.name)), name_);
      return;
    }
  }
  if (editing_ >= 0 && editing_ < static_cast<int>(list.size())) {
    // The form has no field for the switch, so its state is carried over from the stored rule.
    // Replacing in place also keeps the rule's position, which matters because the first rule that
    // holds decides the mode.
    r.enabled = list[static_cast<std::size_t>(editing_)].enabled;
    list[static_cast<std::size_t>(editing_)] = r;
  } else {
    // The limit applies to additions only; a full list can still be edited. A new rule goes to the
    // end, behind all the others.
    if (list.size() >= rules::kMaxRules) {
      refuse(app::tr("最多%1条规则").arg(rules::kMaxRules), nullptr);
      return;
    }
    list.push_back(r);
  }
  editor_->hide();
  store(std::move(list));
  add_->setFocus();
}

// Takes the complete new list and keeps the other settings. The order matters: rebuildList() reads
// the rules back from the service, so it has to come after the save and the reload.
void RulesPage::store(std::vector<Rule> list) {
  RuleSettings s = RuleService::instance().settings();
  s.rules = std::move(list);
  s.save(StorageManager::sharedPreferences());
  RuleService::instance().reload();
  rebuildList();
}

}  // namespace polarune::app
