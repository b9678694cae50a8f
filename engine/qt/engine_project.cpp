/*
 * Joins and normalises paths purely as text, without checking that anything exists on disk.
 */
#include "polarune/engine/engine_project.h"

#include <filesystem>

namespace polarune::engine {

EngineProject EngineProject::fromDataFolder(const std::string& dataFolder,
                                            std::vector<std::string> arguments) {
  const std::filesystem::path data(dataFolder);
  // A relative data folder stays relative here; Engine::create resolves both paths later.
  return {(data / kAssetFolderName).string(), (data / kAppModuleName).string(),
          std::move(arguments)};
}

std::string EngineProject::resolve(const std::string& path, const std::string& baseFolder) {
  const std::filesystem::path p(path);
  if (p.is_absolute()) return p.lexically_normal().string();
  // "data/../app.so" against "/opt/x" gives "/opt/x/app.so"; ".." is folded without following
  // symlinks.
  return (std::filesystem::path(baseFolder) / p).lexically_normal().string();
}

}  // namespace polarune::engine
