#pragma once
// The Secret Service (freedesktop keyring): one text per service and key. Jobs run one after
// another in the order they were started; callbacks run on the UI thread.
//
// Each job is done by a short-lived helper program, polarune-keyring (app/keyring_helper),
// through QtKeychain. Asking the keyring in process would load libsecret, GIO and GObject,
// and start their D-Bus thread, for the rest of a run that reads the keyring once at start
// and writes it at a login or logout. The helper takes the operation, the service and the key
// as arguments, a value to store on its standard input, and gives a value read on its
// standard output: a secret never appears in a command line or in a file.
#include <functional>
#include <string>

namespace polarune::app {

struct SecretResult {
  enum class Kind { Ok, NotFound, Unavailable };
  Kind kind = Kind::Unavailable;
  std::string value;  // Ok reads only
  std::string error;  // Unavailable: why
};

class SecretStore {
 public:
  using Callback = std::function<void(const SecretResult&)>;
  static void read(const std::string& service, const std::string& key, Callback done);
  static void write(const std::string& service, const std::string& key, const std::string& value,
                    Callback done);
  // Deleting an entry that does not exist counts as Ok.
  static void remove(const std::string& service, const std::string& key, Callback done);

  // The helper program. By default polarune-keyring in the folder of the file this code was
  // loaded from (data/, beside app.so); never looked up on PATH. Tests point at the build's.
  static void setHelperPath(std::string path);
  static std::string helperPath();
};

}  // namespace polarune::app
