/*
 * Dispatches one administrative command to a helper that works on a Database opened for that call,
 * and turns the outcome into an exit code. The helpers share a convention: 0 for done, 1 when the
 * stored users rule the request out, 2 when the command line or input is unusable. Results go to
 * out and complaints to err, so a listing can be piped on its own.
 */
#include "admin_commands.h"

#include <istream>
#include <ostream>
#include <string>

#include "credentials.h"
#include "database.h"

namespace account {

namespace {

int listUsers(Database& db, std::ostream& out) {
  out << "id\tuser_name\tphone\temail\tcontrol\tcreate_time\n";
  for (const auto& u : db.listUsers()) {
    out << u.id << '\t' << u.userName << '\t' << u.phone << '\t' << u.email << '\t' << u.control
        << '\t' << u.createTime << '\n';
  }
  return 0;
}

// Serves both grant and revoke: any command other than "grant" sets the level to 0, so the caller
// must pass only those two.
int setControl(Database& db, const ServerOptions& o, std::ostream& out, std::ostream& err) {
  if (o.commandArgs.size() != 1) {
    err << o.command << " needs one user name, phone number or e-mail\n";
    return 2;
  }
  const auto user = db.findByIdentifier(o.commandArgs[0]);
  if (!user) {
    err << "no user " << o.commandArgs[0] << '\n';
    return 1;
  }
  const bool grant = o.command == "grant";
  db.setControl(user->id, grant ? 1 : 0);
  out << (grant ? "granted" : "revoked") << " advanced permission for user " << user->id << " ("
      << o.commandArgs[0] << ")\n";
  return 0;
}

int addUser(Database& db, const ServerOptions& o, std::istream& in, std::ostream& out,
            std::ostream& err) {
  if (o.commandArgs.size() != 1) {
    err << "add-user needs one user name\n";
    return 2;
  }
  // The password comes on standard input so it never shows in the process list.
  std::string password;
  std::getline(in, password);
  // getline drops the newline but keeps the carriage return of a CRLF line, which would otherwise
  // become part of the hashed password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) {
    err << "add-user reads a non-empty password from standard input\n";
    return 2;
  }
  NewUser u{o.commandArgs[0], o.phone, o.email, hashPassword(password)};
  const auto id = db.insertUser(u);
  if (!id) {
    err << "the user name, phone number or e-mail is already registered\n";
    return 1;
  }
  out << "added user " << *id << " (" << u.userName << ")\n";
  return 0;
}

}  // namespace

int runAdminCommand(const ServerOptions& o, std::istream& in, std::ostream& out,
                    std::ostream& err) {
  // Opening the database also applies pending schema migrations, and this happens before the
  // command name is checked.
  Database db(o.db);
  if (o.command == "list-users") return listUsers(db, out);
  if (o.command == "grant" || o.command == "revoke") return setControl(db, o, out, err);
  if (o.command == "add-user") return addUser(db, o, in, out, err);
  err << "unknown command " << o.command << '\n';
  return 2;
}

}  // namespace account
