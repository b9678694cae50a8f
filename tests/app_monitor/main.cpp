/*
 * Runs the GoogleTest tests while one QApplication lives, which Qt widgets require.
 */
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setFont(QFont("WenQuanYi Micro Hei", 10));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
