/*
 * Prefixes a line, writes it with one fwrite call and flushes stdout immediately.
 */
#include "diagnostics.h"

#include <cstdio>

namespace polarune::engine::detail {

void printDiagnostic(const std::string& line) {
  std::string out = "engine: " + line + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace polarune::engine::detail
