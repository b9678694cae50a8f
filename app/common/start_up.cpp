#include "common/start_up.h"

#include <memory>

#include <polarune/bounded_json.h>
#include <nlohmann/json.hpp>

#include "common/const.h"
#include "common/first_language.h"
#include "common/global.h"
#include "common/log_util.h"
#include "common/my_localizations.h"
#include "common/native_method.h"
#include "common/startup_notices.h"

#if __has_include("common/user_loader.h")
#include "common/user_loader.h"
#define POLARUNE_APP_HAS_USER_LOADER 1
#endif

namespace polarune::app {

void StartUp::loadConfig() {
  Global& global = Global::instance();
  auto stored = NativeMethod::instance().getString("KConfig");
  nlohmann::ordered_json record;
  if (stored && !stored->empty()) {
    auto parsed = polarune::json::parseBounded<nlohmann::ordered_json>(*stored);
    if (!parsed.is_discarded() && parsed.is_object()) {
      global.config = Config::fromJson(parsed);
      record = std::move(parsed);
    } else {
      // The first change would overwrite it: the file holding it is kept as it is first.
      auto* store = StorageManager::sharedPreferences();
      const std::string aside = store ? store->keepCopyAside() : std::string();
      LogUtil::info("KConfig is not a settings object; defaults used" +
                    (aside.empty() ? std::string() : ", the file as it was is kept as " + aside));
      StartupNotices::add("保存的设置已损坏，已使用默认设置启动。原文件保存在 %1",
                          aside.empty() ? "-" : aside);
    }
  }
  // Without a language choice of its own, the program speaks the system's language.
  global.config.langCode = startLanguage(&record, systemLocaleName());
  // A saved custom curve is used by the automatic control from the start, not only after
  // a curve screen has been opened.
  Const::applyCustomRows(global.config);
}

void StartUp::run(const StartUpOptions& options, std::function<void()> showApp) {
  auto show = std::make_shared<std::function<void()>>(std::move(showApp));
  auto finish = [show] {
    Global& g = Global::instance();
    LogUtil::print("serialNumber " + g.serialNumber + " platform " + g.platform);
    if (*show) (*show)();
  };
  auto versions = [finish] {
    NativeMethod::instance().getVersion([finish](std::optional<std::string> version) {
      if (version) Global::instance().softVersion = *version;
      NativeMethod::instance().getBuildVersion([finish](std::optional<std::string> build) {
        if (build) Global::instance().softBuildVersion = *build;
        finish();
      });
    });
  };
  auto bridge = [versions] {
    NativeMethod::instance().getPlatformVersion([versions](std::optional<std::string> platform) {
      if (platform) Global::instance().platform = *platform;
      Global::instance().serialNumber = NativeMethod::instance().serialNumber();
      versions();
    });
  };
  std::string assetsDir = options.assetsDir;
  StorageManager::init(
      [assetsDir, bridge] {
        MyLocalizations::instance().init(assetsDir, [bridge](bool) {
          loadConfig();
#ifdef POLARUNE_APP_HAS_USER_LOADER
          loadUser();  // its refresh request is not awaited
#endif
          bridge();
        });
      },
      options.storage);
}

}  // namespace polarune::app
