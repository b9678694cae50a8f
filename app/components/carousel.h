#pragma once

// The home page's banner strip: one picture at a time, loaded from its address, with page
// dots and previous/next arrows. It never advances by itself. A picture that has not arrived
// (offline, a failed load) shows a default banner drawn here (components/banner_art.*, in
// the current language) instead of a broken image.

#include <QImage>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

namespace polarune::app {

class Carousel : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kPlaceholderSize{840, 150};

  explicit Carousel(QWidget* parent = nullptr);

  // Replaces the pictures and starts loading them; shows the first.
  void setImageUrls(const QStringList& urls);
  QStringList imageUrls() const { return urls_; }
  // Loads through this manager instead of the carousel's own one.
  void setNetworkAccessManager(QNetworkAccessManager* manager) { network_ = manager; }

  int count() const { return static_cast<int>(urls_.size()); }
  int currentIndex() const { return current_; }
  void showNext();
  void showPrevious();
  // The picture shown for `index`: the loaded one, or null while it has not arrived.
  QPixmap loadedPixmap(int index) const;

  // The default banner shown for a picture that has not arrived, in the current language,
  // drawn now. The carousel paints it straight onto itself and keeps no copy.
  static QPixmap placeholder();

  // Names the arrows for screen readers in the current language.
  void retranslate();

 signals:
  // A picture arrived (or failed); `ok` tells which.
  void imageLoaded(int index, bool ok);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void load(int index);
  void announce();
  void placeArrows();
  // Paints the default banner into `target` (scaled from its 840 x 150 frame).
  static void paintPlaceholder(QPainter& p, const QRect& target);

  QStringList urls_;
  QVector<QPixmap> pixmaps_;
  int current_ = 0;
  int generation_ = 0;
  QNetworkAccessManager ownNetwork_;
  QPointer<QNetworkAccessManager> network_;
  QToolButton* previous_;
  QToolButton* next_;
};

}  // namespace polarune::app
