// SPDX-License-Identifier: GPL-3.0-or-later
// Photo CD colour output: Photo YCC samples (luma Y, chroma C1 and C2) as 24-bit pixels
// through the format's tone curve, the display grey of a luma value, and 8-bit colour through
// a 3-3-2 colour cube with serpentine error diffusion.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap.h"

struct PcdRgb {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

PcdRgb PcdYccToRgb(uint8_t y, uint8_t c1, uint8_t c2);
// Converts `width` pixels of Y, C1, C2 bytes into blue, green, red bytes; `bgr` may be `ycc`.
void PcdYccRowToBgr(const uint8_t* ycc, uint8_t* bgr, int width);

// The display grey of a luma value, and a colour table of the 256 of them.
uint8_t PcdDisplayGrey(uint8_t luma);
void PcdSetGreyTable(RGBQUAD* table);
// The colour table of the 3-3-2 cube: entry 32 R + 4 G + B is (36 R, 36 G, 85 B).
void PcdSetCubeTable(RGBQUAD* table);

// Error diffusion into the colour cube, one per pack reader: rows go alternately left to right
// and right to left, starting left to right after a change of width; half of a pixel's
// gathered error is added to it, and its whole error goes to the next pixel of the row and to
// the same pixel of the next row.
class PcdDitherer {
 public:
  void DitherRow(const uint8_t* ycc, uint8_t* indexes, int width);

 private:
  void Resize(int width);

  int width_ = -1;
  bool leftToRight_ = true;
  // Red, green, blue accumulators of the current and the next row, with a margin each side.
  std::vector<int16_t> current_[3];
  std::vector<int16_t> next_[3];
};
