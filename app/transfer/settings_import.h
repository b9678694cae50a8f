#pragma once
// Applies an accepted settings file (transfer/settings_file.h): all of it or nothing. The
// preferences are written, then the settings record replaces the current one (its custom
// curves go into the tables the control reads) and is stored; if any write fails, what was
// written is put back. Then SettingsImportedEvent tells the running parts to take the new
// values at once (the composition root reloads the alert rules, the history switch and the
// appearance; screens redraw), with LangChangeEvent / FontChangeEvent when those changed.
#include <string>

#include "common/events.h"
#include "transfer/settings_file.h"

namespace polarune::app {

// An imported setup replaced the settings record and preferences.
struct SettingsImportedEvent : Event {
  const char* name() const override { return "SettingsImportedEvent"; }
};

// False with `error` when the store is missing or could not keep the values.
bool applySettingsImport(const SettingsImport& import, std::string& error);

}  // namespace polarune::app
