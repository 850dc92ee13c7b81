// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the image-object tests: the object behind a handle, palette entries and pixel
// fills.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace kim_test {

// The object of a handle the test knows to be live.
inline tagKimImage& Object(HIMAGE image) { return *reinterpret_cast<tagKimImage*>(image); }

inline RGBQUAD& PaletteEntry(HIMAGE image, int index) { return KimColorTable(KIMGetBitmapInfoHeader(image))[index]; }

// The colour table that the image's DIB section holds.
inline std::vector<RGBQUAD> SectionColors(HIMAGE image, UINT count) {
  std::vector<RGBQUAD> colors(count);
  colors.resize(kp::gdi::DibSectionColorTable(KIMGetBitmap(image), 0, count, colors.data()));
  return colors;
}

// Fills the pixel bytes with a pattern that differs from byte to byte.
inline void FillPattern(HIMAGE image, uint8_t seed = 1) {
  BYTE* bits = KIMGetBits(image);
  for (DWORD i = 0; i < KIMSizeImage(image); ++i) bits[i] = static_cast<BYTE>(seed + i * 7);
}

inline std::vector<BYTE> PixelBytes(HIMAGE image) {
  const BYTE* bits = KIMGetBits(image);
  return std::vector<BYTE>(bits, bits + KIMSizeImage(image));
}

inline bool SameColor(const RGBQUAD& color, int red, int green, int blue) {
  return color.rgbRed == red && color.rgbGreen == green && color.rgbBlue == blue && color.rgbReserved == 0;
}

}  // namespace kim_test
