// SPDX-License-Identifier: GPL-3.0-or-later
// The document's rectangle bookkeeping beside the tools' geometry, which is public
// (kba/tie_geometry.h), as are the double-precision points and sizes.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/tie_double_geometry.h"
#include "kba/tie_geometry.h"
#include "platform/win/types.h"

// Carries a rectangle from one size's coordinates to another's (each edge × the ratio in single
// precision, + 0.5, truncated); E_INVALIDARG, the rectangle unchanged, for a size without pixels.
HRESULT ScaleRectBetweenSizes(const SIZE& from, const SIZE& to, RECT& rect);

// The rectangle in the coordinates of something placed at `origin`: each edge less the origin.
inline RECT TIERectRelativeTo(const RECT& rect, POINT origin) {
  return RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
}
