#include "polarune/engine/engine.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>
#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "polarune/engine/codec.h"
#include "polarune/engine/engine_core.h"

namespace polarune::engine {
namespace {

using AppMain = int (*)(const AppContext*);

// dlerror() usually starts with the file name; the line names it once, in front.
std::string loadError(const std::string& module, const char* reason) {
  std::string why = reason ? reason : "unknown error";
  if (why.rfind(module + ": ", 0) == 0) why.erase(0, module.size() + 2);
  return "cannot load the app module " + module + ": " + why;
}

// Lives on the Qt main thread: tasks posted to it from any thread run there, one per queued
// call, in the order posted, and deleting it discards whatever is still queued. It also
// watches the application for font changes, which Qt announces to the application object
// and top-level windows only.
//
// The tasks wait in a queue of ours under a std::mutex, and the queued call that runs them
// carries no data: every hand-over between threads goes through a lock that race checkers
// see. (A closure handed to Qt's own queue crosses threads under Qt's internal locks, which
// an uninstrumented Qt hides from ThreadSanitizer.)
class UiContext final : public QObject {
  Q_OBJECT

 public:
  explicit UiContext(Engine* engine) : engine_(engine) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }

  ~UiContext() override {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      dropped.swap(tasks_);
    }
    // Destroyed here, outside the lock: a task's destructor may post again, and is dropped.
  }

  // Any thread.
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      tasks_.push_back(std::move(task));
    }
    static const QMetaMethod runOne =
        staticMetaObject.method(staticMetaObject.indexOfMethod("runOne()"));
    runOne.invoke(this, Qt::QueuedConnection);
  }

  Q_INVOKABLE void runOne() {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
      engine_->reloadSystemFonts();
    return false;
  }

 private:
  Engine* engine_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool closed_ = false;
};

}  // namespace

struct Engine::Impl {
  std::unique_ptr<UiContext> uiContext;
  std::unique_ptr<EngineCore> core;
  std::string modulePath;
  AppMain appMain = nullptr;
  AppContext context{};
  bool started = false;
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {
  impl_->uiContext = std::make_unique<UiContext>(this);
  UiContext* target = impl_->uiContext.get();
  impl_->core = std::make_unique<EngineCore>(
      [target](std::function<void()> task) { target->post(std::move(task)); });
}

Engine::~Engine() {
  impl_->core->shutdown();
  impl_->uiContext.reset();
}

std::unique_ptr<Engine> Engine::create(const EngineProject& project, std::string* error) {
  const std::string base = QCoreApplication::applicationDirPath().toStdString();
  const std::string module = EngineProject::resolve(project.appModulePath, base);
  // RTLD_LOCAL keeps the app's symbols to itself; the handle is never closed (see ~Engine).
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = loadError(module, dlerror());
    return nullptr;
  }
  dlerror();
  auto appMain = reinterpret_cast<AppMain>(dlsym(handle, POLARUNE_APP_ENTRY_SYMBOL));
  if (!appMain) {
    if (error)
      *error = "cannot load the app module " + module + ": it has no entry point " +
               POLARUNE_APP_ENTRY_SYMBOL;
    return nullptr;
  }
  std::unique_ptr<Engine> engine(new Engine());
  engine->impl_->modulePath = module;
  engine->impl_->appMain = appMain;
  engine->impl_->context.assetsDir = EngineProject::resolve(project.assetsPath, base);
  engine->impl_->context.arguments = project.arguments;
  engine->impl_->context.messenger = engine->uiMessenger();
  return engine;
}

BinaryMessenger* Engine::uiMessenger() { return impl_->core->uiMessenger(); }

TaskRunner* Engine::platformTaskRunner() { return impl_->core->platformTaskRunner(); }

PolarunePluginRegistrarRef Engine::registrarFor(const std::string& pluginName) {
  return impl_->core->registrarFor(pluginName);
}

bool Engine::runApp(QWidget* root, std::string* error) {
  if (impl_->started) {
    if (error) *error = "the app module " + impl_->modulePath + " was already started";
    return false;
  }
  impl_->started = true;
  impl_->context.root = root;
  int code = 0;
  try {
    code = impl_->appMain(&impl_->context);
  } catch (...) {
    code = -1;
  }
  if (code != 0) {
    if (error)
      *error = "the app module " + impl_->modulePath + " failed to start (" +
               POLARUNE_APP_ENTRY_SYMBOL + " returned " + std::to_string(code) + ")";
    return false;
  }
  return true;
}

void Engine::reloadSystemFonts() {
  // Sent like any native-to-UI call, so it arrives queued on the UI thread.
  BinaryMessenger* native = impl_->core->nativeMessenger();
  auto message = StandardMethodCodec::instance().encodeMethodCall({"fontsChanged", Value()});
  impl_->core->platformTaskRunner()->post([native, message = std::move(message)]() mutable {
    native->send(kSystemChannel, std::move(message));
  });
}

}  // namespace polarune::engine

#include "engine.moc"
