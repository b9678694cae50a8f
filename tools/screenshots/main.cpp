// polarune-screenshots <folder>: the app's screens in every state, in Chinese and English, in
// the light and the dark colour scheme, as PNG files (<lang>-<state>.png for light,
// <lang>-dark-<state>.png for dark), drawn offscreen with the CJK font the program uses.
// The screens run on a real engine without a plug-in: bridge calls go unanswered, and each
// state is set up in Global and through the screens' own buttons.
#include "components/app_style.h"
#include "components/colour_scheme.h"
#include "screen_states.h"

#include "common/events.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/storage_manager.h"
#include "components/dialogs.h"
#include "components/pop_route.h"
#include "polarune/engine/headless_engine.h"
#include "screens/my_home_page.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

using namespace polarune;

bool save(const QPixmap& pixmap, const QDir& folder, const QString& name) {
  const QString path = folder.filePath(name + ".png");
  if (!pixmap.save(path)) {
    std::fprintf(stderr, "polarune-screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Lets timers, fades and replies run for a while.
void settle(int ms) { QTest::qWait(ms); }

QWidget* openWindow(int width, int height, QWidget** home) {
  auto* window = new QWidget;
  window->setObjectName("screenshotWindow");
  window->resize(width, height);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  *home = new app::MyHomePage(window);
  layout->addWidget(*home);
  window->show();
  return window;
}

// The dialog that a call opened over `window`, grabbed and closed.
bool grabDialog(QWidget* window, const std::function<void()>& open, const QDir& folder,
                const QString& name) {
  open();
  settle(100);
  bool ok = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible()) {
      ok = save(dialog->grab(), folder, name);
      dialog->reject();
    }
  }
  if (!ok) std::fprintf(stderr, "polarune-screenshots: no dialog for %s\n", qPrintable(name));
  settle(50);
  (void)window;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Widgets are drawn with the program's own style sheet, as in the program.
  app::installAppStyleSheet();
  QApplication::setFont(QFont("WenQuanYi Micro Hei", 10));
  if (argc != 2) {
    std::fprintf(stderr, "usage: polarune-screenshots <folder>\n");
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(".")) {
    std::fprintf(stderr, "polarune-screenshots: cannot make %s\n", argv[1]);
    return 1;
  }

  engine::HeadlessEngine engine;
  app::NativeMethod::instance().attach(engine.uiMessenger());
  QTimer pump;
  QObject::connect(&pump, &QTimer::timeout, [&engine] { engine.runPendingUiTasks(); });
  pump.start(20);

  QTemporaryDir profile;
  app::StorageOptions options;
  options.iniPath = profile.filePath("polarune.ini").toStdString();
  options.useKeyring = false;
  bool ready = false;
  app::StorageManager::init([&ready] { ready = true; }, options);
  if (!QTest::qWaitFor([&] { return ready; }, 10000)) {
    std::fprintf(stderr, "polarune-screenshots: the preference store did not open\n");
    return 1;
  }
  // No account server: the banner shows its own placeholder.
  app::NativeMethod::instance().setString("KServerUrl", "http://127.0.0.1:9");
  bool loaded = false;
  app::MyLocalizations::instance().init(POLARUNE_ASSETS_DIR, [&loaded](bool) { loaded = true; });
  if (!QTest::qWaitFor([&] { return loaded; }, 10000)) {
    std::fprintf(stderr, "polarune-screenshots: the translations did not load\n");
    return 1;
  }

  int failures = 0;
  for (const auto scheme : {app::palette::Scheme::Light, app::palette::Scheme::Dark}) {
    app::ColourScheme::instance().apply(scheme);
    const QString prefix = scheme == app::palette::Scheme::Dark ? "-dark-" : "-";
    for (const char* lang : {"zh", "en"}) {
      for (const screenshots::ScreenState& state : screenshots::screenStates()) {
        app::Global::instance().reset();
        app::Global::instance().config.langCode = lang;
        app::Global::instance().config.blueAutoConnect = false;
        QWidget* home = nullptr;
        std::unique_ptr<QWidget> window(openWindow(state.width, state.height, &home));
        settle(100);
        state.prepare(window.get(), home);
        settle(500);  // fades, redraws and the device list's scan delay
        failures += !save(window->grab(), folder, QString(lang) + prefix + state.name);
      }
      app::Global::instance().reset();
      app::Global::instance().config.langCode = lang;
      QWidget* home = nullptr;
      std::unique_ptr<QWidget> window(openWindow(840, 720, &home));
      settle(100);
      failures += !grabDialog(
          window.get(), [&] { app::alter(window.get(), app::tr("请先登录！")); }, folder,
          QString(lang) + prefix + "20-dialog-notice");
      failures += !grabDialog(
          window.get(), [&] { app::alterConfirm(window.get(), [] {}); }, folder,
          QString(lang) + prefix + "21-dialog-factory-reset");
    }
  }
  app::NativeMethod::instance().detach();
  return failures == 0 ? 0 : 1;
}
