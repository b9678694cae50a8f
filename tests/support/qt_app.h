#pragma once
// The Qt application object for tests without widgets, and a wait that pumps both the
// headless engine's UI side and Qt's events.
#include <chrono>
#include <functional>

#include <QCoreApplication>

#include "polarune/engine/headless_engine.h"

namespace polarune::test {

// The Qt application object the store, the keyring and the account client need: the one the
// test program made (a widget test's main), or one made here once per process.
QCoreApplication& qtApp();

// Pumps the engine's UI tasks and Qt's events (the keyring answers through Qt) until `done`;
// false when `limit` passed first.
bool pumpUntil(engine::HeadlessEngine& engine, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace polarune::test
