// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a window manager has taken the test's screen.
#pragma once

#include <cstdlib>

namespace kelvo::test {

// The root names the manager's check window, and that window still exists (a manager that ended
// leaves the name behind). A window mapped while the manager is still starting may be neither
// shown by the server nor taken by the manager, and one hidden meanwhile may be shown again when
// the manager takes it.
inline bool WindowManagerRunning() {
  return std::system("id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') && "
                     "xprop -id \"$id\" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1") == 0;
}

}  // namespace kelvo::test
