// SPDX-License-Identifier: GPL-3.0-or-later
// Transfers between packed DIBs in the caller's memory and bitmaps or device contexts:
// StretchDIBits, SetDIBitsToDevice, GetDIBits and SetDIBits.
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/gdi/blit.h"
#include "platform/gdi/src/blit.h"
#include "platform/gdi/src/dib_format.h"
#include "platform/gdi/src/metafile_recorder.h"
#include "platform/gdi/src/palette_object.h"

using kp::gdi::BlitSource;
using kp::gdi::DeviceContext;
using kp::gdi::DibFormat;
using kp::gdi::Extent;
using kp::gdi::Surface;
using kp::kernel::Guarded;

namespace {

// Moves pixels between packed DIBs in memory and bitmaps or device contexts. Each entry point has
// TransferFormat validate the header and then wraps the caller's rows in a Surface. The drawing
// calls flip that surface to top row first and hand it to Transfer through DrawDib, whereas
// GetDIBits and SetDIBits keep memory order and let CopyLines map scan lines to bitmap rows.
// StretchDIBits on a recording context stores the DIB in the metafile instead of drawing it.
bool IsTransferLayout(const BITMAPINFOHEADER& header) {
  switch (header.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      return header.biCompression == BI_RGB;
    case 16:
    case 32:
      return header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
    default:
      return false;
  }
}

LONG Rows(const BITMAPINFOHEADER& header) { return header.biHeight < 0 ? -header.biHeight : header.biHeight; }

// The format of a packed DIB that the transfers accept; nothing (ERROR_INVALID_PARAMETER)
// otherwise.
std::optional<DibFormat> TransferFormat(const BITMAPINFO* info, UINT usage) {
  std::optional<DibFormat> format = kp::gdi::ReadDibFormat(info);
  // `format` is tested first, since the later conditions read its header. The width must be
  // positive; the height may have either sign.
  const bool valid = format && (usage == DIB_RGB_COLORS || usage == DIB_PAL_COLORS) && format->header.biWidth > 0 &&
                     format->header.biHeight != 0 && IsTransferLayout(format->header);
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return format;
}

// The colour table of a DIB: its RGBQUADs, or with DIB_PAL_COLORS its WORD indexes into
// the DC's palette.
std::vector<RGBQUAD> TransferColors(const DibFormat& format, UINT usage, const DeviceContext* dc) {
  const UINT count = kp::gdi::DibColorCount(format.header);
  if (usage == DIB_RGB_COLORS) return kp::gdi::ReadDibColors(format, count);
  std::vector<RGBQUAD> colors(count);
  // Without a DC or a selected palette the loop below does not run, and the zeroed entries make
  // the whole table black.
  const auto palette = dc ? dc->SelectedAs<kp::gdi::Palette>(kp::gdi::Slot::kPalette) : nullptr;
  for (UINT i = 0; i < count && palette; ++i) {
    WORD index = 0;
    // Indexes are 2 bytes apart whatever the header form, so entry 3 lies at byte 6. The copy
    // avoids assuming that the table is aligned.
    std::memcpy(&index, format.colors + 2 * i, sizeof(index));
    PALETTEENTRY entry{};
    palette->GetEntries(index, 1, &entry);
    // PALETTEENTRY stores red first and RGBQUAD blue first, so the channels are assigned by name
    // rather than copied as bytes.
    colors[i] = RGBQUAD{entry.peBlue, entry.peGreen, entry.peRed, 0};
  }
  return colors;
}

// A view of `rows` rows of DIB pixels in memory order: Row(0) is the first row in memory.
Surface MemorySurface(const DibFormat& format, const void* bits, LONG rows, std::vector<RGBQUAD> colors) {
  Surface surface;
  // Surface has one writable pointer for sources and destinations alike. A surface made from a
  // caller's const rows must therefore be used as a source.
  surface.bits = static_cast<BYTE*>(const_cast<void*>(bits));
  surface.stride = static_cast<ptrdiff_t>(kp::gdi::DibStride(format.header.biWidth, format.header.biBitCount));
  surface.width = format.header.biWidth;
  // The height is the number of rows the caller supplies, which for a band of scan lines differs
  // from biHeight.
  surface.height = rows;
  surface.bit_count = format.header.biBitCount;
  surface.masks = format.header.biBitCount == 24 ? std::array<DWORD, 3>{0xFF0000, 0xFF00, 0xFF}
                                                 : kp::gdi::DibChannelMasks(format);
  surface.colors = std::move(colors);
  return surface;
}

// The same rows seen top row first, as the DIB is displayed.
Surface DisplaySurface(Surface surface, bool top_down) {
  // An empty surface is returned as it is, because height - 1 would move the pointer to before the
  // buffer.
  if (top_down || surface.height == 0) return surface;
  // With 3 rows of 8 bytes the pointer moves on by 16 and the stride becomes -8, so row 0 is the
  // last row in memory and row 2 the first.
  surface.bits += surface.stride * (surface.height - 1);
  surface.stride = -surface.stride;
  return surface;
}

// Draws rows of a DIB held in memory; `source_y` is the top of the source rectangle among
// the rows of `pixels` (top row first).
bool DrawDib(DeviceContext& dc, POINT at, int width, int height, const Surface& pixels, Extent source_x,
             Extent source_y, DWORD rop, int mode) {
  // The target rectangle is converted to surface coordinates here; the source extents are already
  // pixels of the DIB and pass unchanged.
  const auto [target, size] = dc.ToSurfaceExtent(at, width, height);
  const BlitSource source{pixels, dc.State().bk_color};
  return kp::gdi::Transfer(dc, {target.x, size.cx}, {target.y, size.cy}, &source, source_x, source_y, rop, mode);
}

// The default colour tables of bitmaps read at up to 8 bits per pixel from a bitmap with
// another format: black and white; the 16 colours of the classic 4-bit devices; a 6x6x6
// colour cube followed by 40 greys.
std::vector<RGBQUAD> DefaultColors(WORD bit_count) {
  // RGBQUAD lists blue first, so {0, 0, 128, 0} is dark red and {255, 0, 0, 0} is bright blue.
  static constexpr std::array<RGBQUAD, 16> kSixteen{{
      {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
      {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
      {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
      {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
  }};
  if (bit_count == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  if (bit_count == 4) return {kSixteen.begin(), kSixteen.end()};
  std::vector<RGBQUAD> colors;
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      // Six steps of 51 reach from 0 to 255. The colour at (r, g, b) gets index 36r + 6g + b, so
      // white is entry 215.
      for (int b = 0; b < 6; ++b) colors.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    }
  }
  for (int i = 1; i <= 40; ++i) {
    // Adding 20 rounds to nearest. The greys run from 275 / 41 = 6 to 10220 / 41 = 249, so the
    // cube's black and white are not repeated, and 216 + 40 entries fill the table.
    const auto grey = static_cast<BYTE>((i * 255 + 20) / 41);
    colors.push_back(RGBQUAD{grey, grey, grey, 0});
  }
  return colors;
}

// Where the colour table (or the masks of BI_BITFIELDS) of a packed DIB header begins.
BYTE* AfterHeader(BITMAPINFO* info) { return reinterpret_cast<BYTE*>(info) + info->bmiHeader.biSize; }

// Fills the header of `info` with the bitmap's own format.
void DescribeBitmap(const kp::gdi::DibSection& bitmap, BITMAPINFOHEADER& header) {
  // biSize is the caller's statement of which header form it passed, so it survives the clearing.
  // Just the first 40 bytes are written, even when the form is larger.
  const DWORD size = header.biSize;
  header = BITMAPINFOHEADER{};
  header.biSize = size;
  header.biWidth = bitmap.Width();
  // Height() drops the sign, so a top-down bitmap is also described with a positive height.
  header.biHeight = bitmap.Height();
  header.biPlanes = 1;
  header.biBitCount = bitmap.BitCount();
  header.biCompression = bitmap.DeviceDependent() ? BI_RGB : bitmap.Header().biCompression;
  header.biSizeImage = static_cast<DWORD>(kp::gdi::DibStride(bitmap.Width(), bitmap.BitCount()) * bitmap.Height());
}

// Writes the masks and colour table that a GetDIBits request gets, and answers the
// colours its pixels will use.
std::vector<RGBQUAD> WriteRequestTable(const kp::gdi::DibSection& bitmap, BITMAPINFO* info, UINT usage) {
  BITMAPINFOHEADER& header = info->bmiHeader;
  // This is the size of the whole requested image, not of the scan lines that the call copies.
  header.biSizeImage = static_cast<DWORD>(kp::gdi::DibStride(header.biWidth, header.biBitCount) * Rows(header));
  BYTE* table = AfterHeader(info);
  if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) {
    std::array<DWORD, 3> masks{};
    std::memcpy(masks.data(), table, sizeof(masks));
    if (masks == std::array<DWORD, 3>{}) {
      masks = header.biBitCount == 16 ? std::array<DWORD, 3>{0x7C00, 0x3E0, 0x1F}
                                      : std::array<DWORD, 3>{0xFF0000, 0xFF00, 0xFF};
      std::memcpy(table, masks.data(), sizeof(masks));
    }
    return {};
  }
  if (header.biBitCount > 8) return {};
  std::vector<RGBQUAD> colors;
  // At equal depth the bitmap's own table is used, so its pixel indexes keep their colours; a
  // bitmap of another depth is matched against the default table.
  if (bitmap.BitCount() == header.biBitCount) {
    colors.resize(bitmap.ColorCount());
    bitmap.GetColors(0, bitmap.ColorCount(), colors.data());
  } else {
    colors = DefaultColors(header.biBitCount);
  }
  // Zero means a full table, which is what the loop below writes. The caller's buffer must have
  // room for it: 256 entries at 8 bits, even if biClrUsed was smaller.
  header.biClrUsed = 0;
  // A shorter table is padded with black: a bitmap with 20 colours at 8 bits gets 236 more
  // entries.
  colors.resize(size_t{1} << header.biBitCount);
  for (size_t i = 0; i < colors.size(); ++i) {
    // The caller receives the indexes 0, 1, 2 and so on, while the returned vector still holds
    // real colours for the conversion to match against.
    if (usage == DIB_PAL_COLORS) {
      const auto index = static_cast<WORD>(i);
      std::memcpy(table + 2 * i, &index, sizeof(index));
    } else {
      std::memcpy(table + sizeof(RGBQUAD) * i, &colors[i], sizeof(RGBQUAD));
    }
  }
  return colors;
}

// The bitmap row (top row 0) that DIB scan line `line` (counted from the bottom of a
// bottom-up DIB, from the top of a top-down one) lies on.
LONG BitmapRow(LONG height, bool top_down, LONG line) { return top_down ? line : height - 1 - line; }

// Copies scan lines between a bitmap and DIB rows in memory, converting colours to the
// nearest the destination holds.
int CopyLines(const Surface& from, const Surface& to, LONG lines, LONG width,
              const std::function<std::pair<LONG, LONG>(LONG)>& rows) {
  // One converter is built for the whole copy, since the formats and colour tables do not change
  // between rows.
  const kp::gdi::ColorConverter converter(from, to, std::nullopt);
  // A single row buffer serves for reading, converting in place and writing.
  std::vector<uint32_t> values(static_cast<size_t>(width));
  for (LONG i = 0; i < lines; ++i) {
    // `rows` answers the row to read first and the row to write second; the two callers differ in
    // which of them is the bitmap's.
    const auto [read_row, write_row] = rows(i);
    kp::gdi::ReadNative(from, 0, read_row, width, values.data());
    converter.Row(values.data(), values.data(), width);
    kp::gdi::WriteNative(to, 0, write_row, width, values.data());
  }
  return static_cast<int>(lines);
}

}  // namespace

extern "C" KPLATFORM_API int StretchDIBits(HDC dest, int x, int y, int width, int height, int source_x,
                                           int source_y, int source_width, int source_height, const void* bits,
                                           const BITMAPINFO* info, UINT usage, DWORD rop) {
  return kp::gdi::WithDC(dest, 0, [&](DeviceContext& dc) -> int {
    // A recording context takes its own path and returns before TransferFormat, so nothing is
    // drawn for it here.
    if (kp::gdi::MetafileRecorder* recorder = dc.Recorder()) {
      const std::optional<kp::gdi::PackedDib> dib = kp::gdi::PackDib(info, usage);
      if (!dib || !bits) return 0;
      // The span's length comes from the packed header, so `bits` must point to at least that many
      // bytes.
      kp::gdi::DibRun run{{x, y}, {width, height}, {source_x, source_y}, {source_width, source_height}, dib->header,
                          std::span<const BYTE>(static_cast<const BYTE*>(bits), dib->bits), rop};
      return recorder->Dib(dc, run) ? std::abs(source_height) : 0;
    }
    const std::optional<DibFormat> format = TransferFormat(info, usage);
    if (!format || !bits) return 0;
    const LONG rows = Rows(format->header);
    const bool top_down = format->header.biHeight < 0;
    const Surface pixels =
        DisplaySurface(MemorySurface(*format, bits, rows, TransferColors(*format, usage, &dc)), top_down);
    const LONG top = top_down ? source_y : rows - source_y - source_height;
    const bool done = DrawDib(dc, POINT{x, y}, width, height, pixels, {source_x, source_width},
                              {top, source_height}, rop, dc.State().stretch_mode);
    return done ? std::abs(source_height) : 0;
  });
}

extern "C" KPLATFORM_API int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int source_x,
                                               int source_y, UINT first_line, UINT lines, const void* bits,
                                               const BITMAPINFO* info, UINT usage) {
  return kp::gdi::WithDC(dest, 0, [&](DeviceContext& dc) -> int {
    if (kp::gdi::RefusesDrawing(dc)) return 0;
    const std::optional<DibFormat> format = TransferFormat(info, usage);
    // Larger values would turn negative in the casts to LONG below.
    if (!format || !bits || width > 0x7FFFFFFF || height > 0x7FFFFFFF || lines > 0x7FFFFFFF) return 0;
    const auto w = static_cast<LONG>(width);
    const auto h = static_cast<LONG>(height);
    const auto count = static_cast<LONG>(lines);
    const auto first = static_cast<LONG>(first_line);
    const bool top_down = format->header.biHeight < 0;
    // `bits` holds just the band of `lines` rows that starts at scan line first_line, so the
    // surface is as high as the band, not the image.
    const Surface pixels =
        DisplaySurface(MemorySurface(*format, bits, count, TransferColors(*format, usage, &dc)), top_down);
    const LONG top = top_down ? source_y - first : first + count - source_y - h;
    const bool done = DrawDib(dc, POINT{x, y}, w, h, pixels, {source_x, w}, {top, h}, SRCCOPY, COLORONCOLOR);
    // Success answers the number of scan lines supplied, not the height drawn.
    return done ? count : 0;
  });
}

extern "C" KPLATFORM_API int GetDIBits(HDC /*dc*/, HBITMAP bitmap, UINT first_line, UINT lines, void* bits,
                                       BITMAPINFO* info, UINT usage) {
  // This comes before other uses of `info`, because the function writes fields of the 40-byte
  // header and a 12-byte one has no room for them.
  if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Guarded(0, [&]() -> int {
    const auto section = kp::gdi::LookupObjectAs<kp::gdi::DibSection>(bitmap);
    if (!section) return 0;
    // A bit count of 0 asks for the bitmap's description; that cannot be combined with a pixel
    // buffer.
    if (info->bmiHeader.biBitCount == 0) {
      if (bits) return 0;
      DescribeBitmap(*section, info->bmiHeader);
      return section->Height();
    }
    const std::optional<DibFormat> format = TransferFormat(info, usage);
    if (!format) return 0;
    std::vector<RGBQUAD> colors = WriteRequestTable(*section, info, usage);
    // Without a pixel buffer the call still fills in the header and tables, then answers the row
    // count of the request.
    if (!bits) return Rows(info->bmiHeader);
    const Surface from = Surface::Of(*section);
    const LONG height = from.height;
    const LONG first = static_cast<LONG>(std::min<UINT>(first_line, static_cast<UINT>(height)));
    // `lines` is capped before the cast, as a huge value would otherwise become a negative LONG
    // and pass the outer minimum.
    const LONG count = std::min<LONG>(static_cast<LONG>(std::min<UINT>(lines, 0x7FFFFFFF)), height - first);
    const Surface to = MemorySurface(*format, bits, count, std::move(colors));
    const bool top_down = format->header.biHeight < 0;
    // Copying stops at the narrower width; pixels of a wider destination row beyond it are left
    // alone.
    return CopyLines(from, to, count, std::min(from.width, to.width), [&](LONG i) {
      // Memory row i receives scan line first + i. Bottom-up with height 100 and first 10, memory
      // row 0 comes from bitmap row 89.
      return std::pair{BitmapRow(height, top_down, first + i), i};
    });
  });
}

extern "C" KPLATFORM_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, const void* bits,
                                       const BITMAPINFO* info, UINT usage) {
  return Guarded(0, [&]() -> int {
    const std::optional<DibFormat> format = TransferFormat(info, usage);
    const auto section = kp::gdi::LookupObjectAs<kp::gdi::DibSection>(bitmap);
    if (!format || !section || !bits) return 0;
    // The DC serves to look up the palette for DIB_PAL_COLORS; with DIB_RGB_COLORS its absence
    // makes no difference.
    const auto context = dc ? kp::gdi::LookupDC(dc) : nullptr;
    const Surface to = Surface::Of(*section);
    const LONG height = to.height;
    const LONG first = static_cast<LONG>(std::min<UINT>(first_line, static_cast<UINT>(height)));
    const LONG count = std::min<LONG>(static_cast<LONG>(std::min<UINT>(lines, 0x7FFFFFFF)), height - first);
    const Surface from = MemorySurface(*format, bits, count, TransferColors(*format, usage, context.get()));
    const bool top_down = format->header.biHeight < 0;
    return CopyLines(from, to, count, std::min(from.width, to.width), [&](LONG i) {
      // The pair is reversed from GetDIBits: memory is read in order, and the bitmap row is the
      // one computed.
      return std::pair{i, BitmapRow(height, top_down, first + i)};
    });
  });
}
