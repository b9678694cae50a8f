#pragma once

// A page shown over the current window, which stays visible around it. Routes stack per
// window; popping closes the top one. The page fades in and out over 300 ms.

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace polarune::app {

class PopRoute : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTransitionMs = 300;

  // Shows `content` over the window that holds `context`; the route owns the content.
  static PopRoute* push(QWidget* context, QWidget* content);
  // Closes the top route of the window that holds `context`; false if it had none.
  static bool pop(QWidget* context);
  // The open routes of that window, bottom first.
  static QVector<PopRoute*> routes(QWidget* context);

  QWidget* content() const { return content_; }

 signals:
  // Emitted as the route is popped, before it fades out.
  void popped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  PopRoute(QWidget* window, QWidget* content);
  void close();

  QWidget* content_;
  bool closing_ = false;
  QGraphicsOpacityEffect* effect_;
  QPropertyAnimation* fade_;
};

}  // namespace polarune::app
