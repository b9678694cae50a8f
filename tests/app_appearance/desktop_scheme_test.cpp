// The desktop's colour scheme followed live: the Settings portal is python3-dbusmock on the
// test's private session bus. ReadOne is asked first and Read on older portals; SettingChanged
// is followed without a restart; an answer of the wrong type or value, a missing portal and a
// portal that leaves the bus each cost one line and fall back to the platform palette; and the
// window's colours follow the desktop through the scheme follower.
#include "appearance/desktop_scheme_watcher.h"
#include "components/colour_scheme.h"
#include "components/palette_roles.h"
#include "components/scheme_follower.h"
#include "diagnostic_lines.h"
#include "portal_mock.h"
#include "sandbox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace polarune::app;
using polarune::test::isOneLineSaying;
using polarune::test::PortalMock;

namespace {

constexpr const char* kNs = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// Runs a real event loop meanwhile: QtDBus hands signals to their slots only once an event
// loop has run, as in the program.
bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Lets the bus deliver what is under way (a signal the watcher should not act on).
void settle() {
  waitUntil([] { return false; }, 300);
}

using Pref = std::optional<DesktopPreference>;

TEST(DesktopSchemeTest, FollowsThePortalLive) {
  PortalMock portal;
  portal.start(1);
  DesktopSchemeWatcher watcher(QDBusConnection::sessionBus());
  int published = 0;
  QObject::connect(&watcher, &DesktopSchemeWatcher::changed, [&] { ++published; });
  watcher.start();
  ASSERT_TRUE(waitUntil([&] { return watcher.preference() == Pref(DesktopPreference::Dark); }));

  portal.emitChange(kNs, kKey, 2u);
  ASSERT_TRUE(waitUntil([&] { return watcher.preference() == Pref(DesktopPreference::Light); }));
  // Another setting, or the same key of another namespace, is not the colour scheme.
  portal.emitChange("org.gnome.desktop.interface", kKey, 1u);
  portal.emitChange(kNs, "accent-color", 1u);
  settle();
  EXPECT_EQ(watcher.preference(), Pref(DesktopPreference::Light));
  portal.emitChange(kNs, kKey, 0u);
  ASSERT_TRUE(waitUntil([&] { return watcher.preference() == Pref(DesktopPreference::None); }));
  EXPECT_EQ(published, 3);

  // Values the portal does not define: one line each time the watcher falls back.
  const std::pair<QVariant, const char*> odd[] = {{QVariant(QString("dark")), "QString"},
                                                  {QVariant(7u), "7"}};
  for (const auto& [value, shown] : odd) {
    portal.emitChange(kNs, kKey, 1u);
    ASSERT_TRUE(waitUntil([&] { return watcher.preference() == Pref(DesktopPreference::Dark); }));
    testing::internal::CaptureStdout();
    portal.emitChange(kNs, kKey, value);
    const bool fell = waitUntil([&] { return !watcher.preference(); });
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(fell);
    EXPECT_TRUE(isOneLineSaying(out, {"color-scheme", shown, "platform palette"}));
  }

  portal.emitChange(kNs, kKey, 1u);
  ASSERT_TRUE(waitUntil([&] { return watcher.preference() == Pref(DesktopPreference::Dark); }));
  testing::internal::CaptureStdout();
  portal.stop();
  const bool gone = waitUntil([&] { return !watcher.preference(); });
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(gone);
  EXPECT_TRUE(isOneLineSaying(out, {"left the bus", "platform palette"}));

  // A portal that comes back is asked again.
  portal.start(2);
  ASSERT_TRUE(waitUntil([&] { return watcher.preference() == Pref(DesktopPreference::Light); }));
}

TEST(DesktopSchemeTest, OlderPortalIsAskedThroughRead) {
  PortalMock portal;
  portal.start(1, false);
  DesktopSchemeWatcher watcher(QDBusConnection::sessionBus());
  watcher.start();
  ASSERT_TRUE(waitUntil([&] { return watcher.preference() == Pref(DesktopPreference::Dark); }));
}

TEST(DesktopSchemeTest, MissingPortalFallsBackWithOneLine) {
  DesktopSchemeWatcher watcher(QDBusConnection::sessionBus());
  testing::internal::CaptureStdout();
  watcher.start();
  settle();
  settle();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(watcher.preference());
  EXPECT_TRUE(isOneLineSaying(out, {"desktop portal", "platform palette"}));
}

TEST(DesktopSchemeTest, WindowFollowsTheDesktopWithoutARestart) {
  polarune::test::Sandbox box;
  ASSERT_TRUE(box.ready());
  PortalMock portal;
  portal.start(0);
  DesktopSchemeWatcher watcher(QDBusConnection::sessionBus());
  watcher.start();
  SchemeFollower::instance().start(&watcher);
  ASSERT_TRUE(waitUntil([&] { return watcher.preference().has_value(); }));
  // The desktop has no preference: the light look stays.
  EXPECT_EQ(ColourScheme::instance().scheme(), palette::Scheme::Light);

  portal.emitChange(kNs, kKey, 1u);
  ASSERT_TRUE(waitUntil([] { return ColourScheme::instance().scheme() == palette::Scheme::Dark; }));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            *palette::roleColour("window", palette::Scheme::Dark));
  EXPECT_EQ(palette::kText, *palette::roleColour("text", palette::Scheme::Dark));

  portal.emitChange(kNs, kKey, 2u);
  ASSERT_TRUE(
      waitUntil([] { return ColourScheme::instance().scheme() == palette::Scheme::Light; }));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            *palette::roleColour("window", palette::Scheme::Light));
  SchemeFollower::instance().start(nullptr);
}

}  // namespace
