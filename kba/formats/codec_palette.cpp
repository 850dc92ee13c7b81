// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/codec_palette.h"

#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"

void KimSetGreyRamp(HIMAGE image, int entries) {
  if (entries < 2) return;
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < entries; ++i) {
    const auto level = static_cast<BYTE>(i * 255 / (entries - 1));
    table[i] = RGBQUAD{level, level, level, 0};
  }
  KIMFillDIBColorTable(image);
}

void KimSetGreyPalette(tagKimFileRecord& record) {
  for (int i = 0; i < 256; ++i) record.palette[i] = KimPaletteEntry{BYTE(i), BYTE(i), BYTE(i)};
}
