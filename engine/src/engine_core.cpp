/*
 * Builds one engine from two messengers that share a link between the UI poster and the platform
 * thread, and creates plug-in registrars on demand over the native messenger. Shutdown closes the
 * link and notifies the registrars on the platform thread, then stops that thread. The messengers,
 * task runner and registrars are handed out as raw pointers that this object owns.
 */
#include "polarune/engine/engine_core.h"

#include <map>
#include <mutex>

#include "message_link.h"
#include "platform_thread.h"
#include "registrar_handle.h"

namespace polarune::engine {

struct EngineCore::Impl {
  explicit Impl(UiPoster postToUi)
      : link(std::make_shared<detail::MessageLink>(std::move(postToUi), &platform)),
        ui(link, detail::Side::Ui),
        native(link, detail::Side::Native) {}

  // Declared before the link, which is constructed with its address.
  detail::PlatformThread platform;
  std::shared_ptr<detail::MessageLink> link;
  detail::SideMessenger ui;
  detail::SideMessenger native;
  std::mutex registrarsMutex;
  std::map<std::string, std::unique_ptr<PolarunePluginRegistrar>> registrars;
  bool shutDown = false;
};

EngineCore::EngineCore(UiPoster postToUi) : impl_(std::make_unique<Impl>(std::move(postToUi))) {}

EngineCore::~EngineCore() { shutdown(); }

BinaryMessenger* EngineCore::uiMessenger() { return &impl_->ui; }
BinaryMessenger* EngineCore::nativeMessenger() { return &impl_->native; }
TaskRunner* EngineCore::platformTaskRunner() { return &impl_->platform; }

PolarunePluginRegistrarRef EngineCore::registrarFor(const std::string& pluginName) {
  std::lock_guard lock(impl_->registrarsMutex);
  auto& slot = impl_->registrars[pluginName];
  if (!slot) slot = std::make_unique<PolarunePluginRegistrar>(&impl_->native, &impl_->platform);
  return slot.get();
}

void EngineCore::runOnPlatformThreadAndWait(std::function<void()> task) {
  impl_->platform.runAndWait(std::move(task));
}

void EngineCore::shutdown() {
  std::map<std::string, std::unique_ptr<PolarunePluginRegistrar>> registrars;
  {
    std::lock_guard lock(impl_->registrarsMutex);
    if (impl_->shutDown) return;
    impl_->shutDown = true;
    // Moved out under the lock, so destruction callbacks run without it and may call registrarFor.
    registrars.swap(impl_->registrars);
  }
  // From another thread this queues behind earlier tasks; closing first releases the handlers
  // before plug-ins go.
  impl_->platform.runAndWait([&] {
    impl_->link->close();
    for (auto& [name, handle] : registrars) handle->notifyDestroyed();
  });
  impl_->platform.stop();
}

}  // namespace polarune::engine
