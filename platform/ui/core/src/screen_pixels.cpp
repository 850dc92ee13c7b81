// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/screen_pixels.h"

#include <algorithm>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/errors.h"

namespace kp::ui {
namespace {

// The LPARAM carries the address of the caller's vector; returning TRUE keeps the enumeration
// going.
BOOL CollectTopLevel(HWND hwnd, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}

// Copies the part of one window's surface that lies in the area.
void CopySurface(const SurfaceView& surface, const RECT& window, const RECT& area, uint32_t* pixels) {
  // The copied part is the overlap of window, area and surface, as the surface may be smaller than
  // the window's rectangle. With a window from x = 100, a surface 50 wide and an area of 120 to
  // 200, columns 120 to 149 are copied. Without an overlap the loops do not run.
  const int left = std::max(window.left, area.left);
  const int top = std::max(window.top, area.top);
  const int right = std::min({window.right, area.right, window.left + surface.width});
  const int bottom = std::min({window.bottom, area.bottom, window.top + surface.height});
  const size_t area_width = static_cast<size_t>(area.right - area.left);
  for (int y = top; y < bottom; ++y) {
    // The stride counts pixels, not bytes, because it advances a uint32_t pointer.
    const uint32_t* from = surface.pixels + static_cast<size_t>(y - window.top) * static_cast<size_t>(surface.stride) +
                           (left - window.left);
    uint32_t* to = pixels + static_cast<size_t>(y - area.top) * area_width + (left - area.left);
    // The top byte is cleared, so the result holds colour only.
    for (int x = left; x < right; ++x) *to++ = *from++ & 0x00FFFFFFu;
  }
}

}  // namespace

// The area must not be inverted: a negative side would turn into a huge size_t count.
// ReadScreenPixels checks this before calling.
void ComposeTopLevelSurfaces(const RECT& area, uint32_t* pixels) {
  const size_t count = static_cast<size_t>(area.right - area.left) * static_cast<size_t>(area.bottom - area.top);
  // Places that no window covers stay 0.
  std::fill(pixels, pixels + count, 0u);
  std::vector<HWND> windows;
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
  // EnumWindows lists the top first; the bottom is drawn first.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!IsWindowVisible(*it) || IsIconic(*it)) continue;
    RECT window{};
    const SurfaceView surface = TopLevelSurface(*it);
    if (!surface.pixels || !GetWindowRect(*it, &window)) continue;
    // The hold lives until the end of this iteration and so spans the whole copy.
    const auto hold = surface.Hold();
    CopySurface(surface, window, area, pixels);
  }
}

bool ReadScreenPixels(const RECT& area, uint32_t* pixels) {
  return RunGuarded<bool>(false, [&] {
    if (!pixels || area.right <= area.left || area.bottom <= area.top) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    WindowHost* const host = CurrentWindowHost();
    if (!host) {
      ComposeTopLevelSurfaces(area, pixels);
      return true;
    }
    // Once a host is set, its refusal is final: there is no fallback to composing the surfaces.
    if (host->ReadScreen(area, pixels)) return true;
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  });
}

}  // namespace kp::ui
