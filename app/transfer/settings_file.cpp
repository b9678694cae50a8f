/*
 * Writes the settings record and the listed preferences as one JSON text, and reads such a text
 * back into a plan of changes without applying it. Reading works from the outside in: size,
 * nesting and syntax, then format, version and revision, then the keys and their values. The first
 * failure sets the error and returns with no plan, so a caller gets either a complete plan or a
 * reason. Record fields are checked by the config field table and preferences by their own
 * converters, and both are compared with the current state to list what would change.
 */
#include "transfer/settings_file.h"

#include "common/storage_manager.h"
#include "polarune/bounded_json.h"
#include "transfer/config_fields.h"
#include "transfer/preference_fields.h"

namespace polarune::app {

using json = nlohmann::ordered_json;

namespace {

// Parses at most kSettingsFileMaxDepth nested objects and lists deep; nullopt (with `error`)
// for text that is not JSON or nests deeper.
std::optional<json> parseBounded(std::string_view bytes, std::string& error) {
  // Nesting is measured on the raw bytes before parsing, so a file that is too deep gets its own
  // message instead of being called invalid JSON.
  if (!::polarune::json::nestingWithin(bytes, kSettingsFileMaxDepth)) {
    error = "the file nests deeper than " + std::to_string(kSettingsFileMaxDepth) + " levels";
    return std::nullopt;
  }
  json value = ::polarune::json::parseBounded<json>(bytes, kSettingsFileMaxDepth);
  if (value.is_discarded()) {
    error = "the file is not JSON";
    return std::nullopt;
  }
  return value;
}

std::optional<int> wholeField(const json& file, const char* key, std::string& error) {
  auto it = file.find(key);
  if (it == file.end()) {
    error = std::string("\"") + key + "\" is missing";
    return std::nullopt;
  }
  // The limit keeps the cast to int from overflowing. An unsigned number of 2^63 or more turns
  // negative when read as int64 and so fails the first comparison; 1.0 is a float and is refused
  // too.
  if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
      it->get<std::int64_t>() > 1'000'000) {
    error = std::string("\"") + key + "\" must be a whole number";
    return std::nullopt;
  }
  return static_cast<int>(it->get<std::int64_t>());
}

// The replace handler puts a substitute character where a string is not valid UTF-8; the default
// handler would throw.
std::string shown(const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::string settingsFileText(const Config& config, const PreferenceStore& store) {
  json file = json::object();
  file["format"] = kSettingsFileFormat;
  file["version"] = kSettingsFileVersion;
  file["revision"] = kSettingsFileRevision;
  file["settings"] = config.toJson();
  json preferences = json::object();
  for (const PreferenceField& f : preferenceFields()) {
    const auto stored = store.getString(f.key);
    // A key that was never set is left out, as is a stored text its field does not accept. An
    // import of the file then leaves that preference as it is on the other machine.
    if (!stored) continue;
    if (auto value = f.toJson(*stored)) preferences[f.key] = *value;
  }
  file["preferences"] = preferences;
  return file.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

SettingsFileRead readSettingsFile(std::string_view bytes, const Config& current,
                                  const PreferenceStore& store) {
  SettingsFileRead read;
  // The message spells out the limit, so it has to change together with kSettingsFileMaxBytes.
  if (bytes.size() > kSettingsFileMaxBytes) {
    read.error = "the file is larger than 1 MiB";
    return read;
  }
  auto parsed = parseBounded(bytes, read.error);
  if (!parsed) return read;
  const json& file = *parsed;
  if (!file.is_object()) {
    read.error = "the file is not a settings object";
    return read;
  }
  auto format = file.find("format");
  if (format == file.end() || !format->is_string() ||
      format->get<std::string>() != kSettingsFileFormat) {
    read.error = std::string("\"format\" must be \"") + kSettingsFileFormat + "\"";
    return read;
  }
  const auto version = wholeField(file, "version", read.error);
  if (!version) return read;
  if (*version > kSettingsFileVersion) {
    read.error = "\"version\" " + std::to_string(*version) +
                 " is from a newer polarune (this one reads version " +
                 std::to_string(kSettingsFileVersion) + ")";
    return read;
  }
  if (*version < 1) {
    read.error = "\"version\" must be 1 or more";
    return read;
  }
  const auto revision = wholeField(file, "revision", read.error);
  if (!revision) return read;
  // With kSettingsFileRevision at 1, a file of revision 2 is newer and its unknown keys are
  // collected; in one of revision 0 or 1 the first unknown key ends the reading.
  const bool newer = *revision > kSettingsFileRevision;

  SettingsImport import;
  // A key this version does not know: skipped (and reported) when a newer revision may have
  // added it, a mistake otherwise.
  auto unknown = [&](const std::string& field) {
    // False tells the caller that the error is set and it must return at once; true means the
    // field was noted and the loop can go on.
    if (!newer) {
      read.error = "\"" + field + "\" is not a setting of this version";
      return false;
    }
    import.unknownFields.push_back(field);
    return true;
  };

  for (const auto& [key, value] : file.items()) {
    if (key == "format" || key == "version" || key == "revision" || key == "settings" ||
        key == "preferences") {
      continue;
    }
    if (!unknown(key)) return read;
  }

  // The section may be missing. import.settings then stays empty, which tells the import to leave
  // the record alone.
  if (auto it = file.find("settings"); it != file.end()) {
    if (!it->is_object()) {
      read.error = "\"settings\" must be an object";
      return read;
    }
    json settings = json::object();
    for (const auto& [key, value] : it->items()) {
      // The key is looked up before its value is checked, because configFieldProblem would refuse
      // an unknown key even in a file of a newer revision.
      if (!isConfigField(key)) {
        if (!unknown("settings." + key)) return read;
        continue;
      }
      if (auto problem = configFieldProblem(key, value)) {
        read.error = "\"settings." + key + "\" " + *problem;
        return read;
      }
      settings[key] = value;
    }
    // The record as it will be after the import: fields the file leaves out keep the
    // record's reading fallbacks, as when it is read from the store.
    const json before = current.toJson();
    // The new record goes through Config and back so that both sides have the same form. A field
    // the file leaves out can therefore appear among the changes, when its fallback differs from
    // the current value.
    const json after = Config::fromJson(settings).toJson();
    for (const auto& [key, value] : after.items()) {
      const auto old = before.find(key);
      if (old == before.end() || *old != value) {
        import.changes.push_back(
            {"settings." + key, old == before.end() ? std::string() : shown(*old), shown(value)});
      }
    }
    import.settings = settings;
  }

  if (auto it = file.find("preferences"); it != file.end()) {
    if (!it->is_object()) {
      read.error = "\"preferences\" must be an object";
      return read;
    }
    for (const auto& [key, value] : it->items()) {
      const PreferenceField* field = preferenceField(key);
      if (!field) {
        if (!unknown("preferences." + key)) return read;
        continue;
      }
      std::string why;
      const auto text = field->fromJson(value, why);
      if (!text) {
        read.error = "\"preferences." + key + "\" " + why;
        return read;
      }
      const auto stored = store.getString(key);
      // An optional without a value is unequal to any string, so a key that was never set counts
      // as a change. The text is queued for the import whether or not it differs.
      if (stored != *text) {
        // The value before is shown as empty both for an unset key and for a stored text its field
        // cannot read.
        const auto before = stored ? field->toJson(*stored) : std::nullopt;
        import.changes.push_back(
            {"preferences." + key, before ? shown(*before) : std::string(), shown(value)});
      }
      import.preferences.emplace_back(key, *text);
    }
  }
  // Set only here, after the last check, so a refused file never hands over a partial plan.
  read.import = std::move(import);
  return read;
}

}  // namespace polarune::app
