#include "account_fixture.h"

#include <QCoreApplication>
#include <QTest>

#include "common/global.h"
#include "common/native_method.h"
#include "common/storage_manager.h"

using namespace polarune::app;

namespace {
void ensureApplication() {
  static int argc = 1;
  static char name[] = "app_account_test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}
}  // namespace

void AccountFixture::SetUp() {
  ensureApplication();
  Global::instance().reset();
  Request::instance().setTimeout(Request::kDefaultTimeout);
  Request::instance().setEndedHook({});
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  StorageManager::close();
  bool open = false;
  StorageOptions options;
  options.iniPath = dir_->filePath("polarune.ini").toStdString();
  options.useKeyring = false;
  StorageManager::init([&open] { open = true; }, options);
  waitFor([&] { return open; });
  NativeMethod::instance().setString(Request::kBaseUrlKey, server_.baseUrl());
}

void AccountFixture::TearDown() {
  waitForExchanges();
  StorageManager::close();
}

void AccountFixture::waitFor(const std::function<bool()>& pred) {
  // The limit only keeps a broken build from hanging; nothing here measures time.
  if (!QTest::qWaitFor(pred, 30000)) FAIL() << "condition not reached";
}

void AccountFixture::waitForExchanges() {
  waitFor([] { return Request::instance().outstanding() == 0; });
}
