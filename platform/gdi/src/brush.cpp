// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/brush.h"

#include <cstring>

#include "platform/gdi/src/dib_format.h"
#include "platform/gdi/src/dib_section.h"
#include "platform/gdi/src/surface.h"
#include "platform/win/src/kernel_handles.h"

namespace kp::gdi {
namespace {

// Makes brushes and answers the colours they lay under a run of pixels. The exported functions at
// the end check their arguments, build a brush object and insert it into the object table for a
// handle; BrushFromHandle goes the other way. A drawing call such as Transfer then asks PatternRow
// for `count` values from (x, y) and converts them from RGB to the destination's format itself.
// Colours that belong to the DC are read from its state on each call, so one brush can paint
// differently after the DC's colours change.
constexpr LONG kHatchSize = 8;

// One byte per row, the leftmost pixel in the high bit; a set bit is a hatch line.
constexpr std::array<std::array<BYTE, kHatchSize>, 6> kHatchRows{{
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // HS_DIAGCROSS
}};

void FillRow(uint32_t rgb, LONG count, uint32_t* out) { std::fill(out, out + count, rgb); }

HBRUSH Insert(std::shared_ptr<Object> brush) { return static_cast<HBRUSH>(InsertObject(std::move(brush))); }

// The pixels of a bitmap as a pattern: a monochrome device bitmap keeps its bits, any
// other is turned into RGB.
PatternBrush::Pixels PatternPixels(const DibSection& bitmap) {
  const Surface surface = Surface::Of(bitmap);
  PatternBrush::Pixels pixels;
  pixels.width = surface.width;
  pixels.height = surface.height;
  // Decided by mono_device and not by the bit count: a 1-bit surface without that flag goes
  // through its own colours below.
  pixels.monochrome = surface.mono_device;
  pixels.values.resize(static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height));
  for (LONG y = 0; y < surface.height; ++y) {
    uint32_t* row = pixels.values.data() + static_cast<size_t>(y) * static_cast<size_t>(surface.width);
    // Rows are packed without padding, `width` values each, which is the layout
    // PatternBrush::PatternRow indexes.
    ReadNative(surface, 0, y, surface.width, row);
    if (!pixels.monochrome) NativeToRgb(surface, row, row, surface.width);
  }
  return pixels;
}

// The brush gets its own copy of the pixels, so drawing into the bitmap later does not change it.
// The handle goes into the LOGBRUSH only as a description.
HBRUSH MakePatternBrush(HBITMAP bitmap, UINT style) {
  const auto dib = LookupObjectAs<DibSection>(bitmap);
  if (!dib) return nullptr;
  return Insert(
      std::make_shared<PatternBrush>(LOGBRUSH{style, 0, reinterpret_cast<ULONG_PTR>(bitmap)}, PatternPixels(*dib)));
}

// A packed DIB: header, masks and colour table, then the rows.
HBRUSH MakeDibPatternBrush(const void* packed, UINT usage) {
  const auto format = ReadDibFormat(static_cast<const BITMAPINFO*>(packed));
  if (!format) return nullptr;
  // Only tables of real colours are accepted; with DIB_PAL_COLORS the entries would be palette
  // indexes.
  if (usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto dib = DibSection::Create(*format);
  if (!dib) return nullptr;
  // The entry size decides where the rows begin: 256 entries take 768 bytes as triples but 1024 as
  // quads.
  const size_t entry_size = format->triple_colors ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
  // Above 8 bits per pixel a table of biClrUsed entries may still come before the rows.
  const BITMAPINFOHEADER& header = format->header;
  // A 24-bit DIB with biClrUsed 16 and quad entries has its rows 64 bytes after the start of the
  // table.
  const UINT entries = header.biBitCount <= 8 ? DibColorCount(header) : header.biClrUsed;
  const BYTE* rows = format->colors + entries * entry_size;
  // The caller's block must hold Stride() * Height() bytes from `rows` on.
  std::memcpy(dib->Bits(), rows, dib->Stride() * static_cast<size_t>(dib->Height()));
  // The style recorded is BS_DIBPATTERN, also for a brush requested as BS_DIBPATTERNPT. `dib`
  // served only to decode the rows and is not kept by the brush.
  return Insert(std::make_shared<PatternBrush>(LOGBRUSH{BS_DIBPATTERN, usage, reinterpret_cast<ULONG_PTR>(packed)},
                                               PatternPixels(*dib)));
}

template <class T>
StockMaker Stock() {
  // Answers a maker and not an object, hence the call parentheses at registration; GrayStock is
  // itself the maker and is passed without them.
  return [] { return std::shared_ptr<Object>(std::make_shared<T>()); };
}

template <BYTE kLevel>
std::shared_ptr<Object> GrayStock() {
  return std::make_shared<SolidBrush>(RGB(kLevel, kLevel, kLevel));
}

// Initialising this constant is what registers the stock brushes. The chain stops at the first
// registration that answers false.
const bool kStocksRegistered =
    RegisterStockObject(WHITE_BRUSH, GrayStock<255>) && RegisterStockObject(LTGRAY_BRUSH, GrayStock<192>) &&
    RegisterStockObject(GRAY_BRUSH, GrayStock<128>) && RegisterStockObject(DKGRAY_BRUSH, GrayStock<64>) &&
    RegisterStockObject(BLACK_BRUSH, GrayStock<0>) && RegisterStockObject(NULL_BRUSH, Stock<HollowBrush>()) &&
    RegisterStockObject(DC_BRUSH, Stock<DcColorBrush>());

}  // namespace

int Brush::Describe(int size, void* out) const {
  constexpr int kSize = sizeof(LOGBRUSH);
  // A null `out` asks for the size needed; a buffer that is too small gets nothing written and the
  // answer 0.
  if (!out) return kSize;
  if (size < kSize) return 0;
  const LOGBRUSH description = Description();
  std::memcpy(out, &description, kSize);
  return kSize;
}

void SolidBrush::PatternRow(const DcState&, POINT, LONG, LONG, LONG count, uint32_t* out) const {
  FillRow(ColorRefToRgb(color_), count, out);
}

void DcColorBrush::PatternRow(const DcState& state, POINT, LONG, LONG, LONG count, uint32_t* out) const {
  FillRow(ColorRefToRgb(state.dc_brush_color), count, out);
}

// Leaves `out` untouched; Transfer returns early for a brush whose Hollow() is true, before asking
// for a row.
void HollowBrush::PatternRow(const DcState&, POINT, LONG, LONG, LONG, uint32_t*) const {}

// `style` must lie in HS_HORIZONTAL to HS_DIAGCROSS, because OnLine uses it as a table index.
// CreateHatchBrush checks this.
HatchBrush::HatchBrush(int style, COLORREF color) : style_(style), color_(color) {}

bool HatchBrush::OnLine(POINT origin, LONG x, LONG y) const {
  const BYTE row = kHatchRows[static_cast<size_t>(style_)][static_cast<size_t>(PatternPhase(y, origin.y, kHatchSize))];
  // With HS_FDIAGONAL and both phases 2, the row is 0x20 and the shift 5, giving 1, a line pixel.
  // Column phase 3 shifts by 4, giving 2, whose low bit is 0, a gap.
  return (row >> (kHatchSize - 1 - PatternPhase(x, origin.x, kHatchSize))) & 1;
}

void HatchBrush::PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const {
  const uint32_t line = ColorRefToRgb(color_);
  const uint32_t gap = ColorRefToRgb(state.bk_color);
  for (LONG i = 0; i < count; ++i) out[i] = OnLine(origin, x + i, y) ? line : gap;
}

void PatternBrush::PatternRow(const DcState& state, POINT origin, LONG x, LONG y, LONG count, uint32_t* out) const {
  // An empty pattern has no pixel to repeat, so `out` stays as it was.
  if (pixels_.width <= 0 || pixels_.height <= 0) return;
  // For a pattern 8 wide, row phase 3 starts at value 24, and column phase 2 then reads value 26.
  const size_t row =
      static_cast<size_t>(PatternPhase(y, origin.y, pixels_.height)) * static_cast<size_t>(pixels_.width);
  // Clear bits take the text colour and set bits the background colour, the same rule
  // ColorConverter applies to a monochrome source.
  const uint32_t zero = ColorRefToRgb(state.text_color);
  const uint32_t one = ColorRefToRgb(state.bk_color);
  for (LONG i = 0; i < count; ++i) {
    const uint32_t value = pixels_.values[row + static_cast<size_t>(PatternPhase(x + i, origin.x, pixels_.width))];
    out[i] = !pixels_.monochrome ? value : (value ? one : zero);
  }
}

std::shared_ptr<BrushBase> BrushFromHandle(HBRUSH handle) {
  const auto index = reinterpret_cast<uintptr_t>(handle);
  // Small handle values stand for a system colour index plus one, which keeps index 0 apart from a
  // null handle: 6 means COLOR_WINDOW, index 5. The brush made for them is never inserted and
  // lives as long as its pointer is held.
  const bool system_color = index >= 1 && index <= COLOR_MENUBAR + 1;
  if (system_color) return std::make_shared<SolidBrush>(GetSysColor(static_cast<int>(index - 1)));
  return LookupObjectAs<BrushBase>(handle);
}

}  // namespace kp::gdi

