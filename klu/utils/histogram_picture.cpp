// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/histogram_picture.h"

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgb.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using PixelFormat = agg::pixfmt_bgr24;
using Renderer = agg::renderer_base<PixelFormat>;

struct Channel {
  const double* table;
  agg::rgba8 fill;
  agg::rgba8 outline;
};

// The drawing objects over the picture's bits (row 0 is the bottom row, so y rises upward).
class Canvas {
 public:
  Canvas(BYTE* bits, int width, int height, int stride)
      : buffer_(bits, static_cast<unsigned>(width), static_cast<unsigned>(height), stride),
        format_(buffer_),
        renderer_(format_) {}

  void Clear(COLORREF color) { renderer_.clear(agg::rgba8(GetRValue(color), GetGValue(color), GetBValue(color))); }

  template <typename Source>
  void Render(Source& source, const agg::rgba8& color) {
    rasterizer_.reset();
    rasterizer_.add_path(source);
    agg::render_scanlines_aa_solid(rasterizer_, scanline_, renderer_, color);
  }

  void Fill(agg::path_storage& path, const agg::rgba8& color) { Render(path, color); }

  void Stroke(agg::path_storage& path, double width, const agg::rgba8& color) {
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(width);
    Render(stroke, color);
  }

 private:
  agg::rendering_buffer buffer_;
  PixelFormat format_;
  Renderer renderer_;
  agg::rasterizer_scanline_aa<> rasterizer_;
  agg::scanline_p8 scanline_;
};

std::vector<Channel> ChosenChannels(const SHistogramData& data, int displayType, COLORREF background) {
  const bool dark = 9798 * GetRValue(background) + 19234 * GetGValue(background) + 3736 * GetBValue(background) <
                    128 * 32768;
  const agg::int8u v = dark ? 255 : 63;
  const Channel red{data.red, {255, 63, 63, 63}, {255, 63, 63, 255}};
  const Channel green{data.green, {63, 255, 63, 63}, {63, 255, 63, 255}};
  const Channel blue{data.blue, {95, 95, 255, 63}, {95, 95, 255, 255}};
  const Channel luminance{data.luminance, {v, v, v, 63}, {v, v, v, 255}};
  if (data.isGray) return {luminance};
  switch (displayType) {
    case 0: return {luminance};
    case 1: return {red, green, blue, luminance};
    case 2: return {red, green, blue};
    case 3: return {red};
    case 4: return {green};
    case 5: return {blue};
    default: return {};
  }
}

// The 258-point outline of one table on the logarithmic scale.
agg::path_storage Outline(const double* table, double peak, double strength, int width, int height) {
  agg::path_storage path;
  path.move_to(-0.5, -1.0);
  for (int i = 0; i < 256; ++i) {
    const double x = i * width / 256.0 + 0.5;
    const double y = std::log(1 + (1 / peak) * table[i] * strength) / std::log(1 + strength) * height - 0.5;
    path.line_to(x, y);
  }
  path.line_to(width + 0.5, -1.0);
  return path;
}

void DrawWarningSign(Canvas& canvas, int width, int height) {
  const double cx = width - 9.5, cy = height - 16.5;
  agg::path_storage triangle;
  triangle.move_to(cx - 7, cy);
  triangle.line_to(cx + 7, cy);
  triangle.line_to(cx, cy + 14);
  triangle.close_polygon();
  canvas.Fill(triangle, agg::rgba8(255, 255, 0, 255));
  canvas.Stroke(triangle, 1.0, agg::rgba8(255, 0, 0, 255));
  for (const auto& [from, to] : {std::pair{4.5, 9.5}, std::pair{1.5, 2.5}}) {
    agg::path_storage mark;
    mark.move_to(cx, cy + from);
    mark.line_to(cx, cy + to);
    canvas.Stroke(mark, 1.0, agg::rgba8(0, 0, 0, 255));
  }
}

}  // namespace

BOOL DrawHistogramPicture(const SHistogramData& data, HIMAGE picture, int displayType, COLORREF background,
                          BOOL exposureWarning) {
  const QIMAGE view = HIMAGE2QIMAGE(picture);
  if (!view.bits || view.bits_per_pixel != 24 || view.width <= 0 || view.height <= 0) return TRUE;
  Canvas canvas(view.bits, view.width, view.height, view.stride);
  canvas.Clear(background);
  const std::vector<Channel> channels = ChosenChannels(data, displayType, background);
  double peak = 0;
  for (const Channel& c : channels) peak = std::max(peak, std::max(0.0, HistogramMaximum(c.table)));
  // Nothing chosen or nothing counted: the background alone, without the sign.
  if (peak <= 0) return TRUE;
  const double strength = peak / data.pixelCount * 150;
  std::vector<agg::path_storage> outlines;
  for (const Channel& c : channels) outlines.push_back(Outline(c.table, peak, strength, view.width, view.height));
  for (size_t i = 0; i < channels.size(); ++i) canvas.Fill(outlines[i], channels[i].fill);
  const double width = std::min(view.width / 255.0, 1.0);
  for (size_t i = 0; i < channels.size(); ++i) canvas.Stroke(outlines[i], width, channels[i].outline);
  if (exposureWarning && IsOverexposed(data)) DrawWarningSign(canvas, view.width, view.height);
  return TRUE;
}

BOOL DrawImageHistogram(HIMAGE image, HIMAGE mask, HIMAGE picture, int displayType, COLORREF background) {
  SHistogramData data;
  FillHistogramData(image, mask, &data);
  return DrawHistogramPicture(data, picture, displayType, background, TRUE);
}
