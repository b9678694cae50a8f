/*
 * Builds the page of settings as a scrolling column of rows and keeps it in step with the global
 * configuration. The constructor creates the rows once, without titles; refresh() then fills in
 * texts, switch positions and visibility, and runs again whenever the page is shown, a choice is
 * made or a relevant event arrives. A choice goes into the configuration first, then to refresh(),
 * and is then saved, so the widgets follow the stored value and hold no state of their own. The
 * bundled fonts are registered here too, under the key that the font choice stores.
 */
#include "screens/advanced_setting.h"

#include "common/events.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "components/app_style.h"
#include "components/colour_scheme.h"
#include "components/custom_app_bar.h"
#include "components/dialogs.h"
#include "components/focus_ring.h"
#include "components/palette_roles.h"
#include "components/util_push.h"
#include "screens/alerts_page.h"
#include "screens/appearance_row.h"
#include "screens/background_settings_rows.h"
#include "screens/metrics_settings_row.h"
#include "screens/rules_page.h"
#include "screens/settings_icons.h"
#include "screens/settings_transfer_rows.h"
#include "screens/sync_config_page.h"
#include "screens/system_info_page.h"
#include "scripting/scripting_settings.h"
#include "transfer/settings_import.h"

#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace polarune::app {

namespace {

// One selectable option. Its place in the table is also the index of its radio button and the
// argument of chooseLang() or chooseFont(), so tables and buttons must keep the same order.
struct Choice {
  const char* text;  // the translation key of its name
  const char* value;
};
// Each language is named in itself in every language (the tables say so), so a user who
// cannot read the current one still finds their own.
const std::array<Choice, 2> kLangChoices{{{"中文", "zh"}, {"English", "en"}}};
const std::array<Choice, 2> kFontChoices{{{"默认", ""}, {"快乐字体", "kuaile"}}};

// Compares the text, not the pointers, since value is a std::string. "en" in kLangChoices gives 1;
// an unknown code gives -1, which callers must handle before indexing a table.
template <size_t N>
int indexOf(const std::array<Choice, N>& table, const std::string& value) {
  for (size_t i = 0; i < N; ++i) {
    if (value == table[i].value) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Lets mouse events through to the widget beneath, so a click on the label counts as a click on
// its row. Returning the label allows the call to wrap a new expression.
QLabel* passThrough(QLabel* label) {
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

QLabel* iconLabel(QWidget* parent, SettingsIcon which) {
  auto* icon = new QLabel(parent);
  // A pixmap holds fixed pixels, so it has to be drawn again when the colours change. The lambda
  // outlives this function and therefore copies the icon's identity instead of referring to it.
  const auto draw = [which](QLabel* label) {
    label->setPixmap(settingsIcon(which, 22, palette::kIconInk));
  };
  draw(icon);
  onColourSchemeChange(icon, draw);
  // A fixed width for the icon column keeps the titles of all tiles aligned, whatever the icon.
  icon->setFixedWidth(34);
  return passThrough(icon);
}

}  // namespace

void registerAppFonts(const std::string& assetsDir) {
  const QDir dir(QString::fromStdString(assetsDir) + "/assets/fonts");
  // The endings are compared here rather than given to entryList as name filters, which
  // would compile a regular expression for each, the only ones a run needs at start.
  const auto isFont = [](const QString& file) {
    for (const char* ending : {".ttf", ".otf", ".woff"}) {
      if (file.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return true;
    }
    return false;
  };
  for (const QString& file : dir.entryList(QDir::Files)) {
    if (!isFont(file)) continue;
    // A file Qt cannot load gives the id -1, for which the family list is empty, so it is passed
    // over and the loop goes on. A missing directory likewise just yields no files.
    const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.contains("ZCOOL KuaiLe")) {
      // The settings name the family by its key; Qt finds the real family through this.
      QFont::insertSubstitution("kuaile", "ZCOOL KuaiLe");
    }
  }
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  // Without this a click would not change isChecked(), and clicked(bool) would always carry false.
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
}

// Draws from the back to the front: the track, then the focus ring, then the knob, so that the
// ring cannot cover the knob. A radius of half the track's height gives it round ends.
void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(2, 5, -2, -5);
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? palette::kPrimary.lighter(150) : palette::kSwitchTrackOff);
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  paintFocusRing(p, this, rect(), height() / 2.0, kFocusRingOnPage);
  const qreal d = height() - 4;
  // The knob keeps 2 pixels from the edge at either end. In a widget of 44 by 24 its diameter is
  // 20, and its left side lies at 2 when off and at 22 when on.
  const QRectF knob(isChecked() ? width() - d - 2 : 2, 2, d, d);
  p.setBrush(isChecked() ? palette::kPrimary : palette::kSwitchKnobOff);
  p.setPen(QPen(palette::kSwitchKnobRing, 1));
  p.drawEllipse(knob);
}

AdvancedSetting::AdvancedSetting(QWidget* parent) : QWidget(parent) {
  setObjectName("advancedSetting");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new CustomAppBar(QSize(840, 98), new QWidget, this));

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("advancedSettingScrollArea");
  // The list takes the width of the viewport, so rows stretch with the window and only their total
  // height needs scrolling.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  scroll->setWidget(list);
  outer->addWidget(scroll, 1);

