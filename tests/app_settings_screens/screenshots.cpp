// Renders the login and registration forms and the settings pages to PNG, in Chinese and
// English, light and dark (<name>_<lang>.png, <name>_dark_<lang>.png), for review:
// app_settings_screens_shots <output folder>. Forms and sub-pages are drawn over an
// 840 x 720 window; the settings tab at the home page's tab area (840 x 505).
#include "alerts/alert_monitor.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "components/app_style.h"
#include "components/colour_scheme.h"
#include "components/dialogs.h"
#include "components/login_page.h"
#include "components/pop_route.h"
#include "components/register_page.h"
#include "components/util_push.h"
#include "memory_only_alerts.h"
#include "screens/advanced_setting.h"
#include "screens/alert_actions_page.h"
#include "screens/alerts_page.h"
#include "screens/rules_page.h"
#include "screens/sync_config_page.h"
#include "screens/system_info_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace polarune::app;

namespace {

// processEvents returns once nothing is pending, so it is called again and again until 500 ms have
// passed; that gives animation timers the turns they need to run to their end.
void settle() {
  // Past the routes' fade-in.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// Writes four pictures per call, one for each pairing of scheme and language. The window is new in
// each pass and goes at its end together with the widgets that fill put into it, so fill has to
// build its page anew each time and must not keep pointers to it.
void render(const QString& folder, const QString& name, QSize size,
            const std::function<void(QWidget* window)>& fill) {
  for (const auto scheme : {palette::Scheme::Light, palette::Scheme::Dark}) {
    // Scheme and language are set before fill runs, so the page is built under them and need not
    // follow a later change.
    ColourScheme::instance().apply(scheme);
    const QString tone = scheme == palette::Scheme::Dark ? "_dark_" : "_";
    for (const char* lang : {"zh", "en"}) {
      Global::instance().config.langCode = lang;
      QWidget window;
      window.resize(size);
      window.setAutoFillBackground(true);
      fill(&window);
      window.show();
      settle();
      // For "login" this gives login_zh.png and login_en.png in the light scheme, then
      // login_dark_zh.png and login_dark_en.png.
      const QString file = QDir(folder).filePath(name + tone + lang + ".png");
      window.grab().save(file);
      std::printf("%s\n", file.toUtf8().constData());
    }
  }
  // The scheme belongs to the whole process, so it is put back to light after the dark passes. The
  // language is not put back and stays "en" until the next call sets it.
  ColourScheme::instance().apply(palette::Scheme::Light);
}

// The layout makes the page a child of the window, which deletes it at the end of the pass.
// Without margins the page gets the full size of the window.
void fillTab(QWidget* window, QWidget* page) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Widgets are drawn with the program's own style sheet, as in the program.
  installAppStyleSheet();
  QApplication::setFont(QFont("WenQuanYi Micro Hei", 10));
  // Checked after QApplication is made, because that takes the options it knows out of argc and
  // argv. With "-platform offscreen shots" argc is 2 by now and argv[1] is "shots".
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  MyLocalizations::instance().init(POLARUNE_APP_SOURCE_DIR);
  registerAppFonts(POLARUNE_APP_SOURCE_DIR);
  // A dialog opened while a page is being drawn is answered by this preset, so the run does not
  // wait for a person.
  DialogSeam::setPresetReply(DialogSeam::Reply::Confirm);
  Global& g = Global::instance();
  const QSize full(840, 720);

  render(out, "login", full, [](QWidget* w) { LoginPage::open(w); });
  render(out, "login_checks", full, [](QWidget* w) {
    LoginPage::open(w);
    // Pressed with nothing typed, so the pictures show how the form answers empty fields.
    w->findChild<QPushButton*>("loginButton")->click();
  });
  render(out, "register", full, [](QWidget* w) { RegisterPage::open(w); });
  render(out, "register_checks", full, [](QWidget* w) {
    RegisterPage::open(w);
    w->findChild<QPushButton*>("registerButton")->click();
  });

  g.softVersion = "1.0.0";
  g.softBuildVersion = "2110121025";
  g.config.blueAutoConnectName = "Cooler-7";
  // Has to come before fan.version becomes 4 below. The global record is shared by the calls and
  // changes build up from one to the next, so the order of the shots decides what they show.
  render(out, "advanced_setting_version0", {840, 505},
         [](QWidget* w) { fillTab(w, new AdvancedSetting); });
  g.fan.version = 4;
  render(out, "advanced_setting_open", {840, 505}, [](QWidget* w) {
    auto* page = new AdvancedSetting;
    fillTab(w, page);
    page->findChild<QPushButton*>("langTile")->click();
    page->findChild<QPushButton*>("fontTile")->click();
  });

  render(out, "sync_config", full, [](QWidget* w) { pushPage(w, new SyncConfigPage); });
  // For generation 4 the system info page shows firmwareVersion1, here as "2.0".
  g.fan.firmwareVersion1 = 2.0;
  render(out, "system_info_version4", full, [](QWidget* w) { pushPage(w, new SystemInfoPage); });

  AlertMonitor& alerts = AlertMonitor::instance();
  // Started on memoryOnlyAlerts() before the settings and the log entries are put in, since the
  // pages drawn below read from this one monitor.
  alerts.start(nullptr, memoryOnlyAlerts());
  AlertSettings s;
  s.of(AlertRule::LinkLost).enabled = true;
  s.of(AlertRule::CpuHot).enabled = true;
  s.of(AlertRule::Condensation).enabled = true;
  alerts.setSettings(s);
  // A fixed base instead of the clock keeps the logged times equal from run to run. The entries
  // form two pairs, true and then false: CpuHot 95,000 apart and LinkLost 40,000 apart.
  const std::int64_t t = 1'765'800'000'000;
  alerts.log()->add({t, AlertRule::CpuHot, true, 93.5, 90});
  alerts.log()->add({t + 95'000, AlertRule::CpuHot, false, 86, 90});
  alerts.log()->add({t + 600'000, AlertRule::LinkLost, true, 20.5, 20});
  alerts.log()->add({t + 640'000, AlertRule::LinkLost, false, 1, 20});
  render(out, "alerts", full, [](QWidget* w) { pushPage(w, new AlertsPage); });
  render(out, "alerts_refused", full, [](QWidget* w) {
    auto* page = new AlertsPage;
    pushPage(w, page);
    // The named widget is a composite, and the line edit that takes the text sits inside it.
    auto* edit = page->findChild<QWidget*>("cpuHotThresholdField")->findChild<QLineEdit*>();
    edit->setText("abc");
    // setText alone does not submit anything. The signal is sent by hand to stand for the Return
    // key, which makes the page judge "abc" as a threshold.
    emit edit->returnPressed();
  });
  render(out, "alert_actions", full,
         [](QWidget* w) { pushPage(w, new AlertActionsPage(AlertRule::CpuHot)); });
  render(out, "rules", full, [](QWidget* w) { pushPage(w, new RulesPage); });
  return 0;
}
