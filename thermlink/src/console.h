#pragma once
// Diagnostic lines on standard output. The bridge's messages (the Chinese ones included) are
// UTF-8, the Linux console's encoding. Each call writes one whole line at once, so lines from
// worker threads never interleave mid-line.
#include <functional>
#include <string>
#include <string_view>

namespace thermlink {

void PrintLine(std::string_view text);

// Tests read what the bridge printed through this hook: every line, without its line end, is
// also handed to the observer (empty function = none). The hook may be called from any thread.
void SetConsoleObserver(std::function<void(const std::string& line)> observer);

}  // namespace thermlink
