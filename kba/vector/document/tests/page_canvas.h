// SPDX-License-Identifier: GPL-3.0-or-later
// What the page background and print marks tests draw on: a black or white canvas that counts
// and boxes the pixels drawn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "tests/support/dib_canvas.h"
#include "platform/gdi/blit.h"

namespace kelvo::test {

// A box as left, top, right, bottom, to compare and print.
struct Box {
  LONG left, top, right, bottom;
  Box(const RECT& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}  // NOLINT: converts
  Box(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
  bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << '(' << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ')';
}

class PageCanvas : public DibCanvas {
 public:
  PageCanvas(int width, int height, bool white) : DibCanvas(width, height), width_(width), height_(height) {
    if (white) PatBlt(dc(), 0, 0, width, height, WHITENESS);
  }
  // The pixels of the box (right and bottom included) whose colour is not `background`.
  int CountOther(RECT box, uint32_t background) const {
    int count = 0;
    for (LONG y = box.top; y <= box.bottom; ++y)
      for (LONG x = box.left; x <= box.right; ++x) count += At(x, y) != background;
    return count;
  }
  // The box of the pixels that are darker than mid-grey in any channel, or (w, h, -1, -1).
  Box Dark(RECT within) const {
    RECT box{width_, height_, -1, -1};
    for (LONG y = within.top; y <= within.bottom; ++y)
      for (LONG x = within.left; x <= within.right; ++x) {
        const uint32_t c = At(x, y);
        if ((c & 0xFF) < 128 || (c >> 8 & 0xFF) < 128 || (c >> 16 & 0xFF) < 128) {
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        }
      }
    return Box(box);
  }

 private:
  int width_, height_;
};

}  // namespace kelvo::test
