// The alert sound through the real libcanberra: the library is not in the process until a
// sound is first asked for, and with no sound server to reach the sound fails in one line and
// the caller goes on.
#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>

#include "alerts/alert_sound.h"
#include "diagnostic_lines.h"

namespace polarune::app {
namespace {

bool canberraMapped() {
  QFile maps("/proc/self/maps");
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains("libcanberra.so");
}

TEST(AlertSoundTest, TheLibraryIsLoadedAtTheFirstSoundOnly) {
  // A server address that leads nowhere, so the run never sounds on a real desktop.
  ::setenv("PULSE_SERVER", "unix:/nonexistent/polarune-test-pulse", 1);
  AlertSound sound;
  EXPECT_FALSE(canberraMapped()) << "libcanberra is in the process before any sound";

  ::testing::internal::CaptureStdout();
  const bool played = sound.play("dialog-warning");
  sound.play("dialog-information");
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_TRUE(canberraMapped());
  EXPECT_FALSE(played);
  EXPECT_TRUE(test::isOneLineSaying(printed, {"no alert sound", "the alert goes on without it"}));
}

}  // namespace
}  // namespace polarune::app
