// The process table on a stand-in /proc folder (comm files and exe links), so every case of
// name matching, a vanished process and a reused process id can be laid out exactly; and once
// on the real /proc with a child of our own under a unique name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rules/process_table.h"

namespace polarune::app::rules {
namespace {

namespace fs = std::filesystem;

class FakeProc {
 public:
  FakeProc() : root_(fs::temp_directory_path() / ("rules-proc-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::create_directories(root_ / "self");  // not a process: ignored
  }
  ~FakeProc() { fs::remove_all(root_); }
  void add(int pid, const std::string& comm, const std::string& exe) {
    const fs::path dir = root_ / std::to_string(pid);
    fs::create_directories(dir);
    if (!comm.empty()) std::ofstream(dir / "comm") << comm << "\n";
    if (!exe.empty()) fs::create_symlink(exe, dir / "exe");
  }
  void remove(int pid) { fs::remove_all(root_ / std::to_string(pid)); }
  std::string path() const { return root_.string(); }

 private:
  fs::path root_;
};

TEST(ProcessTable, NamesMatchCommandOrExecutable) {
  struct Case {
    const char* comm;
    const char* exe;
    const char* wanted;
    bool match;
  };
  const Case cases[] = {
      {"steam", "/usr/bin/steam", "steam", true},
      {"steam", "", "steam", true},
      {"Main", "/opt/game/bin/game.x86_64", "game.x86_64", true},
      {"steam", "/usr/bin/steam", "stea", false},
      {"steam", "/usr/bin/steam", "Steam", false},
      {"Cyberpunk2077.e", "/usr/bin/wine64-preloader", "Cyberpunk2077.exe", true},
      {"Cyberpunk2077", "/usr/bin/wine64-preloader", "Cyberpunk2077.exe", false},
      {"short", "", "", false},
  };
  for (const Case& c : cases) {
    std::string exe = c.exe;
    exe = exe.substr(exe.rfind('/') == std::string::npos ? 0 : exe.rfind('/') + 1);
    EXPECT_EQ(namesMatch(c.comm, exe, c.wanted), c.match) << c.comm << " / " << c.wanted;
  }
}

TEST(ProcessTable, FindsStartsEndsAndSkipsWhatCannotBeRead) {
  FakeProc proc;
  proc.add(1, "systemd", "/usr/lib/systemd/systemd");
  proc.add(200, "Main", "/opt/blender/blender");
  proc.add(201, "", "");      // vanished between the listing and the read
  proc.add(300, "bash", "");  // another user's process: its exe cannot be read
  ProcessTable table(proc.path());
  EXPECT_EQ(table.running({"blender", "bash", "steam"}),
            (std::set<std::string>{"blender", "bash"}));
  EXPECT_EQ(table.processCount(), 3u);

  proc.add(400, "steam", "/usr/bin/steam");
  proc.remove(200);
  EXPECT_EQ(table.running({"blender", "bash", "steam"}), (std::set<std::string>{"bash", "steam"}));
  // Known processes are not read again on every scan.
  EXPECT_LT(table.namesReadLastScan(), 3u);
  // No names wanted: nothing is read.
  EXPECT_TRUE(table.running({}).empty());
  EXPECT_EQ(table.namesReadLastScan(), 0u);
}

TEST(ProcessTable, SeesAProgramReplacedWithinTheRotation) {
  FakeProc proc;
  proc.add(7, "wrapper", "/usr/bin/wrapper");
  ProcessTable table(proc.path());
  EXPECT_TRUE(table.running({"game"}).empty());
  // The same process id runs another program (exec): the comm file changes in place.
  std::ofstream(fs::path(proc.path()) / "7" / "comm") << "game\n";
  bool seen = false;
  for (unsigned i = 0; i < ProcessTable::kRefreshTicks && !seen; ++i) {
    seen = table.running({"game"}).count("game") > 0;
  }
  EXPECT_TRUE(seen);
}

TEST(ProcessTable, RealProcFindsAChildByItsUniqueName) {
  const fs::path dir = fs::temp_directory_path() / ("rules-exe-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string name = "rulesleep" + std::to_string(::getpid() % 100000);
  fs::copy_file("/bin/sleep", dir / name, fs::copy_options::overwrite_existing);
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string path = (dir / name).string();
    ::execl(path.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  ProcessTable table;
  bool seen = false;
  for (int i = 0; i < 50 && !seen; ++i) {
    seen = table.running({name}).count(name) > 0;
    if (!seen) ::usleep(20'000);
  }
  EXPECT_TRUE(seen);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(table.running({name}).count(name), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace polarune::app::rules