  // One entry: leading icon, title with an optional subtitle, trailing text and widget.
  auto makeTile = [&](const char* name, bool tappable, SettingsIcon icon, QWidget* trailingWidget,
                      bool arrow) {
    // Rows are appended as they are made, so the order of the calls below is the order on screen.
    // The Tile holds plain pointers to widgets that their Qt parents own. The lambda refers to
    // locals of the constructor and must not be kept beyond it.
    Tile t;
    // The click connections below cast the row to QPushButton without a check, so a tile that is
    // connected that way must be made with tappable set to true.
    QWidget* row = tappable ? static_cast<QWidget*>(new QPushButton(list)) : new QWidget(list);
    row->setObjectName(name);
    row->setMinimumHeight(56);
    if (auto* b = qobject_cast<QPushButton*>(row)) {
      b->setFlat(true);
      b->setCursor(Qt::PointingHandCursor);
      setStyleRole(b, "row");
    }
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(16, 6, 16, 6);
    h->addWidget(iconLabel(row, icon));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    t.title = passThrough(new QLabel(row));
    QFont f = t.title->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    t.title->setFont(f);
    texts->addWidget(t.title);
    t.subtitle = passThrough(new QLabel(row));
    setStyleRole(t.subtitle, "secondary");
    // Hidden until refresh() has text for it, so a row without a subtitle leaves no gap under its
    // title.
    t.subtitle->hide();
    texts->addWidget(t.subtitle);
    h->addLayout(texts, 1);
    t.trailing = new QLabel(row);
    t.trailing->setObjectName(QString(name) + "TrailingLabel");
    // On a tappable row the label must not catch the click. On a plain row it still receives the
    // mouse, which the selectable version text needs.
    t.trailing->setAttribute(Qt::WA_TransparentForMouseEvents, tappable);
    h->addWidget(t.trailing);
    if (trailingWidget) {
      // The switch was created without a parent; from here on the row owns it.
      trailingWidget->setParent(row);
      h->addWidget(trailingWidget);
    }
    if (arrow) {
      h->addWidget(iconLabel(row, SettingsIcon::Chevron));
    }
    t.row = row;
    layout->addWidget(row);
    return t;
  };

