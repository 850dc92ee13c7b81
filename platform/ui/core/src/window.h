// SPDX-License-Identifier: GPL-3.0-or-later
// The window table: every window of the process with its class, procedure, styles, place in
// the tree, geometry and paint state. One lock guards the table and every window's fields;
// it is held only to read or change them, never while a window procedure runs.
//
// Geometry is kept in the parent's client coordinates (the desktop's client area is the
// screen), as Windows reports it to a child's parent.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/src/dib_section.h"
#include "platform/gdi/src/region.h"
#include "platform/ui/core/src/window_class.h"
#include "platform/ui/user.h"

namespace kp::ui {

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> window_class;
  DWORD thread = 0;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;  // a child's id; the menu of a top-level window
  LONG_PTR user_data = 0;
  std::vector<BYTE> extra;
  std::wstring text;
  std::vector<std::pair<std::wstring, HANDLE>> properties;
  HICON icon_big = nullptr;  // WM_SETICON; the sender owns them
  HICON icon_small = nullptr;

  HWND parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first

  RECT window_rect{};  // parent client coordinates
  RECT client_rect{};  // parent client coordinates
  RECT normal_rect{};  // the restored position, for Get/SetWindowPlacement

  // Paint state, in client coordinates.
  gdi::Region update;
  bool erase_pending = false;
  bool frame_pending = false;  // WM_NCPAINT due
  bool internal_paint = false;
  bool redraw = true;  // WM_SETREDRAW
  std::optional<gdi::Region> window_region;  // window coordinates

  bool nc_active = false;  // the frame is drawn active (WM_NCACTIVATE)
  bool destroying = false;
  std::shared_ptr<gdi::DibSection> surface;  // top-level windows only

  // SetLayeredWindowAttributes; `layered_set` until then false.
  bool layered_set = false;
  COLORREF layered_key = 0;
  BYTE layered_alpha = 255;
  DWORD layered_flags = 0;

  int pixel_format = 0;  // SetPixelFormat: 1-based, 0 for none
};

// The lock of the table; recursive so a helper may call another helper.
std::recursive_mutex& WindowLock();
using WindowGuard = std::lock_guard<std::recursive_mutex>;

// The window a handle names (the desktop included); null for an unknown or destroyed one.
// Call with the lock held; the pointer stays valid while it is held.
Window* FindWindowLocked(HWND hwnd);
// As FindWindowLocked, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* CheckedWindow(HWND hwnd);
HWND DesktopHandle();
Window& DesktopWindowLocked();
// The desktop follows the host's primary screen.
void SetDesktopRect(const RECT& screen);

// Adds a window and answers its new handle; removes one.
HWND InsertWindow(std::unique_ptr<Window> window);
void RemoveWindow(HWND hwnd);

// The windows a thread owns, for thread exit; any order.
std::vector<HWND> ThreadWindows(DWORD thread);
// All windows of the tree under `root` (not root itself), parents before children, each
// level in z-order.
std::vector<HWND> Descendants(HWND root);

// Screen position of the window's client origin and window origin (lock held).
POINT ClientOrigin(const Window& window);
POINT WindowOrigin(const Window& window);
// The top-level ancestor (the window itself for a top-level one); null for the desktop.
Window* TopLevelOf(Window& window);
bool IsTopLevel(const Window& window);
// Whether the window and all its ancestors have WS_VISIBLE.
bool VisibleLocked(const Window& window);

// The thread that owns a window, 0 for an unknown one.
DWORD WindowThread(HWND hwnd);
WNDPROC WindowProc(HWND hwnd);

// Window places and sizes are kept where sums along the parent chain cannot overflow:
// positions within plus or minus kCoordinateLimit, sizes from 0 to kCoordinateLimit.
constexpr int kCoordinateLimit = 1 << 24;
void ClampPlace(int& x, int& y, int& cx, int& cy);
// The window rectangle of a place and size, clamped as above.
RECT PlacedRect(int x, int y, int cx, int cy);

// Points of callers move in 32-bit arithmetic as on Windows: far out ones wrap around.
inline LONG WrappingAdd(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline LONG WrappingSub(LONG a, LONG b) {
  return static_cast<LONG>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline LONG RectWidth(const RECT& r) { return r.right - r.left; }
inline LONG RectHeight(const RECT& r) { return r.bottom - r.top; }
inline RECT OffsetCopy(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace kp::ui
