// A fresh app state per test: the sandbox (Global reset, a preference store in a temporary
// folder, no keyring), the account client pointed at a loopback server, and a Qt event loop
// to wait on.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "common/request.h"
#include "loopback_server.h"
#include "sandbox.h"

class AccountFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the Qt event loop until pred holds (fails the test after a generous limit).
  static void waitFor(const std::function<bool()>& pred);
  // Runs the event loop until every sent exchange has ended.
  static void waitForExchanges();

  std::optional<polarune::test::Sandbox> sandbox_;
  LoopbackServer server_;
};
