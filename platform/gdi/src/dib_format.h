// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the header of a packed DIB (a BITMAPINFO of any of the four header forms followed
// by its masks and colour table) into one shape, for every function that takes one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace kp::gdi {

struct DibFormat {
  // The header in its 40-byte form, whatever form it was given in. A 12-byte header has
  // positive heights and no compression.
  BITMAPINFOHEADER header{};
  // Red, green and blue masks of BI_BITFIELDS; zero otherwise.
  std::array<DWORD, 3> masks{};
  // The colour table after the header (and after the masks that follow a 40-byte header);
  // its entries are RGBTRIPLEs after a 12-byte header, RGBQUADs otherwise.
  const BYTE* colors = nullptr;
  bool triple_colors = false;
};

// Reads the header of `info`. Nothing (ERROR_INVALID_PARAMETER) for a null pointer or a
// header size other than 12, 40, 108 or 124.
std::optional<DibFormat> ReadDibFormat(const BITMAPINFO* info);

// The bytes of one row of `width` pixels: rows are padded to whole DWORDs.
constexpr uint64_t DibStride(uint64_t width, uint64_t bit_count) { return (width * bit_count + 31) / 32 * 4; }

// The colour-table entries of a format of up to 8 bits per pixel: biClrUsed when it is set
// (at most 2^bits), else 2^bits; 0 for 0 bits (JPEG, PNG) and above 8 bits.
UINT DibColorCount(const BITMAPINFOHEADER& header);

// The first `count` entries of the format's colour table, as RGBQUADs.
std::vector<RGBQUAD> ReadDibColors(const DibFormat& format, UINT count);

// The channel masks that a format of more than 8 bits uses: those of BI_BITFIELDS, else the
// defaults (5-5-5 for 16 bits, 8-8-8 above); zero up to 8 bits.
std::array<DWORD, 3> DibChannelMasks(const DibFormat& format);

}  // namespace kp::gdi
