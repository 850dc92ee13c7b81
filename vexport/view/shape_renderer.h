// SPDX-License-Identifier: GPL-3.0-or-later
// The shape renderer: a polygon or a polyline of document points drawn with a fill and a pen on a
// device context, as the draw quality asks (a wire frame, capped gradient steps, plain or
// anti-aliased edges), with non-solid fills clipped to the figure by a clip region, by the fill
// renderer itself or by a PostScript clip path. The anti-aliased edges are drawn at four times
// the resolution into a mask whose 4 x 4 blocks give each device pixel its coverage.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "vexport/view/mapper.h"
#include "vexport/view/styles.h"

namespace vexport::view {

class CDestDevice;

enum DrawQuality : int32_t {
  kQualityWireFrame = 1,
  kQualityFast = 2,
  kQualityNormal = 3,
  kQualityFull = 5,
  kQualitySmooth = 6,
};

// The colour value that asks the smooth members to smooth the edge of what is painted.
constexpr uint32_t kSmoothEdge = 0xFF000000u;

// What the renderer reads of its destination: the device kind (3 a PostScript printer, 4 a
// device without clip regions), the colour mode (1 full colour, 2 to 5 a separation plate), the
// clip method of non-solid fills (1 a clip region, 3 the fill renderer's own), the quality, and
// for anti-aliasing the device's 24-bit bitmap with its origin in device coordinates and the
// device whose lock guards it (null: no lock).
struct ShapeContext {
  int32_t device_kind = 1;  // the draw mode: the low 16 bits of the device's kind word
  int32_t kind_word = 1;    // the whole kind word, whose higher bits ask for device behaviours
  int32_t colour_mode = 1;
  int32_t clip_method = 1;
  int32_t quality = kQualityFull;
  const BITMAPINFOHEADER* bitmap = nullptr;
  uint8_t* bits = nullptr;
  POINT bitmap_origin{0, 0};
  CDestDevice* lock = nullptr;
};

// One polygon (first point equal to the last, more than two points) or polyline; `bounds` places
// gradients and bounds the anti-aliased area, `update` the bitmap fill; the offsets move the
// figure on the device (a shadow). Every style value the quality changes is put back.
void shpDrawPolygon(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, CFillStyle* fill,
                    CPenStyle* pen, const ShapeContext* context, const RECT* update, const RECT* bounds, int32_t dx,
                    int32_t dy, int32_t line_flags);
// The same steps on device points, closed as the caller says, never anti-aliased; the line
// ends of an open figure take their directions from the four document points given. A solid
// fill without a pen is edged in its own colour (not on device kind 6).
void shpDrawPolygonDev(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, CFillStyle* fill,
                       CPenStyle* pen, POINT first, POINT second, POINT next_to_last, POINT last,
                       const ShapeContext* context, const RECT* update, int32_t closed, int32_t line_flags);
// Several sub-polygons (`counts` points each, `total` in all) filled together by the even-odd
// rule, then lined.
void shpDrawPolyPolygon(HDC dc, const CMapper* mapper, const POINT* points, const int32_t* counts, int32_t total,
                        int32_t polygons, CFillStyle* fill, CPenStyle* pen, const ShapeContext* context,
                        const RECT* update, const RECT* bounds, int32_t dx, int32_t dy);
// The same on device points, never anti-aliased; `bounds` (document units) places a non-solid
// fill. A solid fill without a pen is edged in its own colour.
void shpDrawPolyPolygonDev(HDC dc, const CMapper* mapper, const POINT* points, const int32_t* counts,
                           int32_t polygons, CFillStyle* fill, CPenStyle* pen, const ShapeContext* context,
                           const RECT* update, const RECT* bounds);
// The non-solid fill of one closed polygon of device points, clipped to it.
void shpFillPolygon(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, const CFillStyle* fill,
                    const ShapeContext* context, const RECT* update, int32_t pattern);
// The figure's outline (with the pen) or its area (without) anti-aliased in `colour` into the
// context's bitmap, or its painted edge smoothed for kSmoothEdge.
void shpDrawPolygonSmooth(HDC dc, const CMapper* mapper, const POINT* points, int32_t count, const CPenStyle* pen,
                          uint32_t colour, const ShapeContext* context, const RECT* update, const RECT* bounds,
                          int32_t dx, int32_t dy, int32_t line_flags);
void shpDrawPolyPolygonSmooth(HDC dc, const CMapper* mapper, const POINT* points, const int32_t* counts, int32_t total,
                              int32_t polygons, const CPenStyle* pen, uint32_t colour, const ShapeContext* context,
                              const RECT* update, const RECT* bounds, int32_t dx, int32_t dy);
// Blends the colour into the 24-bit device bitmap at (x, y) through the coverage of each 4 x 4
// block of the 1-bit mask (rows top down); nothing unless the point lies inside the bitmap.
void shpBlendCoverage(const BITMAPINFOHEADER* device, uint8_t* bits, int32_t x, int32_t y,
                      const BITMAPINFOHEADER* mask, const uint8_t* mask_bits, uint32_t colour);
// One row of 24-bit pixels (blue, green, red) mixed towards the colour by coverages of 0 to 16.
void shpBlendRow(uint8_t* row, const uint8_t* coverage, int32_t count, COLORREF colour);
// One row of 24-bit pixels whose painted edge is smoothed: each covered pixel that is not deep
// inside mixes towards the pixel across from its least covered neighbour (in the unchanged row
// above, the row itself or the row below) by its coverage.
void shpSmoothRow(uint8_t* row, const uint8_t* above, const uint8_t* below, const uint8_t* coverage_above,
                  const uint8_t* coverage, const uint8_t* coverage_below, int32_t count);
// One row of a 1-bit device: every covered pixel's bit cleared.
void shpMaskRow(uint8_t* row, int32_t first_pixel, const uint8_t* coverage, int32_t count);

// A white 1-bit image of `width` x `height` (colour 0 black, colour 1 white, so a bit is set
// where nothing was drawn) on a memory device context, as the mask the figure is drawn into.
class CoverageMask {
 public:
  CoverageMask(int32_t width, int32_t height)
      : header_{sizeof(BITMAPINFOHEADER), width, -height, 1, 1, BI_RGB, 0, 0, 0, 2, 2} {
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[2];
    } info{header_, {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}}};
    void* pixels = nullptr;
    image_ = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (image_ == nullptr) return;
    bits_ = static_cast<uint8_t*>(pixels);
    std::memset(bits_, 0xFF, static_cast<size_t>((width + 31) / 32) * 4 * height);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, image_);
  }
  ~CoverageMask() {
    if (image_ == nullptr) return;
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(image_);
  }
  CoverageMask(const CoverageMask&) = delete;
  CoverageMask& operator=(const CoverageMask&) = delete;

  HDC Dc() const { return dc_; }
  const BITMAPINFOHEADER* Header() const { return &header_; }
  const uint8_t* Bits() const { return bits_; }

 private:
  BITMAPINFOHEADER header_;
  HBITMAP image_ = nullptr;
  uint8_t* bits_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace vexport::view
