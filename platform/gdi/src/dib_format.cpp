// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/dib_format.h"

#include <cstring>

#include "platform/win/errors.h"

namespace kp::gdi {
namespace {

// Turns the packed header behind a BITMAPINFO pointer into one DibFormat and answers questions
// about it. ReadDibFormat picks a reader by the size field and leaves `colors` pointing into the
// caller's memory, so that memory must stay valid until ReadDibColors has copied the table. The
// other functions work on the normalised header: DibColorCount gives the count to hand to
// ReadDibColors.
DibFormat FromCoreHeader(const BYTE* start) {
  BITMAPCOREHEADER core;
  std::memcpy(&core, start, sizeof(core));
  DibFormat format;
  format.header.biSize = sizeof(BITMAPINFOHEADER);
  format.header.biWidth = core.bcWidth;
  format.header.biHeight = core.bcHeight;
  format.header.biPlanes = core.bcPlanes;
  format.header.biBitCount = core.bcBitCount;
  format.header.biCompression = BI_RGB;
  format.colors = start + sizeof(core);
  format.triple_colors = true;
  return format;
}

// The 40-byte header and, in the V4 and V5 forms, the masks that follow it inside the header.
DibFormat FromInfoHeader(const BYTE* start, DWORD size) {
  DibFormat format;
  std::memcpy(&format.header, start, sizeof(format.header));
  format.header.biSize = sizeof(BITMAPINFOHEADER);
  const BYTE* after_header = start + size;
  const bool masks_follow = size == sizeof(BITMAPINFOHEADER) && format.header.biCompression == BI_BITFIELDS;
  // V4 and V5 headers hold their masks at offset 40, the same place where they follow a 40-byte
  // BI_BITFIELDS header, so one copy serves both.
  if (size > sizeof(BITMAPINFOHEADER) || masks_follow) {
    std::memcpy(format.masks.data(), start + sizeof(BITMAPINFOHEADER), sizeof(format.masks));
  }
  if (format.header.biCompression != BI_BITFIELDS) format.masks = {};
  // The colours start at 40 + 12 = 52 after a 40-byte BI_BITFIELDS header, but at 108 for a V4
  // header, whose size already covers its masks.
  format.colors = masks_follow ? after_header + sizeof(format.masks) : after_header;
  return format;
}

}  // namespace

std::optional<DibFormat> ReadDibFormat(const BITMAPINFO* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const auto* start = reinterpret_cast<const BYTE*>(info);
  DWORD size;
  std::memcpy(&size, start, sizeof(size));
  switch (size) {
    case sizeof(BITMAPCOREHEADER):
      return FromCoreHeader(start);
    case sizeof(BITMAPINFOHEADER):
    case sizeof(BITMAPV4HEADER):
    case sizeof(BITMAPV5HEADER):
      return FromInfoHeader(start, size);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
  }
}

UINT DibColorCount(const BITMAPINFOHEADER& header) {
  if (header.biBitCount == 0 || header.biBitCount > 8) return 0;
  const UINT full = 1u << header.biBitCount;
  // At 8 bits, biClrUsed 16 gives 16, while 0 or 300 gives 256.
  return header.biClrUsed != 0 && header.biClrUsed < full ? header.biClrUsed : full;
}

std::vector<RGBQUAD> ReadDibColors(const DibFormat& format, UINT count) {
  // The entries start zeroed, so rgbReserved stays 0 when 3-byte triples are copied in.
  std::vector<RGBQUAD> colors(count);
  const size_t entry_size = format.triple_colors ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
  for (UINT i = 0; i < count; ++i) {
    // An RGBTRIPLE is the first three bytes of the RGBQUAD of the same colour.
    std::memcpy(&colors[i], format.colors + i * entry_size, entry_size);
  }
  return colors;
}

std::array<DWORD, 3> DibChannelMasks(const DibFormat& format) {
  if (format.header.biBitCount <= 8) return {};
  if (format.header.biCompression == BI_BITFIELDS) return format.masks;
  if (format.header.biBitCount == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

}  // namespace kp::gdi
