// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/grey_palette.h"

#include "kba/kim/image_layout.h"
#include "kba/kim_effects.h"

namespace {

bool Is(const RGBQUAD& entry, int level) {
  return entry.rgbRed == level && entry.rgbGreen == level && entry.rgbBlue == level;
}

}  // namespace

bool KimIsGrey8(HIMAGE image) { return KbaIsGreyPaletteImage(image, 0) != 0; }

bool KimIsGrey8(const RGBQUAD* palette) {
  if (!palette) return false;
  for (int i = 0; i < 256; ++i) {
    if (!Is(palette[i], i)) return false;
  }
  return true;
}

int KimIsMonochrome(HIMAGE image) {
  if (KIMbpp(image) != 1) return 0;
  BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  if (!header) return 0;
  const RGBQUAD* table = KimColorTable(header);
  return (Is(table[0], 0) && Is(table[1], 255)) || (Is(table[0], 255) && Is(table[1], 0)) ? 1 : 0;
}
