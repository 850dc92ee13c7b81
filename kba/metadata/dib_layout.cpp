// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/dib_layout.h"

// Rounds bit depths and sizes palettes by the same limits, so 5 becomes 8 bits with 256 entries.
WORD RoundToDibBitCount(WORD bits) {
  if (bits < 2) return 1;
  if (bits < 5) return 4;
  if (bits < 9) return 8;
  if (bits < 25) return 24;
  return 32;
}

int DibPaletteSize(WORD bits) {
  if (bits < 2) return 2;
  if (bits < 5) return 16;
  if (bits < 9) return 256;
  return 0;
}
