// SPDX-License-Identifier: GPL-3.0-or-later
// Another program's desktop window shown inside a child window of ours. A host with a desktop
// puts that window (its X window id) over the child's client area and keeps it there: moved,
// sized, shown and hidden with the child and clipped by the client areas of its parents, blind
// to input while the child or a parent is disabled. The window stays the other program's: when
// the embedding ends (its handle is destroyed, or the child or its top-level window goes) it is
// hidden and handed back to the desktop's root window, never destroyed, and the other program
// may go on with it or end.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui {

// One embedding; destroying it hands the window back (on the thread that made it).
class ForeignWindow {
 public:
  virtual ~ForeignWindow() = default;
};

// Embeds the window `window_id` of another program into `child` (on the thread that owns the
// child and runs the host). Null, with the last error set, when `child` is no window
// (ERROR_INVALID_WINDOW_HANDLE); when the id cannot name another program's window (0, beyond
// an X id's 29 bits, the root window, a window of this program, one embedded already) or names
// no window of the display (ERROR_INVALID_PARAMETER); or when the host shows no desktop windows
// or the child's top-level window has none (ERROR_NOT_SUPPORTED).
KPLATFORM_API std::unique_ptr<ForeignWindow> EmbedForeignWindow(HWND child, uint64_t window_id);

}  // namespace kp::ui
