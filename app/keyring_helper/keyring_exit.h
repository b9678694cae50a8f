#pragma once
// How polarune-keyring reports a job's outcome, shared by the helper and the app's
// SecretStore: its exit status, with the reason of a failure as one line on standard error.
namespace polarune::app::keyring_exit {

constexpr int kOk = 0;
constexpr int kNotFound = 1;
constexpr int kUnavailable = 2;  // no Secret Service, locked, refused, ...
constexpr int kUsage = 64;       // not started the way the app starts it

}  // namespace polarune::app::keyring_exit
