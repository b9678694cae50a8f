// Registration through the C handle and teardown when the engine shuts down.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "polarune/engine/headless_engine.h"

namespace polarune::engine {
namespace {

// Follows plugins from registration through a C handle to the teardown that comes with the end of
// a HeadlessEngine. Counted plugins report their deletion through raw pointers into the test's own
// variables, so those are declared outside the engine's scope and judged after it closes. The
// other tests cover a bare destruction handler and null handles.
struct Counted : Plugin {
  Counted(std::vector<std::string>* log, std::string name, std::thread::id* thread)
      : log(log), name(std::move(name)), thread(thread) {}
  ~Counted() override {
    log->push_back(name);
    *thread = std::this_thread::get_id();
  }
  std::vector<std::string>* log;
  std::string name;
  std::thread::id* thread;
};

TEST(RegistrarTest, EngineShutDownDeletesEachPluginOnceOnThePlatformThread) {
  std::vector<std::string> deleted;
  std::thread::id teardownThread;
  std::thread::id platformThread;
  {
    HeadlessEngine engine;
    // Records the platform thread's id for the comparison made once the engine is gone.
    engine.platformTaskRunner()->post([&] { platformThread = std::this_thread::get_id(); });
    PolarunePluginRegistrarRef a = engine.registrarFor("Thermlink");
    PolarunePluginRegistrarRef b = engine.registrarFor("Other");
    ASSERT_NE(a, b);
    EXPECT_EQ(engine.registrarFor("Thermlink"), a);

    auto& manager = PluginRegistrarManager::instance();
    PluginRegistrar* wrapper = manager.registrarFor(a);
    EXPECT_EQ(manager.registrarFor(a), wrapper);  // one wrapper per handle
    EXPECT_EQ(wrapper->messenger(), PolarunePluginRegistrarGetMessenger(a));
    EXPECT_EQ(wrapper->platformTaskRunner(), engine.platformTaskRunner());
    wrapper->addPlugin(std::make_unique<Counted>(&deleted, "first", &teardownThread));
    wrapper->addPlugin(std::make_unique<Counted>(&deleted, "second", &teardownThread));
    manager.registrarFor(b)->addPlugin(
        std::make_unique<Counted>(&deleted, "other", &teardownThread));
    engine.drainPlatformThread();
    EXPECT_TRUE(deleted.empty());
  }
  // Sorted because the order of deletion is not part of the check; a plugin deleted twice would
  // still show as an extra name.
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<std::string>{"first", "other", "second"}));
  EXPECT_EQ(teardownThread, platformThread);
}

TEST(RegistrarTest, PlainDestructionHandlerRunsOnce) {
  // Static so that the lambda can reach it without a capture, which it needs to convert to a plain
  // C function pointer. The reset below keeps repeated runs in one process independent.
  static std::atomic<int> calls{0};
  calls = 0;
  {
    HeadlessEngine engine;
    PolarunePluginRegistrarRef handle = engine.registrarFor("Plain");
    PolarunePluginRegistrarSetDestructionHandler(handle,
                                                 [](PolarunePluginRegistrarRef) { ++calls; });
  }
  EXPECT_EQ(calls, 1);
}

TEST(RegistrarTest, NullHandleIsRefused) {
  EXPECT_EQ(PolarunePluginRegistrarGetMessenger(nullptr), nullptr);
  EXPECT_EQ(PolarunePluginRegistrarGetPlatformTaskRunner(nullptr), nullptr);
  EXPECT_EQ(PluginRegistrarManager::instance().registrarFor(nullptr), nullptr);
}

}  // namespace
}  // namespace polarune::engine
