// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing images into device contexts: whole, in bands of bounded size (skipping those outside
// the visible rectangle), or as a cross-hatched placeholder. Pixels go to the device as the
// image stores them; drawing goes through GDI (the Video for Windows path does not exist
// here, so its switch is always off).
#include <algorithm>
#include <cstdlib>

#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

// GetDeviceCaps(TECHNOLOGY) of metafile devices.
constexpr int kMetafileTechnology = 5;
constexpr COLORREF kHatchColor = RGB(192, 192, 192);
constexpr int kBandSize = 200;
constexpr int kLargestBand = 1000;
constexpr int64_t kPrinterWholeBytes = 5000000;
constexpr int kPrinterWholeRatio = 15;
constexpr double kBandRounding = 0.4999;

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// The cross-hatched box of KIMStretchBlt, outlined with the stock black pen; the pen and the
// stock null brush stay selected.
void DrawPlaceholder(HDC dc, const RECT& rect) {
  const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kHatchColor);
  SelectObject(dc, hatch);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  DeleteObject(hatch);
}

// The worker's placeholder: the hatch over the visible rectangle without outline, then a black
// frame around the destination.
void DrawHatchedFrame(HDC dc, const RECT& visible, const RECT& destination, int width, int height) {
  const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kHatchColor);
  SelectObject(dc, hatch);
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, visible.left, visible.top, visible.right, visible.bottom);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, destination.left, destination.top, destination.left + width, destination.top + height);
  DeleteObject(hatch);
}

struct DrawRequest {
  HIMAGE image;
  const BITMAPINFO* header;
  const void* pixels;
  HDC dc;
  RECT destination;
  int source_width;
  int source_height;
  RECT visible;
  DWORD rop;
  HBITMAP section;
};

// StretchDIBits counts a bottom-up DIB's source rows from the bottom; the source of a drawing
// always starts at the image's top-left corner.
int DrawWholeFromPixels(const DrawRequest& request, int width, int height) {
  const int image_height = std::abs(request.header->bmiHeader.biHeight);
  const int source_y = request.header->bmiHeader.biHeight > 0 ? image_height - request.source_height : 0;
  return StretchDIBits(request.dc, request.destination.left, request.destination.top, width, height, 0, source_y,
                       request.source_width, request.source_height, request.pixels, request.header,
                       DIB_RGB_COLORS, request.rop);
}

int DrawWhole(const DrawRequest& request, int width, int height) {
  const kp::gdi::BitmapDC memory(request.section);
  if (!memory.Get()) return DrawWholeFromPixels(request, width, height);
  return StretchBlt(request.dc, request.destination.left, request.destination.top, width, height, memory.Get(), 0,
                    0, request.source_width, request.source_height, request.rop);
}

// One span of a band grid: where it starts and how long it is in the source and on the device.
struct Span {
  int source_start;
  int source_length;
  int device_offset;
  int device_length;
};

// Running sums in single precision, rounded with 0.4999 in double precision; the last span is
// cut at the far edges.
class SpanWalker {
 public:
  SpanWalker(int source_total, int device_total, int count)
      : source_step_(static_cast<float>(source_total) / static_cast<float>(count)),
        device_step_(static_cast<float>(device_total) / static_cast<float>(count)),
        source_total_(source_total),
        device_total_(device_total) {}

  Span Next() {
    const int source_start = Round(source_sum_);
    const int device_offset = Round(device_sum_);
    source_sum_ += source_step_;
    device_sum_ += device_step_;
    const int source_end = std::min(Round(source_sum_), source_total_);
    const int device_end = std::min(Round(device_sum_), device_total_);
    return Span{source_start, source_end - source_start, device_offset, device_end - device_offset};
  }

 private:
  static int Round(float sum) { return static_cast<int>(static_cast<double>(sum) + kBandRounding); }

  float source_step_;
  float device_step_;
  float source_sum_ = 0.0f;
  float device_sum_ = 0.0f;
  int source_total_;
  int device_total_;
};

bool SpanMeets(int start, int length, LONG low, LONG high) { return start <= high && start + length >= low; }

