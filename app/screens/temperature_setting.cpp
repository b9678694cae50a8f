#include "screens/temperature_setting.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/util.h"
#include "components/app_style.h"
#include "components/dialogs.h"
#include "control/control_signals.h"
#include "rules/rule_service.h"
#include "screens/temperature_setting_points.h"
#include "transfer/settings_import.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

constexpr int kSimpleKind = -1;

// Where "应用" stores a custom curve of control kind 0, 1 or 2.
CurveList& storedCurve(Config& config, int kind) {
  switch (kind) {
    case 1:
      return config.temperCtl;
    case 2:
      return config.powerCtl;
    default:
      return config.diffCtl;
  }
}

}  // namespace

TemperatureSetting::TemperatureSetting(QWidget* parent) : QWidget(parent) {
  setObjectName("temperatureSetting");

  versionButton_ = new QPushButton(this);
  versionButton_->setObjectName("versionSwitchButton");
  versionButton_->setFlat(true);
  versionButton_->setCursor(Qt::PointingHandCursor);
  setStyleRole(versionButton_, "actionLink");
  connect(versionButton_, &QPushButton::clicked, this, [this] {
    if (Global::instance().config.isAdvanced) {
      switchToSimple();
    } else {
      switchToAdvanced();
    }
  });
  kindSelector_ = new RadioButton(
      {}, kind_,
      [this](int i) {
        kind_ = i;
        redraw();
      },
      this);
  kindSelector_->setObjectName("kindRadioButton");
  auto* top = new QHBoxLayout;
  top->setContentsMargins(8, 6, 8, 0);
  top->addWidget(versionButton_);
  top->addSpacing(8);
  top->addWidget(kindSelector_);
  top->addStretch(1);

  content_ = new QStackedWidget(this);
  simple_ = new TemperatureSettingSimpleView(content_);
  advanced_ = new TemperatureSettingAdvancedView(
      [this](int scheme) {
        scheme_ = scheme;
        redraw();
      },
      [this] { redraw(); }, content_);
  empty_ = new QWidget(content_);
  empty_->setObjectName("emptyContent");
  content_->addWidget(simple_);
  content_->addWidget(advanced_);
  content_->addWidget(empty_);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("temperatureSettingScrollArea");
  // Not a Tab stop of its own (it could show no focus): the focus goes to the fields, which
  // it scrolls into view.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content_);

  applyButton_ = new QPushButton(this);
  applyButton_->setObjectName("applyButton");
  applyButton_->setCursor(Qt::PointingHandCursor);
  applyButton_->setMinimumSize(96, 34);
  setStyleRole(applyButton_, "primary");
  connect(applyButton_, &QPushButton::clicked, this, [this] { apply(); });
  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(12, 4, 12, 8);
  // What drives the cooler now, in one line: a rule, or the automatic control's reason.
  decision_ = new QLabel(this);
  decision_->setObjectName("decisionLabel");
  decision_->setWordWrap(true);
  setStyleRole(decision_, "secondary");
  bottom->addWidget(decision_, 1);
  auto showDecision = [this](int) {
    const QString line = QString::fromStdString(rules::RuleService::instance().decisionLine());
    if (decision_->text() != line) {
      decision_->setText(line);
      decision_->setAccessibleName(line);
    }
  };
  decisionSubscription_ = rules::RuleService::instance().changed.listen(showDecision);
  showDecision(0);
  // "应用" starts the automatic control at once; the mark shows whether the cooler follows
  // the command it sends.
  applied_ = new AppliedMark(AppliedMark::kAutomatic, this);
  bottom->addWidget(applied_);
  bottom->addWidget(applyButton_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addLayout(top);
  layout->addWidget(scroll, 1);
  layout->addLayout(bottom);
  redraw();
}

void TemperatureSetting::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window coming back from being minimised is not the tab opening again.
  if (!open_ && !event->spontaneous()) {
    open();
  }
}

void TemperatureSetting::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (open_ && !event->spontaneous()) {
    open_ = false;
    subscription_.cancel();
  }
}

void TemperatureSetting::open() {
  open_ = true;
  subscription_ = eventBus.on([this](const Event& e) { eventHandle(e); });
  load();
}

// The stored choice and curves, read afresh.
void TemperatureSetting::load() {
  Global& global = Global::instance();
  Config& config = global.config;
  // An old-protocol cooler knows only the simple view, whatever was stored.
  if (global.fan.version == 0) {
    config.modeIndex = kSimpleKind;
  }
  // The advanced view needs the advanced permission, which "切换至高级版" checks; a record
  // that never went through it (a new one has modeIndex 0) opens in the simple view.
  kind_ = config.isAdvanced ? config.modeIndex : kSimpleKind;
  scheme_ = config.schemeIndex;
  Const::applyTargetCustomRows(config);
  freshChart_ = true;
  redraw();
}

void TemperatureSetting::eventHandle(const Event& event) {
  if (open_ && typeid(event) == typeid(DeviceVerChangeEvent)) {
    redraw();
  }
  // An imported setup brings its own choice and curves.
  if (open_ && typeid(event) == typeid(SettingsImportedEvent)) {
    load();
  }
}

