// SPDX-License-Identifier: GPL-3.0-or-later
// Square pixels for files whose horizontal and vertical resolutions differ: every page is
// stretched along one axis by linear interpolation, so that both resolutions become the
// horizontal one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "kba/formats/tiff_codec.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"

namespace {

using Pixel = std::array<double, 3>;  // red, green, blue on the target's scale

// The rows of an image, taken once: the first pixel byte of the bottom row and the stride.
struct Rows {
  explicit Rows(HIMAGE image)
      : bits(KIMGetBits(image)), stride(KIMGetScanBytes(image)), height(KIMHeight(image)), depth(KIMbpp(image)) {}
  BYTE* Row(int y) const { return bits + static_cast<int64_t>(y) * stride; }

  BYTE* bits;
  int64_t stride;
  int height;
  int depth;
};

// Reads the pixels of an image of any reader depth as colours.
class PixelSource {
 public:
  PixelSource(HIMAGE image, bool wide) : rows_(image), wide_(wide) {
    if (rows_.depth <= 8) table_ = KimColorTable(KIMGetBitmapInfoHeader(image));
  }

  Pixel At(int x, int y) const {
    const BYTE* row = rows_.Row(y);
    if (rows_.depth == 48) {
      Pixel pixel{};
      for (int c = 0; c < 3; ++c) pixel[c] = Wide16(row + 6 * x + 2 * (2 - c));
      return pixel;
    }
    if (rows_.depth == 16) {
      const double grey = Wide16(row + 2 * x);
      return {grey, grey, grey};
    }
    const double scale = wide_ ? 257.0 : 1.0;
    if (rows_.depth == 24) return {row[3 * x + 2] * scale, row[3 * x + 1] * scale, row[3 * x] * scale};
    const int index = rows_.depth == 1 ? row[x / 8] >> (7 - x % 8) & 1 : row[x];
    const RGBQUAD entry = table_[index];
    return {entry.rgbRed * scale, entry.rgbGreen * scale, entry.rgbBlue * scale};
  }

 private:
  double Wide16(const BYTE* bytes) const {
    const double value = bytes[0] | bytes[1] << 8;
    return wide_ ? value : value / 257.0;
  }

  Rows rows_;
  bool wide_;
  const RGBQUAD* table_ = nullptr;
};

void WritePixel(BYTE* row, int depth, int x, const Pixel& pixel) {
  if (depth == 8) {
    row[x] = static_cast<BYTE>(std::lround(std::clamp(pixel[0], 0.0, 255.0)));
    return;
  }
  if (depth == 24) {
    for (int c = 0; c < 3; ++c) row[3 * x + 2 - c] = static_cast<BYTE>(std::lround(std::clamp(pixel[c], 0.0, 255.0)));
    return;
  }
  for (int c = 0; c < 3; ++c) {
    const auto value = static_cast<uint16_t>(std::lround(std::clamp(pixel[c], 0.0, 65535.0)));
    std::memcpy(row + 6 * x + 2 * (2 - c), &value, 2);
  }
}

// The source coordinate and weight of the second neighbour for target position i.
struct Tap {
  int first;
  int second;
  double weight;
};
Tap TapFor(int i, int source_length, int target_length) {
  const double at = (i + 0.5) * source_length / target_length - 0.5;
  const double clamped = std::clamp(at, 0.0, static_cast<double>(source_length - 1));
  const int first = static_cast<int>(std::floor(clamped));
  return {first, std::min(first + 1, source_length - 1), clamped - first};
}

std::vector<Tap> TapsFor(int source_length, int target_length) {
  std::vector<Tap> taps(static_cast<size_t>(target_length));
  for (int i = 0; i < target_length; ++i) taps[i] = TapFor(i, source_length, target_length);
  return taps;
}

Pixel Mix(const Pixel& a, const Pixel& b, double weight) {
  Pixel mixed{};
  for (int c = 0; c < 3; ++c) mixed[c] = a[c] + (b[c] - a[c]) * weight;
  return mixed;
}

// The colours of one source row, read once for all the target rows that mix it.
class SourceRow {
 public:
  SourceRow(const PixelSource& pixels, int width) : pixels_(pixels), colours_(static_cast<size_t>(width)) {}

