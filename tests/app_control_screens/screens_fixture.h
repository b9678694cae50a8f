#pragma once
// A fresh app per test: default records and tables, commands recorded by a stand-in for the
// native side of channel "local" on a real engine, a preference store in a temporary folder
// (no keyring), no translation tables, dialogs answered at once and recorded, and an active
// window to hold the screen under test.

#include "bridge_fixture.h"
#include "components/dialogs.h"
#include "components/my_text_field.h"
#include "named_child.h"
#include "sandbox.h"

#include <QLineEdit>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace polarune::app {

class ScreensTest : public BridgeFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts `screen` into the window and shows it (the screen opens).
  template <class T>
  T* show(T* screen) {
    placeAndShow(screen);
    return screen;
  }
  void placeAndShow(QWidget* screen);

  // Types `text` into the field as a user does (replacing what it held) and leaves it.
  void enter(MyTextField* field, const QString& text);
  // Moves the focus out of whatever holds it.
  void leave();

  // The settings record stored under "KConfig", or nullopt when nothing was stored.
  std::optional<nlohmann::json> storedConfig();
  // The messages of the dialogs shown since the test began.
  static std::vector<QString> notices();
  static void useEnglish(std::map<std::string, std::string> table);
  // Runs the Qt event loop until pred holds (a broken build fails instead of hanging).
  static void waitFor(const std::function<bool()>& pred);

  std::unique_ptr<QWidget> window;
  QLineEdit* focusSink = nullptr;

 private:
  std::optional<test::Sandbox> sandbox_;
};

using test::child;

}  // namespace polarune::app