  autoConnect_ = new ToggleSwitch;
  autoConnect_->setObjectName("autoConnectSwitch");
  autoConnectTile_ =
      makeTile("autoConnectTile", false, SettingsIcon::AutoConnect, autoConnect_, false);
  // clicked is emitted for the user's action and not by setChecked(), so the setChecked() in
  // refresh() does not lead back into this handler.
  connect(autoConnect_, &ToggleSwitch::clicked, this, [this](bool on) {
    Global::instance().config.blueAutoConnect = on;
    refresh();
    Global::instance().saveConfig();
  });
  layout->addWidget(new BackgroundSettingsRows(list));
  layout->addWidget(new AppearanceRow(list));

  langTile_ = makeTile("langTile", true, SettingsIcon::Language, nullptr, false);
  // Added straight after its tile, so the choices unfold directly beneath the row that opens them.
  layout->addWidget(_buildLang(list));
  fontTile_ = makeTile("fontTile", true, SettingsIcon::Font, nullptr, false);
  layout->addWidget(_buildFont(list));
  connect(static_cast<QPushButton*>(langTile_.row), &QPushButton::clicked, this,
          [this] { langItems_->setVisible(!langItems_->isVisible()); });
  connect(static_cast<QPushButton*>(fontTile_.row), &QPushButton::clicked, this,
          [this] { fontItems_->setVisible(!fontItems_->isVisible()); });

  syncTile_ = makeTile("syncTile", true, SettingsIcon::Sync, nullptr, true);
  connect(static_cast<QPushButton*>(syncTile_.row), &QPushButton::clicked, this,
          [this] { pushPage(this, new SyncConfigPage); });
  resetTile_ = makeTile("factoryResetTile", true, SettingsIcon::FactoryReset, nullptr, true);
  // The click itself sends nothing to the device: the reset command sits in the callback handed to
  // alterConfirm().
  connect(static_cast<QPushButton*>(resetTile_.row), &QPushButton::clicked, this,
          [this] { alterConfirm(this, [] { NativeMethod::instance().sendFactoryReset(); }); });
  infoTile_ = makeTile("systemInfoTile", true, SettingsIcon::SystemInfo, nullptr, true);
  connect(static_cast<QPushButton*>(infoTile_.row), &QPushButton::clicked, this,
          [this] { pushPage(this, new SystemInfoPage); });
  layout->addWidget(new SettingsTransferRows(list));
  alertsTile_ = makeTile("alertsTile", true, SettingsIcon::Alerts, nullptr, true);
  connect(static_cast<QPushButton*>(alertsTile_.row), &QPushButton::clicked, this,
          [this] { pushPage(this, new AlertsPage); });
  rulesTile_ = makeTile("rulesTile", true, SettingsIcon::Rules, nullptr, true);
  connect(static_cast<QPushButton*>(rulesTile_.row), &QPushButton::clicked, this,
          [this] { pushPage(this, new RulesPage); });
  scripting_ = new ToggleSwitch;
  scripting_->setObjectName("scriptingSwitch");
  scriptingTile_ = makeTile("scriptingTile", false, SettingsIcon::Scripting, scripting_, false);
  // This permission does not go through the configuration object here. refresh() reads it back
  // with scriptControlAllowed(), so the switch shows the value in force and not merely the one
  // clicked.
  connect(scripting_, &ToggleSwitch::clicked, this, [this](bool on) {
    setScriptControlAllowed(on);
    refresh();
  });
  layout->addWidget(new MetricsSettingsRow(list));
  versionTile_ = makeTile("softVersionTile", false, SettingsIcon::Version, nullptr, false);
  // The version can be selected and copied; a label's menu offers copy and select-all only.
  versionTile_.trailing->setObjectName("softVersionLabel");
  versionTile_.trailing->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                 Qt::TextSelectableByKeyboard);
  layout->addStretch(1);

  // The entries depend on the device generation and the connected device's name.
  events_ = eventBus.on([this](const Event& e) {
    if (dynamic_cast<const DeviceVerChangeEvent*>(&e) ||
        dynamic_cast<const BleConnectedEvent*>(&e) ||
        dynamic_cast<const SettingsImportedEvent*>(&e)) {
      refresh();
    }
  });
  // Must come after the last tile is made, because refresh() dereferences all of them.
  refresh();
}

