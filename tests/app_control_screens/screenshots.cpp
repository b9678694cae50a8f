// Renders the control screens in their main states to PNG, in Chinese and English, for
// review: app_control_screens_shots <output folder>. Screens are drawn at the size of the
// home page's tab area (840 x 505) or, for the pump and fan page, of its panel (840 x 570).
#include "common/const.h"
#include "common/global.h"
#include "common/my_localizations.h"
#include "components/app_style.h"
#include "screens/manual_control.h"
#include "screens/temperature_setting.h"
#include "screens/water_fan_control.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

using namespace polarune::app;

namespace {

void render(const QString& folder, const QString& name, QSize size,
            const std::function<QWidget*()>& make) {
  for (const char* lang : {"zh", "en"}) {
    Global::instance().config.langCode = lang;
    QWidget host;
    host.resize(size);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make());
    host.show();
    QApplication::processEvents();
    // Past the charts' animation.
    for (int i = 0; i < 30; ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const QString file = QDir(folder).filePath(name + "_" + lang + ".png");
    host.grab().save(file);
    std::printf("%s\n", file.toUtf8().constData());
  }
}

void resetState() { Global::instance().reset(); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Widgets are drawn with the program's own style sheet, as in the program.
  installAppStyleSheet();
  QApplication::setFont(QFont("WenQuanYi Micro Hei", 10));
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  MyLocalizations::instance().init(POLARUNE_APP_SOURCE_DIR);
  const QSize tab(840, 505);
  Global& g = Global::instance();

  resetState();
  render(out, "manual_control_simple", tab, [] { return new ManualControl; });
  resetState();
  g.config.manualControlIsAdvanced = true;
  g.docAlgorithm.waterAlgorithm = 1;
  g.docAlgorithm.waterMax = 80;
  g.docAlgorithm.waterParam = 300;
  g.docAlgorithm.waterMin = 20;
  g.docAlgorithm.fanAlgorithm = 1;
  g.entertainmentAlgorithm.fanAlgorithm = 4;
  render(out, "manual_control_advanced_linear", tab, [] { return new ManualControl; });

  resetState();
  g.fan.version = 0;
  render(out, "temperature_setting_simple", tab, [] { return new TemperatureSetting; });
  for (int kind : {0, 1, 2}) {
    resetState();
    g.fan.version = 3;
    g.fan.cpuTemp = 52;
    g.fan.panelTemp = 27;
    g.fan.envTemp = 31;
    g.config.isAdvanced = true;
    g.config.modeIndex = kind;
    g.config.schemeIndex = kind == 1 ? 2 : 0;
    render(out, QString("temperature_setting_advanced_kind%1").arg(kind), tab,
           [] { return new TemperatureSetting; });
  }
  resetState();
  g.fan.version = 1;
  g.config.isAdvanced = true;
  render(out, "temperature_setting_advanced_version1", tab, [] { return new TemperatureSetting; });

  resetState();
  g.config.fanScheme = 2;
  render(out, "water_fan_control", QSize(840, 570), [] { return new WaterFanControl; });
  return 0;
}
