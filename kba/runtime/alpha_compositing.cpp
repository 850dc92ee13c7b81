// SPDX-License-Identifier: GPL-3.0-or-later
// Solid colours composited over 24-bit images, colour premultiplied or divided by a separate
// alpha image, gradient lines, tiled alpha blends and 32-bit bitmaps joined from colour and
// alpha.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "kba/compositing.h"
#include "kba/runtime/alpha_compositing_pixels.h"
#include "platform/gdi/dc.h"

CompositingPixels CompositingPixelsOf(HIMAGE image) {
  CompositingPixels pixels;
  BYTE* bits = image ? KIMGetBits(image) : nullptr;
  if (!bits) return pixels;
  pixels.width = KIMWidth(image);
  pixels.height = KIMHeight(image);
  pixels.bits_per_pixel = KIMbpp(image);
  pixels.stride = static_cast<size_t>(KIMGetScanBytes(image));
  pixels.bits = bits;
  return pixels;
}

namespace {

// A rectangle of an image and where it starts in a second image read alongside (the mask),
// in 64 bits so that no caller's values overflow while clipping.
struct Area {
  int64_t x, y, width, height;
  int64_t source_x, source_y;

  bool Empty() const { return width <= 0 || height <= 0; }
};

// Cuts the area to [0, limit_x) x [0, limit_y) of the image and to the source's extent
// [0, source_width) x [0, source_height), moving the source position along.
Area Clip(Area area, int64_t limit_x, int64_t limit_y, int64_t source_width, int64_t source_height) {
  const int64_t shift_x = std::max<int64_t>({0, -area.x, -area.source_x});
  const int64_t shift_y = std::max<int64_t>({0, -area.y, -area.source_y});
  area.x += shift_x;
  area.source_x += shift_x;
  area.width -= shift_x;
  area.y += shift_y;
  area.source_y += shift_y;
  area.height -= shift_y;
  area.width = std::min<int64_t>({area.width, limit_x - area.x, source_width - area.source_x});
  area.height = std::min<int64_t>({area.height, limit_y - area.y, source_height - area.source_y});
  return area;
}

// Clip() for a rectangle without a second image.
Area ClipToImage(int x, int y, int width, int height, const CompositingPixels& image) {
  return Clip(Area{x, y, width, height, x, y}, image.width, image.height, image.width, image.height);
}

// Per-channel sample access for the depths of the premultiply pairs.
struct SampleLayout {
  int bytes;     // 1 or 2 per sample
  int channels;  // samples per pixel
  uint32_t Max() const { return bytes == 1 ? 255u : 65535u; }
};

uint32_t LoadSample(const BYTE* p, int bytes) {
  return bytes == 1 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8);
}

void StoreSample(BYTE* p, int bytes, uint32_t value) {
  p[0] = static_cast<BYTE>(value);
  if (bytes == 2) p[1] = static_cast<BYTE>(value >> 8);
}

// The colour layout of a supported pair of colour and alpha depths, or channels 0.
SampleLayout ColorLayout(int color_bits, int alpha_bits) {
  if (alpha_bits != 8 && alpha_bits != 16) return {0, 0};
  switch (color_bits) {
    case 24: return {1, 3};
    case 48: return {2, 3};
    case 8: return alpha_bits == 8 ? SampleLayout{1, 1} : SampleLayout{0, 0};
    case 16: return {2, 1};
    default: return {0, 0};
  }
}

// Applies rule(colour sample, alpha, alpha maximum, colour maximum) to every sample of a pair
// of images of one size; 0 for an unsupported pair.
template <typename Rule>
int ForEachSampleWithAlpha(HIMAGE image, HIMAGE alpha, Rule rule) {
  const CompositingPixels color = CompositingPixelsOf(image);
  const CompositingPixels mask = CompositingPixelsOf(alpha);
  if (!color || !mask || !color.SameSize(mask)) return 0;
  const SampleLayout layout = ColorLayout(color.bits_per_pixel, mask.bits_per_pixel);
  if (layout.channels == 0) return 0;
  const int alpha_bytes = mask.bits_per_pixel / 8;
  const uint32_t alpha_max = alpha_bytes == 1 ? 255u : 65535u;
  for (int row = 0; row < color.height; ++row) {
    BYTE* line = color.MemoryRow(row);
    const BYTE* alpha_line = mask.MemoryRow(row);
    for (int x = 0; x < color.width; ++x) {
      const uint32_t a = LoadSample(alpha_line + x * alpha_bytes, alpha_bytes);
      BYTE* pixel = line + x * layout.bytes * layout.channels;
      for (int c = 0; c < layout.channels; ++c) {
        BYTE* sample = pixel + c * layout.bytes;
        StoreSample(sample, layout.bytes, rule(LoadSample(sample, layout.bytes), a, alpha_max, layout.Max()));
      }
    }
  }
  return 1;
}