  const std::vector<Pixel>& At(int y) {
    if (y != y_) {
      for (size_t x = 0; x < colours_.size(); ++x) colours_[x] = pixels_.At(static_cast<int>(x), y);
      y_ = y;
    }
    return colours_;
  }

 private:
  const PixelSource& pixels_;
  std::vector<Pixel> colours_;
  int y_ = -1;
};

void Resample(HIMAGE source, HIMAGE target) {
  const Rows out(target);
  const PixelSource pixels(source, out.depth == 48);
  const int width = KIMWidth(target);
  if (width != KIMWidth(source)) {
    const std::vector<Tap> taps = TapsFor(KIMWidth(source), width);
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Tap& tap = taps[x];
        WritePixel(out.Row(y), out.depth, x, Mix(pixels.At(tap.first, y), pixels.At(tap.second, y), tap.weight));
      }
    }
    return;
  }
  const std::vector<Tap> taps = TapsFor(KIMHeight(source), out.height);
  SourceRow first(pixels, width);
  SourceRow second(pixels, width);
  for (int y = 0; y < out.height; ++y) {
    const Tap& tap = taps[y];
    const std::vector<Pixel>& a = first.At(tap.first);
    const std::vector<Pixel>& b = second.At(tap.second);
    for (int x = 0; x < width; ++x) WritePixel(out.Row(y), out.depth, x, Mix(a[x], b[x], tap.weight));
  }
}

int ResizedDepth(HIMAGE page, bool grey_file) {
  const int depth = KIMbpp(page);
  if ((grey_file || depth == 1) && depth != 24 && depth != 48) return 8;
  return depth == 48 ? 48 : 24;
}

struct PageSize {
  int width;
  int height;
  int depth;
};

// The stretched size of a page, or nothing when it would pass the readers' size limit. The
// stretched side is checked against the largest side before it becomes an integer.
std::optional<PageSize> StretchedSize(HIMAGE page, double ratio, bool grey_file, int64_t file_bytes) {
  const int width = KIMWidth(page);
  const int height = KIMHeight(page);
  const double side = ratio > 1.0 ? std::floor(height * ratio + 0.5) : std::floor(width / ratio + 0.5);
  if (!(side >= 1.0 && side <= 0x7FFFFFFF)) return std::nullopt;
  PageSize size{width, height, ResizedDepth(page, grey_file)};
  (ratio > 1.0 ? size.height : size.width) = static_cast<int>(side);
  if (KimCheckImageLimit(size.width, size.height, size.depth, file_bytes) != kKbaOk) return std::nullopt;
  return size;
}

HIMAGE ResizedPage(HIMAGE page, const PageSize& size, bool plain) {
  const HIMAGE resized = KimCreateImageEx(size.width, size.height, size.depth, 1, plain);
  if (!resized) return 0;
  if (size.depth == 8) KimInitAlphaPalette(resized);
  Resample(page, resized);
  return resized;
}

}  // namespace

void TiffSquarePixels(tagKimLoadContext& context, bool grey_file, int64_t file_bytes) {
  const double x = context.xResolution;
  const double y = context.yResolution;
  if (!context.image || !KimGetResizeOnAsymmetricResolution() || x == y || x <= 0 || y <= 0) return;
  const double ratio = x / y;
  const bool plain = (context.flags & KIMLOAD_PLAIN_MEMORY) != 0;
  const int pages = KimGetPageCount(context.image);
  // Every page is sized first: the image is stretched whole or not at all.
  std::vector<PageSize> sizes;
  for (int i = 1; i <= pages; ++i) {
    const std::optional<PageSize> size = StretchedSize(KimGetPage(context.image, i), ratio, grey_file, file_bytes);
    if (!size) return;
    sizes.push_back(*size);
  }
  for (int i = 1; i <= pages; ++i) {
    KimImageRef resized(ResizedPage(KimGetPage(context.image, i), sizes[i - 1], plain));
    if (!resized) KimFail(kKbaOutOfMemory);
    // The document takes the new page; for the first page the new page becomes the document.
    const HIMAGE document = KimReplacePage(context.image, resized.Get(), i, 1, 1);
    if (!document) KimFail(kKbaOutOfMemory);
    resized.Detach();
    context.image = document;
  }
  context.yResolution = x;
  context.width = KIMWidth(context.image);
  context.height = KIMHeight(context.image);
  if (context.exif) KimExifSetResolution(context.exif, x, x, 0);
}
