#pragma once
// Finding a widget or object a test presses or reads by its object name.
#include <QObject>

#include <gtest/gtest.h>

namespace polarune::test {

// The widget or object named `name` below `parent`; fails the test when there is none.
template <class T>
T* child(const QObject* parent, const char* name) {
  T* w = parent->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

}  // namespace polarune::test
