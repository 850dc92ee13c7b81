// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/grey_palette.h"

bool KimIsGrey8(HIMAGE image) {
  if (KIMbpp(image) != 8) return false;
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  if (!header || (header->biClrUsed != 0 && header->biClrUsed < 256)) return false;
  const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
  for (int i = 0; i < 256; ++i) {
    const RGBQUAD& entry = table[i];
    if (entry.rgbRed != i || entry.rgbGreen != i || entry.rgbBlue != i) return false;
  }
  return true;
}
