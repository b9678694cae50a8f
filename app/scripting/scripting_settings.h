#pragma once
// Whether programs of the session may change the cooler through the scripting interface. Any
// program the user runs can reach the session bus, so the switch is off until the user turns
// it on. Kept in the preference store under "scripting/allowControl", outside the synced
// settings record.
namespace polarune::app {

bool scriptControlAllowed();
void setScriptControlAllowed(bool on);

}  // namespace polarune::app
