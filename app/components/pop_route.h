#pragma once

// A page shown over the current window, which stays visible around it. Routes stack per
// window; popping closes the top one. The page fades in and out over 300 ms.
//
// From the keyboard the page behaves like a dialog: it takes the focus when it opens (its
// first control), Tab and Shift+Tab go round its own controls only, Escape closes it, and
// the focus goes back where it was before.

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
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  PopRoute(QWidget* window, QWidget* content);
  void close();

  // The control after (or before) `from` in the tab chain that lies on this page; null when
  // the page has none.
  QWidget* nextControl(QWidget* from, bool next) const;
  // A widget on this page that Tab may reach now.
  bool isControl(const QWidget* w) const;

  QWidget* content_;
  QPointer<QWidget> focusBefore_;
  bool closing_ = false;
  QGraphicsOpacityEffect* effect_;
  QPropertyAnimation* fade_;
};

}  // namespace polarune::app
