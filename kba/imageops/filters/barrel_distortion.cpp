// SPDX-License-Identifier: GPL-3.0-or-later
// The radial distortion: a factor per pair of absolute offsets from the centre (one quadrant,
// folded about the diagonal), the source sampled at the scaled offset with one of three
// interpolations, and the bounds of what could be filled for the automatic crop.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/kim/image_object.h"
#include "kba/kim_barrel.h"
#include "kba/kim_prepare.h"

namespace {

// Factors f(a, b), a >= b, for offsets up to the centre's coordinates.
class FactorTable {
 public:
  // cx and cy are half the picture's size rounded down, so no pixel lies further from the centre
  // than they do. A row per larger offset and a column per smaller one covers both orientations.
  // Cells with b > a stay 0 and are never read.
  FactorTable(int cx, int cy, double k) : columns_(std::min(cx, cy) + 1) {
    const int longest = std::max(cx, cy);
    // Scales distances so that the corner offset (cx, cy) has r = 1. For a 1 x 1 picture this is
    // infinite.
    const double n = 1 / std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy);
    factors_.resize(static_cast<size_t>(longest + 1) * columns_);
    for (int a = 0; a <= longest; ++a) {
      for (int b = 0; b <= std::min(a, columns_ - 1); ++b) {
        const double r = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b) * n;
        // The factor is 1 at the corners and nears 1 - k at the centre: with k = 0.5 and r = 0.5
        // it is 0.625, so an offset of 100 reads the source at 62.5. A negative k gives factors
        // above 1, which can reach past the edges. The a == 0 case avoids 0 times infinity in a 1
        // x 1 picture.
        factors_[static_cast<size_t>(a) * columns_ + b] = a == 0 ? 1.0f : static_cast<float>(r * k * r + (1 - k));
      }
    }
  }
  double At(int dx, int dy) const {
    const int a = std::max(std::abs(dx), std::abs(dy)), b = std::min(std::abs(dx), std::abs(dy));
    return factors_[static_cast<size_t>(a) * columns_ + b];
  }

 private:
  int columns_;
  std::vector<float> factors_;
};

// The destination columns and stored rows that hold source pixels: shrunk by every pixel whose
// source lies outside.
struct CropBounds {
  // Inclusive limits. They only ever move inwards, so the order in which rows finish does not
  // matter.
  int left, top, right, bottom;
  std::mutex lock;

  // Takes the rounded or floored position that SamplePixel refused. The columns are tested first,
  // so a pixel outside in both directions narrows left or right, not top or bottom. The lock is
  // needed because rows may run on several threads.
  void Outside(int x, int y, double column, double row, int width, int height) {
    const std::lock_guard guard(lock);
    if (column < 0) {
      left = std::max(left, x + 1);
    } else if (column >= width) {
      right = std::min(right, x - 1);
    } else if (row < 0) {
      top = std::max(top, y + 1);
    } else if (row >= height) {
      bottom = std::min(bottom, y - 1);
    }
  }
};

// Samples of one channel kind (8- or 16-bit) of the source, by stored row.
template <typename Sample>
struct SourceSamples {
  const BYTE* bits;
  int width, height, stride, channels;
  double maximum;

  // The stride counts bytes and is applied before the cast; the column offset counts samples.
  const Sample* PixelAt(int column, int row) const {
    return reinterpret_cast<const Sample*>(bits + static_cast<ptrdiff_t>(row) * stride) +
           static_cast<ptrdiff_t>(column) * channels;
  }
  double At(int column, int row, int channel) const { return PixelAt(column, row)[channel]; }
};

// Passes through p1 at t = 0 and p2 at t = 1, but can overshoot between them: 0, 255, 255, 0 at t
// = 0.5 gives 318.75, hence the clamps in the caller.
double Cubic(double p0, double p1, double p2, double p3, double t) {
  return p1 + (p2 - p0) * t + (2 * p0 - 2 * p1 + p2 - p3) * t * t + (-p0 + p1 - p2 + p3) * t * t * t;
}

