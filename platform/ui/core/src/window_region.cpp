// SPDX-License-Identifier: GPL-3.0-or-later
// Window regions: the part of a window (window coordinates) that shows and takes input.
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/paint.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

// Sets a window's region and reads it back for the two Win32 calls, which run through RunGuarded
// with their own failure values. SetRegion copies the region out of the handle, stores it in a
// block that holds the window lock, and after that block tells the host, deletes the handle and
// repaints. GetRegion copies the stored region into the caller's.
int SetRegion(HWND hwnd, HRGN rgn, BOOL redraw) {
  std::optional<gdi::Region> region;
  if (rgn) {
    region = gdi::RegionOf(rgn);
    // On this return and the one for a bad window the handle is not deleted, so it still belongs
    // to the caller.
    if (!region) return 0;
  }
  HWND parent = nullptr;
  RECT old_rect{};
  bool top_level = false;
  std::vector<RECT> shape;
  {
    const WindowGuard lock(WindowLock());
    Window* const window = CheckedWindow(hwnd);
    if (!window) return 0;
    // Must come before the std::move below, which leaves `region` moved from.
    if (region) shape = region->Rects();
    window->window_region = std::move(region);
    DcPlacesChanged();
    parent = window->parent;
    old_rect = window->window_rect;
    top_level = IsTopLevel(*window);
  }
  if (WindowHost* const host = CurrentWindowHost(); host && top_level) host->TopLevelShapeChanged(hwnd, shape);
  // The region now belongs to the window: the caller's handle goes away.
  if (rgn) DeleteObject(rgn);
  if (redraw) {
    InvalidateUncovered(parent, old_rect);
    InvalidateWindow(hwnd, true, true, true);
  }
  return 1;
}

int GetRegion(HWND hwnd, HRGN rgn) {
  std::optional<gdi::Region> region;
  {
    const WindowGuard lock(WindowLock());
    const Window* window = CheckedWindow(hwnd);
    if (!window || !window->window_region) return ERROR;
    region = window->window_region;
  }
  // CombineRgn works on handles, so the copy gets a temporary one, deleted whether or not
  // combining succeeds.
  const HRGN copy = gdi::InsertRegion(*region);
  if (!copy) return ERROR;
  const int result = CombineRgn(rgn, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return result;
}

}  // namespace
}  // namespace kp::ui

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
  return kp::ui::RunGuarded<int>(0, [&] { return kp::ui::SetRegion(hWnd, hRgn, bRedraw); });
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
  return kp::ui::RunGuarded<int>(ERROR, [&] { return kp::ui::GetRegion(hWnd, hRgn); });
}
