// SPDX-License-Identifier: GPL-3.0-or-later
// A window surface's pixels copied for the desktop: surfaces keep 0x00RRGGBB, the desktop wants
// opaque pixels.
#pragma once

#include <QRect>
#include <cstddef>
#include <cstdint>

#include "platform/ui/window_host.h"

namespace kp::ui::qt_host {

// Copies the pixels of `area` of a surface, made opaque, to `to` (`stride` pixels a row).
inline void CopyOpaque(const SurfaceView& surface, const QRect& area, uint32_t* to, size_t stride) {
  constexpr uint32_t kOpaque = 0xFF000000u;
  for (int y = 0; y < area.height(); ++y, to += stride) {
    const uint32_t* from = surface.pixels + static_cast<size_t>(area.y() + y) * static_cast<size_t>(surface.stride) +
                           static_cast<size_t>(area.x());
    for (int x = 0; x < area.width(); ++x) to[x] = from[x] | kOpaque;
  }
}

}  // namespace kp::ui::qt_host
