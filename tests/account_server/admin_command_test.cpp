// The administrative commands, run as the real executable on the running server's database,
// a SQLite file or a PostgreSQL database.
#include <gtest/gtest.h>

#include "server_process.h"

namespace {

// Asks the running server, not the database, so the checks see what a client sees after a command.
// A reply without an integer there makes get throw, which fails the test.
int control(ServerProcess& server, const std::string& token) {
  auto r = server.post("/m/api/user_info", withCommonFields({}), token);
  return r.body["data"]["control"].get<int>();
}

class AdminCommand : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { SKIP_UNLESS_BACKEND(GetParam()); }
};

TEST_P(AdminCommand, GrantAndRevokeChangeControlInUserInfo) {
  ServerProcess server(GetParam());
  const std::string token =
      server.registerAndLogin("lena", "lena@example.com", "13800000010", "pw");
  const std::string db = server.database();
  ASSERT_EQ(control(server, token), 0);

  // Any of the three identifiers names the user.
  EXPECT_EQ(runServerCommand({"--db", db, "grant", "13800000010"}).exitCode, 0);
  // The token dates from before the grant, so the change has to take effect without a new login.
  EXPECT_EQ(control(server, token), 1);
  EXPECT_EQ(runServerCommand({"--db", db, "revoke", "lena@example.com"}).exitCode, 0);
  EXPECT_EQ(control(server, token), 0);
  EXPECT_EQ(runServerCommand({"--db", db, "grant", "lena"}).exitCode, 0);
  EXPECT_EQ(control(server, token), 1);

  EXPECT_NE(runServerCommand({"--db", db, "grant", "nobody"}).exitCode, 0);
  auto list = runServerCommand({"--db", db, "list-users"});
  EXPECT_EQ(list.exitCode, 0);
  // The columns are separated by tabs: name, phone, e-mail, then control, which is 1 after the
  // last grant.
  EXPECT_NE(list.out.find("lena\t13800000010\tlena@example.com\t1\t"), std::string::npos)
      << list.out;
}

// The line break ends the password and is not part of it: the login below succeeds with demo1234
// alone.
TEST_P(AdminCommand, AddUserReadsThePasswordFromStandardInput) {
  ServerProcess server(GetParam());
  const std::string db = server.database();
  auto added = runServerCommand({"--db", db, "add-user", "demo", "--email", "demo@example.com"},
                                "demo1234\n");
  ASSERT_EQ(added.exitCode, 0);
  // The command must not echo the password on its output.
  EXPECT_EQ(added.out.find("demo1234"), std::string::npos);

  auto login =
      server.post("/m/api/login",
                  withCommonFields({{"username", "demo@example.com"}, {"password", "demo1234"}}));
  EXPECT_EQ(login.body.value("code", -1), 0) << login.body;
  // The same name again is refused.
  EXPECT_NE(runServerCommand({"--db", db, "add-user", "demo"}, "other\n").exitCode, 0);
  // A line with nothing before the break is an empty password, which is refused although the name
  // is free.
  EXPECT_NE(runServerCommand({"--db", db, "add-user", "empty"}, "\n").exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, AdminCommand, ::testing::ValuesIn(allBackends()), backendName);

}  // namespace
