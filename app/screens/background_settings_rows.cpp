/*
 * Offers switches and a combo box for how the program behaves in the background, at login, on exit
 * and before sleep. Each setter stores its change and then calls refresh(), which reads everything
 * back, so the controls show what is stored rather than what was clicked. Three of the rows work
 * on BackgroundSettings, but the login row has no stored setting: the existence of the autostart
 * file is its state. The rows depend on each other in one place, as the sleep switch is usable
 * only with an exit mode chosen.
 */
#include "screens/background_settings_rows.h"

#include "background/background_mode.h"
#include "common/events.h"
#include "common/log_util.h"
#include "common/my_localizations.h"
#include "common/storage_manager.h"
#include "components/app_style.h"
#include "components/dialogs.h"
#include "control/autostart_file.h"
#include "control/background_settings.h"
#include "screens/advanced_setting.h"
#include "transfer/settings_import.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace polarune::app {

namespace {

// Index 0 leaves the cooler as it is; 1..3 are its own modes 0..2.
const char* const kExitChoices[4] = {"保持当前状态", "文档模式", "娱乐模式", "专家模式"};

QLabel* rowTitle(QWidget* row) {
  auto* title = new QLabel(row);
  QFont f = title->font();
  // Relative to the default font, so it follows the user's font size: 10 points become 11.5.
  f.setPointSizeF(f.pointSizeF() * 1.15);
  title->setFont(f);
  title->setWordWrap(true);
  return title;
}

// A row like the other settings entries: margin for the icon column, title, control.
QWidget* settingsRow(QWidget* parent, const char* name, QLabel** title, QWidget* control,
                     QLabel** subtitle = nullptr) {
  auto* row = new QWidget(parent);
  row->setObjectName(name);
  row->setMinimumHeight(56);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(50, 6, 16, 6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  *title = rowTitle(row);
  texts->addWidget(*title);
  // The subtitle label is made only for callers that pass a pointer for it. It starts hidden, and
  // refresh() decides when it has something to show.
  if (subtitle) {
    *subtitle = new QLabel(row);
    setStyleRole(*subtitle, "secondary");
    (*subtitle)->hide();
    texts->addWidget(*subtitle);
  }
  h->addLayout(texts, 1);
  // The controls are created without a parent; from here on the row owns them and deletes them
  // with itself.
  control->setParent(row);
  h->addWidget(control);
  return row;
}

void settingsChanged() {
  // There may be no background mode instance, and then nobody needs to be told.
  if (BackgroundMode* mode = BackgroundMode::instance()) mode->settingsChanged();
}

}  // namespace

BackgroundSettingsRows::BackgroundSettingsRows(QWidget* parent)
    : QWidget(parent),
      keepRunning_(new ToggleSwitch),
      startAtLogin_(new ToggleSwitch),
      exitMode_(new QComboBox),
      sleepHandOver_(new ToggleSwitch) {
  setObjectName("backgroundSettingsRows");
  keepRunning_->setObjectName("keepRunningSwitch");
  startAtLogin_->setObjectName("startAtLoginSwitch");
  exitMode_->setObjectName("exitModeCombo");
  sleepHandOver_->setObjectName("sleepHandOverSwitch");
  // The box follows its items' texts, which change with the language.
  exitMode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  // settingsRow() also sets the title pointers, which have no value before it. All four calls must
  // therefore come before setBuddy() and refresh(), which use them.
  v->addWidget(settingsRow(this, "keepRunningTile", &keepRunningTitle_, keepRunning_));
  v->addWidget(settingsRow(this, "startAtLoginTile", &startAtLoginTitle_, startAtLogin_,
                           &startAtLoginPath_));
  v->addWidget(settingsRow(this, "exitModeTile", &exitModeTitle_, exitMode_));
  v->addWidget(settingsRow(this, "sleepHandOverTile", &sleepHandOverTitle_, sleepHandOver_));
  // One empty item for each entry of kExitChoices; refresh() fills in the translated texts by
  // index.
  for (int i = 0; i < 4; ++i) exitMode_->addItem(QString());

  // The title labels the choice (a screen reader's "labelled by").
  exitModeTitle_->setBuddy(exitMode_);
  // The handlers hang on clicked and activated, which only the user's actions emit. refresh() can
  // thus set the controls without calling the setters, which would call refresh() again.
  connect(keepRunning_, &ToggleSwitch::clicked, this, &BackgroundSettingsRows::setKeepRunning);
  connect(startAtLogin_, &ToggleSwitch::clicked, this, &BackgroundSettingsRows::setStartAtLogin);
  connect(exitMode_, &QComboBox::activated, this, &BackgroundSettingsRows::setExitMode);
  connect(sleepHandOver_, &ToggleSwitch::clicked, this,
          &BackgroundSettingsRows::setHandOverBeforeSleep);
  events_ = eventBus.on([this](const Event& e) {
    if (dynamic_cast<const LangChangeEvent*>(&e) ||
        dynamic_cast<const SettingsImportedEvent*>(&e)) {
      refresh();
    }
  });
  refresh();
}

void BackgroundSettingsRows::showEvent(QShowEvent* event) {
  refresh();  // the autostart file may have changed outside
  QWidget::showEvent(event);
}

void BackgroundSettingsRows::refresh() {
  const BackgroundSettings s = BackgroundSettings::current();
  keepRunningTitle_->setText(app::tr("关闭窗口时保持后台运行"));
  keepRunning_->setChecked(s.keepRunning);
  keepRunning_->update();

  startAtLoginTitle_->setText(app::tr("开机启动"));
  // Asks the file itself, so a file removed or added by another program shows up here. Its path is
  // displayed only while it exists.
  const bool autostart = AutostartFile::exists();
  startAtLogin_->setChecked(autostart);
  startAtLogin_->update();
  startAtLoginPath_->setText(QString::fromStdString(AutostartFile::path()));
  startAtLoginPath_->setVisible(autostart);

  exitModeTitle_->setText(app::tr("退出时"));
  // Screen readers name each control by its row's title.
  keepRunning_->setAccessibleName(keepRunningTitle_->text());
  startAtLogin_->setAccessibleName(startAtLoginTitle_->text());
  exitMode_->setAccessibleName(exitModeTitle_->text());
  for (int i = 0; i < 4; ++i) exitMode_->setItemText(i, app::tr(kExitChoices[i]));
  // Shifts by one to make room for the entry that changes nothing: no mode is index 0, and mode 1
  // is index 2. setExitMode() does the reverse.
  exitMode_->setCurrentIndex(s.exitMode ? *s.exitMode + 1 : 0);

  // Only a chosen exit mode can be handed over; with none there is nothing to switch.
  sleepHandOverTitle_->setText(app::tr("睡眠前也交给散热器"));
  sleepHandOver_->setAccessibleName(sleepHandOverTitle_->text());
  sleepHandOver_->setChecked(s.sleepMode().has_value());
  sleepHandOver_->setEnabled(s.exitMode.has_value());
  sleepHandOver_->update();
}

void BackgroundSettingsRows::setKeepRunning(bool on) {
  // Starts from the current settings, because save() is called on the whole object and the other
  // values must be kept.
  BackgroundSettings s = BackgroundSettings::current();
  s.keepRunning = on;
  s.save(StorageManager::sharedPreferences());
  refresh();
  // The call carries no value, so the new setting has to be saved before the background mode is
  // told to look.
  settingsChanged();
}

void BackgroundSettingsRows::setStartAtLogin(bool on) {
  std::string error;
  const bool ok =
      on ? AutostartFile::write(QCoreApplication::applicationFilePath().toStdString(), &error)
         : AutostartFile::remove(&error);
  // The click has already flipped the switch. Reading the file again puts it back if the write or
  // the removal failed, before the error is reported.
  refresh();
  if (!ok) {
    LogUtil::info(error);
    alter(this, app::tr("无法写入开机启动文件") + "\n" + QString::fromStdString(error));
  }
}

void BackgroundSettingsRows::setExitMode(int index) {
  BackgroundSettings s = BackgroundSettings::current();
  // Index 3 gives mode 2; index 0 and anything out of range give no mode.
  s.exitMode = index >= 1 && index <= 3 ? BackgroundSettings::ExitMode(index - 1) : std::nullopt;
  s.save(StorageManager::sharedPreferences());
  // Also enables or disables the sleep switch, which depends on the mode just stored.
  refresh();
}

void BackgroundSettingsRows::setHandOverBeforeSleep(bool on) {
  BackgroundSettings s = BackgroundSettings::current();
  s.handOverBeforeSleep = on;
  s.save(StorageManager::sharedPreferences());
  refresh();
}

}  // namespace polarune::app
