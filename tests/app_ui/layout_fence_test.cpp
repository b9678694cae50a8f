#include "components/layout_fence.h"
#include "ui_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

using namespace polarune::app;

namespace {

// A label whose size hint the test sets: its text changes, as a reading's does, with or without
// a change of the room it asks for.
class ReadingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize hint{60, 20};
  QSize sizeHint() const override { return hint; }
  QSize minimumSizeHint() const override { return hint; }
};

struct LayoutRequests : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::LayoutRequest) ++count;
    return false;
  }
};

}  // namespace

class LayoutFenceTest : public UiTest {};

TEST_F(LayoutFenceTest, AChildsNewTextReachesTheWindowOnlyWhenTheFenceNeedsOtherRoom) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* fence = new LayoutFence(QBoxLayout::LeftToRight, &window);
  auto* reading = new ReadingLabel(QStringLiteral("1.5 s"), fence);
  auto* other = new QLabel(QStringLiteral("unit"), fence);
  fence->box()->setContentsMargins(0, 0, 0, 0);
  fence->box()->addWidget(reading);
  fence->box()->addWidget(other, 1);
  column->addWidget(fence);
  column->addStretch(1);
  window.resize(400, 200);
  window.show();
  settle();
  LayoutRequests requests;
  window.installEventFilter(&requests);

  for (const char* text : {"2.0 s", "2.5 s", "3.0 s"}) {
    reading->setText(QString::fromLatin1(text));
    settle();
  }
  EXPECT_EQ(requests.count, 0);
  EXPECT_EQ(reading->geometry(), QRect(0, 0, 60, fence->height()));

  // Asking for more room is heard: the window lays out again and the child gets it.
  reading->hint = {90, 20};
  reading->setText(QStringLiteral("10.5 s"));
  settle();
  EXPECT_GT(requests.count, 0);
  EXPECT_EQ(reading->width(), 90);
  EXPECT_EQ(other->geometry().left(), 90);

  // A child hidden or shown again re-places the others.
  reading->hide();
  settle();
  EXPECT_EQ(other->geometry().left(), 0);
  reading->show();
  settle();
  EXPECT_EQ(other->geometry().left(), 90);

  // Right to left, a row is mirrored as an installed layout would mirror it.
  window.setLayoutDirection(Qt::RightToLeft);
  settle();
  EXPECT_EQ(reading->geometry().right(), fence->width() - 1);
  EXPECT_EQ(other->geometry().right(), fence->width() - 1 - 90);
}
