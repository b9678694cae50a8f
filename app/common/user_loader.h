#pragma once
// The logged-in user's record across runs: restored from "KUser" at start-up and refreshed
// from the account server. Util::loadUserInfo (declared in util.h) is defined here too.
#include <optional>

#include <nlohmann/json.hpp>

namespace polarune::app {

// Start-up: restores Global.user from "KUser" and sends a refresh ("/m/api/user_info")
// without waiting for it. An empty or absent value means logged out and sends nothing; a
// value that is not a user record is cleared (stored as "") and treated as logged out.
void loadUser();

// A user record from the server (login or refresh) becomes the logged-in user: read with
// User::fromJson, made Global.user, stored under "KUser", then LoginOrLogoutEvent is fired.
// Returns false, changing nothing, when the data is not a readable user object.
bool acceptServerUser(const std::optional<nlohmann::ordered_json>& data);

// Writes Global.user (or "" when none) under "KUser".
void saveUser();

}  // namespace polarune::app
