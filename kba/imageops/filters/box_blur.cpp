// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/box_blur.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"

namespace {

// Beyond this the window covers every line many times over; the sums stay far inside 64 bits.
constexpr double kLargestRadius = 1 << 30;

// Sum of line[clamp(k, 0, n - 1)] for k from lo to hi, in O(n) whatever the range.
template <typename T>
T ClampedSum(const T* line, int64_t n, int64_t lo, int64_t hi) {
  T total = 0;
  if (lo > hi) return total;
  if (lo < 0) {
    total += static_cast<T>(std::min<int64_t>(hi, -1) - lo + 1) * line[0];
    lo = 0;
  }
  if (hi > n - 1 && hi >= lo) {
    total += static_cast<T>(hi - std::max<int64_t>(lo, n) + 1) * line[n - 1];
    hi = n - 1;
  }
  for (int64_t k = lo; k <= hi; ++k) total += line[k];
  return total;
}

int64_t Clamp(int64_t k, int64_t n) { return std::clamp<int64_t>(k, 0, n - 1); }

// One line's samples, the filter's results and, under a mask, the samples' weights.
struct Line {
  std::vector<int64_t> in, out;
  std::vector<double> weights, weighted;
};

// sum / d truncated, for 0 <= sum < 2^52: the product by the reciprocal, corrected by one step.
struct Divider {
  explicit Divider(int64_t d) : d(d), reciprocal(1.0 / static_cast<double>(d)) {}
  int64_t operator()(int64_t sum) const {
    int64_t q = static_cast<int64_t>(static_cast<double>(sum) * reciprocal);
    if ((q + 1) * d <= sum) ++q;
    if (q * d > sum) --q;
    return q;
  }
  const int64_t d;
  const double reciprocal;
};

// Whole radius r: truncated means of the clamped window, summed in 64 bits.
void PlainLine(Line& line, int64_t n, int64_t r) {
  const int64_t* b = line.in.data();
  const Divider mean(2 * r + 1);
  int64_t sum = ClampedSum(b, n, -r, r);
  for (int64_t x = 0; x < n; ++x) {
    line.out[x] = mean(sum);
    sum += b[Clamp(x + r + 1, n)] - b[Clamp(x - r, n)];
  }
}

// Whole radius r under a mask: the weighted mean of the window, rounded to nearest even; samples
// of weight 0, and windows whose weights sum to 0, stay as they are.
void MaskedLine(Line& line, int64_t n, int64_t r, double top) {
  const double* w = line.weights.data();
  for (int64_t x = 0; x < n; ++x) line.weighted[x] = w[x] * static_cast<double>(line.in[x]);
  const double* wv = line.weighted.data();
  double e = ClampedSum(w, n, -r, r), f = ClampedSum(wv, n, -r, r);
  for (int64_t x = 0; x < n; ++x) {
    line.out[x] = (e == 0 || w[x] == 0) ? line.in[x] : static_cast<int64_t>(std::clamp(std::nearbyint(f / e), 0.0, top));
    e += w[Clamp(x + r + 1, n)] - w[Clamp(x - r, n)];
    f += wv[Clamp(x + r + 1, n)] - wv[Clamp(x - r, n)];
  }
}

// Fractional radius r: a window of 2 ceil(r) + 1 taps whose end taps weigh the fraction, divided
// by 2r + 1 and rounded half up, in doubles.
void FractionLine(Line& line, int64_t n, double r, double top) {
  const int64_t c = static_cast<int64_t>(std::ceil(r));
  double f = r - std::floor(r);
  if (f == 0) f = 1;
  const double norm = 2 * r + 1;
  const auto b = [&](int64_t k) { return static_cast<double>(line.in[Clamp(k, n)]); };
  double sum = f * b(-c) + f * b(c) + static_cast<double>(ClampedSum(line.in.data(), n, -(c - 1), c - 1));
  for (int64_t x = 0; x < n; ++x) {
    line.out[x] = static_cast<int64_t>(std::min(std::trunc(sum / norm + 0.5), top));
    if (x + 1 < n) sum += (1 - f) * b(x + c) + f * b(x + c + 1) - f * b(x - c) - (1 - f) * b(x - c + 1);
  }
}

template <typename Sample>
struct Image {
  BYTE* bits;
  int64_t stride;
  int width, height, channels;
  Sample& At(int x, int y, int c) const {
    return reinterpret_cast<Sample*>(bits + y * stride)[static_cast<int64_t>(x) * channels + c];
  }
};

Image<BYTE> MaskOf(HIMAGE mask) {
  return {KIMGetBits(mask), KIMGetScanBytes(mask), KIMWidth(mask), KIMHeight(mask), 1};
}

template <typename Sample>
Image<Sample> ImageOf(HIMAGE image) {
  const int bits = KIMbpp(image);
  return {KIMGetBits(image), KIMGetScanBytes(image), KIMWidth(image), KIMHeight(image),
          bits == 8 || bits == 16 ? 1 : 3};
}

constexpr double kByWeight = 0.00392156862745098;  // 1 / 255

// Below this many samples a channel, a pass runs on the calling thread: waking a team of threads
// costs more than such a pass (a caption's glow is blurred on every paint of its panel).
constexpr int64_t kParallelSamples = 65536;

template <typename Sample>
bool Parallel(const Image<Sample>& image) {
  return static_cast<int64_t>(image.width) * image.height >= kParallelSamples;
}

// Every row (or column) of one channel: gathered from `from` (with the mask's weights), filtered
// by `filter` (line, n) and written into `to`. Lines are handed out one at a time.
template <typename Sample, typename Filter>
void Pass(const Image<Sample>& from, const Image<Sample>& to, const Image<BYTE>* mask, bool rows, int channel,
          std::vector<Line>& lines, const Filter& filter) {
  const int count = rows ? to.height : to.width;
  const int n = rows ? to.width : to.height;
#pragma omp parallel for schedule(dynamic) if (Parallel(to))
  for (int i = 0; i < count; ++i) {
    Line& line = lines[omp_get_thread_num()];
    for (int k = 0; k < n; ++k) line.in[k] = rows ? from.At(k, i, channel) : from.At(i, k, channel);
    if (mask) {
      for (int k = 0; k < n; ++k) line.weights[k] = (rows ? mask->At(k, i, 0) : mask->At(i, k, 0)) * kByWeight;
    }
    filter(line, n);
    for (int k = 0; k < n; ++k) (rows ? to.At(k, i, channel) : to.At(i, k, channel)) = static_cast<Sample>(line.out[k]);
  }
}

// The plain filter down the columns, a strip of columns at a time so that rows are read in
// memory order: the strip's samples are copied first (the image is filtered in place), then
// each column's window sum runs down the rows.
constexpr int kStrip = 64;

template <typename Sample>
void PlainColumns(const Image<Sample>& image, int channel, int64_t r) {
  const int64_t n = image.height;
  const Divider mean(2 * r + 1);
  const int strips = (image.width + kStrip - 1) / kStrip;
#pragma omp parallel if (Parallel(image))
  {
    std::vector<Sample> strip(static_cast<size_t>(n) * kStrip);
    std::vector<int64_t> sums(kStrip);
#pragma omp for schedule(dynamic)
    for (int s = 0; s < strips; ++s) {
      const int x0 = s * kStrip, w = std::min(kStrip, image.width - x0);
      for (int64_t y = 0; y < n; ++y) {
        for (int k = 0; k < w; ++k) strip[y * kStrip + k] = image.At(x0 + k, static_cast<int>(y), channel);
      }
      const auto at = [&](int64_t y, int k) { return static_cast<int64_t>(strip[Clamp(y, n) * kStrip + k]); };
      for (int k = 0; k < w; ++k) {
        int64_t total = 0;
        const int64_t lo = -r, hi = r;
        if (hi - lo + 1 > 3 * n) {  // a window many times the column: count the clamped ends
          total += (-lo) * at(0, k) + (hi - (n - 1)) * at(n - 1, k);
          for (int64_t y = 0; y < n; ++y) total += at(y, k);
        } else {
          for (int64_t y = lo; y <= hi; ++y) total += at(y, k);
        }
        sums[k] = total;
      }
      for (int64_t y = 0; y < n; ++y) {
        for (int k = 0; k < w; ++k) {
          image.At(x0 + k, static_cast<int>(y), channel) = static_cast<Sample>(mean(sums[k]));
          sums[k] += at(y + r + 1, k) - at(y - r, k);
        }
      }
    }
  }
}

// Both passes over the selected channels, with the calling thread's reports before each. The
// plain filter (a whole radius, no mask) runs its column pass by strips.
template <typename Sample, typename Filter>
int RunBox(HIMAGE source, HIMAGE destination, const Image<BYTE>* mask, int channelBits, KimProgressCallback progress,
           void* user, const Filter& filter, int64_t plainRadius = -1) {
  const Image<Sample> from = ImageOf<Sample>(source), to = ImageOf<Sample>(destination);
  const int longest = std::max(to.width, to.height);
  std::vector<Line> lines(static_cast<size_t>(omp_get_max_threads()));
  for (Line& line : lines) {
    line.in.assign(longest, 0);
    line.out.assign(longest, 0);
    if (mask) {
      line.weights.assign(longest, 0);
      line.weighted.assign(longest, 0);
    }
  }
  if (!ContinueAfterReport(progress, user, 1, 2)) return 0;
  for (int c = 0; c < to.channels; ++c) {
    if ((channelBits & (4 >> c)) != 0) Pass(from, to, mask, true, c, lines, filter);
  }
  if (!ContinueAfterReport(progress, user, 2, 2)) return 0;
  for (int c = 0; c < to.channels; ++c) {
    if ((channelBits & (4 >> c)) == 0) continue;
    if (plainRadius >= 0) {
      PlainColumns(to, c, plainRadius);
    } else {
      Pass(to, to, mask, false, c, lines, filter);
    }
  }
  return 1;
}

template <typename Sample>
int BoxOfDepth(HIMAGE source, HIMAGE mask, HIMAGE destination, double radius, int channelBits,
               KimProgressCallback progress, void* user) {
  constexpr double kTop = static_cast<Sample>(~Sample{0});
  const int64_t whole = static_cast<int64_t>(radius);
  if (radius - static_cast<double>(whole) != 0.0) {
    return RunBox<Sample>(source, destination, nullptr, 15, progress, user,
                          [radius](Line& line, int n) { FractionLine(line, n, radius, kTop); });
  }
  if (channelBits == 0) channelBits = 15;
  if (!mask) {
    return RunBox<Sample>(source, destination, nullptr, channelBits, progress, user,
                          [whole](Line& line, int n) { PlainLine(line, n, whole); }, whole);
  }
  if (KIMbpp(mask) != 8 || KIMWidth(mask) != KIMWidth(source) || KIMHeight(mask) != KIMHeight(source) ||
      !KIMGetBits(mask)) {
    return 0;
  }
  const Image<BYTE> weights = MaskOf(mask);
  return RunBox<Sample>(source, destination, &weights, channelBits, progress, user,
                        [whole](Line& line, int n) { MaskedLine(line, n, whole, kTop); });
}

}  // namespace

int AIPxBoxBlur(HIMAGE source, HIMAGE mask, HIMAGE destination, double radius, int channelBits,
                KimProgressCallback progress, void* user) {
  if (!source || !destination) return 0;
  const int bits = KIMbpp(source);
  if (bits != KIMbpp(destination) || (bits != 8 && bits != 16 && bits != 24 && bits != 48) ||
      KIMWidth(source) != KIMWidth(destination) || KIMHeight(source) != KIMHeight(destination) ||
      !KIMGetBits(source) || !KIMGetBits(destination)) {
    return 0;
  }
  if (!(radius >= 0 && radius <= kLargestRadius)) return 0;
  if (KIMWidth(source) < 3 || KIMHeight(source) < 3) return 0;
  try {
    if (bits == 16 || bits == 48) return BoxOfDepth<uint16_t>(source, mask, destination, radius, channelBits, progress, user);
    return BoxOfDepth<uint8_t>(source, mask, destination, radius, channelBits, progress, user);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
