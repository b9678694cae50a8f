/*
 * Registers the plug-in with an engine and takes it down again. Incoming calls on the channel go
 * to DispatchCall, while UiLink owns the channel for calls the other way.
 */
#include "thermlink_plugin.h"

#include <memory>

#include "ble_bridge.h"
#include "cpu_temperature.h"
#include "dispatch.h"
#include "polarune/engine/codec.h"
#include "polarune/engine/method_channel.h"
#include "thermlink/thermlink.h"
#include "ui_link.h"
#include "wchble.h"

namespace thermlink {

Thermlink::Thermlink(polarune::engine::TaskRunner* platformRunner)
    : platformRunner_(platformRunner) {
  WCHBLEInit();  // the result is not needed: a failed backend fails each later call
}

Thermlink::~Thermlink() {
  // Detaching comes first, so that calls the workers still post while the bridge shuts down are
  // dropped.
  UiLink::instance().detach(platformRunner_);
  ShutDownBleBridge();
  ShutDownCpuTemperature();
}

}  // namespace thermlink

extern "C" void ThermlinkRegisterWithRegistrar(PolarunePluginRegistrarRef handle) {
  using namespace polarune::engine;
  PluginRegistrar* registrar = PluginRegistrarManager::instance().registrarFor(handle);
  if (registrar == nullptr) return;  // no engine behind a null handle
  auto channel = std::make_unique<MethodChannel>(registrar->messenger(), "local",
                                                 &StandardMethodCodec::instance());
  auto plugin = std::make_unique<thermlink::Thermlink>(registrar->platformTaskRunner());
  // The handler captures nothing, so it stays valid when the plug-in is destroyed before the
  // channel.
  channel->setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
    thermlink::DispatchCall(call, std::move(result));
  });
  // UiLink gets the same runner as the plug-in, since detach does nothing unless the two pointers
  // match.
  thermlink::UiLink::instance().install(std::move(channel), registrar->platformTaskRunner());
  registrar->addPlugin(std::move(plugin));
}