// Creates the folded list of languages and sets langItems_, which the click on the language row
// shows or hides. The left margin of 66 exceeds the row's margin of 16 plus the icon column of 34,
// which indents the choices.
QWidget* AdvancedSetting::_buildLang(QWidget* parent) {
  langItems_ = new QWidget(parent);
  langItems_->setObjectName("langItems");
  auto* v = new QVBoxLayout(langItems_);
  v->setContentsMargins(66, 0, 16, 6);
  for (size_t i = 0; i < kLangChoices.size(); ++i) {
    auto* item = new QRadioButton(app::tr(kLangChoices[i].text), langItems_);
    item->setObjectName(QStringLiteral("langItem%1").arg(i));
    // Buttons under one parent would otherwise exclude each other, and Qt would not let the
    // checked one be cleared. refresh() sets each button by itself and must be able to leave none
    // checked for an unknown code. A click on the checked button now clears it, but the refresh()
    // in chooseLang() checks it again.
    item->setAutoExclusive(false);
    connect(item, &QRadioButton::clicked, this, [this, i] { chooseLang(static_cast<int>(i)); });
    langButtons_.push_back(item);
    v->addWidget(item);
  }
  langItems_->hide();
  return langItems_;
}

QWidget* AdvancedSetting::_buildFont(QWidget* parent) {
  fontItems_ = new QWidget(parent);
  fontItems_->setObjectName("fontItems");
  auto* v = new QVBoxLayout(fontItems_);
  v->setContentsMargins(66, 0, 16, 6);
  for (size_t i = 0; i < kFontChoices.size(); ++i) {
    auto* item = new QRadioButton(app::tr(kFontChoices[i].text), fontItems_);
    item->setObjectName(QStringLiteral("fontItem%1").arg(i));
    // As for the languages, refresh() alone decides which button is checked.
    item->setAutoExclusive(false);
    // Each item is drawn in the family it stands for; "" keeps the default font.
    if (*kFontChoices[i].value) {
      QFont f = item->font();
      // The key is no real family name; it resolves through the substitution made in
      // registerAppFonts(), which has to have found the font file.
      f.setFamily(QString::fromUtf8(kFontChoices[i].value));
      item->setFont(f);
    }
    connect(item, &QRadioButton::clicked, this, [this, i] { chooseFont(static_cast<int>(i)); });
    fontButtons_.push_back(item);
    v->addWidget(item);
  }
  fontItems_->hide();
  return fontItems_;
}

void AdvancedSetting::chooseLang(int index) {
  // Set first, because refresh() reads it and listeners of the event should find the new code in
  // place. The index is not checked and must come from the table.
  Global::instance().config.langCode = kLangChoices[index].value;
  refresh();
  eventBus.fire(LangChangeEvent{});
  Global::instance().saveConfig();
}

void AdvancedSetting::chooseFont(int index) {
  // The default font is stored as an empty string and not as an absent value; refresh() treats
  // both alike.
  Global::instance().config.fontCode = std::string(kFontChoices[index].value);
  refresh();
  eventBus.fire(FontChangeEvent{});
  Global::instance().saveConfig();
  // Comes last, so the choice has already been handed to saveConfig() when the notice appears.
  alter(this, app::tr("重启软件生效"));
}

void AdvancedSetting::showEvent(QShowEvent* event) {
  // Values may have changed while the page was hidden without any of the events it listens for, so
  // they are read again before it appears.
  refresh();
  QWidget::showEvent(event);
}

