/*
 * Puts a screen under test into a real, active window and drives it by keyboard. SetUp builds the
 * window around a thin line edit, placeAndShow adds the screen below it, and enter types into a
 * field, then moves focus to that line edit so the field sees its focus leave. What the screen did
 * is read back through storedConfig and notices.
 */
#include "screens_fixture.h"

#include "common/my_localizations.h"
#include "components/dialogs.h"

#include <QTest>
#include <QVBoxLayout>

namespace polarune::app {

void ScreensTest::SetUp() {
  BridgeFixture::SetUp();
  sandbox_.emplace();
  ASSERT_TRUE(sandbox_->ready());
  DialogSeam::setPresetReply(DialogSeam::Reply::Confirm);
  DialogSeam::clearShown();

  window = std::make_unique<QWidget>();
  window->resize(840, 560);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  focusSink = new QLineEdit(window.get());
  focusSink->setObjectName("focusSinkLineEdit");
  focusSink->setFixedHeight(4);
  layout->addWidget(focusSink);
}

void ScreensTest::TearDown() {
  // Deletes the screens placed in the window too, while the sandbox and bridge fixture still
  // stand.
  window.reset();
  DialogSeam::setPresetReply(std::nullopt);
  sandbox_.reset();
  BridgeFixture::TearDown();
}

void ScreensTest::placeAndShow(QWidget* screen) {
  window->layout()->addWidget(screen);
  // Into a window already shown, a new child would only be shown later by Qt.
  screen->show();
  window->show();
  window->activateWindow();
  // Focus changes reach the fields only in an active window. A failed assertion returns from this
  // helper alone; the calling test runs on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void ScreensTest::enter(MyTextField* field, const QString& text) {
  ASSERT_NE(field, nullptr);
  QLineEdit* edit = field->lineEdit();
  ASSERT_TRUE(edit->isEnabled() && edit->isVisible()) << field->objectName().toStdString();
  edit->setFocus();
  edit->selectAll();
  // Clears the selection by itself, since an empty text sends no keys and would leave the old
  // value.
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
  leave();
}

void ScreensTest::leave() { focusSink->setFocus(); }

std::optional<nlohmann::json> ScreensTest::storedConfig() {
  const std::optional<std::string> text = native.getString("KConfig");
  if (!text) {
    return std::nullopt;
  }
  // Text that is not valid JSON throws here.
  return nlohmann::json::parse(*text);
}

std::vector<QString> ScreensTest::notices() {
  std::vector<QString> messages;
  for (const DialogSeam::Shown& s : DialogSeam::shown()) {
    messages.push_back(s.message);
  }
  return messages;
}

void ScreensTest::useEnglish(std::map<std::string, std::string> table) {
  MyLocalizations::instance().setTable("en", std::move(table));
  Global::instance().config.langCode = "en";
}

void ScreensTest::waitFor(const std::function<bool()>& pred) {
  // The limit only keeps a broken build from hanging; nothing here measures time.
  if (!QTest::qWaitFor(pred, 30000)) {
    FAIL() << "condition not reached";
  }
}

}  // namespace polarune::app
