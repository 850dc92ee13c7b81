// SPDX-License-Identifier: GPL-3.0-or-later
// Small owners of drawing resources for the bar painter and the caret: a window's DC for the
// life of the object, a drawing object that is deleted at the end, and a selection that is
// undone at the end.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace kp::ui {

// GetDC (client area) or GetWindowDC (whole window), released at the end. Get() is null when
// the window has no DC.
class WindowDC {
 public:
  enum class Area { kClient, kWindow };
  WindowDC(HWND hwnd, Area area) : hwnd_(hwnd), dc_(area == Area::kClient ? GetDC(hwnd) : GetWindowDC(hwnd)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;

  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// A pen, brush or bitmap made for one drawing, deleted at the end.
template <class Handle>
class OwnedObject {
 public:
  explicit OwnedObject(Handle handle) : handle_(handle) {}
  ~OwnedObject() {
    if (handle_) DeleteObject(handle_);
  }
  OwnedObject(const OwnedObject&) = delete;
  OwnedObject& operator=(const OwnedObject&) = delete;

  Handle Get() const { return handle_; }

 private:
  Handle handle_;
};

// Selects an object into a DC and selects the previous one back at the end.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~Selection() {
    if (previous_) SelectObject(dc_, previous_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace kp::ui
