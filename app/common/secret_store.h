#pragma once
// The Secret Service (freedesktop keyring) through QtKeychain: one text per service and key.
// Jobs run one after another in the order they were started; callbacks run on the UI thread.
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
};

}  // namespace polarune::app