QStringList TemperatureSetting::kindLabels() const {
  const Global& global = Global::instance();
  if (!global.config.isAdvanced) {
    return {};
  }
  if (global.fan.version == 2) {
    return {app::tr("温差控制"), app::tr("温度控制")};
  }
  if (global.fan.version > 2) {
    return {app::tr("温差控制"), app::tr("温度控制"), app::tr("功率控制")};
  }
  return {};
}

QString TemperatureSetting::inForceNote() const {
  const Global& global = Global::instance();
  const Config& config = global.config;
  // The ranges are what runs on an old-protocol cooler and whenever the record chose them.
  if (kind_ != kSimpleKind || global.fan.version < 1 || config.modeIndex == kSimpleKind) {
    return {};
  }
  static constexpr const char* kKinds[] = {"温差控制", "温度控制", "功率控制"};
  if (config.modeIndex < 0 || config.modeIndex > 2) return {};
  return app::tr("自动控制正在按曲线运行：%1，%2。按“应用”改用下面的范围。")
      .arg(app::tr(kKinds[config.modeIndex]), app::tr(curveSchemeKey(config.schemeIndex)));
}

CurveList TemperatureSetting::getTemperatureValues() {
  if (kind_ == kSimpleKind) {
    return std::make_shared<std::vector<int>>();
  }
  if (kind_ < 0 || kind_ > 2) {
    return std::make_shared<std::vector<int>>();
  }
  advanced_->showKind(kind_, scheme_, freshChart_);
  freshChart_ = false;
  const CurveList row = advanced_->points()->row();
  return row ? row : std::make_shared<std::vector<int>>();
}

void TemperatureSetting::redraw() {
  const QStringList labels = kindLabels();
  getTemperatureValues();
  const bool advanced = Global::instance().config.isAdvanced;
  versionButton_->setText(advanced ? app::tr("切换至精简版") : app::tr("切换至高级版"));
  kindSelector_->setLabels(labels);
  kindSelector_->setSelectedIndex(kind_);
  kindSelector_->setVisible(!labels.isEmpty());
  simple_->retranslate();
  simple_->setInForce(inForceNote());
  advanced_->retranslate();
  if (kind_ == kSimpleKind) {
    content_->setCurrentWidget(simple_);
  } else if (kind_ >= 0 && kind_ <= 2) {
    content_->setCurrentWidget(advanced_);
  } else {
    content_->setCurrentWidget(empty_);
  }
  applyButton_->setText(app::tr("应用"));
  applied_->refresh();
}

void TemperatureSetting::switchToAdvanced() {
  const Global& global = Global::instance();
  if (global.blueConnectName.empty()) {
    alter(this, app::tr("请连接设备后点击高级版！"));
    return;
  }
  if (!global.user) {
    alter(this, app::tr("请先登录！"));
    return;
  }
  // The permission is taken fresh from the account server; without an answer nothing happens.
  Util::loadUserInfo([self = QPointer<TemperatureSetting>(this)] {
    if (self) {
      self->advancedAfterRefresh();
    }
  });
}

void TemperatureSetting::advancedAfterRefresh() {
  Global& global = Global::instance();
  if (!global.user || !global.user->hasAdvancedPermission()) {
    alter(this, app::tr("当前用户没有高级权限，请联系卖家！"));
    return;
  }
  if (global.fan.version <= 0) {
    alter(this, app::tr("当前设备不支持！"));
    return;
  }
  global.config.isAdvanced = true;
  global.config.modeIndex = 0;
  kind_ = 0;
  redraw();
  global.saveConfig();
}

void TemperatureSetting::switchToSimple() {
  Global& global = Global::instance();
  global.config.isAdvanced = false;
  global.config.modeIndex = kSimpleKind;
  kind_ = kSimpleKind;
  redraw();
  global.saveConfig();
}

void TemperatureSetting::apply() {
  Global& global = Global::instance();
  Config& config = global.config;
  config.modeIndex = kind_;
  config.schemeIndex = scheme_;
  if (global.fan.version < 1) {
    simple_->applyTo(config);
    global.saveConfig();
    ControlSignals::instance().handChoice.publish(HandChoice{4});
    NativeMethod::instance().switchToAutomatic();
    return;
  }
  if (kind_ == kSimpleKind) {
    // The automatic control of a new-protocol cooler reads these same ranges in the simple
    // view, so what the fields show is what gets applied.
    simple_->applyTo(config);
  } else if (scheme_ == Const::kCustomScheme && kind_ >= 0 && kind_ <= 2) {
    CurveList& stored = storedCurve(config, kind_);
    stored = std::make_shared<std::vector<int>>(advanced_->points()->fieldValues());
    // The stored curve is the custom row from now on, as it will be after the next start.
    Const::table(Const::targetTableOfKind(kind_))[Const::kCustomScheme] = stored;
    redraw();
  }
  global.saveConfig();
  simple_->setInForce(inForceNote());
  ControlSignals::instance().handChoice.publish(HandChoice{4});
  NativeMethod::instance().switchToAutomatic();
}

}  // namespace polarune::app
