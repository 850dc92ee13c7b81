// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle of the slideshow engine: left, top, right, bottom. Pan-and-zoom and slide
// rectangles hold fractions of a width and a height, so (0, 0, 1, 1) is the whole area.
#pragma once

template <typename T>
struct CSlideshowRect {
  T left = 0;
  T top = 0;
  T right = 0;
  T bottom = 0;

  bool operator==(const CSlideshowRect&) const = default;
};
