// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/corrections/colour_census.h"

#include <cstring>

namespace {

template <typename Sample>
int ClassOf(const Sample* pixel) {
  const unsigned b = pixel[0], g = pixel[1], r = pixel[2];
  int brightest = 0;
  unsigned top = r;
  if (g > r) brightest = 1, top = g;
  if (b > r && b > g) brightest = 2, top = b;
  const int darkest = b < r && b < g ? 2 : (g < r ? 1 : 0);
  // Red 200, green 150, blue 100 gives 4 * (0 + 4) + 2 = 18; even the largest result stays below
  // the 32 classes.
  return 4 * (brightest + (top >= 129 ? 4 : 0)) + darkest;
}

template <typename Sample>
void Count(HIMAGE image, ColourClassCounts& counts) {
  // The depth must match the sample width, or the row cast below would read the wrong number of
  // bytes per pixel.
  if (!image || KIMbpp(image) != static_cast<int>(24 * sizeof(Sample)) || !KIMGetBits(image)) return;
  const int width = KIMWidth(image), height = KIMHeight(image);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by scan bytes, not by width, and the product is widened first so that it
    // cannot overflow int.
    const BYTE* bits = KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image);
    const auto* row = reinterpret_cast<const Sample*>(bits);
    for (int x = 0; x < width; ++x) ++counts[ClassOf(row + 3 * x)].count;
  }
}

}  // namespace

void CountColourClasses24(HIMAGE image, ColourClassCounts& counts) { Count<uint8_t>(image, counts); }

void CountColourClasses48(HIMAGE image, ColourClassCounts& counts) { Count<uint16_t>(image, counts); }

void ColourCensus(HIMAGE image, ColourClassCounts& counts) {
  // The reference keeps the array type, so sizeof covers all 32 classes.
  std::memset(counts, 0, sizeof counts);
  const int depth = image ? KIMbpp(image) : 0;
  if (depth == 24) CountColourClasses24(image, counts);
  if (depth == 48) CountColourClasses48(image, counts);
  // Zero for other depths, which returns before the division.
  const double pixels = depth == 24 || depth == 48 ? static_cast<double>(KIMWidth(image)) * KIMHeight(image) : 0;
  if (pixels <= 0) return;
  for (ColourClassCount& c : counts) c.fraction = static_cast<float>(c.count / pixels);
}