void DrawBand(const DrawRequest& request, HDC memory, const Span& column, const Span& row) {
  const int x = request.destination.left + column.device_offset;
  const int y = request.destination.top + row.device_offset;
  if (memory) {
    StretchBlt(request.dc, x, y, column.device_length, row.device_length, memory, column.source_start,
               row.source_start, column.source_length, row.source_length, request.rop);
    return;
  }
  RECT part{column.source_start, row.source_start, column.source_start + column.source_length - 1,
            row.source_start + row.source_length - 1};
  const KimImageRef crop(KimCropImage(request.image, part));
  if (!crop) return;
  const auto* header = reinterpret_cast<const BITMAPINFO*>(KIMGetBitmapInfoHeader(crop.Get()));
  StretchDIBits(request.dc, x, y, column.device_length, row.device_length, 0, 0, column.source_length,
                row.source_length, KIMGetBits(crop.Get()), header, DIB_RGB_COLORS, request.rop);
}

int DrawBands(const DrawRequest& request, int width, int height, int band) {
  const int w = request.source_width;
  const int h = request.source_height;
  const bool reduction = w + h > width + height;
  const int columns = ((reduction ? w : width) + band - 1) / band;
  const int rows = ((reduction ? h : height) + band - 1) / band;
  const kp::gdi::BitmapDC memory(request.section);
  SpanWalker row_walker(h, height, rows);
  for (int i = 0; i < rows; ++i) {
    const Span row = row_walker.Next();
    if (!SpanMeets(request.destination.top + row.device_offset, row.device_length, request.visible.top,
                   request.visible.bottom)) {
      continue;
    }
    SpanWalker column_walker(w, width, columns);
    for (int j = 0; j < columns; ++j) {
      const Span column = column_walker.Next();
      if (!SpanMeets(request.destination.left + column.device_offset, column.device_length, request.visible.left,
                     request.visible.right)) {
        continue;
      }
      DrawBand(request, memory.Get(), column, row);
    }
  }
  return 1;
}

int BandSize(int width, int height, int source_width, int source_height) {
  const int magnification = std::max(width / source_width, height / source_height);
  return magnification > kBandSize ? std::min(magnification, kLargestBand) : kBandSize;
}

int Draw(DrawRequest request, WORD mode) {
  const int technology = GetDeviceCaps(request.dc, TECHNOLOGY);
  const int width = Width(request.destination);
  const int height = Height(request.destination);
  if (request.source_width < 1 || request.source_height < 1) return 0;
  int band = BandSize(width, height, request.source_width, request.source_height);
  if (technology != DT_RASDISPLAY) {
    request.section = nullptr;
    band *= 2;
  }
  if (technology == kMetafileTechnology) mode = KIM_DRAW_WHOLE;
  if (mode == KIM_DRAW_BANDS) mode = KIM_DRAW_VISIBLE_BANDS;
  if (width < 1 || height < 1) return 0;
  switch (mode) {
    case KIM_DRAW_PLACEHOLDER:
      DrawHatchedFrame(request.dc, request.visible, request.destination, width, height);
      return 0;
    case KIM_DRAW_WHOLE:
      return DrawWhole(request, width, height);
    case KIM_DRAW_VISIBLE_BANDS:
      return DrawBands(request, width, height, band);
    default:
      return 0;
  }
}

WORD DrawLocked(const tagKimImage& object, const DrawRequest& request, WORD mode) {
  if (!object.header || !object.bits) return 0;
  SetStretchBltMode(request.dc, COLORONCOLOR);
  return static_cast<WORD>(Draw(request, mode));
}

// Printers and other devices that are not displays get small, moderately scaled images in one
// call whatever the caller asked.
WORD ModeForDevice(const tagKimImage& object, const RECT& destination, WORD mode) {
  const BITMAPINFOHEADER& header = *object.header;
  const int image_width = header.biWidth;
  const int image_height = std::abs(header.biHeight);
  const int64_t bytes = CalcDibScanBytes(image_width, header.biBitCount) * image_height;
  const int width = std::abs(Width(destination));
  const int height = std::abs(Height(destination));
  const int x_ratio = std::max(image_width, width) / std::max(1, std::min(image_width, width));
  const int y_ratio = std::max(image_height, height) / std::max(1, std::min(image_height, height));
  const bool whole = bytes < kPrinterWholeBytes && x_ratio < kPrinterWholeRatio && y_ratio < kPrinterWholeRatio;
  return whole ? KIM_DRAW_WHOLE : mode;
}

