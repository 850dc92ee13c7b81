// SPDX-License-Identifier: GPL-3.0-or-later
// The working state of one colour-depth conversion, shared by the palette builder, the row
// converters and the dithering passes.
#pragma once

#include <array>
#include <vector>

#include "kba/kim/image_object.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

// The standard 8 x 8 Bayer matrix, looked up as [column mod 8][row mod 8].
extern const BYTE kKimBayer8[8][8];

struct KimDepthConversion {
  const tagKimImage* source = nullptr;
  tagKimImage* target = nullptr;
  int width = 0;
  int height = 0;
  int source_class = 0;      // 1, 4, 8, 16, 24, 32 or 48
  int target_bits = 0;       // 1, 4, 8 or 24
  int dither = 0;
  bool grey = false;
  bool last_entry_free = false;
  int entries = 0;           // palette entries built (n)
  const RGBQUAD* source_palette = nullptr;
  int source_palette_size = 0;
  std::array<BYTE, 256> red = {};
  std::array<BYTE, 256> green = {};
  std::array<BYTE, 256> blue = {};
  std::vector<BYTE> table;     // 5-5-4 bit colour -> nearest entry
  std::array<BYTE, 256> map = {};  // source palette index -> target index

  const BYTE* SourceRow(int y) const;
  BYTE* TargetRow(int y) const;
};

// Index of the 5-5-4 bit colour lookup table.
inline int KimColorKey554(int red, int green, int blue) { return (red >> 3) + 32 * (green >> 3) + 1024 * (blue >> 4); }
// The palette index of pixel x of a 1-, 4- or 8-bit row.
int KimPixelIndex(const BYTE* row, int x, int bits);
// Sets pixel x of a zeroed 1-, 4- or 8-bit row to `value` (1-bit rows: set when value is 1).
void KimPutPixel(BYTE* row, int x, int bits, int value);

// Dithered conversion of all rows; false when the working rows cannot be allocated.
bool KimDitherRows(const KimDepthConversion& conversion);
