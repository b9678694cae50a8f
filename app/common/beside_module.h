#pragma once
// Where the app's companion files are found: the folder of the file this code was loaded from
// (data/, beside app.so, in a run; a test program's own folder in a test).
#include <string>

namespace polarune::app {

// `name` in that folder; "" when the folder cannot be told. Never a bare name: dlopen or exec
// would then search the library path or PATH for it.
std::string besideThisModule(const std::string& name);

}  // namespace polarune::app
