/*
 * Asks the dynamic loader which file holds this very function and joins the name to that file's
 * folder.
 */
#include "common/beside_module.h"

#include <dlfcn.h>

#include <filesystem>

namespace polarune::app {

std::string besideThisModule(const std::string& name) {
  Dl_info info{};
  // dladdr returns 0 on failure; a relative path would depend on the working directory, so it
  // counts as unknown.
  if (::dladdr(reinterpret_cast<const void*>(&besideThisModule), &info) == 0 ||
      info.dli_fname == nullptr || info.dli_fname[0] != '/') {
    return {};
  }
  return (std::filesystem::path(info.dli_fname).parent_path() / name).string();
}

}  // namespace polarune::app
