#pragma once
// A fresh app for one test: the process-wide state every test starts from, and a preference
// store of its own in a temporary folder (no keyring), so no test sees another's settings or
// the developer's. Held for the test's length; its end closes the store and clears the state
// again, so nothing a test left behind reaches the next one.
#include <string>

#include <QTemporaryDir>

namespace polarune::test {

class Sandbox {
 public:
  // Resets Global (default records and tables), empties the translation tables, puts the
  // account client's timeout and end hook back to their defaults, and opens the store at
  // "polarune.ini" in the folder. Makes the Qt application object when there is none.
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Whether the folder was made and the store opened.
  bool ready() const { return ready_; }
  // A file of that name in the test's folder.
  std::string path(const std::string& name) const;

 private:
  QTemporaryDir dir_;
  bool ready_ = false;
};

}  // namespace polarune::test
