// SPDX-License-Identifier: GPL-3.0-or-later
// Glow effects of the browser (the soft drop shadow under thumbnails and a colour band along
// the inside of a rectangle) and the selection highlight made as a colour and an alpha image.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "kba/compositing.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/kim/image_object.h"
#include "kba/runtime/alpha_compositing_pixels.h"

namespace {

constexpr int kMaxBand = 10;

// Entry (i, k): floor(sqrt(i^2 + k^2)), how far a corner pixel lies from its corner's inner point.
const std::array<std::array<int, kMaxBand>, kMaxBand>& DistanceTable() {
  static const auto table = [] {
    std::array<std::array<int, kMaxBand>, kMaxBand> t{};
    for (int i = 0; i < kMaxBand; ++i) {
      for (int k = 0; k < kMaxBand; ++k) t[i][k] = static_cast<int>(std::sqrt(static_cast<double>(i * i + k * k)));
    }
    return t;
  }();
  return table;
}

// Entry i: i x 189 / 255, the darkening inside the grey glow.
const std::array<BYTE, 256>& InteriorTable() {
  static const auto table = [] {
    std::array<BYTE, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<BYTE>(i * 189 / 255);
    return t;
  }();
  return table;
}

// Where a pixel lies in the bands of a rectangle: its distances from the nearer vertical and
// horizontal edges (0 on the edge).
struct BandPosition {
  int dx;
  int dy;
};

// Calls visit(pixel, position) for every pixel of the rectangle that lies inside the image.
template <typename Visit>
int ForEachBandPixel(HIMAGE image, int x, int y, int width, int height, Visit visit) {
  const CompositingPixels pixels = CompositingPixelsOf(image);
  if (!pixels || pixels.bits_per_pixel != 24 || width <= 0 || height <= 0) return 0;
  // Distances in 64 bits, so that rectangles reaching far outside the image cannot overflow;
  // pixels inside the image lie at most its size from the nearer edge.
  const int64_t right_edge = static_cast<int64_t>(x) + width - 1;
  const int64_t bottom_edge = static_cast<int64_t>(y) + height - 1;
  const int left = std::max(x, 0);
  const int right = static_cast<int>(std::min<int64_t>(right_edge + 1, pixels.width));
  const int top = std::max(y, 0);
  const int bottom = static_cast<int>(std::min<int64_t>(bottom_edge + 1, pixels.height));
  const auto distance = [](int64_t position, int64_t low, int64_t high) {
    return static_cast<int>(std::min<int64_t>({position - low, high - position, INT32_MAX}));
  };
  for (int row = top; row < bottom; ++row) {
    BYTE* line = pixels.RowFromTop(row);
    const int dy = distance(row, y, bottom_edge);
    for (int column = left; column < right; ++column) {
      visit(line + 3 * column, BandPosition{distance(column, x, right_edge), dy});
    }
  }
  return 1;
}

// The grey glow's factor (of 255) for a pixel.
int GreyFactor(BandPosition p) {
  const bool near_x = p.dx < kMaxBand;
  const bool near_y = p.dy < kMaxBand;
  if (near_x && near_y) {
    const int a = DistanceTable()[kMaxBand - 1 - p.dx][kMaxBand - 1 - p.dy];
    return a < kMaxBand ? 255 - 6 * (kMaxBand - a) : 255;
  }
  if (near_x || near_y) return 249 - 6 * (near_x ? p.dx : p.dy);
  return -1;  // interior
}

// The colour glow's weights of a pixel's own colour.
struct GlowWeights {
  int start;  // at the edge
  int step;
  int band;

  int At(BandPosition p) const {
    const bool near_x = p.dx < band;
    const bool near_y = p.dy < band;
    int a = 0;
    if (near_x && near_y) {
      const int distance = DistanceTable()[band - 1 - p.dx][band - 1 - p.dy];
      a = start + std::max(band - distance, 0) * step;
    } else if (near_x || near_y) {
      a = start + ((near_x ? p.dx : p.dy) + 1) * step;
    } else {
      a = start + (band + 1) * step;
    }
    return std::clamp(a, 0, 255);
  }
};

int WeightOf(float transparency) { return std::clamp(static_cast<int>(transparency * 255), 0, 255); }

}  // namespace

namespace Kba {

int InplaceGlowEffectGrayA10(HIMAGE image, int x, int y, int width, int height) {
  const auto& interior = InteriorTable();
  return ForEachBandPixel(image, x, y, width, height, [&](BYTE* pixel, BandPosition position) {
    const int f = GreyFactor(position);
    for (int c = 0; c < 3; ++c) pixel[c] = f < 0 ? interior[pixel[c]] : static_cast<BYTE>(pixel[c] * f / 255);
  });
}

int InplaceGlowEffect(HIMAGE image, int x, int y, int width, int height, int band_size, COLORREF color,
                      float edge_transparency, float inner_transparency) {
  const int start = WeightOf(edge_transparency);
  const int end = WeightOf(inner_transparency);
  // A band of less than one pixel would leave the step undefined; it counts as one pixel.
  const int band = std::clamp(band_size, 1, kMaxBand);
  const int step = (end - start) / band;
  const GlowWeights weights{start, step == 0 ? 1 : step, band};
  const std::array<int, 3> channels = ChannelsOf(color);
  return ForEachBandPixel(image, x, y, width, height, [&](BYTE* pixel, BandPosition position) {
    const int a = weights.At(position);
    for (int c = 0; c < 3; ++c) pixel[c] = static_cast<BYTE>((a * pixel[c] + (255 - a) * channels[c]) / 255);
  });
}

int GenerateSelector(HIMAGE color_image, HIMAGE alpha_image, COLORREF color) {
  if (!color_image || !alpha_image) return 0;
  const int width = KIMWidth(color_image);
  const int height = KIMHeight(color_image);
  if (width <= 0 || height <= 0 || KIMWidth(alpha_image) != width || KIMHeight(alpha_image) != height) return 0;
  const KimImageRef alpha_work(KIMCreateImage(4 * width, 4 * height, 8));
  const KimImageRef color_work(KIMCreateImage(4 * width, 4 * height, 24));
  if (!alpha_work || !color_work) return 0;
  KbaDrawSelectorMask(alpha_work.Get(), 4);
  KbaDrawSelectorColour(color_work.Get(), 4, color);
  InplacePremultiplyAlpha(color_work.Get(), alpha_work.Get());
  IPLResize(color_work.Get(), color_image, width, height, 3, 0);
  IPLResize(alpha_work.Get(), alpha_image, width, height, 3, 0);
  InplaceDemultiplyAlpha(color_image, alpha_image);
  return 1;
}

}  // namespace Kba