using kp::gdi::HatchBrush;
using kp::gdi::SolidBrush;
using kp::kernel::Guarded;

extern "C" KPLATFORM_API HBRUSH CreateSolidBrush(COLORREF color) {
  return Guarded<HBRUSH>(nullptr, [&] { return kp::gdi::Insert(std::make_shared<SolidBrush>(color)); });
}

extern "C" KPLATFORM_API HBRUSH CreateHatchBrush(int style, COLORREF color) {
  // The return type is spelled out because the branches return both nullptr and an HBRUSH.
  return Guarded<HBRUSH>(nullptr, [&]() -> HBRUSH {
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return kp::gdi::Insert(std::make_shared<HatchBrush>(style, color));
  });
}

extern "C" KPLATFORM_API HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  return Guarded<HBRUSH>(nullptr, [&] { return kp::gdi::MakePatternBrush(bitmap, BS_PATTERN); });
}

extern "C" KPLATFORM_API HBRUSH CreateDIBPatternBrushPt(const void* packed_dib, UINT usage) {
  return Guarded<HBRUSH>(nullptr, [&] { return kp::gdi::MakeDibPatternBrush(packed_dib, usage); });
}

extern "C" KPLATFORM_API HBRUSH CreateBrushIndirect(const LOGBRUSH* description) {
  return Guarded<HBRUSH>(nullptr, [&]() -> HBRUSH {
    if (!description) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // lbHatch changes meaning with the style: a hatch number, a bitmap handle or a pointer to a
    // packed DIB.
    switch (description->lbStyle) {
      case BS_SOLID:
        return CreateSolidBrush(description->lbColor);
      case BS_NULL:
        // Answers the shared stock brush; no new object is inserted.
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
      case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(description->lbHatch), description->lbColor);
      case BS_PATTERN:
      case BS_PATTERN8X8:
        return kp::gdi::MakePatternBrush(reinterpret_cast<HBITMAP>(description->lbHatch), description->lbStyle);
      case BS_DIBPATTERNPT:
        // For this style the low word of lbColor carries the colour table usage, not a colour.
        return kp::gdi::MakeDibPatternBrush(reinterpret_cast<const void*>(description->lbHatch),
                                            LOWORD(description->lbColor));
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
  });
}
