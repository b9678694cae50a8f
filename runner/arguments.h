#pragma once
// The engine's entry-point arguments: the command line without the program name, as UTF-8.
#include <string>
#include <vector>

namespace polarune::runner {

// An argument that is not valid UTF-8 becomes the empty string, so the app never receives
// text it cannot decode; its position in the list is kept.
std::vector<std::string> engineArguments(int argc, char** argv);

}  // namespace polarune::runner
