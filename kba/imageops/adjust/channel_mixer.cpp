// SPDX-License-Identifier: GPL-3.0-or-later
// The channel mixer: a 3 x 4 affine matrix over the pixels of a rectangle, source to destination.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_channel_mixer.h"

namespace {

// The rows of the matrix, the constants already in samples.
struct Mix {
  // Row c makes output channel c in the order red, green, blue; its columns weigh the source red,
  // green and blue, and the last one is added as it is.
  double row[3][4];
};

template <typename Sample>
Sample Limited(double value, double top) {
  // Written as a negated test so that NaN lands here too: finite weights can still overflow to
  // infinities of both signs, whose sum is NaN. Below this line the value is above 0.
  if (!(value > 0)) return 0;
  // The limit is applied before the cast, since converting a double beyond the range of Sample is
  // undefined. At 8 bits 300.2 becomes 300 and then 255.
  return static_cast<Sample>(std::min(std::nearbyint(value), top));
}

bool SameShape(HIMAGE a, HIMAGE b, int bits) {
  return a && b && KIMbpp(a) == bits && KIMbpp(b) == bits && KIMWidth(a) == KIMWidth(b) &&
         KIMHeight(a) == KIMHeight(b) && KIMGetBits(a) && KIMGetBits(b);
}

// Right and bottom belong to the rectangle, so in an image 100 pixels wide the largest right is
// 99, and a rectangle that passes holds at least one pixel.
bool Inside(const RECT& r, HIMAGE image) {
  return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right < KIMWidth(image) &&
         r.bottom < KIMHeight(image);
}

template <typename Sample>
void MixRows(HIMAGE source, HIMAGE destination, const Mix& mix, const RECT& r, KimProgressCallback progress, void* user) {
  const int rows = r.bottom - r.top + 1, columns = r.right - r.left + 1;
  // The rectangle counts lines from the top while the rows in memory start with the bottom line.
  // In an image 100 high, a bottom of 89 gives memory row 10, and the loop climbs from there to
  // r.top.
  const int64_t firstLine = KIMHeight(source) - 1 - r.bottom;
  const int64_t sourceStride = KIMGetScanBytes(source), targetStride = KIMGetScanBytes(destination);
  const BYTE* from = KIMGetBits(source) + firstLine * sourceStride + static_cast<int64_t>(r.left) * 3 * sizeof(Sample);
  BYTE* to = KIMGetBits(destination) + firstLine * targetStride + static_cast<int64_t>(r.left) * 3 * sizeof(Sample);
  constexpr double kTop = sizeof(Sample) == 1 ? 255 : 65535;
  ParallelRowProgress report(progress, user, rows);
#pragma omp parallel for schedule(dynamic, 1)
  for (int k = 0; k < rows; ++k) {
    // An OpenMP loop cannot be left with break, so once BeginRow refuses, the remaining rows are
    // skipped one by one.
    if (!report.BeginRow()) continue;
    const auto* in = reinterpret_cast<const Sample*>(from + k * sourceStride);
    auto* out = reinterpret_cast<Sample*>(to + k * targetStride);
    for (int x = 0; x < columns; ++x) {
      const double red = in[3 * x + 2], green = in[3 * x + 1], blue = in[3 * x];
      // All three results are held here until the source pixel has been read in full, so source
      // and destination may be the same image.
      Sample mixed[3];
      for (int c = 0; c < 3; ++c) {
        const double* m = mix.row[c];
        mixed[c] = Limited<Sample>(m[0] * red + m[1] * green + m[2] * blue + m[3], kTop);
      }
      out[3 * x + 2] = mixed[0];
      out[3 * x + 1] = mixed[1];
      out[3 * x] = mixed[2];
    }
  }
}

template <typename Sample>
void MixImage(HIMAGE source, HIMAGE destination, const double (&weights)[12], const RECT& rectangle,
              KimProgressCallback progress, void* user) {
  // The sample size fixes the depth both images must have, 24 or 48 bits; a mismatch returns with
  // the destination untouched.
  if (!SameShape(source, destination, 24 * sizeof(Sample)) || !Inside(rectangle, source)) return;
  constexpr double kTop = sizeof(Sample) == 1 ? 255 : 65535;
  Mix mix{};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 4; ++i) {
      const double w = weights[4 * c + i];
      // The constant comes as a fraction of full scale: 0.1 adds 25.5 at 8 bits and 6553.5 at 16.
      // An infinite or NaN weight counts as 0.
      mix.row[c][i] = std::isfinite(w) ? (i == 3 ? w * kTop : w) : 0;
    }
  }
  MixRows<Sample>(source, destination, mix, rectangle, progress, user);
}

}  // namespace

void KimMixImageChannels(HIMAGE source, HIMAGE destination, double rr, double rg, double rb, double rc, double gr,
                         double gg, double gb, double gc, double br, double bg, double bb, double bc, RECT rectangle,
                         KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    const double weights[12] = {rr, rg, rb, rc, gr, gg, gb, gc, br, bg, bb, bc};
    // A null source takes the 8-bit branch, where SameShape refuses it.
    if (source && KIMbpp(source) == 48) {
      MixImage<uint16_t>(source, destination, weights, rectangle, progress, user);
    } else {
      MixImage<uint8_t>(source, destination, weights, rectangle, progress, user);
    }
  });
}

void KimMixImageChannels16(HIMAGE source, HIMAGE destination, double rr, double rg, double rb, double rc, double gr,
                           double gg, double gb, double gc, double br, double bg, double bb, double bc, RECT rectangle,
                           KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    const double weights[12] = {rr, rg, rb, rc, gr, gg, gb, gc, br, bg, bb, bc};
    MixImage<uint16_t>(source, destination, weights, rectangle, progress, user);
  });
}
