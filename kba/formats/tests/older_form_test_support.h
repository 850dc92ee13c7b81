// SPDX-License-Identifier: GPL-3.0-or-later
// Records for the older savers' tests: an image's size, depth and palette, and a rowSource
// that gives its rows.
#pragma once

#include <cstdint>
#include <cstring>

#include "kba/formats/codec_contract.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

// rowSource over the image whose handle stands in rowUser.
inline WORD RowOfImage(tagKimFileRecord* record, BYTE* row, int32_t row_from_top) {
  const auto image = static_cast<HIMAGE>(reinterpret_cast<uintptr_t>(record->rowUser));
  const int64_t stride = KIMGetScanBytes(image);
  std::memcpy(row, KIMGetBits(image) + (KIMHeight(image) - 1 - row_from_top) * stride, static_cast<size_t>(stride));
  return KIM_OLD_OK;
}

// A record that saves the image through RowOfImage.
inline tagKimFileRecord RecordOfImage(HIMAGE image) {
  tagKimFileRecord record{};
  record.width = KIMWidth(image);
  record.height = KIMHeight(image);
  record.bitsPerPixel = static_cast<int16_t>(KIMbpp(image));
  if (record.bitsPerPixel <= 8) {
    const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
    for (int i = 0; i < (1 << record.bitsPerPixel); ++i) {
      record.palette[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    }
  }
  record.rowSource = &RowOfImage;
  record.rowUser = reinterpret_cast<void*>(static_cast<uintptr_t>(image));
  return record;
}
