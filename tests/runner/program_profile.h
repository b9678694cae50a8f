#pragma once
// The profile one run of the real program is pointed at, below one root folder: the settings
// folder with its preference file, a private runtime folder, the state folder (the history)
// and the simulated world's file.
#include <filesystem>
#include <map>
#include <string>

namespace polarune::testing {

// Makes the folders (emptied first) and writes the world file and the preference file: the
// settings record `config` as "KConfig", an account server address where nothing listens
// (account requests fail at once), and `prefs` beside them.
void writeProgramProfile(const std::filesystem::path& root, const std::string& world,
                         const std::string& config,
                         const std::map<std::string, std::string>& prefs = {});

// The environment that points the program at the profile.
std::map<std::string, std::string> programProfileEnvironment(const std::filesystem::path& root);

}  // namespace polarune::testing