WORD StretchImage(HDC dc, const RECT& destination, HIMAGE image, const RECT* visible, WORD mode, DWORD rop) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || !object->header) return 0;
  const bool display = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
  if ((mode == KIM_DRAW_PLACEHOLDER && display) || object->rotation_angle != 0) {
    DrawPlaceholder(dc, destination);
    return 1;
  }
  if (!display) {
    if (Width(destination) == 0 || Height(destination) == 0) return 0;
    mode = ModeForDevice(*object.Get(), destination, mode);
  }
  const DrawRequest request{image, reinterpret_cast<const BITMAPINFO*>(object->header), object->bits, dc,
                            destination, object->header->biWidth, std::abs(object->header->biHeight),
                            visible ? *visible : destination, rop, object->bitmap};
  return DrawLocked(*object.Get(), request, mode);
}

}  // namespace

WORD KIMStretchBlt(HDC dc, RECT* destination, HIMAGE image, RECT* visible, WORD mode, DWORD rop, int) {
  if (!image || !destination) return 0;
  try {
    return StretchImage(dc, *destination, image, visible, mode, rop);
  } catch (...) {
    return 0;
  }
}

WORD KIMBitBlt(HDC dc, RECT* destination, HIMAGE image, RECT* visible, WORD mode, DWORD rop, int ignored) {
  if (!image || !destination) return 0;
  RECT destination_copy = *destination;
  RECT visible_copy = visible ? *visible : *destination;
  return KIMStretchBlt(dc, &destination_copy, image, &visible_copy, mode, rop, ignored);
}

WORD KIMStretchBltSeparate(HDC dc, RECT* destination, HIMAGE image, RECT* visible, WORD mode, DWORD rop,
                           int separation, int positive) {
  if (!image || !destination || !KIMGetBitmapInfoHeader(image)) return 0;
  if (separation == 0 || separation == 1) return KIMBitBlt(dc, destination, image, visible, mode, rop, 1);
  const HIMAGE plate = KIMCreateImageSeparateColor(image, separation, positive);
  if (!plate) return 0;
  const WORD drawn = KIMBitBlt(dc, destination, plate, visible, mode, rop, 1);
  KIMDeleteImage(plate);
  return drawn;
}

WORD KIMBitmapDrawVFW(HIMAGE image, BITMAPINFO* header, void* pixels, HDC dc, RECT* destination, RECT* source,
                      RECT* visible, WORD mode, DWORD rop, HBITMAP section) {
  if (!header || !destination || !source) return 0;
  try {
    const KimImageLock object(image, kKimLockRead);
    if (!object) return 0;
    const DrawRequest request{image, header, pixels, dc, *destination, Width(*source), Height(*source),
                              visible ? *visible : *destination, rop, section};
    return DrawLocked(*object.Get(), request, mode);
  } catch (...) {
    return 0;
  }
}

int KIMBitmapDrawVFWWhole(BITMAPINFOHEADER* header, void*, HDC dc, RECT* destination, POINT source_origin,
                          HDC source_dc) {
  if (!header || !destination) return 0;
  const LONG dx = destination->left % 8;
  const LONG dy = destination->top % 4;
  destination->left -= dx;
  destination->top -= dy;
  source_origin.x -= dx;
  source_origin.y -= dy;
  const int width = std::min(std::abs(Width(*destination)), header->biWidth - source_origin.x);
  const int height = std::min(std::abs(Height(*destination)), std::abs(header->biHeight) - source_origin.y);
  SetStretchBltMode(dc, COLORONCOLOR);
  if (width <= 0 || height <= 0 || !source_dc) return 0;
  return BitBlt(dc, destination->left, destination->top, width, height, source_dc, source_origin.x, source_origin.y,
                SRCCOPY);
}

// Device contexts of this system hold 1 or 32 bits per pixel, never 8, so no device ever needs
// the library's palette realised.
UINT KIMSet256PaletteToDC(HDC, BOOL) { return 0; }
