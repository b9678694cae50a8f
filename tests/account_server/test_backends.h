// The two storage backends every server test runs against: a SQLite file and a database
// on the test program's own PostgreSQL server.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

enum class Backend { Sqlite, Postgres };

// For INSTANTIATE_TEST_SUITE_P: both backends, named in the test names.
std::vector<Backend> allBackends();
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// True when the backend can run here; otherwise the reason, and whether the test should be
// skipped (the database is not installed) rather than fail (it is but did not start).
bool backendAvailable(Backend backend, std::string& reason, bool& skip);

// A new, empty database for the backend: a file in `folder` or a postgresql:// URI.
std::string freshDatabase(Backend backend, const std::filesystem::path& folder);

// A fresh temporary folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Skips the running test when its backend is not installed here, or fails it when the
// backend is installed but cannot run, saying why.
#define SKIP_UNLESS_BACKEND(backend)                  \
  do {                                                \
    std::string whyNot_;                              \
    bool skip_ = false;                               \
    if (!backendAvailable(backend, whyNot_, skip_)) { \
      if (skip_) GTEST_SKIP() << whyNot_;             \
      FAIL() << whyNot_;                              \
    }                                                 \
  } while (0)
