// polarune: opens the main window with the engine, the app module and the plug-ins, and
// runs the event loop until the window closes.
#include <cstdio>

#include <QApplication>
#include <QDir>

#include "arguments.h"
#include "command_line.h"
#include "main_window.h"
#include "single_instance.h"
#include "termination_signals.h"

int main(int argc, char** argv) {
  // Taken before QApplication removes the options it understands itself.
  auto arguments = polarune::runner::engineArguments(argc, argv);
  const auto commandLine = polarune::runner::parseCommandLine(arguments);
  if (commandLine.help || commandLine.version) {
    std::fputs(commandLine.help ? polarune::runner::usageText().c_str()
                                : polarune::runner::versionText().c_str(),
               stdout);
    return 0;
  }

  // On X11 the window is drawn through a shared-memory image, and Qt waits for the X server
  // (a round trip, two more wake-ups) before painting again where its last image may still be
  // read: at every loop tick, for the few pixels of the link's age that change in place.
  // Without the shared image those pixels go over the socket and nothing waits. The
  // variable, when already set, is the user's to decide.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication application(argc, argv);
  // The main window quits on close itself; hidden into the tray it is not "closed".
  QApplication::setQuitOnLastWindowClosed(false);
  // Ties the window to the installed desktop entry and icon (the Wayland app id).
  QGuiApplication::setDesktopFileName("io.github.polarune.Polarune");

  using polarune::runner::SingleInstance;
  SingleInstance instance(SingleInstance::defaultSettingsFolder());
  std::string line;
  const auto outcome = instance.claim(!commandLine.background, &line);
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  if (outcome == SingleInstance::Outcome::Handed || outcome == SingleInstance::Outcome::NotReached)
    return 0;

  const QString data = QDir(QCoreApplication::applicationDirPath()).filePath("data");
  polarune::runner::MainWindow window(
      polarune::engine::EngineProject::fromDataFolder(data.toStdString(), std::move(arguments)));

  polarune::runner::TerminationSignals terminationSignals;
  terminationSignals.install([&window] { window.close(); });

  std::string error;
  instance.onShowRequest([&window] { window.bringToFront(); });
  if (!window.open(QString(), 10, 10, 840, 720, &error, !commandLine.background)) {
    std::fprintf(stderr, "polarune: %s\n", error.c_str());
    return 1;
  }
  const int code = QApplication::exec();
  return code;
}
