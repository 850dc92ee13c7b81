// SPDX-License-Identifier: GPL-3.0-or-later
// Gradient fills. Channels are interpolated in 16 bits and the high byte is kept; on a
// 32-bit surface the alpha channel is written as well. The mix mode does not apply.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/src/fill_polygon.h"
#include "platform/gdi/src/raster_span.h"

namespace kp::gdi {
namespace {

using Wide = __int128;

// 0xAARRGGBB from 16-bit channels.
uint32_t Pack(const std::array<Wide, 4>& channels) {
  uint32_t value = 0;
  for (const Wide channel : channels) {
    value = (value << 8) | static_cast<uint32_t>(std::clamp<Wide>(channel, 0, 0xFFFF) >> 8);
  }
  return value;
}

std::array<Wide, 4> ChannelsOf(const TRIVERTEX& v) { return {v.Alpha, v.Red, v.Green, v.Blue}; }

// Writes rows of 0xAARRGGBB values into the DC's surface within its clip.
class GradientWriter {
 public:
  explicit GradientWriter(const DeviceContext& dc)
      : surface_(dc.Pixels()),
        clip_(dc.Clip()),
        with_alpha_(surface_.bit_count == 32 && surface_.masks == kArgbMasks) {}

  // `values[i]` is the colour of column x0 + i of row y.
  void Row(LONG y, LONG x0, std::vector<uint32_t>& values) {
    const auto count = static_cast<LONG>(values.size());
    if (!with_alpha_) {
      for (uint32_t& value : values) value &= 0x00FFFFFF;
      RgbToNative(surface_, values.data(), values.data(), count);
    }
    for (const RECT& r : clip_.Rects()) {
      if (y < r.top || y >= r.bottom) continue;
      const LONG left = std::max(x0, r.left);
      const LONG right = std::min(x0 + count, r.right);
      if (left < right) WriteNative(surface_, left, y, right - left, values.data() + (left - x0));
    }
  }

 private:
  static constexpr std::array<DWORD, 3> kArgbMasks{0xFF0000, 0x00FF00, 0x0000FF};
  Surface surface_;
  Region clip_;
  bool with_alpha_;
};

// Rectangles shaded from the left edge to the right one (or top to bottom): position i of
// n takes c0 + (c1 - c0) * i / n.
void FillGradientRect(const DeviceContext& dc, GradientWriter& writer, const TRIVERTEX& a, const TRIVERTEX& b,
                      bool vertical) {
  POINT pa = dc.ToSurface(POINT{a.x, a.y});
  POINT pb = dc.ToSurface(POINT{b.x, b.y});
  const bool swap = vertical ? pa.y > pb.y : pa.x > pb.x;
  const auto first = ChannelsOf(swap ? b : a);
  const auto last = ChannelsOf(swap ? a : b);
  const RECT rect{std::min(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.x, pb.x), std::max(pa.y, pb.y)};
  const RECT box = ClipBox(dc);
  const RECT visible{std::max(rect.left, box.left), std::max(rect.top, box.top), std::min(rect.right, box.right),
                     std::min(rect.bottom, box.bottom)};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return;
  const Wide length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  const auto colour_at = [&](LONG position) {
    std::array<Wide, 4> channels{};
    for (size_t c = 0; c < 4; ++c) channels[c] = first[c] + (last[c] - first[c]) * position / length;
    return Pack(channels);
  };
  // A vertical shade is one colour a row; a horizontal one the same row every time.
  std::vector<uint32_t> shades(static_cast<size_t>(visible.right - visible.left));
  if (!vertical) {
    for (LONG x = visible.left; x < visible.right; ++x) {
      shades[static_cast<size_t>(x - visible.left)] = colour_at(x - rect.left);
    }
  }
  std::vector<uint32_t> row(shades.size());
  for (LONG y = visible.top; y < visible.bottom; ++y) {
    if (vertical) {
      std::fill(row.begin(), row.end(), colour_at(y - rect.top));
    } else {
      std::copy(shades.begin(), shades.end(), row.begin());  // the writer converts the row in place
    }
    writer.Row(y, visible.left, row);
  }
}

// A triangle: each pixel centre inside it takes the vertices' colours weighted by its
// barycentric coordinates.
void FillGradientTriangle(const DeviceContext& dc, GradientWriter& writer, const std::array<TRIVERTEX, 3>& v) {
  std::array<POINT, 3> p{};
  for (size_t i = 0; i < 3; ++i) p[i] = dc.ToSurface(POINT{v[i].x, v[i].y});
  const auto cross = [](POINT o, POINT a, POINT b) {
    return Wide{a.x - Wide{o.x}} * (b.y - Wide{o.y}) - Wide{a.y - Wide{o.y}} * (b.x - Wide{o.x});
  };
  const Wide area = cross(p[0], p[1], p[2]);
  if (area == 0) return;
  std::array<std::array<Wide, 4>, 3> colours{};
  for (size_t i = 0; i < 3; ++i) colours[i] = ChannelsOf(v[i]);
  std::vector<uint32_t> row;
  SpanFunction shade([&](LONG y, LONG x0, LONG x1) {
    row.resize(static_cast<size_t>(x1 - x0));
    for (LONG x = x0; x < x1; ++x) {
      const POINT at{x, y};
      const std::array<Wide, 3> weights{cross(at, p[1], p[2]), cross(at, p[2], p[0]), cross(at, p[0], p[1])};
      std::array<Wide, 4> channels{};
      for (size_t c = 0; c < 4; ++c) {
        channels[c] = (weights[0] * colours[0][c] + weights[1] * colours[1][c] + weights[2] * colours[2][c]) / area;
      }
      row[static_cast<size_t>(x - x0)] = Pack(channels);
    }
    writer.Row(y, x0, row);
  });
  const std::array<FixedPoint, 3> corners{{{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}}};
  const int count[] = {3};
  FillPolygons(corners, count, 1, FillRule::kAlternate, ClipBox(dc), shade);
}

bool FillGradient(const DeviceContext& dc, std::span<const TRIVERTEX> vertices, const void* mesh, ULONG mesh_count,
                  ULONG mode) {
  const auto valid = [&](ULONG index) { return index < vertices.size(); };
  if (!vertices.data() || (!mesh && mesh_count) || mode > GRADIENT_FILL_TRIANGLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  GradientWriter writer(dc);
  for (ULONG i = 0; i < mesh_count; ++i) {
    if (mode == GRADIENT_FILL_TRIANGLE) {
      const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[i];
      if (!valid(t.Vertex1) || !valid(t.Vertex2) || !valid(t.Vertex3)) return false;
      FillGradientTriangle(dc, writer, {vertices[t.Vertex1], vertices[t.Vertex2], vertices[t.Vertex3]});
      continue;
    }
    const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[i];
    if (!valid(r.UpperLeft) || !valid(r.LowerRight)) return false;
    FillGradientRect(dc, writer, vertices[r.UpperLeft], vertices[r.LowerRight], mode == GRADIENT_FILL_RECT_V);
  }
  return true;
}

}  // namespace
}  // namespace kp::gdi

extern "C" KPLATFORM_API BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertex_count, const void* mesh,
                                           ULONG mesh_count, ULONG mode) {
  return kp::gdi::DrawOnDC(dc, [&](kp::gdi::DeviceContext& context) {
    return kp::gdi::FillGradient(context, std::span<const TRIVERTEX>(vertices, vertices ? vertex_count : 0), mesh,
                                 mesh_count, mode);
  });
}
