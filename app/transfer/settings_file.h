#pragma once
// The whole setup in one JSON file, to carry to another machine or share:
//
//   {"format": "polarune-settings", "version": 1, "revision": 0,
//    "settings": {<the synced settings record, as stored under "KConfig">},
//    "preferences": {"<preference key>": <value>, ...}}
//
// "version" changes when a reader of an older version could no longer read the file right:
// a newer one is refused. "revision" grows when keys are added: unknown keys in a file of a
// newer revision are reported, and skipped only when the user accepts; in a file of this or an
// older revision they are refused like any other mistake. A refusal names the field.
//
// Reading is bounded (1 MiB, nesting 8 deep) and checks everything before anything changes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "models/config.h"

namespace polarune::app {

class PreferenceStore;

inline constexpr const char* kSettingsFileFormat = "polarune-settings";
inline constexpr int kSettingsFileVersion = 1;
// Revision 1 added the alerts' sounds and commands, the metrics endpoint and the rules; a
// program of revision 0 reports those keys and skips them when its user accepts.
inline constexpr int kSettingsFileRevision = 1;
inline constexpr std::size_t kSettingsFileMaxBytes = 1024 * 1024;
inline constexpr int kSettingsFileMaxDepth = 8;

// The file's text for the current record and the store's exportable keys (those set).
std::string settingsFileText(const Config& config, const PreferenceStore& store);

// One value an import changes, for the user to see first: the field ("settings.x" or
// "preferences.y") and the value before and after, as JSON text ("" when not set).
struct SettingsChange {
  std::string field;
  std::string before;
  std::string after;
};

// What an accepted file does.
struct SettingsImport {
  std::optional<nlohmann::ordered_json> settings;  // the record, when the file holds one
  std::vector<std::pair<std::string, std::string>> preferences;  // key, text to store
  std::vector<SettingsChange> changes;
  // Fields of a newer revision this version does not know; skipped.
  std::vector<std::string> unknownFields;
};

struct SettingsFileRead {
  std::optional<SettingsImport> import;
  std::string error;  // when refused: why, naming the field
};

// Reads and checks a file's bytes against the current state (for the list of changes).
SettingsFileRead readSettingsFile(std::string_view bytes, const Config& current,
                                  const PreferenceStore& store);

}  // namespace polarune::app
