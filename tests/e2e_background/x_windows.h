#pragma once
// The test's view of the X server (Xvfb): the top-level windows a process owns and whether
// they are on screen.
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace polarune::testing {

struct XWindow {
  std::uint32_t id = 0;
  bool viewable = false;  // mapped, so on screen (no window manager runs under Xvfb)
};

// Top-level windows whose _NET_WM_PID is `pid`.
std::vector<XWindow> windowsOf(pid_t pid);
// True when one of them is viewable.
bool anyViewable(pid_t pid);

}  // namespace polarune::testing