// The same piece of a tile blended at each position of a row of `columns` full tiles and
// the remainder.
void BlendTileRow(HDC target, int x, int y, int columns, int rest_width, int piece_height, HDC source, int source_x,
                  int source_y, int tile_width, BLENDFUNCTION blend) {
  for (int i = 0; i < columns; ++i) {
    KbaAlphaBlend(target, x + i * tile_width, y, tile_width, piece_height, source, source_x, source_y, tile_width,
                  piece_height, blend);
  }
  if (rest_width > 0) {
    KbaAlphaBlend(target, x + columns * tile_width, y, rest_width, piece_height, source, source_x, source_y,
                  rest_width, piece_height, blend);
  }
}

}  // namespace

namespace Kba {

int InplaceAlphaCompositeColorC(HIMAGE image, int x, int y, int width, int height, COLORREF color, float opacity) {
  const CompositingPixels pixels = CompositingPixelsOf(image);
  if (!pixels || pixels.bits_per_pixel != 24) return 0;
  const float a = std::clamp(opacity, 0.0f, 1.0f);
  const std::array<int, 3> channels = ChannelsOf(color);
  std::array<std::array<BYTE, 256>, 3> tables{};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) tables[c][i] = static_cast<BYTE>(channels[c] * a + i * (1 - a) + 0.5f);
  }
  const Area area = ClipToImage(x, y, width, height, pixels);
  if (area.Empty()) return 1;
  for (int64_t row = area.y; row < area.y + area.height; ++row) {
    BYTE* pixel = pixels.RowFromTop(static_cast<int>(row)) + 3 * area.x;
    for (int64_t i = 0; i < area.width * 3; ++i) pixel[i] = tables[i % 3][pixel[i]];
  }
  return 1;
}

int InplaceAlphaCompositeColor(HIMAGE image, int x, int y, int width, int height, COLORREF color, HIMAGE mask,
                               int mask_x, int mask_y, float scale) {
  const CompositingPixels pixels = CompositingPixelsOf(image);
  const CompositingPixels mask_pixels = CompositingPixelsOf(mask);
  if (!pixels || pixels.bits_per_pixel != 24 || !mask_pixels || mask_pixels.bits_per_pixel != 8) return 0;
  if (mask_pixels.width != width || mask_pixels.height != height) return 0;
  std::array<int, 256> table{};
  for (int i = 1; i < 256; ++i) {
    // A scale of 0 or below (no finite quotient) gives full colour for every mask value but 0.
    const float value = scale > 0.0f ? (1.0f / scale) * static_cast<float>(i) : 255.0f;
    table[i] = value >= 255.0f ? 255 : static_cast<int>(value + 0.5f);
  }
  // The mask is read only inside its own extent, whatever the mask position.
  const Area area = Clip(Area{x, y, width, height, mask_x, mask_y}, pixels.width, pixels.height, mask_pixels.width,
                         mask_pixels.height);
  if (area.Empty()) return 1;
  const std::array<int, 3> channels = ChannelsOf(color);
  for (int64_t row = 0; row < area.height; ++row) {
    BYTE* pixel = pixels.RowFromTop(static_cast<int>(area.y + row)) + 3 * area.x;
    const BYTE* mask_line = mask_pixels.RowFromTop(static_cast<int>(area.source_y + row)) + area.source_x;
    for (int64_t i = 0; i < area.width; ++i) {
      const int v = table[mask_line[i]];
      for (int c = 0; c < 3; ++c) pixel[3 * i + c] = static_cast<BYTE>(((255 - v) * pixel[3 * i + c] + channels[c] * v) / 256);
    }
  }
  return 1;
}

int InplaceAlphaCompositeColorMultiply(HIMAGE image, COLORREF color, HIMAGE mask) {
  const CompositingPixels pixels = CompositingPixelsOf(image);
  const CompositingPixels mask_pixels = CompositingPixelsOf(mask);
  if (!pixels || !mask_pixels || mask_pixels.bits_per_pixel != 8) return 0;
  // A mask of another size would leave pixels without a mask value.
  if (!pixels.SameSize(mask_pixels)) return 0;
  const int bytes = pixels.bits_per_pixel == 24 ? 1 : pixels.bits_per_pixel == 48 ? 2 : 0;
  if (bytes == 0) return 1;
  const std::array<int, 3> channels = ChannelsOf(color);
  for (int row = 0; row < pixels.height; ++row) {
    BYTE* line = pixels.MemoryRow(row);
    const BYTE* mask_line = mask_pixels.MemoryRow(row);
    for (int x = 0; x < pixels.width; ++x) {
      const int m = mask_line[x];
      for (int c = 0; c < 3; ++c) {
        BYTE* sample = line + (3 * x + c) * bytes;
        const int p = static_cast<int>(LoadSample(sample, bytes));
        StoreSample(sample, bytes, static_cast<uint32_t>(((255 - m) * p + (channels[c] * p / 256) * m) / 256));
      }
    }
  }
  return 1;
}

