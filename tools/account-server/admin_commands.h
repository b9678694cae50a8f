// Administrative commands that work on the database file directly, with or without a
// running server: list users, grant or revoke the advanced permission, add a user.
#pragma once

#include <iosfwd>

#include "server_options.h"

namespace account {

// Runs options.command; returns the process exit code. Messages go to out and err.
int runAdminCommand(const ServerOptions& options, std::istream& in, std::ostream& out,
                    std::ostream& err);

}  // namespace account
