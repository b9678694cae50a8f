// The smallest Qt Widgets program that maps a window of polarune's size: the floor for the
// time from exec to the first window on the screen (scripts/measure-idle starts both).
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window("polarune-minimal-window");
  window.resize(840, 720);
  window.show();
  return app.exec();
}