int InplacePremultiplyAlpha(HIMAGE image, HIMAGE alpha) {
  return ForEachSampleWithAlpha(image, alpha, [](uint32_t c, uint32_t a, uint32_t alpha_max, uint32_t) {
    return c * a / alpha_max;
  });
}

int InplaceDemultiplyAlpha(HIMAGE image, HIMAGE alpha) {
  return ForEachSampleWithAlpha(image, alpha, [](uint32_t c, uint32_t a, uint32_t alpha_max, uint32_t color_max) {
    return a == 0 ? c : std::min(c * alpha_max / a, color_max);
  });
}

int DrawHorizontalInterpolatedLine(HIMAGE image, int x1, int y, int x2, COLORREF color1, COLORREF color2) {
  const CompositingPixels pixels = CompositingPixelsOf(image);
  if (!pixels || pixels.bits_per_pixel != 24) return 0;
  if (y < 0 || y >= pixels.height) return 1;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(color1, color2);
  }
  if (x2 < 0 || x1 > pixels.width - 1) return 1;
  // 64 bits: the ends may lie anywhere in the int range.
  int64_t first = x1;
  int64_t last = x2;
  std::array<int64_t, 3> start{};
  std::array<int64_t, 3> end{};
  std::copy_n(ChannelsOf(color1).begin(), 3, start.begin());
  std::copy_n(ChannelsOf(color2).begin(), 3, end.begin());
  if (first < 0) {
    const int64_t n = last - first;
    for (int c = 0; c < 3; ++c) start[c] -= (end[c] - start[c]) * first / n;
    first = 0;
  }
  if (last > pixels.width - 1) {
    const int64_t n = last - first;
    for (int c = 0; c < 3; ++c) end[c] = start[c] + (end[c] - start[c]) * (pixels.width - 1 - first) / n;
    last = pixels.width - 1;
  }
  const int n = static_cast<int>(last - first);
  BYTE* pixel = pixels.RowFromTop(y) + 3 * first;
  for (int k = 0; k <= n; ++k) {
    // A line of one pixel takes the first colour.
    for (int c = 0; c < 3; ++c) pixel[3 * k + c] = static_cast<BYTE>(n == 0 ? start[c] : start[c] + k * (end[c] - start[c]) / n);
  }
  return 1;
}

int AlphaBlendTile(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y,
                   int tile_width, int tile_height, BLENDFUNCTION blend) {
  if (tile_width <= 0 || tile_height <= 0) return 1;
  const int columns = width / tile_width;
  const int rows = height / tile_height;
  const int rest_width = width % tile_width;
  const int rest_height = height % tile_height;
  for (int r = 0; r < rows; ++r) {
    BlendTileRow(target, x, y + r * tile_height, columns, rest_width, tile_height, source, source_x, source_y,
                 tile_width, blend);
  }
  if (rest_height > 0) {
    BlendTileRow(target, x, y + rows * tile_height, columns, rest_width, rest_height, source, source_x, source_y,
                 tile_width, blend);
  }
  return 1;
}

HBITMAP Combine24With8Alpha(HIMAGE color, HIMAGE alpha) {
  const CompositingPixels color_pixels = CompositingPixelsOf(color);
  const CompositingPixels alpha_pixels = CompositingPixelsOf(alpha);
  if (!color_pixels || color_pixels.bits_per_pixel != 24 || !alpha_pixels || alpha_pixels.bits_per_pixel != 8 ||
      !color_pixels.SameSize(alpha_pixels)) {
    return nullptr;
  }
  const HIMAGE combined = KIMCreateImage(color_pixels.width, color_pixels.height, 32);
  const CompositingPixels target = CompositingPixelsOf(combined);
  if (!target) {
    KIMDeleteImage(combined);
    return nullptr;
  }
  for (int row = 0; row < target.height; ++row) {
    BYTE* out = target.MemoryRow(row);
    const BYTE* in = color_pixels.MemoryRow(row);
    const BYTE* a = alpha_pixels.MemoryRow(row);
    for (int x = 0; x < target.width; ++x) {
      std::copy(in + 3 * x, in + 3 * x + 3, out + 4 * x);
      out[4 * x + 3] = a[x];
    }
  }
  return KIMDeleteImageDetach(combined);
}

}  // namespace Kba

BOOL KbaAlphaBlend(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y,
                   int source_width, int source_height, BLENDFUNCTION blend) {
  // The platform layer carries AlphaBlend itself, so there is no separate library to bind.
  return AlphaBlend(target, x, y, width, height, source, source_x, source_y, source_width, source_height, blend);
}

HBITMAP KbaCombine24With8AlphaToBitmap(HIMAGE color, HIMAGE alpha) {
  // The colour clamp for systems older than the alpha-aware desktop never applies here.
  return Kba::Combine24With8Alpha(color, alpha);
}

HBITMAP KbaMakeDragBitmap(HIMAGE color, HIMAGE alpha) { return Kba::Combine24With8Alpha(color, alpha); }
