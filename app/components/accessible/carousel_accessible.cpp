/*
 * Answers from the carousel's state at the moment of asking, so no text is kept here that could go
 * stale.
 */
#include "components/accessible/carousel_accessible.h"

#include "common/my_localizations.h"
#include "components/carousel.h"

namespace polarune::app {

CarouselAccessible::CarouselAccessible(Carousel* carousel)
    : QAccessibleWidget(carousel, QAccessible::Graphic) {}

QString CarouselAccessible::text(QAccessible::Text t) const {
  const auto* carousel = static_cast<const Carousel*>(widget());
  switch (t) {
    case QAccessible::Name:
      return app::tr("轮播图");
    case QAccessible::Description: {
      const int n = carousel->count();
      // Leaving here keeps an empty carousel from being read as picture 1 of 0.
      if (n == 0) return app::tr("暂无图片");
      const int i = carousel->currentIndex();
      // A null pixmap selects the "not yet loaded" wording. Index 0 of 3 reads as picture 1 of 3.
      return (carousel->loadedPixmap(i).isNull() ? app::tr("第%1张，共%2张，尚未加载")
                                                 : app::tr("第%1张，共%2张"))
          .arg(i + 1)
          .arg(n);
    }
    default:
      return QAccessibleWidget::text(t);
  }
}

}  // namespace polarune::app
