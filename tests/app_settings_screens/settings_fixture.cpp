/*
 * Builds and clears away the state a settings-screen test runs in, and supplies the steps it acts
 * with. SetUp puts storage in the sandbox first, then the dialog replies, an account address where
 * nothing answers, an event listener and the window; TearDown lets outstanding requests end before
 * taking these down. server() replaces the address with a live one on its first call, and
 * logInAs() builds on it to register, log in and install the user. Input is simulated on real
 * widgets, so showWindow() has to come before press(), which insists on a visible button.
 */
#include "settings_fixture.h"

#include "common/my_localizations.h"
#include "common/request.h"
#include "common/user_loader.h"
#include "components/dialogs.h"

#include <QLineEdit>

#include <QTest>
#include <algorithm>

namespace polarune::app {

void SettingsScreensTest::SetUp() {
  BridgeFixture::SetUp();
  sandbox_.emplace();
  ASSERT_TRUE(sandbox_->ready());
  DialogSeam::setPresetReply(DialogSeam::Reply::Confirm);
  DialogSeam::clearShown();
  // Nothing listens here unless a test starts the server.
  native.setString(Request::kBaseUrlKey, "http://127.0.0.1:9");
  // The handler writes to this fixture's events_, so the subscription must not outlive the
  // fixture; TearDown cancels it.
  eventsSub_ = eventBus.on([this](const Event& e) { events_.push_back(e.name()); });
  window = std::make_unique<QWidget>();
  window->resize(840, 720);
}

void SettingsScreensTest::TearDown() {
  // Replies still on their way may touch the window, the store or the server, so they are waited
  // for while these exist.
  waitForExchanges();
  window.reset();
  eventsSub_.cancel();
  DialogSeam::setPresetReply(std::nullopt);
  sandbox_.reset();
  server_.reset();
  BridgeFixture::TearDown();
}

ServerProcess& SettingsScreensTest::server() {
  // Later calls return the same process and leave the address alone, so accounts made earlier in a
  // test are still there.
  if (!server_) {
    server_ = std::make_unique<ServerProcess>();
    native.setString(Request::kBaseUrlKey, "http://127.0.0.1:" + std::to_string(server_->port()));
  }
  return *server_;
}

void SettingsScreensTest::logInAs(const std::string& name) {
  const ApiReply reg =
      server().post("/m/api/register", withCommonFields({{"userName", name},
                                                         {"email", name + "@example.com"},
                                                         {"phoneNumber", ""},
                                                         {"password", "pw-" + name}}));
  ASSERT_EQ(reg.body["code"], 0) << reg.body.dump();
  const ApiReply login = server().post(
      "/m/api/login", withCommonFields({{"username", name}, {"password", "pw-" + name}}));
  ASSERT_EQ(login.body["code"], 0) << login.body.dump();
  // Hands the login reply's data to the app directly, without going through the login form.
  ASSERT_TRUE(acceptServerUser(Request::Json(login.body["data"])));
}

void SettingsScreensTest::showWindow() {
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void SettingsScreensTest::enter(MyTextField* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  QLineEdit* edit = field->lineEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

void SettingsScreensTest::press(QPushButton* button) {
  ASSERT_NE(button, nullptr);
  // What a user sees before a click: the widgets a layout shows on its next turn included.
  QCoreApplication::processEvents();
  ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

void SettingsScreensTest::waitForExchanges() {
  waitFor([] { return Request::instance().outstanding() == 0; });
}

void SettingsScreensTest::waitFor(const std::function<bool()>& pred) {
  // The limit only keeps a broken build from hanging; nothing here measures time.
  if (!QTest::qWaitFor(pred, 30000)) {
    FAIL() << "condition not reached";
  }
}

std::vector<QString> SettingsScreensTest::notices() {
  std::vector<QString> messages;
  for (const DialogSeam::Shown& s : DialogSeam::shown()) {
    messages.push_back(s.message);
  }
  return messages;
}

std::optional<nlohmann::json> SettingsScreensTest::storedJson(const std::string& key) {
  const std::optional<std::string> text = native.getString(key);
  // A missing key and an empty text both count as nothing stored. Text that is not JSON makes
  // parse throw, which fails the test.
  if (!text || text->empty()) {
    return std::nullopt;
  }
  return nlohmann::json::parse(*text);
}

int SettingsScreensTest::eventsSeen(const std::string& name) const {
  return static_cast<int>(std::count(events_.begin(), events_.end(), name));
}

}  // namespace polarune::app
