// Files polarune cannot use as they are: a damaged settings file or settings record, and a
// history file that is another program's or a newer polarune's. Each is kept as it was,
// byte for byte (beside it, or left in place), and one line says what happened.
#include "program_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include <unistd.h>

namespace polarune::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kIni = "config/polarune/polarune.ini";
const std::string kHistory = "state/polarune/history.sqlite";

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Bytes no program would write as text: NULs, control characters, broken UTF-8.
std::string randomBytes() {
  std::mt19937 gen(28);
  std::string s(4096, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

// A SQLite file made by `sql`, as bytes.
std::string database(const std::string& sql) {
  const fs::path file =
      fs::temp_directory_path() / ("polarune-damaged-" + std::to_string(getpid()));
  fs::remove(file);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  const std::string bytes = bytesOf(file);
  fs::remove(file);
  return bytes;
}

// The one file beside `file` whose name starts with its name and `suffix`.
std::optional<fs::path> keptBeside(const fs::path& file, const std::string& suffix) {
  std::optional<fs::path> found;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().rfind(file.filename().string() + suffix, 0) == 0) {
      EXPECT_FALSE(found) << "two kept files";
      found = entry.path();
    }
  }
  return found;
}

TEST(DamagedFiles, KeptAsTheyWereAndSaidInOneLine) {
  const std::string validConfig = R"({"blueAutoConnect":false,"langCode":"zh"})";
  struct Case {
    const char* name;
    std::string file;   // the file of the profile that is damaged
    std::string bytes;  // what it holds
    std::string says;   // in the one line
    std::string kept;   // the suffix of the copy beside it, or "" when left in place
  };
  const std::vector<Case> cases = {
      {"settings record that is not JSON", kIni,
       "[General]\nKConfig=not json {\nKServerUrl=http://127.0.0.1:9\n",
       "KConfig is not a settings object; defaults used, the file as it was is kept as ",
       ".broken-"},
      {"settings file of random bytes", kIni, randomBytes(), " is damaged; kept as ", ".broken-"},
      {"history of another program", kHistory,
       database("CREATE TABLE photos (id INTEGER PRIMARY KEY, name TEXT);"
                "INSERT INTO photos (name) VALUES ('beach');"),
       "is not a polarune history (tables: photos); moved aside to ", ".foreign-"},
      {"history of a newer polarune", kHistory,
       database("CREATE TABLE samples (t INTEGER PRIMARY KEY, cpu REAL, connected INTEGER);"
                "CREATE TABLE events (id INTEGER PRIMARY KEY, t INTEGER, kind TEXT, text TEXT);"
                "PRAGMA user_version = 9;"),
       "is from a newer polarune (history version 9, this one reads 1); left untouched, no "
       "history this run",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramExtras extras;
    extras.files[c.file] = c.bytes;
    ProgramRun run(R"({"cpuTemperature": 45})", validConfig, extras);
    const auto said = [&](const std::vector<std::string>& lines) {
      return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(c.says) != std::string::npos;
      });
    };
    ASSERT_TRUE(run.waitUntil([&](const auto& l) { return said(l) > 0; }, 60s)) << run.errors();
    // A few ticks on: the program runs, and said it once.
    const auto end = std::chrono::steady_clock::now() + 3s;
    run.waitUntil([&](const auto&) { return std::chrono::steady_clock::now() >= end; }, 10s);
    ASSERT_EQ(run.stop(), 0) << run.errors();
    EXPECT_EQ(said(run.lines()), 1);
    const fs::path root = run.stateDir().parent_path();
    if (c.kept.empty()) {
      EXPECT_TRUE(bytesOf(root / c.file) == c.bytes) << "changed in place";
    } else {
      const auto kept = keptBeside(root / c.file, c.kept);
      ASSERT_TRUE(kept);
      EXPECT_TRUE(bytesOf(*kept) == c.bytes) << "not kept byte for byte: " << *kept;
      // A fresh file took its place and is usable.
      EXPECT_TRUE(fs::exists(root / c.file));
    }
  }
}

}  // namespace
}  // namespace polarune::testing