// Writes the destination pixel drawn from source position (sx, sy); false when it lies outside.
template <typename Sample>
bool SamplePixel(const SourceSamples<Sample>& s, int quality, double sx, double sy, Sample* out, double& column,
                 double& row) {
  // Nearest sampling accepts -0.4 as column 0, while the floor used by the other modes makes it -1
  // and outside.
  if (quality == 0) {
    column = std::nearbyint(sx), row = std::nearbyint(sy);
  } else {
    column = std::floor(sx), row = std::floor(sy);
  }
  // Tested while still double, so a position too large for an int is refused before the
  // conversion. The caller gets the position through column and row, and the destination pixel
  // stays untouched.
  if (column < 0 || row < 0 || column >= s.width || row >= s.height) return false;
  const int c = static_cast<int>(column), r = static_cast<int>(row);
  // The last column and row have no neighbour to the right or below, so the pixel there is copied
  // whole, without interpolation in either direction.
  if (quality == 0 || c == s.width - 1 || r == s.height - 1) {
    std::memcpy(out, s.PixelAt(c, r), sizeof(Sample) * s.channels);
    return true;
  }
  const double fx = sx - c, fy = sy - r;
  for (int k = 0; k < s.channels; ++k) {
    if (quality == 1) {
      // Both horizontal results are rounded before the vertical step: 10 and 13 at fx = 0.5 give
      // 12, since halves go to even in the default rounding mode. No clamp is needed because the
      // value stays between its neighbours.
      const double top = std::nearbyint(s.At(c, r, k) + (s.At(c + 1, r, k) - s.At(c, r, k)) * fx);
      const double bottom = std::nearbyint(s.At(c, r + 1, k) + (s.At(c + 1, r + 1, k) - s.At(c, r + 1, k)) * fx);
      out[k] = static_cast<Sample>(std::nearbyint(top + (bottom - top) * fy));
      continue;
    }
    // Repeats the edge pixel where the four-sample window leaves the picture: with width 10 and c
    // = 8 the columns are 7, 8, 9, 9. The check above guarantees that c + 1 and r + 1 exist.
    const int cs[4] = {c == 0 ? c : c - 1, c, c + 1, c + 2 == s.width ? c + 1 : c + 2};
    const int rs[4] = {r == 0 ? r : r - 1, r, r + 1, r + 2 == s.height ? r + 1 : r + 2};
    double rowValues[4];
    for (int i = 0; i < 4; ++i) {
      const double v = Cubic(s.At(cs[0], rs[i], k), s.At(cs[1], rs[i], k), s.At(cs[2], rs[i], k),
                             s.At(cs[3], rs[i], k), fx);
      // The horizontal pass is rounded and clamped to the sample range before it feeds the
      // vertical one, so the order of the passes affects the result.
      rowValues[i] = std::clamp(std::nearbyint(v), 0.0, s.maximum);
    }
    const double v = Cubic(rowValues[0], rowValues[1], rowValues[2], rowValues[3], fy);
    out[k] = static_cast<Sample>(std::clamp(std::nearbyint(v), 0.0, s.maximum));
  }
  return true;
}

// Progress and stop shared by the rows: (0, 0, 0) after every tenth finished row, from the
// thread that finished it, one call at a time.
class RowSteps {
 public:
  RowSteps(KimProgressCallbackEx progress, void* user) : progress_(progress), user_(user) {}
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }
  void Finished() {
    // fetch_add gives each finishing row its own number, so exactly one thread reports each tenth
    // row.
    if ((finished_.fetch_add(1, std::memory_order_relaxed) + 1) % 10 != 0 || !progress_) return;
    const std::lock_guard guard(lock_);
    // A negative answer asks for a stop. Rows already under way still finish.
    if (progress_(user_, 0, 0, 0) < 0) stopped_.store(true, std::memory_order_relaxed);
  }

 private:
  KimProgressCallbackEx progress_;
  void* user_;
  std::atomic<bool> stopped_{false};
  std::atomic<int> finished_{0};
  std::mutex lock_;
};

template <typename Sample>
void Distort(HIMAGE source, HIMAGE result, int channels, double k, int quality, bool autoCrop, CropBounds& bounds,
             RowSteps& steps) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  const int cx = width / 2, cy = height / 2;
  const FactorTable table(cx, cy, k);
  const SourceSamples<Sample> samples{KIMGetBits(source), width, height, KIMGetScanBytes(source), channels,
                                      sizeof(Sample) == 1 ? 255.0 : 65535.0};
  BYTE* const out = KIMGetBits(result);
  const int stride = KIMGetScanBytes(result);
  const auto distortRow = [&](int y) {
    auto* pixel = reinterpret_cast<Sample*>(out + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x, pixel += channels) {
      const int dx = x - cx, dy = y - cy;
      const double f = table.At(dx, dy);
      double column, row;
      // A refused pixel keeps the fill that FilledResult wrote.
      if (!SamplePixel(samples, quality, cx + dx * f, cy + dy * f, pixel, column, row) && autoCrop) {
        bounds.Outside(x, y, column, row, width, height);
      }
    }
    steps.Finished();
  };
  // Nearest and linear run on the calling thread in row order; other quality values take the cubic
  // path and the parallel loop, where the callback may come from a worker thread.
  if (quality == 0 || quality == 1) {
    for (int y = 0; y < height && !steps.Stopped(); ++y) distortRow(y);
    return;
  }
