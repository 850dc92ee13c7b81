// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/host_qt/src/desktop_managers.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/host_qt/src/x_connection.h"

namespace kp::ui::qt_host {
namespace {

// Whether some client owns the selection `name` on the X display.
bool SelectionOwned(const std::string& name) {
  xcb_connection_t* const connection = QtXcbConnection();
  if (!connection) return false;
  const xcb_intern_atom_cookie_t atom_cookie =
      xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str());
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, atom_cookie, nullptr), &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const xcb_get_selection_owner_cookie_t owner_cookie = xcb_get_selection_owner(connection, atom->atom);
  const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection, owner_cookie, nullptr), &std::free);
  return owner && owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

// Qt opens the display's default screen, which is screen 0 of a desktop without Xinerama.
bool DesktopComposes() { return SelectionOwned("_NET_WM_CM_S0"); }

bool DesktopManagesWindows() { return SelectionOwned("WM_S0"); }

}  // namespace kp::ui::qt_host
