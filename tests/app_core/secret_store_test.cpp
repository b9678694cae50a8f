// The app's side of the keyring helper, against a stand-in helper (a shell script that does
// what the test tells it and records how it was run): how each way a helper can end reaches
// the caller, that a value travels on the pipes and never on a command line, and that jobs
// run one at a time in order. The real helper against a real keyring: keyring_test.cpp.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "common/helper_process.h"
#include "common/secret_store.h"
#include "process_gone.h"
#include "qt_app.h"

namespace polarune::app {
namespace {

// Each run appends its arguments to `calls` (one line) and its input to `input`, fails when
// another run is under way, then does what `behaviour` says: "exit N", "print TEXT" (exit 0),
// "say TEXT" (TEXT on standard error, exit 2), or "crash".
constexpr const char* kStandIn = R"(#!/bin/sh
dir=$(dirname "$0")
mkdir "$dir/running" 2>/dev/null || { echo "two helpers at once" >&2; exit 2; }
echo "$*" >> "$dir/calls"
cat >> "$dir/input"
sleep 0.05
rmdir "$dir/running"
read -r what text < "$dir/behaviour"
case "$what" in
  exit) exit "$text" ;;
  print) printf '%s\n' "$text"; exit 0 ;;
  say) echo "$text" >&2; exit 2 ;;
  crash) kill -SEGV $$ ;;
esac
exit 70
)";

class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    const QString helper = dir.filePath("helper");
    QFile f(helper);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kStandIn);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SecretStore::setHelperPath(helper.toStdString());
  }
  void TearDown() override { SecretStore::setHelperPath(POLARUNE_KEYRING_HELPER); }

  void behave(const QByteArray& what) {
    QFile f(dir.filePath("behaviour"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(what + '\n');
  }
  QByteArray recorded(const char* name) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }

  QTemporaryDir dir;
};

TEST_F(SecretStoreTest, EachWayTheHelperEndsReachesTheCaller) {
  using K = SecretResult::Kind;
  struct Case {
    const char* behaviour;
    const char* op;
    K kind;
    std::string value;
    std::string errorPart;
  };
  const Case cases[] = {
      {"print {\"token\":\"密钥 1\"}", "read", K::Ok, "{\"token\":\"密钥 1\"}\n", ""},
      {"exit 1", "read", K::NotFound, "", ""},
      {"exit 1", "remove", K::Ok, "", ""},  // nothing there to delete is fine
      {"exit 0", "write", K::Ok, "", ""},
      {"say The collection is locked", "write", K::Unavailable, "", "The collection is locked"},
      {"crash", "read", K::Unavailable, "", "ended without an answer"},
      {"exit 7", "read", K::Unavailable, "", "exit status 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " / " + c.behaviour);
    behave(c.behaviour);
    std::optional<SecretResult> r;
    const auto done = [&](const SecretResult& result) { r = result; };
    const std::string op = c.op;
    if (op == "read") SecretStore::read("svc", "KUser", done);
    if (op == "write") SecretStore::write("svc", "KUser", "x", done);
    if (op == "remove") SecretStore::remove("svc", "KUser", done);
    ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
    EXPECT_EQ(r->kind, c.kind) << r->error;
    EXPECT_EQ(r->value, c.value);
    EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << r->error;
  }

  // No helper at all: the keyring is unavailable, and the line says why.
  SecretStore::setHelperPath(dir.filePath("missing").toStdString());
  std::optional<SecretResult> r;
  SecretStore::read("svc", "KUser", [&](const SecretResult& result) { r = result; });
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  EXPECT_EQ(r->kind, SecretResult::Kind::Unavailable);
  EXPECT_NE(r->error.find("cannot start"), std::string::npos) << r->error;
}

TEST_F(SecretStoreTest, AValueTravelsOnThePipeAndNeverOnTheCommandLine) {
  behave("exit 0");
  std::optional<SecretResult> r;
  SecretStore::write("polarune", "KUser", R"({"token":"s3cret"})",
                     [&](const SecretResult& result) { r = result; });
  ASSERT_TRUE(waitFor([&] { return r.has_value(); }));
  EXPECT_EQ(recorded("calls"), "write polarune KUser\n");
  EXPECT_EQ(recorded("input"), R"({"token":"s3cret"})");
}

// One helper at a time and in order, also when a callback starts the next job: a read after a
// write must see what was written, and two keyring jobs at once could each undo the other.
TEST_F(SecretStoreTest, JobsRunOneAtATimeInTheOrderTheyCame) {
  behave("exit 0");
  std::vector<std::string> finished;
  const auto note = [&](const char* name) {
    return [&finished, name](const SecretResult& r) {
      finished.push_back(name + std::string(r.kind == SecretResult::Kind::Ok ? "" : " failed"));
    };
  };
  SecretStore::write("svc", "a", "1", [&](const SecretResult& r) {
    note("write a")(r);
    SecretStore::read("svc", "c", note("read c"));  // from inside a callback
  });
  SecretStore::remove("svc", "b", note("remove b"));
  ASSERT_TRUE(waitFor([&] { return finished.size() == 3; }));
  EXPECT_EQ(finished, (std::vector<std::string>{"write a", "remove b", "read c"}));
  EXPECT_EQ(recorded("calls"), "write svc a\nremove svc b\nread svc c\n");
}

// The real helper, on a session bus that takes its connection and never answers, waits for
// good; once the program that started it has gone, it must go too rather than stay for the
// rest of the session (each one left behind holds some 15 MB).
TEST(KeyringHelperTest, GoesWhenTheProgramThatStartedItGoes) {
  test::qtApp();
  QTemporaryDir dir;
  const std::string bus = dir.filePath("bus").toStdString();
  const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, bus.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 4), 0);  // connections wait in the backlog, unanswered

  // A stand-in for the program: starts the helper, says its pid, and ends.
  std::optional<HelperOutcome> parent;
  runHelper("/bin/sh",
            {"-c",
             "DBUS_SESSION_BUS_ADDRESS=unix:path=$1 \"$0\" read svc KUser "
             "</dev/null >/dev/null 2>&1 & echo $!; sleep 0.3",
             POLARUNE_KEYRING_HELPER, bus},
            {}, [&](const HelperOutcome& o) { parent = o; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!parent && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_TRUE(parent.has_value());
  const pid_t helper = parent->out.trimmed().toInt();
  ASSERT_GT(helper, 0);

  while (!testing::processGone(helper) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool wentWithIt = testing::processGone(helper);
  if (!wentWithIt) ::kill(helper, SIGKILL);
  ::close(silent);
  EXPECT_TRUE(wentWithIt) << "the helper is still waiting on a bus that never answers";
}

}  // namespace
}  // namespace polarune::app
