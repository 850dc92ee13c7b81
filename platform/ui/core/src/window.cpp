// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/window.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

// Handles grow by 2 from an odd-looking base so that they never look like small integers
// or pointers, and a destroyed window's handle is never given out again.
constexpr uintptr_t kFirstHandle = 0x10010;
constexpr uintptr_t kHandleStep = 2;

// The map owns the windows through unique_ptr, so a Window keeps its address when the map grows.
// Pointers from FindWindowLocked thus survive insertions and end only when that window is removed.
struct WindowTable {
  std::recursive_mutex lock;
  std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
  uintptr_t next_handle = kFirstHandle;
  HWND desktop = nullptr;
};

// Without any screen, a rectangle of 1920 by 1080 stands in, so the desktop is never empty for
// that reason.
RECT PrimaryScreenRect() {
  const auto screens = HostScreens();
  return screens.empty() ? RECT{0, 0, 1920, 1080} : screens.front().monitor;
}

// Made on first use: the desktop window covers the primary screen and parents every
// top-level window. Never destroyed, as windows may be looked up during exit.
WindowTable& Table() {
  static WindowTable* const table = [] {
    // The desktop is inserted by hand because InsertWindow calls Table(), which is still being
    // initialised here. It takes handle 0x10010, so the first ordinary window gets 0x10012. Its
    // parent stays null, which is what ends every walk up the tree.
    auto* made = new WindowTable;
    auto desktop = std::make_unique<Window>();
    desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
    desktop->window_rect = PrimaryScreenRect();
    desktop->client_rect = desktop->window_rect;
    desktop->window_class = std::make_shared<WindowClass>();
    desktop->window_class->name = L"#32769";
    desktop->window_class->atom = 32769;
    const uintptr_t handle = made->next_handle;
    made->next_handle += kHandleStep;
    desktop->handle = reinterpret_cast<HWND>(handle);
    made->desktop = desktop->handle;
    made->windows.emplace(handle, std::move(desktop));
    return made;
  }();
  return *table;
}

// Adds each child before going into it, which gives parents before children. The lock must be
// held; a child handle that is no longer in the table is listed but not followed.
void CollectDescendants(const Window& window, std::vector<HWND>& out) {
  for (HWND child : window.children) {
    out.push_back(child);
    if (const Window* found = FindWindowLocked(child)) CollectDescendants(*found, out);
  }
}

}  // namespace

std::recursive_mutex& WindowLock() { return Table().lock; }

// The handle is used only as a key and never dereferenced, so null, stale or invented values
// simply find nothing.
Window* FindWindowLocked(HWND hwnd) {
  WindowTable& table = Table();
  const auto found = table.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return found == table.windows.end() ? nullptr : found->second.get();
}

Window* CheckedWindow(HWND hwnd) {
  Window* const window = FindWindowLocked(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

HWND DesktopHandle() { return Table().desktop; }

// Dereferences without a check, so the desktop must never be passed to RemoveWindow.
Window& DesktopWindowLocked() { return *FindWindowLocked(Table().desktop); }

void SetDesktopRect(const RECT& screen) {
  const WindowGuard lock(WindowLock());
  Window& desktop = DesktopWindowLocked();
  desktop.window_rect = screen;
  desktop.client_rect = screen;
}

// Only registers the window; linking it into its parent's list of children is a separate step. The
// handle is written before the move, which leaves `window` empty.
HWND InsertWindow(std::unique_ptr<Window> window) {
  WindowTable& table = Table();
  const WindowGuard lock(table.lock);
  const uintptr_t handle = table.next_handle;
  table.next_handle += kHandleStep;
  window->handle = reinterpret_cast<HWND>(handle);
  table.windows.emplace(handle, std::move(window));
  return reinterpret_cast<HWND>(handle);
}

void RemoveWindow(HWND hwnd) {
  WindowTable& table = Table();
  const WindowGuard lock(table.lock);
  // Destroys the Window if the table holds it, so no pointer to it may be used afterwards. An
  // unknown handle does nothing.
  table.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

std::vector<HWND> ThreadWindows(DWORD thread) {
  WindowTable& table = Table();
  const WindowGuard lock(table.lock);
  std::vector<HWND> found;
  for (const auto& [handle, window] : table.windows) {
    // The desktop belongs to no thread and has thread 0, so it is excluded by handle.
    if (window->thread == thread && window->handle != table.desktop) found.push_back(window->handle);
  }
  return found;
}

std::vector<HWND> Descendants(HWND root) {
  const WindowGuard lock(WindowLock());
  std::vector<HWND> out;
  if (const Window* window = FindWindowLocked(root)) CollectDescendants(*window, out);
  return out;
}

// Adds up the client offsets of all ancestors: a child at (10, 20) in a window whose client area
// starts at (100, 130) is at (110, 150). The loop ends above the desktop, whose null parent is not
// in the table.
POINT ClientOrigin(const Window& window) {
  POINT origin{window.client_rect.left, window.client_rect.top};
  for (const Window* parent = FindWindowLocked(window.parent); parent; parent = FindWindowLocked(parent->parent)) {
    origin.x += parent->client_rect.left;
    origin.y += parent->client_rect.top;
  }
  return origin;
}

// Steps back from the client origin by the frame's left and top thickness: with a client left of
// 104 and a window left of 100, the result lies 4 to the left.
POINT WindowOrigin(const Window& window) {
  const POINT client = ClientOrigin(window);
  return POINT{client.x - (window.client_rect.left - window.window_rect.left),
               client.y - (window.client_rect.top - window.window_rect.top)};
}

bool IsTopLevel(const Window& window) { return window.parent == Table().desktop; }

// Walks up until the parent is the desktop. The desktop itself, or a chain with a missing parent,
// runs out and gives null.
Window* TopLevelOf(Window& window) {
  Window* current = &window;
  while (current && !IsTopLevel(*current)) current = FindWindowLocked(current->parent);
  return current;
}

bool VisibleLocked(const Window& window) {
  for (const Window* current = &window; current; current = FindWindowLocked(current->parent)) {
    if (!(current->style & WS_VISIBLE)) return false;
  }
  return true;
}

// Changes its arguments in place. Position and size are limited separately, so a right or bottom
// edge can reach twice kCoordinateLimit, 1 << 25, which still fits a LONG.
void ClampPlace(int& x, int& y, int& cx, int& cy) {
  x = std::clamp(x, -kCoordinateLimit, kCoordinateLimit);
  y = std::clamp(y, -kCoordinateLimit, kCoordinateLimit);
  cx = std::clamp(cx, 0, kCoordinateLimit);
  cy = std::clamp(cy, 0, kCoordinateLimit);
}

RECT PlacedRect(int x, int y, int cx, int cy) {
  ClampPlace(x, y, cx, cy);
  return RECT{x, y, x + cx, y + cy};
}

// Takes the lock itself, so it can be called with or without it held.
DWORD WindowThread(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  return window ? window->thread : 0;
}

WNDPROC WindowProc(HWND hwnd) {
  const WindowGuard lock(WindowLock());
  const Window* window = FindWindowLocked(hwnd);
  return window ? window->proc : nullptr;
}

}  // namespace kp::ui
