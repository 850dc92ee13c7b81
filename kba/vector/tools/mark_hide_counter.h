// SPDX-License-Identifier: GPL-3.0-or-later
// How often a tool's exclusive-or marks are hidden. The host hides them before it repaints a
// view and shows them after; a drag hides them before each step and shows them after it.
// Drawing an exclusive-or figure toggles it, so the marks are drawn when the count rises to 1
// (which erases them) and when it falls back to 0 (which draws them): they are on the surface
// exactly while the count is 0, and a repaint between a hide and a show leaves them whole.
#pragma once

class MarkHideCounter {
 public:
  explicit MarkHideCounter(int hidden) : hidden_(hidden) {}

  // True when the marks are to be drawn now, to take them off the surface.
  bool Hide() { return ++hidden_ == 1; }
  // True when the marks are to be drawn now, to put them back. A show without a hide changes
  // nothing: the marks are on the surface already.
  bool Show() { return hidden_ > 0 && --hidden_ == 0; }
  bool Shown() const { return hidden_ == 0; }

 private:
  int hidden_;
};
