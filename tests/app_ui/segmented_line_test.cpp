// The link-health line: drawn and sized as a QLabel draws and sizes the same text, and a tick
// that changes one piece repaints that piece only and lays nothing out again.
#include "components/segmented_line.h"
#include "ui_fixture.h"

#include <QEvent>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>

using namespace polarune::app;

namespace {

const QStringList kChinese{"每分钟状态帧 40", " · 最近一帧 ",   "0.5", " s",
                           " · 今日重连 0",   " · RSSI -61 dBm"};
const QStringList kEnglish{"Frames a minute 40",    " · last frame ", "12.5", " s",
                           " · reconnects today 2", " · after wake 1"};

QFont lineFont(int pixelSize) {
  QFont font;
  font.setFamilies({"DejaVu Sans", "WenQuanYi Micro Hei"});
  font.setPixelSize(pixelSize);
  return font;
}

QImage drawn(QWidget& widget) {
  widget.resize(900, 40);
  return widget.grab().toImage();
}

// Records the places asked to be painted, and whether a layout was asked for.
class PaintRecorder : public QObject {
 public:
  QRegion painted;
  int layoutRequests = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    if (event->type() == QEvent::LayoutRequest) ++layoutRequests;
    return false;
  }
};

}  // namespace

TEST_F(UiTest, ASegmentedLineLooksAndMeasuresAsALabel) {
  for (const QStringList& segments : {kChinese, kEnglish, QStringList{"Polarune-X1"}}) {
    for (const int pixelSize : {13, 18}) {
      const QString whole = segments.join(QString());
      SCOPED_TRACE(whole.toStdString() + " at " + std::to_string(pixelSize) + " px");
      QLabel label(whole);
      SegmentedLine line;
      line.setSegments(segments);
      for (QWidget* w : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&line)}) {
        w->setFont(lineFont(pixelSize));
        w->setContentsMargins(2, 1, 2, 1);
      }
      EXPECT_EQ(line.sizeHint(), label.sizeHint());
      EXPECT_EQ(line.text(), whole);
      EXPECT_EQ(line.accessibleName(), whole);
      EXPECT_TRUE(drawn(line) == drawn(label));
    }
  }
}

// What a window shows: its backing store, with whatever the partial repaints left in it.
QImage shown(QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

// A window holding `line` (or a label) 900 by 30 pixels at its top left.
void place(QWidget& window, QWidget* content) {
  content->setFont(lineFont(13));
  content->setGeometry(0, 0, 900, 30);
  window.resize(900, 30);
  window.show();
}

TEST_F(UiTest, ASegmentedLineRepaintsOnlyWhatChanged) {
  QWidget window;
  auto* line = new SegmentedLine(&window);
  line->setSegments(kChinese);
  place(window, line);
  settle();
  PaintRecorder recorder;
  line->installEventFilter(&recorder);
  // Shows what a label of the same text shows, after the partial repaints.
  const auto looksLikeALabel = [&] {
    QWidget other;
    place(other, new QLabel(line->text(), &other));
    settle();
    return shown(window) == shown(other);
  };

  // The age of the last frame, as at a tick: that piece only, and no new layout.
  QStringList next = kChinese;
  const int end = line->sizeHint().width();
  for (const char* age : {"1.0", "1.7", "0.2"}) {
    recorder.painted = QRegion();
    next[2] = age;
    line->setSegments(next);
    settle();
    const QRect painted = recorder.painted.boundingRect();
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_LT(painted.width(), end / 4) << painted.x() << "+" << painted.width();
    EXPECT_GT(painted.x(), end / 4);
    EXPECT_EQ(recorder.layoutRequests, 0);
    EXPECT_TRUE(looksLikeALabel()) << age;
  }

  // The same pieces: nothing at all.
  recorder.painted = QRegion();
  line->setSegments(next);
  settle();
  EXPECT_TRUE(recorder.painted.isEmpty());

  // A wider piece moves the ones after it: those are painted too, and the line asks for room.
  recorder.painted = QRegion();
  const QSize before = line->sizeHint();
  next[0] = "每分钟状态帧 140";
  line->setSegments(next);
  settle();
  EXPECT_GT(line->sizeHint().width(), before.width());
  EXPECT_GE(recorder.painted.boundingRect().right(), line->sizeHint().width() - 3);
  EXPECT_TRUE(looksLikeALabel());
}
