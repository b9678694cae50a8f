// The main of every test program that draws widgets: one QApplication, the program's own
// style sheet and the CJK font the texts are measured in.
#include "components/app_style.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Widgets are drawn with the program's own style sheet, as in the program.
  polarune::app::installAppStyleSheet();
  // The texts are Chinese; use the installed CJK font so measurements are real.
  QApplication::setFont(QFont("WenQuanYi Micro Hei", 10));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
