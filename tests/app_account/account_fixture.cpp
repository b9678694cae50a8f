#include "account_fixture.h"

#include <QTest>

#include "common/native_method.h"

using namespace polarune::app;

void AccountFixture::SetUp() {
  sandbox_.emplace();
  ASSERT_TRUE(sandbox_->ready());
  NativeMethod::instance().setString(Request::kBaseUrlKey, server_.baseUrl());
}

void AccountFixture::TearDown() {
  waitForExchanges();
  sandbox_.reset();
}

void AccountFixture::waitFor(const std::function<bool()>& pred) {
  // The limit only keeps a broken build from hanging; nothing here measures time.
  if (!QTest::qWaitFor(pred, 30000)) FAIL() << "condition not reached";
}

void AccountFixture::waitForExchanges() {
  waitFor([] { return Request::instance().outstanding() == 0; });
}