// Copies the current state into the widgets and changes no setting, so it may be called at any
// time after construction and as often as needed.
void AdvancedSetting::refresh() {
  const Global& g = Global::instance();
  const Config& c = g.config;
  auto setSubtitle = [](Tile& t, const QString& text) {
    t.subtitle->setText(text);
    t.subtitle->setVisible(!text.isEmpty());
  };

  autoConnectTile_.title->setText(app::tr("蓝牙自动连接"));
  setSubtitle(autoConnectTile_, QString::fromStdString(c.autoConnectName()));
  autoConnect_->setChecked(c.autoConnect());
  autoConnect_->update();

  langTile_.title->setText(app::tr("多语言"));
  // The row names the language in use ("" is the old spelling of Chinese).
  const int lang = indexOf(kLangChoices, c.langCode.empty() ? std::string("zh") : c.langCode);
  // An unknown code such as "fr" gives -1: the row then names the first choice, while the loop
  // below leaves every button unchecked.
  langTile_.trailing->setText(app::tr(lang >= 0 ? kLangChoices[lang].text : kLangChoices[0].text));
  for (int i = 0; i < langButtons_.size(); ++i) {
    // The names are translated again because the language may have changed since the buttons were
    // made.
    langButtons_[i]->setText(app::tr(kLangChoices[i].text));
    langButtons_[i]->setChecked(i == lang);
  }

  fontTile_.title->setText(app::tr("字体"));
  // An absent font code becomes "", which is entry 0, the default font.
  const int font = indexOf(kFontChoices, c.fontCode.value_or(std::string()));
  fontTile_.trailing->setText(app::tr(kFontChoices[font >= 0 ? font : 0].text));
  for (int i = 0; i < fontButtons_.size(); ++i) {
    fontButtons_[i]->setText(app::tr(kFontChoices[i].text));
    fontButtons_[i]->setChecked(i == font);
  }

  syncTile_.title->setText(app::tr("同步配置"));
  resetTile_.title->setText(app::tr("恢复出厂设置"));
  // With a fan version of 0 the whole row disappears, so the factory reset cannot be started from
  // here.
  resetTile_.row->setVisible(g.fan.version >= 1);
  infoTile_.title->setText(app::tr("系统信息"));
  alertsTile_.title->setText(app::tr("告警"));
  rulesTile_.title->setText(app::tr("自动切换"));
  scriptingTile_.title->setText(app::tr("允许脚本控制"));
  setSubtitle(scriptingTile_, app::tr("其他程序可经 D-Bus 切换模式、连接或断开"));
  scripting_->setChecked(scriptControlAllowed());
  scripting_->update();

  versionTile_.title->setText(app::tr("软件版本"));
  // The prefix keeps this subtitle from ever being empty, so it stays visible even when no build
  // number is known.
  setSubtitle(versionTile_, "build:" + QString::fromStdString(g.softBuildVersion.value_or("")));
  versionTile_.trailing->setText(QString::fromStdString(g.softVersion.value_or("")));

  // A screen reader gets each entry as its title, with what the row shows beside it, and
  // each switch by the title of its row.
  for (Tile* t : {&autoConnectTile_, &langTile_, &fontTile_, &syncTile_, &resetTile_, &infoTile_,
                  &alertsTile_, &rulesTile_, &scriptingTile_, &versionTile_}) {
    t->row->setAccessibleName(t->title->text());
    QStringList beside;
    // Asks whether the subtitle would show if its row did. Plain isVisible() would be false for
    // all of them while the page itself is hidden, as in the call from the constructor. Subtitle
    // "build:7" and trailing "1.2" together read "build:7, 1.2".
    if (t->subtitle->isVisibleTo(t->row)) beside << t->subtitle->text();
    if (!t->trailing->text().isEmpty()) beside << t->trailing->text();
    t->row->setAccessibleDescription(beside.join(", "));
  }
  // The switches draw no text of their own, so they borrow the titles, which must already be set
  // in the current language at this point.
  autoConnect_->setAccessibleName(autoConnectTile_.title->text());
  scripting_->setAccessibleName(scriptingTile_.title->text());
}

}  // namespace polarune::app
