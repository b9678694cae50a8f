#include "components/scheme_follower.h"

#include "appearance/appearance_setting.h"
#include "appearance/desktop_scheme_watcher.h"
#include "appearance/scheme_choice.h"
#include "common/log_util.h"
#include "components/colour_scheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace polarune::app {

SchemeFollower& SchemeFollower::instance() {
  static SchemeFollower* follower = new SchemeFollower;
  return *follower;
}

void SchemeFollower::start(DesktopSchemeWatcher* watcher) {
  watcher_ = watcher;
  if (watcher_) {
    connect(watcher_, &DesktopSchemeWatcher::changed, this, &SchemeFollower::update);
  }
  update();
}

void SchemeFollower::update() {
  ColourScheme& scheme = ColourScheme::instance();
  const auto desktop = watcher_ ? watcher_->preference() : std::nullopt;
  const bool dark = darkChosen(appearanceSetting(), desktop,
                               scheme.platformPalette().color(QPalette::Window).lightness());
  const auto wanted = dark ? palette::Scheme::Dark : palette::Scheme::Light;
  if (wanted == scheme.scheme() && scheme.applied()) return;
  const bool first = !scheme.applied();
  QElapsedTimer timer;
  timer.start();
  scheme.apply(wanted);
  // Repaint what is on screen now, so the time below is the whole switch.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) w->repaint();
  }
  // The first scheme is drawn before any window shows; a later switch says what it cost.
  if (!first) {
    LogUtil::info("appearance: " + std::string(dark ? "dark" : "light") + " scheme drawn in " +
                  std::to_string(timer.nsecsElapsed() / 1'000'000) + " ms");
  }
}

}  // namespace polarune::app
