#pragma once
// One line of plain text made of segments, of which one changes often: the link's health
// under the connected cooler's name, whose age of the last frame changes at every loop tick.
// A QLabel shapes and draws its whole text again at each change (and measures it for its
// size hints); this line measures only the segments whose text changed, asks for a new layout
// only when the line's width changed, and repaints only where it changed. Each segment is
// drawn where the whole text drawn by a QLabel would have put it.
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace polarune::app {

class SegmentedLine : public QWidget {
  Q_OBJECT

 public:
  explicit SegmentedLine(QWidget* parent = nullptr);

  void setSegments(const QStringList& segments);
  // The whole line, as read out (also its accessible name).
  QString text() const { return segments_.join(QString()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The width of each segment, measured anew from `from` on.
  void measure(qsizetype from);
  qreal left(qsizetype index) const;
  qreal total() const { return left(segments_.size()); }

  qreal advance(const QString& text) const;

  QStringList segments_;
  mutable QHash<QString, qreal> advances_;
  QList<qreal> widths_;
  mutable QSize hint_;
};

}  // namespace polarune::app
