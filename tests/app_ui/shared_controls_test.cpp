/*
 * Drives four shared widgets directly: a row of radio items, a button with a busy state, a text
 * field and an app bar. Clicks and keys go in through QTest, and the callbacks write into local
 * variables or fixture members that are then compared. The radio, button and bar tests never show
 * their widget; the text field tests need an active window, because they depend on focus moving
 * between two fields.
 */
#include "components/custom_app_bar.h"
#include "components/loading_button.h"
#include "components/my_text_field.h"
#include "components/radio_button.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace polarune::app;

namespace {

QVector<bool> selection(const RadioButton& r) {
  QVector<bool> s;
  for (const RadioModel& m : r.items()) {
    s.push_back(m.isSelected);
  }
  return s;
}

}  // namespace

TEST(RadioButtonTest, TapSelectsAndReportsEvenTheSelectedItem) {
  QVector<int> reported;
  RadioButton r({"温差控制", "温度控制", "功率控制"}, 0, [&](int i) { reported.push_back(i); });
  EXPECT_EQ(selection(r), (QVector<bool>{true, false, false}));
  QTest::mouseClick(r.itemButton(2), Qt::LeftButton);
  EXPECT_EQ(selection(r), (QVector<bool>{false, false, true}));
  QTest::mouseClick(r.itemButton(2), Qt::LeftButton);
  EXPECT_EQ(reported, (QVector<int>{2, 2}));
  // The owner's index wins at the next rebuild.
  r.setSelectedIndex(1);
  EXPECT_EQ(selection(r), (QVector<bool>{false, true, false}));
  EXPECT_EQ(r.itemButton(0)->text(), "温差控制");
}

TEST(RadioButtonTest, IndexOutsideTheListSelectsNone) {
  // With two items the valid indexes are 0 and 1, so 2 is the first one past the end. A tap must
  // still select normally from this state.
  for (int index : {-1, 2, 7}) {
    RadioButton r({"a", "b"}, index, nullptr);
    EXPECT_EQ(selection(r), (QVector<bool>{false, false})) << index;
    QTest::mouseClick(r.itemButton(1), Qt::LeftButton);  // no callback: no crash
    EXPECT_EQ(selection(r), (QVector<bool>{false, true}));
  }
}

TEST(RadioButtonTest, ItemWidthFollowsTheNumberOfItems) {
  // The widths agree with a 392 px row with 4 px between items: (392 - 4) / 2 = 194 and (392 - 8)
  // / 3 = 128. An empty list has width 0.
  const std::pair<QStringList, int> cases[] = {
      {{"a"}, 392}, {{"a", "b"}, 194}, {{"a", "b", "c"}, 128}, {{}, 0}};
  for (const auto& [labels, width] : cases) {
    RadioButton r(labels, 0, nullptr);
    EXPECT_EQ(r.itemWidth(), width) << labels.size();
    EXPECT_EQ(r.items().size(), labels.size());
    for (int i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(r.itemButton(i)->width(), width);
      EXPECT_EQ(r.itemButton(i)->height(), RadioButton::kItemHeight);
    }
  }
}

// The usual owner stores the index and rebuilds from inside the callback, while the tapped
// button is still delivering its click.
TEST(RadioButtonTest, OwnerMayRebuildFromInsideOnChanged) {
  int stored = 0;
  // Null until the assignment after construction, so the callback may run only from the click
  // onwards.
  RadioButton* r = nullptr;
  RadioButton owner({"a", "b"}, stored, [&](int i) {
    stored = i;
    r->setLabels({"x", "y", "z"});
    r->setSelectedIndex(stored);
  });
  r = &owner;
  QTest::mouseClick(owner.itemButton(1), Qt::LeftButton);
  // Lets events posted by the rebuild run before the result is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(selection(owner), (QVector<bool>{false, true, false}));
  EXPECT_EQ(owner.itemButton(2)->text(), "z");
}

TEST(LoadingButtonTest, BusyButtonIgnoresPressesUntilCleared) {
  int presses = 0;
  LoadingButton b("连接", false, [&] { ++presses; });
  // The button is never shown or laid out, so it gets a size here; mouseClick aims at the centre
  // of the widget.
  b.resize(95, 36);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
  b.setLoading(true);
  QTest::mouseClick(&b, Qt::LeftButton);
  // A click from code skips the mouse events, so the busy state has to stop this path too.
  b.click();
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(b.isLoading());
  b.setLoading(false);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(presses, 2);
  LoadingButton startsBusy("连接", true, [&] { ++presses; });
  startsBusy.click();
  EXPECT_EQ(presses, 2);
}

class MyTextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    field = new MyTextField(
        "40", {"风扇", "参数", TextFieldDecoration::Border::Outline}, KeyboardType::SignedDecimal,
        [this](const QString& t) { changes.push_back(t); },
        [this](const QString& t) { focusLost.push_back(t); }, &window);
    other = new MyTextField(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    // Qt gives keyboard focus only within the active window; without this wait the focus changes
    // in the tests might not arrive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QWidget window;
  MyTextField* field = nullptr;
  MyTextField* other = nullptr;
  QStringList changes;
  QStringList focusLost;
};

TEST_F(MyTextFieldTest, FocusLossWithoutEditReportsUnchangedText) {
  field->lineEdit()->setFocus();
  // The second field is there to take the focus, which makes the first one lose it.
  other->lineEdit()->setFocus();
  EXPECT_EQ(focusLost, QStringList{"40"});
  EXPECT_TRUE(changes.isEmpty());
}

TEST_F(MyTextFieldTest, EveryEditIsReportedAndFocusLossGivesTheCurrentText) {
  field->lineEdit()->setFocus();
  // With "40" selected the first key replaces it, giving "5" and then "55"; otherwise the digits
  // would be added to the old text.
  field->lineEdit()->selectAll();
  QTest::keyClicks(field->lineEdit(), "55");
  EXPECT_EQ(changes, (QStringList{"5", "55"}));
  other->lineEdit()->setFocus();
  EXPECT_EQ(focusLost, QStringList{"55"});
  // Text set by the owner is not an edit.
  field->setText("40");
  EXPECT_EQ(changes.size(), 2);
  EXPECT_EQ(field->lineEdit()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST(CustomAppBarTest, ReportsItsPreferredSizeAndHoldsItsContent) {
  auto* content = new QWidget;
  CustomAppBar bar(QSize(600, 98), content);
  EXPECT_EQ(bar.sizeHint(), QSize(600, 98));
  EXPECT_EQ(bar.height(), 98);
  // The bar becomes the parent and so deletes the content, which the test itself never does.
  EXPECT_EQ(content->parentWidget(), &bar);
}
