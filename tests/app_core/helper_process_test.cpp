// A helper still at work when the program that started it ends (a quit during the start's
// keyring read, say): it is told to stop, and the program ends cleanly, with nothing of the
// helper left behind unreachable (which a sanitizer build's exit check reports).
#include <gtest/gtest.h>

#include <signal.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "process_gone.h"

namespace polarune::app {
namespace {

TEST(HelperProcessTest, OneStillAtWorkWhenTheProgramEndsIsToldToStop) {
  QTemporaryDir dir;
  const QString pidFile = dir.filePath("helper.pid");
  testing::ChildProcess program(HELPER_AT_QUIT_PROBE, {pidFile.toStdString()});
  EXPECT_EQ(program.wait(), 0) << program.err();

  QFile said(pidFile);
  ASSERT_TRUE(said.open(QIODevice::ReadOnly)) << "the helper never started";
  const pid_t helper = said.readAll().trimmed().toInt();
  ASSERT_GT(helper, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!testing::processGone(helper) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool stopped = testing::processGone(helper);
  if (!stopped) ::kill(helper, SIGKILL);
  EXPECT_TRUE(stopped) << "the helper is still running after the program ended";
}

}  // namespace
}  // namespace polarune::app
