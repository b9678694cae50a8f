// Starts the real polarune executable headless, in a copy of its installed layout with a
// stand-in app module as data/app.so.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"

namespace fs = std::filesystem;
using polarune::testing::ChildProcess;

namespace {

// A temporary folder laid out like the build tree: the executable (a copy, so that it
// looks for data/ here), the shared libraries beside it, and data/app.so.
class RunnerLayout {
 public:
  enum class Module { TestApp, Missing, NotALibrary, NoEntryPoint };

  explicit RunnerLayout(Module module) {
    root_ = fs::temp_directory_path() /
            ("polarune-runner-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "runtime");
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    const fs::path build = fs::path(POLARUNE_EXE).parent_path();
    fs::copy_file(POLARUNE_EXE, root_ / "polarune");
    for (const auto& entry : fs::directory_iterator(build)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos)
        fs::create_symlink(entry.path(), root_ / name);
    }
    const fs::path app = root_ / "data" / "app.so";
    switch (module) {
      case Module::TestApp:
        fs::create_symlink(TEST_APP_MODULE, app);
        break;
      case Module::Missing:
        break;
      case Module::NotALibrary:
        std::ofstream(app) << "not a shared object\n";
        break;
      case Module::NoEntryPoint:
        fs::create_symlink(build / "libpolarune_engine.so", app);
        break;
    }
  }
  ~RunnerLayout() { fs::remove_all(root_); }

  std::string executable() const { return (root_ / "polarune").string(); }
  std::string module() const { return (root_ / "data" / "app.so").string(); }
  // The environment of one run: offscreen, a runtime folder of its own, and the simulated
  // world, which keeps the plug-in away from any real radio or sensor.
  std::map<std::string, std::string> env(std::map<std::string, std::string> extra = {}) const {
    extra.emplace("QT_QPA_PLATFORM", "offscreen");
    extra.emplace("XDG_RUNTIME_DIR", (root_ / "runtime").string());
    // A settings folder of its own: one polarune runs per folder.
    extra.emplace("XDG_CONFIG_HOME", (root_ / "config").string());
    extra.emplace("POLARUNE_SIM_WORLD", "demo");
    return extra;
  }

 private:
  static inline int counter_ = 0;
  fs::path root_;
};

TEST(RunnerTest, ArgumentsReachTheAppWithoutTheProgramName) {
  RunnerLayout layout(RunnerLayout::Module::TestApp);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"one", "two words", "\xe4\xb8\xad\xe6\x96\x87", ""},
       {"one", "two words", "\xe4\xb8\xad\xe6\x96\x87", ""}},
      {{"bad\xff", "ok"}, {"", "ok"}},  // not UTF-8: empty, position kept
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.push_back("--close-when-ready");
    ChildProcess child(layout.executable(), args, layout.env());
    EXPECT_EQ(child.wait(), 0) << child.err();
    std::string expected = "args " + std::to_string(args.size()) + "\n";
    for (const auto& a : c.expected) expected += "arg [" + a + "]\n";
    expected += "arg [--close-when-ready]\n";
    // The plug-in may print lines of its own; the app's lines come in one block.
    EXPECT_NE(("\n" + child.out()).find("\n" + expected), std::string::npos) << child.out();
    EXPECT_NE(child.out().find("\nteardown\n"), std::string::npos) << child.out();
  }
}

TEST(RunnerTest, TerminationSignalsCloseTheWindowAndExitZero) {
  RunnerLayout layout(RunnerLayout::Module::TestApp);
  for (int sig : {SIGTERM, SIGINT}) {
    ChildProcess child(layout.executable(), {}, layout.env());
    ASSERT_TRUE(child.waitForLine("ready")) << child.out() << child.err();
    child.signal(sig);
    EXPECT_EQ(child.wait(), 0) << "signal " << sig << "\n" << child.err();
    EXPECT_NE(child.out().find("\nteardown\n"), std::string::npos) << child.out();
  }
}

// --help and --version answer before any window, engine or app exists (no display needed).
TEST(RunnerTest, HelpAndVersionPrintAndExitZero) {
  RunnerLayout layout(RunnerLayout::Module::TestApp);
  struct Case {
    std::string arg;
    std::string text;
  };
  for (const Case& c : {Case{"--help", "Usage: polarune [--background]"},
                        Case{"--version", "polarune " POLARUNE_VERSION "\n"}}) {
    ChildProcess child(layout.executable(), {c.arg},
                       layout.env({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":none"}}));
    EXPECT_EQ(child.wait(), 0) << c.arg << child.err();
    EXPECT_NE(child.out().find(c.text), std::string::npos) << child.out();
    EXPECT_EQ(child.out().find("ready"), std::string::npos) << child.out();
  }
}

TEST(RunnerTest, WindowIsScaledUntitledAndTheViewFillsItWithFocus) {
  RunnerLayout layout(RunnerLayout::Module::TestApp);
  struct Case {
    std::string scale;
    std::string dpr;
  };
  for (const Case& c : {Case{"1", "1.000000"}, Case{"1.5", "1.500000"}, Case{"1.25", "1.250000"}}) {
    ChildProcess child(layout.executable(), {"--close-when-ready"},
                       layout.env({{"QT_SCALE_FACTOR", c.scale}}));
    EXPECT_EQ(child.wait(), 0) << child.err();
    // Logical geometry; Qt multiplies it by the scale for the physical window
    // (1.5: 1260 x 1080 at 15,15).
    EXPECT_NE(child.out().find("\nwindow 10,10 840x720 dpr=" + c.dpr + " title=[]\n"),
              std::string::npos)
        << child.out();
    EXPECT_NE(child.out().find("\nview 0,0 840x720 focus=yes\n"), std::string::npos) << child.out();
  }
}

TEST(RunnerTest, FontChangesReachTheApp) {
  RunnerLayout layout(RunnerLayout::Module::TestApp);
  ChildProcess child(layout.executable(), {"--change-font"}, layout.env());
  EXPECT_TRUE(child.waitForLine("system fontsChanged")) << child.out() << child.err();
  child.signal(SIGTERM);
  EXPECT_EQ(child.wait(), 0);
}

TEST(RunnerTest, AppModuleThatCannotStartGivesOneLineAndExitOne) {
  struct Case {
    RunnerLayout::Module module;
    std::vector<std::string> args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {RunnerLayout::Module::Missing, {}, "No such file"},
      {RunnerLayout::Module::NotALibrary, {}, "cannot load the app module"},
      {RunnerLayout::Module::NoEntryPoint, {}, "PolaruneAppMain"},
      {RunnerLayout::Module::TestApp, {"--fail-start"}, "returned 3"},
  };
  for (const auto& c : cases) {
    RunnerLayout layout(c.module);
    ChildProcess child(layout.executable(), c.args, layout.env());
    EXPECT_EQ(child.wait(), 1) << c.reason;
    const std::string& err = child.err();
    SCOPED_TRACE(err);
    // One line of its own; Qt may add warnings of its own around it.
    const auto first = err.find("polarune: ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(err.find("polarune: ", first + 1), std::string::npos);
    const std::string line = err.substr(first, err.find('\n', first) - first);
    EXPECT_NE(line.find(layout.module()), std::string::npos);
    EXPECT_NE(line.find(c.reason), std::string::npos);
  }
}

}  // namespace
