#pragma once
// The settings file on disk: written whole or not at all (a temporary file beside it, renamed
// over it when complete), and read only when it is no larger than the file may be.
#include <string>

#include "transfer/settings_file.h"

namespace polarune::app {

// Writes the current setup (Global's record, the open store's keys) to `path`. False with
// `error` (naming the path and the system's reason) when it could not; then nothing was left
// at `path` that was not there before.
bool exportSettingsFile(const std::string& path, std::string& error);

// Reads and checks the file at `path` against the current setup.
SettingsFileRead readSettingsFileAt(const std::string& path);

}  // namespace polarune::app
