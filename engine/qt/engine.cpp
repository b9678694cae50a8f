#include "polarune/engine/engine.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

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

// Lives on the Qt main thread: queued invocations on it run the UI side's tasks there, and
// deleting it discards whatever is still queued. It also watches the application for font
// changes, which Qt announces to the application object and top-level windows only.
class UiContext final : public QObject {
 public:
  explicit UiContext(Engine* engine) : engine_(engine) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationFontChange)
      engine_->reloadSystemFonts();
    return false;
  }

 private:
  Engine* engine_;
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
  QObject* target = impl_->uiContext.get();
  impl_->core = std::make_unique<EngineCore>([target](std::function<void()> task) {
    QMetaObject::invokeMethod(target, std::move(task), Qt::QueuedConnection);
  });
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
