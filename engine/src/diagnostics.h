#pragma once
// One diagnostic line on standard output, written in one piece so that lines from different
// threads never interleave.
#include <string>

namespace polarune::engine::detail {

void printDiagnostic(const std::string& line);

}  // namespace polarune::engine::detail
