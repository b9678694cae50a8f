/*
 * Shows one picture of a list, cropped to fill the strip, with arrows and page dots when there are
 * several. setImageUrls() starts one request per address, and each answer fills its own slot in
 * pixmaps_, in whatever order they arrive. Painting looks only at the slot of current_ and falls
 * back to the drawn banner while that slot is null. urls_ and pixmaps_ keep the same length, and
 * generation_ ties an answer to the list it was asked for.
 */
#include "components/carousel.h"
#include "components/app_style.h"
#include "components/palette_roles.h"

#include "common/global.h"
#include "common/my_localizations.h"
#include "components/banner_art.h"

#include <QAccessible>
#include <QNetworkReply>
#include <QPainter>

#include <map>
#include <string>

namespace polarune::app {

namespace {

QToolButton* arrow(QWidget* parent, const QString& name, const QString& glyph) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(glyph);
  b->setCursor(Qt::PointingHandCursor);
  b->setFixedSize(36, 36);
  setStyleRole(b, "overlay");
  return b;
}

}  // namespace

Carousel::Carousel(QWidget* parent)
    : QWidget(parent),
      network_(&ownNetwork_),
      previous_(arrow(this, "carouselPreviousButton", "‹")),
      next_(arrow(this, "carouselNextButton", "›")) {
  setObjectName("carousel");
  setMinimumHeight(60);
  connect(previous_, &QToolButton::clicked, this, &Carousel::showPrevious);
  connect(next_, &QToolButton::clicked, this, &Carousel::showNext);
  previous_->hide();
  next_->hide();
  placeArrows();
  retranslate();
}

void Carousel::retranslate() {
  previous_->setAccessibleName(app::tr("上一张"));
  next_->setAccessibleName(app::tr("下一张"));
}

void Carousel::announce() {
  // Screen readers read the picture's place again (see CarouselAccessible).
  QAccessibleEvent event(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&event);
}

void Carousel::setImageUrls(const QStringList& urls) {
  // Raised before any load starts, so the requests below carry the new number and those still
  // running for the old list no longer match.
  ++generation_;
  urls_ = urls;
  // One null pixmap per address: a slot stays null until its picture arrives, which is what makes
  // the banner appear.
  pixmaps_ = QVector<QPixmap>(urls.size());
  current_ = 0;
  // With a single picture there is nothing to step through.
  previous_->setVisible(urls_.size() > 1);
  next_->setVisible(urls_.size() > 1);
  for (int i = 0; i < urls_.size(); ++i) {
    load(i);
  }
  update();
  announce();
}

void Carousel::load(int index) {
  const QUrl url(urls_[index]);
  // An unusable address, or a manager that has been destroyed (the QPointer is then null), leaves
  // the slot null and emits no imageLoaded.
  if (!url.isValid() || url.isEmpty() || !network_) {
    return;
  }
  QNetworkReply* reply = network_->get(QNetworkRequest(url));
  const int generation = generation_;
  connect(reply, &QNetworkReply::finished, this, [this, reply, index, generation] {
    // Comes before the generation check so that the replies of a replaced list are freed too.
    reply->deleteLater();
    // Answers for a list that has since been replaced are dropped.
    if (generation != generation_) {
      return;
    }
    QPixmap pixmap;
    const bool ok =
        reply->error() == QNetworkReply::NoError && pixmap.loadFromData(reply->readAll());
    if (ok) {
      pixmaps_[index] = pixmap;
      update();
      // A picture arriving for another index changes nothing the reader was told, so only the
      // shown one is announced.
      if (index == current_) announce();
    }
    emit imageLoaded(index, ok);
  });
}

void Carousel::showNext() {
  if (!urls_.isEmpty()) {
    current_ = (current_ + 1) % static_cast<int>(urls_.size());
    update();
    announce();
  }
}

void Carousel::showPrevious() {
  if (!urls_.isEmpty()) {
    // Adding the size first keeps the dividend from going negative: with 3 pictures at index 0, (0
    // + 3 - 1) % 3 gives 2, the last one.
    current_ = (current_ + static_cast<int>(urls_.size()) - 1) % static_cast<int>(urls_.size());
    update();
    announce();
  }
}

QPixmap Carousel::loadedPixmap(int index) const {
  return index >= 0 && index < pixmaps_.size() ? pixmaps_[index] : QPixmap();
}

void Carousel::paintPlaceholder(QPainter& p, const QRect& target) {
  // Painted, not kept: an 840 x 150 picture held for a strip that is rarely redrawn would
  // cost half a megabyte for the life of the window.
  p.save();
  p.translate(target.topLeft());
  // The banner is drawn in its own 840 x 150 frame, so the painter is scaled to make that frame
  // cover target; save() and restore() keep this from the dots painted later.
  p.scale(qreal(target.width()) / banner::kWidth, qreal(target.height()) / banner::kHeight);
  banner::paint(p, 0, app::tr("静音水泵，水流稳定"), app::tr("风扇随温度调速，双冷板一目了然"));
  p.restore();
}

QPixmap Carousel::placeholder() {
  QPixmap pm(kPlaceholderSize);
  QPainter p(&pm);
  paintPlaceholder(p, QRect(QPoint(), kPlaceholderSize));
  return pm;
}

void Carousel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPixmap pm = loadedPixmap(current_);
  const QSize picture = pm.isNull() ? kPlaceholderSize : pm.size();
  // Fill the strip, cropping what overhangs, so the picture is never squashed.
  const QSize scaled = picture.scaled(size(), Qt::KeepAspectRatioByExpanding);
  // Centres the enlarged picture, so a negative offset crops both sides alike: 840 x 150 in a
  // strip of 1000 x 150 becomes 1000 x 178 at y = -14.
  const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                     scaled);
  if (pm.isNull()) {
    paintPlaceholder(p, target);
  } else {
    p.drawPixmap(target, pm);
  }
  const int n = static_cast<int>(urls_.size());
  if (n < 2) {
    return;
  }
  p.setRenderHint(QPainter::Antialiasing);
  const int dot = 8;
  const int gap = 6;
  // Centres the whole row, n dots with n - 1 gaps: 3 dots take 36 px, so in a width of 840 they
  // start at 402, 416 and 430.
  int x = (width() - (n * dot + (n - 1) * gap)) / 2;
  const int y = height() - dot - 10;
  // A dark ring keeps the dots visible on light pictures too.
  p.setPen(QPen(palette::kDotRing, 1));
  for (int i = 0; i < n; ++i) {
    p.setBrush(i == current_ ? palette::kDotCurrent : palette::kDotOther);
    p.drawEllipse(QRect(x, y, dot, dot));
    x += dot + gap;
  }
}

void Carousel::resizeEvent(QResizeEvent*) { placeArrows(); }

void Carousel::placeArrows() {
  const int y = (height() - previous_->height()) / 2;
  previous_->move(10, y);
  next_->move(width() - next_->width() - 10, y);
}

}  // namespace polarune::app
