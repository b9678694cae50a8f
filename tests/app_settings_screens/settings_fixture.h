#pragma once
// A fresh app per test: default records, commands recorded by a stand-in for the native side
// of channel "local" on a real engine, a preference store in a temporary folder (no
// keyring), no translation tables, dialogs answered at once and recorded, and an 840 x 720
// window to open pages in. The reference account server starts on first use.

#include "bridge_fixture.h"
#include "common/events.h"
#include "components/my_text_field.h"
#include "named_child.h"
#include "sandbox.h"
#include "server_process.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace polarune::app {

class SettingsScreensTest : public BridgeFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The reference server, started on first use; the account client points at it.
  ServerProcess& server();
  // Registers `name` on the server and makes its login the app's user, as a login would.
  void logInAs(const std::string& name);

  void showWindow();
  // Types `text` into the field as a user does, replacing what it held.
  static void enter(MyTextField* field, const QString& text);
  static void press(QPushButton* button);
  // Runs the event loop until every request sent has ended.
  static void waitForExchanges();
  static void waitFor(const std::function<bool()>& pred);

  // The messages of the dialogs shown since the test began.
  static std::vector<QString> notices();
  std::optional<nlohmann::json> storedJson(const std::string& key);
  int eventsSeen(const std::string& name) const;

  std::unique_ptr<QWidget> window;

 private:
  std::optional<test::Sandbox> sandbox_;
  std::unique_ptr<ServerProcess> server_;
  std::vector<std::string> events_;
  Subscription eventsSub_;
};

using test::child;

}  // namespace polarune::app
