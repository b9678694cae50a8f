#pragma once
// What the engine is started with: where the app's assets and module are, and the
// arguments its entry point receives.
#include <string>
#include <vector>

namespace polarune::engine {

struct EngineProject {
  // Name of the asset folder inside the data folder; the app reads its files below it.
  static constexpr const char* kAssetFolderName = "app_assets";
  static constexpr const char* kAppModuleName = "app.so";

  // Relative paths are resolved against the folder of the running executable, never the
  // working directory, so the program finds its data wherever it is started from.
  std::string assetsPath;
  std::string appModulePath;
  std::vector<std::string> arguments;  // the command line without the program name, UTF-8

  // The standard layout: <dataFolder>/app_assets and <dataFolder>/app.so.
  static EngineProject fromDataFolder(const std::string& dataFolder,
                                      std::vector<std::string> arguments);
  // `path` made absolute against `baseFolder` when it is relative.
  static std::string resolve(const std::string& path, const std::string& baseFolder);
};

}  // namespace polarune::engine
