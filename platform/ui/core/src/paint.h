// SPDX-License-Identifier: GPL-3.0-or-later
// Update regions, WM_PAINT and window DCs on the top-level surfaces.
#pragma once

#include <optional>

#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/core/src/window.h"

namespace kp::ui {

// WM_PAINT for the first window of the calling thread that needs painting (parents before
// children) that the read accepts. It stays until the window is validated.
std::optional<MSG> FindPaintMessage(const WindowFilter& filter, MessageRange range);

// Sends WM_NCPAINT when the window's frame is due, and takes it: a window's frame is painted
// before its WM_PAINT, whether the window then paints or only validates its client area.
void PaintDueFrame(HWND hwnd);
// Adds the window's whole client area (and its children's with `children`) to the update
// region, with an erase and a frame repaint as asked.
void InvalidateWindow(HWND hwnd, bool erase, bool frame, bool children);
// Called after every change of a window's place, size or visibility (lock held): a top-level
// window's surface follows its size (a hidden one's is made when it is shown or a DC is made on
// it), and held DCs find their place again on their next call.
void FitSurface(Window& window);
// Called after any other change of what windows' DCs may draw (a window's parent, region or
// style): held DCs find their place again on their next call.
void DcPlacesChanged();
// The window's visible area was newly exposed or moved: the parent and siblings below it
// repaint the uncovered `old_rect` (parent client coordinates).
void InvalidateUncovered(HWND parent, const RECT& old_rect);

}  // namespace kp::ui
