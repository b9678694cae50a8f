#pragma once
// The key-value preference store: text values under text keys, kept across runs.
//
// File: QSettings in INI format at $XDG_CONFIG_HOME/polarune/polarune.ini (by default
// ~/.config/polarune/polarune.ini). Setting XDG_CONFIG_HOME gives a separate profile (make run
// and the tests do). Every write is flushed with sync(); QSettings writes through a temporary
// file and a rename, so a crash never leaves a half-written file.
//
// "KUser" carries the login token and is never written to that file. It lives in the Secret
// Service (through QtKeychain, in a helper program: common/secret_store.h), service
// "polarune", key "KUser". A value still found in the plain file (written by an older build)
// is read, moved into the keyring by the next save of "KUser" and removed from the file. When
// no Secret Service is reachable the user is kept for this run only and nothing is stored in
// the clear. The plain key "keyring/loginKept" records whether the keyring held a login when
// last seen; while it says "false" a start does not ask the keyring at all (it is asked when a
// login is next stored).
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace polarune::app {

struct StorageOptions {
  std::string iniPath;  // "" = the per-user location above
  bool useKeyring = true;
  std::string keyringService = "polarune";
};

class PreferenceStore {
 public:
  explicit PreferenceStore(const StorageOptions& options);
  ~PreferenceStore();

  // Reads the protected values (the keyring is asynchronous), then calls done.
  void open(std::function<void()> done);

  // At once; nullopt when the key is absent.
  std::optional<std::string> getString(const std::string& key) const;
  // `done(stored)` runs once the value is on disk or in the keyring (for plain keys before
  // setString returns). stored is false when the store could not keep it.
  void setString(const std::string& key, const std::string& value,
                 std::function<void(bool stored)> done = {});

  // Whether the settings file could be read. A file that is not text QSettings could have
  // written, or that QSettings cannot parse, is moved aside at opening
  // ("polarune.ini.broken-<UTC time>", one line and a start-up notice) and a fresh one started.
  bool readable() const;
  // Copies the file as it is now beside it ("<file>.broken-<UTC time>"); its path, or "" when
  // no copy could be made. For a record inside it that cannot be read.
  std::string keepCopyAside() const;
  // Whether the keyring answered at open (true too when it was not asked, having held no
  // login when last seen).
  bool keyringAvailable() const { return keyringAvailable_; }
  std::string fileName() const;

  static bool isProtectedKey(const std::string& key) { return key == "KUser"; }

 private:
  // `path` moved (or copied) to "<path>.broken-<UTC time>"; the new path or "".
  static std::string keepAside(const std::string& path, bool move);
  void setProtected(const std::string& key, const std::string& value,
                    std::function<void(bool)> done);
  bool removePlain(const std::string& key);
  void recordLoginKept(bool kept);

  StorageOptions options_;
  std::unique_ptr<QSettings> settings_;
  std::optional<std::string> protectedValue_;  // "KUser" as held for this run
  bool keyringAvailable_ = false;
  bool loggedNoKeyring_ = false;
};

class StorageManager {
 public:
  // Opens the store (the per-user file, or `options`) and holds it; done when open.
  static void init(std::function<void()> done, const StorageOptions& options = {});
  // The open store; nullptr before init.
  static PreferenceStore* sharedPreferences();
  // Drops the held store (tests reopen with other options).
  static void close();
};

}  // namespace polarune::app
