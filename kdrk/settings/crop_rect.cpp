// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel rectangle of a crop given as fractions of the developed picture.
#include <algorithm>
#include <cmath>

#include "kdrk/settings/param_lib.h"

namespace kdrk {
namespace {

int RoundHalfAway(float value) { return static_cast<int>(std::lroundf(value)); }

bool IsEmpty(const CropRect& crop) { return !(crop.right > crop.left && crop.bottom > crop.top); }

void ClampToPicture(RECT& rect, int width, int height) {
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  rect.right = std::min<LONG>(rect.right, width - 1);
  rect.bottom = std::min<LONG>(rect.bottom, height - 1);
}

// A turned picture's border pixels are interpolated: a crop wider or taller than 8 pixels
// loses one on each side of that axis.
void InsetBorder(RECT& rect) {
  if (rect.right - rect.left > 8) {
    ++rect.left;
    --rect.right;
  }
  if (rect.bottom - rect.top > 8) {
    ++rect.top;
    --rect.bottom;
  }
}

// Restores the crop's aspect in pixels by centring the shorter side.
void RestoreAspect(RECT& rect, const CropRect& crop, int width, int height) {
  const float aspect = ((crop.right - crop.left) * static_cast<float>(width)) /
                       ((crop.bottom - crop.top) * static_cast<float>(height));
  const int h = RoundHalfAway(static_cast<float>(rect.right - rect.left + 1) / aspect);
  if (h < rect.bottom - rect.top + 1) {
    rect.top = rect.top + (rect.bottom - rect.top) / 2 - h / 2;
    rect.bottom = rect.top + h - 1;
    return;
  }
  const int w = RoundHalfAway(aspect * static_cast<float>(rect.bottom - rect.top + 1));
  rect.left = rect.left + (rect.right - rect.left) / 2 - w / 2;
  rect.right = rect.left + w - 1;
}

}  // namespace

RECT CropRectToPixels(const CropRect& crop, int width, int height) {
  if (IsEmpty(crop)) return RECT{};
  RECT rect{static_cast<LONG>(std::floor(width * crop.left)), static_cast<LONG>(std::floor(height * crop.top)),
            static_cast<LONG>(std::ceil(width * crop.right)), static_cast<LONG>(std::ceil(height * crop.bottom))};
  ClampToPicture(rect, width, height);
  return rect;
}

RECT CropRectToPixelsRotated(const CropRect& crop, int width, int height, float angle) {
  if (IsEmpty(crop)) return RECT{};
  RECT rect{RoundHalfAway(width * crop.left), RoundHalfAway(height * crop.top), RoundHalfAway(width * crop.right) - 1,
            RoundHalfAway(height * crop.bottom) - 1};
  if (std::fabs(std::fmod(angle, 90.0f)) > 0.001f) {
    InsetBorder(rect);
    RestoreAspect(rect, crop, width, height);
  }
  ClampToPicture(rect, width, height);
  return rect;
}

}  // namespace kdrk
