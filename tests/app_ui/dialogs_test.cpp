/*
 * Checks the notice and the confirmation dialog in two ways, switched by the preset reply in
 * DialogSeam. With a reply set, a call is answered at once and its title, message and actions are
 * recorded for the test to read. With the reply cleared, a real dialog opens under the page, and
 * the test finds it by object name and presses its button. The reply must therefore be chosen
 * before the call.
 */
#include "components/dialogs.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace polarune::app;

class DialogsTest : public UiTest {};

TEST_F(DialogsTest, AlterShowsTitleMessageAsPassedAndOneAction) {
  QWidget page;
  for (const QString& message : {QString("请先登录！"), QString(), QString("<b>x</b>")}) {
    alter(&page, message);
  }
  ASSERT_EQ(DialogSeam::shown().size(), 3u);
  EXPECT_EQ(DialogSeam::shown()[0].title, "提示");
  EXPECT_EQ(DialogSeam::shown()[0].message, "请先登录！");
  EXPECT_EQ(DialogSeam::shown()[0].actions, QStringList{"确定"});
  EXPECT_EQ(DialogSeam::shown()[1].message, "");
  EXPECT_EQ(DialogSeam::shown()[2].message, "<b>x</b>");
}

TEST_F(DialogsTest, ConfirmRunsOnlyOnConfirmAndEveryTextIsInTheLanguage) {
  useEnglish({{"提示", "Notice"},
              {"确定", "OK"},
              {"取消", "Cancel"},
              {"你确认恢复出厂设置?", "Reset to factory settings?"}});
  QWidget page;
  int confirmed = 0;
  // No reply is set first, so this counts on the fixture starting with one that confirms.
  alterConfirm(&page, [&] { ++confirmed; });
  EXPECT_EQ(confirmed, 1);
  DialogSeam::setPresetReply(DialogSeam::Reply::Cancel);
  alterConfirm(&page, [&] { ++confirmed; });
  EXPECT_EQ(confirmed, 1);
  alterConfirm(&page, nullptr);
  // Cancelled dialogs are recorded too, so all three calls count.
  ASSERT_EQ(DialogSeam::shown().size(), 3u);
  EXPECT_EQ(DialogSeam::shown()[0].title, "Notice");
  EXPECT_EQ(DialogSeam::shown()[0].message, "Reset to factory settings?");
  EXPECT_EQ(DialogSeam::shown()[0].actions, (QStringList{"Cancel", "OK"}));
}

// Without a preset reply the dialog is really shown and the call returns at once; the user's
// press closes it.
TEST_F(DialogsTest, UnansweredDialogWaitsForThePress) {
  DialogSeam::setPresetReply(std::nullopt);
  QWidget page;
  page.show();
  int confirmed = 0;
  alterConfirm(&page, [&] { ++confirmed; });
  auto* dialog = page.findChild<QDialog*>("alterConfirmDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLabel*>("messageLabel")->text(), "你确认恢复出厂设置?");
  // The call has returned, yet the callback waits for the button.
  EXPECT_EQ(confirmed, 0);
  dialog->findChild<QPushButton*>("confirmButton")->click();
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(dialog->isVisible());
  // A dialog really shown leaves no record.
  EXPECT_TRUE(DialogSeam::shown().empty());
}

TEST_F(DialogsTest, DialogTextsUseTheChosenFont) {
  // Set before the dialog is built, which takes its font from here.
  Global::instance().config.fontCode = "WenQuanYi Micro Hei Mono";
  DialogSeam::setPresetReply(std::nullopt);
  QWidget page;
  page.show();
  alter(&page, "x");
  auto* dialog = page.findChild<QDialog*>("alterDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("messageLabel")->font().family(),
            "WenQuanYi Micro Hei Mono");
  dialog->findChild<QPushButton*>("confirmButton")->click();
}
