// Runs on a private session bus with an unlocked gnome-keyring (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

#include "common/secret_store.h"
#include "common/storage_manager.h"
#include "qt_app.h"

namespace polarune::app {
namespace {

const std::string kService = "polarune-keyring-test";

class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    ASSERT_TRUE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        << "run this test through ctest: it needs its private session bus";
    SecretStore::setHelperPath(POLARUNE_KEYRING_HELPER);
  }
  void TearDown() override { StorageManager::close(); }

  QString iniPath() const { return dir.path() + "/polarune.ini"; }
  QString fileText() {
    QFile f(iniPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  PreferenceStore* open() {
    StorageManager::close();
    StorageOptions options;
    options.iniPath = iniPath().toStdString();
    options.keyringService = kService;
    bool opened = false;
    StorageManager::init([&] { opened = true; }, options);
    EXPECT_TRUE(waitFor([&] { return opened; }));
    return StorageManager::sharedPreferences();
  }
  bool set(PreferenceStore* store, const std::string& key, const std::string& value) {
    std::optional<bool> stored;
    store->setString(key, value, [&](bool ok) { stored = ok; });
    EXPECT_TRUE(waitFor([&] { return stored.has_value(); }));
    return stored.value_or(false);
  }
  SecretResult keyringEntry() {
    std::optional<SecretResult> result;
    SecretStore::read(kService, "KUser", [&](const SecretResult& r) { result = r; });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return result.value_or(SecretResult{});
  }

  QTemporaryDir dir;
};

TEST_F(KeyringTest, TheLoginIsStoredInTheKeyringAndNeverInTheFile) {
  auto* store = open();
  ASSERT_TRUE(store->keyringAvailable());
  EXPECT_FALSE(store->getString("KUser").has_value());

  const std::string user = R"({"token":"secret-token","user_name":"ann"})";
  EXPECT_TRUE(set(store, "KUser", user));
  EXPECT_TRUE(set(store, "KConfig", "{}"));
  EXPECT_FALSE(fileText().contains("secret-token"));
  EXPECT_TRUE(fileText().contains("KConfig"));
  EXPECT_EQ(keyringEntry().value, user);

  // The next run reads it back before anything asks for it.
  store = open();
  EXPECT_EQ(store->getString("KUser"), user);

  // Logging out stores "": the keyring entry goes away.
  EXPECT_TRUE(set(store, "KUser", ""));
  EXPECT_EQ(store->getString("KUser"), "");
  EXPECT_EQ(keyringEntry().kind, SecretResult::Kind::NotFound);
  store = open();
  EXPECT_FALSE(store->getString("KUser").has_value());
}

TEST_F(KeyringTest, AnUnprotectedValueIsReadThenMovedIntoTheKeyring) {
  {
    QSettings plain(iniPath(), QSettings::IniFormat);
    plain.setValue("KUser", R"({"token":"legacy"})");
    plain.setValue("serialNumber", "1634000000000");
  }
  auto* store = open();
  EXPECT_EQ(store->getString("KUser"), R"({"token":"legacy"})");
  EXPECT_TRUE(fileText().contains("legacy"));  // moved on the next save, not before

  EXPECT_TRUE(set(store, "KUser", R"({"token":"refreshed"})"));
  EXPECT_FALSE(fileText().contains("KUser"));
  EXPECT_TRUE(fileText().contains("1634000000000"));  // other keys stay
  EXPECT_EQ(keyringEntry().value, R"({"token":"refreshed"})");
  store = open();
  EXPECT_EQ(store->getString("KUser"), R"({"token":"refreshed"})");
  EXPECT_TRUE(set(store, "KUser", ""));
}

// The keyring is asked at start only while a login may be there: after a logout (or a start
// that found none) it is not, so a logged-out run loads no keyring library and starts no
// keyring daemon or unlock prompt. A store from before this record still asks.
TEST_F(KeyringTest, AStartAsksTheKeyringOnlyWhileALoginMayBeThere) {
  const auto behindTheStoresBack = [&](const std::string& value) {
    std::optional<SecretResult> written;
    SecretStore::write(kService, "KUser", value, [&](const SecretResult& r) { written = r; });
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    ASSERT_EQ(written->kind, SecretResult::Kind::Ok) << written->error;
  };
  const auto recorded = [&] {
    return QSettings(iniPath(), QSettings::IniFormat).value("keyring/loginKept").toString();
  };

  // A login an older build kept: nothing recorded yet, so the keyring is asked.
  behindTheStoresBack(R"({"token":"older"})");
  auto* store = open();
  EXPECT_EQ(store->getString("KUser"), R"({"token":"older"})");
  EXPECT_EQ(recorded(), "true");

  // After a logout the next start does not ask: a value put there meanwhile is not read.
  EXPECT_TRUE(set(store, "KUser", ""));
  EXPECT_EQ(recorded(), "false");
  behindTheStoresBack(R"({"token":"stray"})");
  store = open();
  EXPECT_FALSE(store->getString("KUser").has_value());
  EXPECT_TRUE(store->keyringAvailable());

  // A login stored then is asked for again at the next start.
  const std::string user = R"({"token":"fresh","user_name":"ann"})";
  EXPECT_TRUE(set(store, "KUser", user));
  EXPECT_EQ(recorded(), "true");
  EXPECT_EQ(keyringEntry().value, user);
  EXPECT_FALSE(fileText().contains("fresh"));
  store = open();
  EXPECT_EQ(store->getString("KUser"), user);
  EXPECT_TRUE(set(store, "KUser", ""));
}

}  // namespace
}  // namespace polarune::app
