// SPDX-License-Identifier: GPL-3.0-or-later
// The engine of the block transfers: the mapping of destination pixels to source pixels
// along one axis, the conversion of source pixel values into destination ones, and the
// row loop that samples, converts, combines by ROP3 and writes under the DC's clip.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/surface.h"

namespace kp::gdi {

// One axis of a rectangle: `start` and a signed `size`; a negative size names the pixels
// [start + size, start), and sizes of different signs on the two sides mirror.
struct Extent {
  LONG start;
  LONG size;
};

// The destination pixels worth mapping along an axis: [lo, hi), the clip's bounds, so a
// huge extent costs no more than the part that can be drawn.
struct AxisWindow {
  LONG lo;
  LONG hi;
};

// For each destination pixel along an axis, the source pixels it takes: [first, last).
class AxisMap {
 public:
  // `box`: each destination pixel takes all the source pixels it covers (at least one);
  // otherwise the one at floor(i * source / dest). Sources are clipped to [0, limit).
  AxisMap(Extent dest, Extent source, LONG limit, bool box, AxisWindow window);
  // An axis without a source: destination pixels map to themselves.
  AxisMap(Extent dest, AxisWindow window);

  // The destination pixels that have a source (surface coordinates).
  LONG Begin() const { return begin_; }
  LONG End() const { return end_; }
  LONG First(LONG dest) const { return straight_ ? dest + shift_ : first_[static_cast<size_t>(dest - origin_)]; }
  LONG Last(LONG dest) const { return straight_ ? dest + shift_ + 1 : last_[static_cast<size_t>(dest - origin_)]; }
  bool Shrinks() const { return shrinks_; }
  // Source pixel = destination pixel + a constant: neither scaled nor mirrored.
  bool Straight() const { return straight_; }

 private:
  LONG origin_ = 0;
  bool straight_ = false;
  LONG shift_ = 0;  // of a straight axis: source pixel less destination pixel
  LONG begin_ = 0;
  LONG end_ = 0;
  bool shrinks_ = false;
  std::vector<LONG> first_;
  std::vector<LONG> last_;
};

// The colours of the device rules for monochrome (see platform/gdi/blit.h).
struct DeviceColors {
  COLORREF source_bk;
  COLORREF dest_text;
  COLORREF dest_bk;
};

// Turns source native values into destination native values: through RGB and the nearest
// colour, or with `device` given, by the device rules between colour and monochrome.
class ColorConverter {
 public:
  ColorConverter(const Surface& source, const Surface& dest, const std::optional<DeviceColors>& device);
  void Row(const uint32_t* in, uint32_t* out, LONG count) const;
  uint32_t One(uint32_t value) const;

 private:
  uint32_t Convert(uint32_t value) const;

  const Surface& source_;
  const Surface& dest_;
  bool same_ = false;
  bool to_mono_ = false;
  uint32_t source_bk_rgb_ = 0;
  uint32_t mono_bk_ = 1;
  std::vector<uint32_t> table_;  // by source index, for sources of up to 8 bits
};

// Reads the source pixels that the destination run [x0, x1) uses from source row `row`
// into `line` and answers the source column of line[0].
LONG ReadSourceSpan(const Surface& source, const AxisMap& xs, LONG row, LONG x0, LONG x1, std::vector<uint32_t>& line);
// The source values of the destination run [x0, x1), one source pixel per destination pixel.
void SampleNearest(const Surface& source, const AxisMap& xs, LONG row, LONG x0, LONG x1, std::vector<uint32_t>& line,
                   uint32_t* out);

// Calls `run(y, x0, x1)` for every row run of `area`.
template <class Run>
void ForEachRun(const Region& area, Run&& run) {
  for (const RECT& rect : area.Rects()) {
    for (LONG y = rect.top; y < rect.bottom; ++y) run(y, rect.left, rect.right);
  }
}

// Calls `run(y, x0, x1)` for every row run of `area` cut to `limit`, without making a region.
template <class Run>
void ForEachRunWithin(const Region& area, const RECT& limit, Run&& run) {
  for (const RECT& rect : area.Rects()) {
    const LONG left = std::max(rect.left, limit.left), right = std::min(rect.right, limit.right);
    if (left >= right) continue;
    for (LONG y = std::max(rect.top, limit.top); y < std::min(rect.bottom, limit.bottom); ++y) run(y, left, right);
  }
}

struct BlitSource {
  const Surface& surface;
  COLORREF bk_color;  // the source DC's: the colour that becomes the background bit
  // The source is the destination's own pixels, not a copy of them: only for an unscaled
  // SRCCOPY, which then moves the rows in an order that reads each before it is written.
  bool in_place = false;
};

// Draws into `dc` the rectangle `x` by `y` (surface coordinates), combining the source
// rectangle `source_x` by `source_y` (when `source` is given) and the DC's brush by `rop`,
// scaled with `stretch_mode`. False (ERROR_INVALID_PARAMETER) when `rop` uses a source
// and none is given.
bool Transfer(const DeviceContext& dc, Extent x, Extent y, const BlitSource* source, Extent source_x,
              Extent source_y, DWORD rop, int stretch_mode);

}  // namespace kp::gdi
