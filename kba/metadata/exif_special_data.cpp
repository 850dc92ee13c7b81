// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/exif_special_data.h"

#include <climits>

#include "kba/kim/icm/preview_block.h"

int KimSpecialDataToIFD(BYTE** data, uint32_t* size, HIMAGE image, int marker) {
  if (!data || !size) return 0;
  *data = nullptr;
  *size = 0;
  int length = 0;
  if (!KimBuildPreviewBlock(data, length, image, marker ? kKimSpecialDataReserved : 0)) return 0;
  *size = static_cast<uint32_t>(length);
  return 1;
}

int KimSpecialDataFromIFD(const BYTE* block, uint32_t size, tagKimLoadContext* context) {
  if (size > INT_MAX) return 0;
  return KimReadPreviewBlock(block, static_cast<int>(size), context);
}
