// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/palettes.h"

namespace {

// Fills colour tables for new images directly in the caller's array, which must have room for the
// given number of entries. Colours are written red first in the code, and Rgb puts them into the
// blue, green, red order of RGBQUAD.
constexpr RGBQUAD Rgb(int red, int green, int blue) {
  return RGBQUAD{static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
}

constexpr RGBQUAD kSixteenColors[16] = {
    Rgb(0, 0, 0),     Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0), Rgb(0, 0, 128),   Rgb(128, 0, 128),
    Rgb(0, 128, 128), Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(255, 0, 0), Rgb(0, 255, 0),   Rgb(255, 255, 0),
    Rgb(0, 0, 255),   Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};

// Entry i of the 3-3-2 cube: three bits of red, three of green, two of blue.
RGBQUAD ColorCubeEntry(int i) {
  // Multiplying before dividing makes the highest level of each channel exactly 255. Entry 37 has
  // levels 1, 1 and 1, which gives 36, 36, 85.
  return Rgb((i / 32) * 255 / 7, ((i / 4) % 8) * 255 / 7, (i % 4) * 255 / 3);
}

}  // namespace

void KimWriteDefaultPalette(RGBQUAD* table, int entries) {
  switch (entries) {
    case 2:
      table[0] = Rgb(0, 0, 0);
      table[1] = Rgb(255, 255, 255);
      break;
    case 16:
      for (int i = 0; i < 16; ++i) table[i] = kSixteenColors[i];
      break;
    case 256:
      for (int i = 0; i < 256; ++i) table[i] = ColorCubeEntry(i);
      break;
    default:
      break;
  }
}

void KimWriteGreyRamp(RGBQUAD* table, int entries) {
  if (entries != 2 && entries != 16 && entries != 256) return;
  // The division is exact for the three counts (255, 17 and 1), so the last entry is full white.
  const int step = 255 / (entries - 1);
  for (int i = 0; i < entries; ++i) table[i] = Rgb(i * step, i * step, i * step);
}
