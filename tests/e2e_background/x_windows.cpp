/*
 * Asks the X server which top-level windows belong to a process and whether they are mapped. The
 * root window's children are matched one by one through their pid property, and the viewable check
 * reduces that list to one answer. Each query opens its own connection and reads the state of that
 * moment, so callers can poll. An unreachable server gives an empty list, the same as a process
 * without windows.
 */
#include "x_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace polarune::testing {

namespace {

struct Connection {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even when it fails, and that object must be released too.
  ~Connection() { xcb_disconnect(c); }
  bool ok() const { return c && !xcb_connection_has_error(c); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

bool ownedBy(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom, pid_t pid) {
  auto* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
  bool mine = false;
  // A window without the property gives length 0 and counts as not owned.
  if (reply && xcb_get_property_value_length(reply) == 4) {
    mine = *static_cast<std::uint32_t*>(xcb_get_property_value(reply)) ==
           static_cast<std::uint32_t>(pid);
  }
  std::free(reply);
  return mine;
}

}  // namespace

std::vector<XWindow> windowsOf(pid_t pid) {
  std::vector<XWindow> found;
  Connection x;
  if (!x.ok()) return found;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
  const xcb_atom_t pidAtom = atom(x.c, "_NET_WM_PID");
  auto* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, root), nullptr);
  if (!tree) return found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    if (!ownedBy(x.c, children[i], pidAtom, pid)) continue;
    auto* attrs =
        xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, children[i]), nullptr);
    // The window may vanish between the two requests; without attributes it is listed as not
    // viewable.
    found.push_back({children[i], attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE});
    std::free(attrs);
  }
  std::free(tree);
  return found;
}

bool anyViewable(pid_t pid) {
  for (const XWindow& w : windowsOf(pid)) {
    if (w.viewable) return true;
  }
  return false;
}

}  // namespace polarune::testing
