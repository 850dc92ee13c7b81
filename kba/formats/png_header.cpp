// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icc_profile_header.h"
#include "kba/formats/png_header.h"

// Collects what libpng knows of a PNG file ahead of its pixels and estimates whether the remaining
// bytes can hold them. ReadPngHeader must run before any transformation is set, so that depth and
// channels describe the stored pixels; PngDataCanFit then builds on them, before row memory is
// allocated.
void ReadPngHeader(png_structp png, png_infop info, PngHeader& header) {
  png_read_info(png, info);
  png_get_IHDR(png, info, &header.width, &header.height, &header.bitDepth, &header.colourType, &header.interlace,
               nullptr, nullptr);
  header.channels = png_get_channels(png, info);
  if (png_get_valid(png, info, PNG_INFO_PLTE)) png_get_PLTE(png, info, &header.palette, &header.paletteEntries);
  png_color_16p trans_colour = nullptr;
  if (png_get_valid(png, info, PNG_INFO_tRNS) &&
      png_get_tRNS(png, info, &header.transAlpha, &header.transCount, &trans_colour) && trans_colour) {
    header.transColour = *trans_colour;
  }
  header.hasPhys = png_get_pHYs(png, info, &header.xPixelsPerUnit, &header.yPixelsPerUnit, &header.physUnit) != 0;
  png_get_text(png, info, &header.texts, &header.textCount);
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length >= 4) {
    // A profile whose header claims more bytes than the chunk holds is dropped.
    const uint32_t stated = KimIccProfileHeaderSize(profile);
    // A smaller stated size cuts the tail: 500 stated in a 512-byte chunk keeps 500 bytes.
    if (stated <= length) header.profile.assign(profile, profile + stated);
  }
}

bool PngDataCanFit(const PngHeader& header, int64_t available) {
  constexpr int64_t kLargestInflation = 1032;
  if (available < 0) return true;
  // Rounds up to whole bytes and adds the filter byte: 100 pixels of 24 bits give 301, 9 pixels of
  // 1 bit give 3.
  const int64_t row_bytes = (static_cast<int64_t>(header.width) * header.PixelDepth() + 7) / 8 + 1;
  return row_bytes * header.height <= kLargestInflation * (available + 1);
}