#pragma omp parallel for schedule(dynamic, 1)
  for (int y = 0; y < height; ++y) {
    // An OpenMP loop cannot be left early, so after a stop the remaining iterations pass without
    // work.
    if (!steps.Stopped()) distortRow(y);
  }
}

// The samples and channels of a resampled depth; 0 channels for other depths.
int ChannelsOf(int bits) { return bits == 8 || bits == 16 ? 1 : bits == 24 || bits == 48 ? 3 : 0; }

HIMAGE FilledResult(HIMAGE source) {
  const int bits = KIMbpp(source);
  const HIMAGE result = bits == 48 ? KIMCreateImage(KIMWidth(source), KIMHeight(source), 48)
                                   : KimCreateImageEx(KIMWidth(source), KIMHeight(source), bits, 0, 1);
  if (!result || !KIMGetBits(result)) {
    KIMDeleteImage(result);
    return 0;
  }
  if (bits == 8) KimInitAlphaPalette(result);
  // The value left where no source pixel lands: 254 in an 8-bit sample, 0xFEFE = 65278 in a 16-bit
  // one.
  std::memset(KIMGetBits(result), 0xFE, KIMSizeImage(result));
  return result;
}

// The result cut to one pixel inside the filled bounds (stored rows turned into picture rows),
// or the result itself when they leave no area or the crop fails.
HIMAGE Cropped(HIMAGE result, const CropBounds& bounds) {
  const int height = KIMHeight(result);
  if (!(bounds.left + 1 < bounds.right - 1 && bounds.top + 1 < bounds.bottom - 1)) return result;
  // Top and bottom swap roles in the flip: height 100 with stored rows 4 to 89 gives picture rows
  // 11 to 94.
  RECT picture{bounds.left + 1, height - 1 - (bounds.bottom - 1), bounds.right - 1, height - 1 - (bounds.top + 1)};
  const HIMAGE cropped = KIMCropImage(result, picture, 1);
  if (!cropped) return result;
  // Takes over the result it is given: the uncropped image is deleted once a cropped one replaces
  // it.
  KIMDeleteImage(result);
  return cropped;
}

void Report(KimProgressCallbackEx progress, void* user, int code, int position, int range) {
  if (progress) progress(user, code, position, range);
}

HIMAGE BarrelDistortion(HIMAGE source, double k, int quality, int autoCrop, KimProgressCallbackEx progress,
                        void* user) {
  if (!KIMbpp(source) || !KIMGetBits(source) || !std::isfinite(k)) return 0;
  // With k = 0 every factor would be 1, so a copy replaces the resampling.
  if (k == 0) {
    Report(progress, user, 1, 0, 100);
    Report(progress, user, 75, 0, 0);
    const HIMAGE copy = KIMCreateImageFrom(source, 0);
    Report(progress, user, 100, 0, 0);
    return copy;
  }
  KimImageRef result(FilledResult(source));
  if (!result) return 0;
  const int width = KIMWidth(source), height = KIMHeight(source);
  // For 95 rows this is 11: nine calls from the finished rows, plus the one before them and the
  // closing one.
  const int total = height / 10 + 2;
  Report(progress, user, 1, 0, total);
  Report(progress, user, 0, 0, 0);
  // Starts as the whole picture, so even with nothing outside the crop trims one pixel from each
  // side.
  CropBounds bounds{0, 0, width - 1, height - 1, {}};
  RowSteps steps(progress, user);
  const int channels = ChannelsOf(KIMbpp(source));
  // 16 and 48 bits divide by 16 and have 16-bit samples; 8 and 24 leave a remainder and have 8-bit
  // ones.
  if (channels && KIMbpp(source) % 16 == 0) {
    Distort<uint16_t>(source, result.Get(), channels, k, quality, autoCrop != 0, bounds, steps);
  } else if (channels) {
    Distort<uint8_t>(source, result.Get(), channels, k, quality, autoCrop != 0, bounds, steps);
  }
  // Detach hands the image to Cropped, which returns it or its replacement, so finished is the one
  // handle left to pass on.
  HIMAGE finished = autoCrop ? Cropped(result.Detach(), bounds) : result.Detach();
  KimTransferExtendedData(source, finished, 0, 0, 0, 0, 0);
  Report(progress, user, total, 0, 0);
  return finished;
}

}  // namespace

HIMAGE KIMBarrelDistortion(HIMAGE source, double k, int quality, int autoCrop, KimProgressCallbackEx progress,
                           void* user) {
  HIMAGE result = 0;
  // The result stays 0 unless the filter runs through to the assignment.
  GuardedFilter([&] { result = BarrelDistortion(source, k, quality, autoCrop, progress, user); });
  return result;
}
