// SPDX-License-Identifier: GPL-3.0-or-later
// Square pixels for files whose horizontal and vertical resolutions differ: every page is
// stretched along one axis by linear interpolation, so that both resolutions become the
// horizontal one.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "kba/formats/tiff_codec.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"

namespace {

using Pixel = std::array<double, 3>;  // red, green, blue on the target's scale

// Reads the pixels of an image of any reader depth as colours.
class PixelSource {
 public:
  PixelSource(HIMAGE image, bool wide) : image_(image), depth_(KIMbpp(image)), wide_(wide) {
    if (depth_ <= 8) table_ = KimColorTable(KIMGetBitmapInfoHeader(image));
  }

  Pixel At(int x, int y) const {
    const BYTE* row = KIMGetBits(image_) + static_cast<int64_t>(y) * KIMGetScanBytes(image_);
    if (depth_ == 48) {
      Pixel pixel{};
      for (int c = 0; c < 3; ++c) pixel[c] = Wide16(row + 6 * x + 2 * (2 - c));
      return pixel;
    }
    if (depth_ == 16) {
      const double grey = Wide16(row + 2 * x);
      return {grey, grey, grey};
    }
    const double scale = wide_ ? 257.0 : 1.0;
    if (depth_ == 24) return {row[3 * x + 2] * scale, row[3 * x + 1] * scale, row[3 * x] * scale};
    const int index = depth_ == 1 ? row[x / 8] >> (7 - x % 8) & 1 : row[x];
    const RGBQUAD entry = table_[index];
    return {entry.rgbRed * scale, entry.rgbGreen * scale, entry.rgbBlue * scale};
  }

 private:
  double Wide16(const BYTE* bytes) const {
    const double value = bytes[0] | bytes[1] << 8;
    return wide_ ? value : value / 257.0;
  }

  HIMAGE image_;
  int depth_;
  bool wide_;
  const RGBQUAD* table_ = nullptr;
};

void WritePixel(HIMAGE image, int x, int y, const Pixel& pixel) {
  BYTE* row = KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image);
  const int depth = KIMbpp(image);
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

void Resample(HIMAGE source, HIMAGE target) {
  const int depth = KIMbpp(target);
  const PixelSource pixels(source, depth == 48);
  const int source_width = KIMWidth(source);
  const int source_height = KIMHeight(source);
  const int width = KIMWidth(target);
  const int height = KIMHeight(target);
  const bool along_x = width != source_width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Tap tap = along_x ? TapFor(x, source_width, width) : TapFor(y, source_height, height);
      const Pixel a = along_x ? pixels.At(tap.first, y) : pixels.At(x, tap.first);
      const Pixel b = along_x ? pixels.At(tap.second, y) : pixels.At(x, tap.second);
      Pixel mixed{};
      for (int c = 0; c < 3; ++c) mixed[c] = a[c] + (b[c] - a[c]) * tap.weight;
      WritePixel(target, x, y, mixed);
    }
  }
}

int ResizedDepth(HIMAGE page, bool grey_file) {
  const int depth = KIMbpp(page);
  if ((grey_file || depth == 1) && depth != 24 && depth != 48) return 8;
  return depth == 48 ? 48 : 24;
}

HIMAGE ResizedPage(HIMAGE page, double ratio, bool grey_file, bool plain) {
  int width = KIMWidth(page);
  int height = KIMHeight(page);
  if (ratio > 1.0) height = static_cast<int>(std::floor(height * ratio + 0.5));
  else width = static_cast<int>(std::floor(width / ratio + 0.5));
  const int depth = ResizedDepth(page, grey_file);
  if (static_cast<int64_t>(KimRowBytes(width, depth)) * height > kKimMaxPixelBytes) return 0;
  const HIMAGE resized = KimCreateImageEx(std::max(width, 1), std::max(height, 1), depth, 1, plain);
  if (!resized) return 0;
  if (depth == 8) KimInitAlphaPalette(resized);
  Resample(page, resized);
  return resized;
}

}  // namespace

void TiffSquarePixels(tagKimLoadContext& context, bool grey_file) {
  const double x = context.xResolution;
  const double y = context.yResolution;
  if (!context.image || !KimGetResizeOnAsymmetricResolution() || x == y || x <= 0 || y <= 0) return;
  const double ratio = x / y;
  const bool plain = (context.flags & KIMLOAD_PLAIN_MEMORY) != 0;
  const int pages = KimGetPageCount(context.image);
  for (int i = 1; i <= pages; ++i) {
    KimImageRef resized(ResizedPage(KimGetPage(context.image, i), ratio, grey_file, plain));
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
