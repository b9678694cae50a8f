// A program that ends with a helper still at work: it starts a stand-in helper that says its
// pid (in the file named by the first argument) and then waits a minute, and quits as soon as
// the pid is there. Exits 0 unless the helper ended first; in a sanitizer build, anything of
// the helper left unreachable at exit fails the exit code too.
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "common/helper_process.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const QString pidFile = QString::fromLocal8Bit(argv[1]);
  polarune::app::runHelper(
      "/bin/sh", {"-c", "echo $$ > \"$0.part\" && mv \"$0.part\" \"$0\" && exec sleep 60", argv[1]},
      {}, [](const polarune::app::HelperOutcome&) {
        std::fputs("the helper ended before the program did\n", stderr);
        std::exit(3);
      });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &app, [&] {
    if (QFile::exists(pidFile)) QCoreApplication::quit();
  });
  poll.start(10);
  return QCoreApplication::exec();
}
