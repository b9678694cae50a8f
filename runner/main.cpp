// polarune: opens the main window with the engine, the app module and the plug-ins, and
// runs the event loop until the window closes.
#include <cstdio>

#include <QApplication>
#include <QDir>

#include "arguments.h"
#include "main_window.h"
#include "termination_signals.h"

int main(int argc, char** argv) {
  // Taken before QApplication removes the options it understands itself.
  auto arguments = polarune::runner::engineArguments(argc, argv);

  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // the main window quits on close itself
  // Ties the window to the installed desktop entry and icon (the Wayland app id).
  QGuiApplication::setDesktopFileName("io.github.polarune.Polarune");

  const QString data = QDir(QCoreApplication::applicationDirPath()).filePath("data");
  polarune::runner::MainWindow window(
      polarune::engine::EngineProject::fromDataFolder(data.toStdString(), std::move(arguments)));

  polarune::runner::TerminationSignals terminationSignals;
  terminationSignals.install([&window] { window.close(); });

  std::string error;
  if (!window.open(QString(), 10, 10, 840, 720, &error)) {
    std::fprintf(stderr, "polarune: %s\n", error.c_str());
    return 1;
  }
  const int code = QApplication::exec();
  return code;
}
