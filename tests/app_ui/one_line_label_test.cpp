#include "components/one_line_label.h"
#include "ui_fixture.h"

#include <QFont>

using namespace polarune::app;

// The label must ask a layout for exactly the room a QLabel asks for, or the rows it sits in
// would move: the same texts, fonts and margins, against a plain QLabel.
TEST_F(UiTest, OneLineLabelAsksForTheSameRoomAsALabel) {
  const QString texts[] = {
      QString(),
      QStringLiteral("Polarune-X1"),
      QStringLiteral("每分钟状态帧 40 · 最近一帧 0.5 s · 今日重连 0 · RSSI -61 dBm"),
      QStringLiteral("Frames a minute 40 · last 1.5 s ago · reconnects today 2"),
      QStringLiteral("tab\there"),
      QStringLiteral("<b>rich</b> text"),
      QStringLiteral("two\nlines"),
  };
  for (const int pointSize : {10, 14}) {
    for (const int margin : {0, 3}) {
      for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString() + " at " + std::to_string(pointSize) + " pt, margin " +
                     std::to_string(margin));
        QLabel plain(text);
        OneLineLabel line(text);
        for (QLabel* l : {&plain, static_cast<QLabel*>(&line)}) {
          QFont f = l->font();
          f.setPointSize(pointSize);
          l->setFont(f);
          l->setMargin(margin);
        }
        EXPECT_EQ(line.sizeHint(), plain.sizeHint());
        EXPECT_EQ(line.minimumSizeHint(), plain.minimumSizeHint());
        // And again after a new text, as at a tick.
        plain.setText(text + QStringLiteral(" 12.5"));
        line.setText(text + QStringLiteral(" 12.5"));
        EXPECT_EQ(line.sizeHint(), plain.sizeHint());
        EXPECT_EQ(line.minimumSizeHint(), plain.minimumSizeHint());
      }
    }
  }
}
