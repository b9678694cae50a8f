// Entry of the app module: the engine loads data/app.so and calls PolaruneAppMain on the UI
// thread. Start-up runs step by step (common/start_up.h); when it is done, MyApp fills the
// engine's root widget.
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "alerts/alert_monitor.h"
#include "alerts/alert_settings.h"
#include "appearance/desktop_scheme_watcher.h"
#include "common/events.h"
#include "common/global.h"
#include "common/local_mac_method.h"
#include "common/log_util.h"
#include "common/my_local.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/start_up.h"
#include "common/startup_notices.h"
#include "common/storage_manager.h"
#include "common/subscription.h"
#include "components/accessible/accessible_factory.h"
#include "components/app_style.h"
#include "components/button_keys.h"
#include "components/dialogs.h"
#include "components/interface_fonts.h"
#include "components/palette_roles.h"
#include "components/scheme_follower.h"
#include "components/show_window.h"
#include "control/applied_watch.h"
#include "control/controller.h"
#include "control/sleep_hand_over.h"
#include "history/history_service.h"
#include "polarune/engine/app_entry.h"
#include "rules/rule_service.h"
#include "scripting/cooler_interface.h"
#include "scripting/metrics_service.h"
#include "transfer/settings_import.h"

#include "background/background_mode.h"

#include "screens/advanced_setting.h"
#include "screens/my_home_page.h"

namespace polarune::app {

namespace {

// The root of the interface: the theme, the locale, the translations and the home page.
class MyApp : public QWidget {
 public:
  explicit MyApp(QWidget* parent) : QWidget(parent) {
    setObjectName("myApp");
    // Qt's own texts stay English; the program's texts follow the settings' language.
    QLocale::setDefault(QLocale(QLocale::English));
    // Our translations are asked first (the last installed translator is asked first).
    QCoreApplication::installTranslator(new MyLocalizationsDelegate(QCoreApplication::instance()));
    // Screen readers get the drawn widgets (charts, selector items) through our interfaces.
    installAccessibleInterfaces();

    // For the whole interface: under the style sheet a widget made or moved into a window
    // that is already polished takes the application's font, not its parent's. This page is
    // given it too: the engine's window around it was polished with the font of before.
    const auto& fontCode = Global::instance().config.fontCode;
    QFont f = QApplication::font();
    f.setFamilies(interfaceFamilies(QString::fromStdString(fontCode.value_or(""))));
    QApplication::setFont(f);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MyHomePage(this));
  }
};

void showMyApp(QWidget* root) {
  installButtonKeys();
  auto* app = new MyApp(root);
  if (!root->layout()) {
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  root->layout()->addWidget(app);
  app->show();
}

// What start-up printed for the user (a damaged settings file kept aside), once, in one
// message over the window.
void showStartupNotices(QWidget* context) {
  QStringList texts;
  for (const auto& [key, argument] : StartupNotices::take()) {
    texts << app::tr(key).arg(QString::fromStdString(argument));
  }
  if (!texts.isEmpty()) alter(context, texts.join("\n\n"));
}

}  // namespace

}  // namespace polarune::app

extern "C" int PolaruneAppMain(const polarune::engine::AppContext* context) {
  using namespace polarune::app;
  if (!context || !context->root || !context->messenger) return 1;
  NativeMethod::instance().attach(context->messenger);
  LocalMacMethod::instance().attach(context->messenger);
  QPointer<QWidget> root = context->root;
  // The view goes first when the program ends, and the engine's messenger right after it.
  // Answers that arrive later (a keyring read still running at a quick SIGTERM, say) must
  // find the channels gone, not a messenger that no longer exists.
  QObject::connect(context->root, &QObject::destroyed, [] {
    NativeMethod::instance().detach();
    LocalMacMethod::instance().detach();
  });
  StartUpOptions options;
  options.assetsDir = context->assetsDir;
  registerAppFonts(options.assetsDir);
  installAppStyleSheet();
  // The desktop's colour scheme, watched for the whole run; asked now, so its answer is
  // usually in before the first window is drawn.
  auto* desktopScheme = new DesktopSchemeWatcher(QDBusConnection::sessionBus(), qApp);
  desktopScheme->start();
  // The control belongs to the process, not to the window: it starts once start-up is done
  // and stops only when the program ends.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
    rules::RuleService::instance().stop();
    SleepHandOver::instance().stop();
    Controller::instance().stop();
  });
  const bool background =
      std::find(context->arguments.begin(), context->arguments.end(),
                BackgroundMode::kBackgroundArgument) != context->arguments.end();
  // Debug lines (one per status frame, say) only when asked for.
  const char* debugVariable = std::getenv("POLARUNE_DEBUG");
  if (std::find(context->arguments.begin(), context->arguments.end(), "--debug") !=
          context->arguments.end() ||
      (debugVariable && std::string_view(debugVariable) == "1")) {
    LogUtil::debuggable = true;
  }
  StartUp::run(options, [root, background, desktopScheme] {
    // The window's scheme follows the stored appearance choice and the desktop.
    SchemeFollower::instance().start(desktopScheme);
    // The history belongs to the process, not to a screen: it records whether or not a
    // window shows it.
    history::HistoryService::instance().start();
    // Likewise whether the cooler took what was sent: the tray and scripts ask for it too.
    AppliedWatch::instance().start();
    // The alerts watch the control for the whole run, whatever page is shown.
    AlertMonitor& alerts = AlertMonitor::instance();
    alerts.start(StorageManager::sharedPreferences());
    alerts.showWindow = [root] { showWindowOf(root); };
    alerts.notFollowingKnown = true;
    alerts.notFollowingSince = [] { return AppliedWatch::instance().otherValuesSince(); };
    Controller::instance().start();
    // Sleep and wake as logind announces them on the system bus: the cooler is handed over
    // before sleep and taken back after wake. Without logind the program runs as before.
    SleepHandOver::instance().start(QDBusConnection::systemBus());
    // The rules switch the cooler's mode by themselves, on the control's tick.
    rules::RuleService::instance().start(QDBusConnection::systemBus());
    // Panels and scripts read and switch the cooler through the session bus.
    ScriptingService::instance().start();
    // Monitoring systems scrape the same state, when the user turns the endpoint on.
    MetricsService::instance().start();
    // An imported setup reaches the running services at once.
    static Subscription imported =
        eventBus.on<SettingsImportedEvent>([](const SettingsImportedEvent&) {
          if (PreferenceStore* store = StorageManager::sharedPreferences()) {
            AlertMonitor::instance().setSettings(AlertSettings::load(*store));
            AlertMonitor::instance().reloadCommands();
          }
          rules::RuleService::instance().reload();
          MetricsService::instance().settingsChanged();
          auto& history = history::HistoryService::instance();
          const bool recording = history.store() != nullptr;
          if (history::HistoryService::enabledSetting() != recording) {
            history.setEnabled(history::HistoryService::enabledSetting());
          }
          SchemeFollower::instance().update();
          if (BackgroundMode* mode = BackgroundMode::instance()) mode->settingsChanged();
        });
    if (root) {
      showMyApp(root);
      // Without a window the lines said it; the window shows it when it opens.
      if (!background) showStartupNotices(root);
      // The window, the tray icon and the close behaviour around the running control.
      new BackgroundMode(root->window(), background);
    }
  });
  return 0;
}
