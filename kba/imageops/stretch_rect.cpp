// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_stretch.h"

#include <cstdint>

// Right and bottom are inclusive. A 200 x 50 picture in the box 0..99 by 0..99 becomes 100 x 25,
// with top 37 and bottom 61. The answer 0 does not mean an untouched rectangle: a smaller picture
// is centred unscaled and also gives 0.
int KimCalcStretchRect(RECT* rect, int width, int height, int always) {
  if (!rect || width <= 0 || height <= 0) return 0;
  const int boxWidth = rect->right - rect->left + 1;
  const int boxHeight = rect->bottom - rect->top + 1;
  if (width == boxWidth && height == boxHeight) return 0;
  int fitWidth = width;
  int fitHeight = height;
  const bool scaled = always || width > boxWidth || height > boxHeight;
  if (scaled) {
    fitWidth = boxWidth;
    fitHeight = static_cast<int>(static_cast<int64_t>(boxWidth) * height / width);
    if (fitHeight > boxHeight) {
      fitHeight = boxHeight;
      fitWidth = static_cast<int>(static_cast<int64_t>(boxHeight) * width / height);
    }
  }
  // Left and top move first, because right and bottom are derived from them.
  rect->left += (boxWidth - fitWidth) / 2;
  rect->top += (boxHeight - fitHeight) / 2;
  rect->right = rect->left + fitWidth - 1;
  rect->bottom = rect->top + fitHeight - 1;
  return scaled ? 1 : 0;
}
