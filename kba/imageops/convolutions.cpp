// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/convolutions.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A copy of the source's rows and its neighbour fetch by border mode.
class Neighbours {
 public:
  Neighbours(HIMAGE source, int mode)
      : stride_(KIMGetScanBytes(source)), width_(KIMWidth(source)), height_(KIMHeight(source)),
        bytes_(KIMbpp(source) / 8), mode_(mode), copy_(KIMGetBits(source), KIMGetBits(source) + stride_ * height_) {}

  // Byte b of the pixel at (x, y), y from the top of the picture; outside the picture by the mode
  // (0 wrap round, 2 black, any other the nearest edge pixel).
  int At(int64_t x, int64_t y, int b) const {
    x = Fetch(x, width_);
    y = Fetch(y, height_);
    if (x < 0 || y < 0) return 0;
    return copy_[(height_ - 1 - y) * stride_ + x * bytes_ + b];
  }
  int Bytes() const { return bytes_; }
  int64_t Width() const { return width_; }
  int64_t Height() const { return height_; }
  // The bytes of picture row y (from the top), which lies inside the picture.
  const BYTE* Row(int64_t y) const { return copy_.data() + (height_ - 1 - y) * stride_; }

 private:
  // The coordinate along one axis of n by the mode; -1 for black.
  int64_t Fetch(int64_t v, int64_t n) const {
    if (v >= 0 && v < n) return v;
    if (mode_ == 0) return ((v % n) + n) % n;
    if (mode_ == 2) return -1;
    return std::clamp<int64_t>(v, 0, n - 1);
  }

  int64_t stride_, width_, height_;
  int bytes_, mode_;
  std::vector<BYTE> copy_;
};

// The rectangle (picture coordinates, edges included) cut to both pictures.
struct Area {
  int left, top, right, bottom;
  bool Empty() const { return left > right || top > bottom; }
  int Rows() const { return bottom - top + 1; }
  bool Inside(int x, int y, int reach) const {
    return x - reach >= left && x + reach <= right && y - reach >= top && y + reach <= bottom;
  }
};

Area Clip(HIMAGE source, HIMAGE destination, RECT rect) {
  const LONG right = std::min(KIMWidth(source), KIMWidth(destination)) - 1;
  const LONG bottom = std::min(KIMHeight(source), KIMHeight(destination)) - 1;
  return {static_cast<int>(std::max<LONG>(std::min(rect.left, rect.right), 0)),
          static_cast<int>(std::max<LONG>(std::min(rect.top, rect.bottom), 0)),
          static_cast<int>(std::min(std::max(rect.left, rect.right), right)),
          static_cast<int>(std::min(std::max(rect.top, rect.bottom), bottom))};
}

bool SameByteDepth(HIMAGE source, HIMAGE destination) {
  const int bits = KIMbpp(source);
  return KIMGetBits(source) && KIMGetBits(destination) && bits == KIMbpp(destination) &&
         (bits == 8 || bits == 24 || bits == 32);
}

// How a pass walks: the report's rhythm, whether it closes with (rows, rows), and its row order.
struct Walk {
  int reportEvery;
  bool finalReport;
  bool topFirst;  // else the bottom picture row first, as rows lie in memory
};

// Writes compute(neighbours, x, y, byte) into every byte of the area's destination pixels, the
// callback heard before each row of the rhythm; false when stopped.
template <typename Compute>
bool WalkArea(HIMAGE source, HIMAGE destination, const Area& area, int mode, const Walk& walk,
              KimProgressCallback callback, void* user, Compute compute) {
  const Neighbours in(source, mode);
  const int64_t outStride = KIMGetScanBytes(destination);
  const int rows = area.Rows();
  for (int r = 0; r < rows; ++r) {
    if (callback && r % walk.reportEvery == 0 && callback(r, rows, user) < 0) return false;
    const int y = walk.topFirst ? area.top + r : area.bottom - r;
    BYTE* out = KIMGetBits(destination) + (KIMHeight(destination) - 1 - y) * outStride;
    for (int x = area.left; x <= area.right; ++x) {
      for (int b = 0; b < in.Bytes(); ++b) out[static_cast<int64_t>(x) * in.Bytes() + b] = compute(in, x, y, b);
    }
  }
  if (callback && walk.finalReport) callback(rows, rows, user);
  return true;
}

// Σ kernel × neighbourhood of byte b around (x, y), the kernel's first row over the row above.
int64_t KernelSum(const Neighbours& in, const int* kernel, int size, int x, int y, int b) {
  const int reach = size / 2;
  int64_t sum = 0;
  for (int j = 0; j < size; ++j) {
    for (int i = 0; i < size; ++i) sum += int64_t{kernel[j * size + i]} * in.At(x + i - reach, y + j - reach, b);
  }
  return sum;
}

BYTE Level(double v) { return static_cast<BYTE>(std::clamp(v, 0.0, 255.0)); }

// The channel biases by byte: blue, green, red (8 bits: red), a fourth byte none.
struct Biases {
  int byByte[4];
  Biases(int bytes, int red, int green, int blue) : byByte{bytes == 1 ? red : blue, green, red, 0} {}
};

double Truncated(int64_t sum, float divisor) { return std::trunc(static_cast<double>(static_cast<float>(sum) / divisor)); }

bool UsableDivisor(double divisor) { return divisor != 0 && std::isfinite(divisor); }

}  // namespace

void KimConvolve3x3(HIMAGE source, HIMAGE destination, RECT rect, const int kernel[3][3], int redBias, int greenBias,
                    int blueBias, float divisor, int borderMode, KimProgressCallback callback, void* user) {
  if (!kernel || !SameByteDepth(source, destination) || !UsableDivisor(divisor)) return;
  const Area area = Clip(source, destination, rect);
  if (area.Empty()) return;
  const Biases biases(KIMbpp(source) / 8, redBias, greenBias, blueBias);
  const double reciprocal = 1.0 / divisor;
  WalkArea(source, destination, area, borderMode, {64, true, false}, callback, user,
           [&](const Neighbours& in, int x, int y, int b) {
             const int64_t sum = KernelSum(in, kernel[0], 3, x, y, b);
             const double v = area.Inside(x, y, 1) ? std::nearbyint(static_cast<double>(sum) * reciprocal)
                                                   : Truncated(sum, divisor);
             return Level(v + biases.byByte[b]);
           });
}

namespace {

// Samples summed per round of the 49 taps, so that the sums stay in the first-level cache.
constexpr int kSumChunk = 4096;
// Rows reported before each parallel band when the caller listens.
constexpr int kReportedBand = 64;

// The 7 x 7 pass: each byte's Σ kernel × neighbourhood divided by the divisor in float and
// truncated, plus its channel's bias. Inside the picture's 3-pixel margin the neighbourhood is
// read straight from the rows, in sums of `Sum` (int32_t where no sum can overflow it).
class Convolution7x7 {
 public:
  Convolution7x7(HIMAGE source, const int kernel[7][7], const Biases& biases, float divisor, int mode)
      : in_(source, mode), kernel_(kernel), biases_(biases), divisor_(divisor) {
    int64_t reach = 0;
    for (int j = 0; j < 7; ++j) {
      for (int i = 0; i < 7; ++i) reach += std::abs(int64_t{kernel[j][i]});
    }
    narrowSums_ = reach * 255 <= INT32_MAX;
  }

  // Writes the area's bytes of picture row y into `out` (the destination's row).
  void Row(const Area& area, int y, BYTE* out) const {
    const int bytes = in_.Bytes();
    const int64_t first = std::max<int64_t>(area.left, 3), last = std::min<int64_t>(area.right, in_.Width() - 4);
    if (y < 3 || y > in_.Height() - 4 || first > last) return EdgeBytes(area.left, area.right, y, out);
    EdgeBytes(area.left, static_cast<int>(first) - 1, y, out);
    const int64_t begin = first * bytes, end = (last + 1) * bytes;
    for (int64_t chunk = begin; chunk < end; chunk += kSumChunk) {
      const int count = static_cast<int>(std::min<int64_t>(kSumChunk, end - chunk));
      if (narrowSums_) {
        InteriorBytes<int32_t>(y, chunk, count, out);
      } else {
        InteriorBytes<int64_t>(y, chunk, count, out);
      }
    }
    EdgeBytes(static_cast<int>(last) + 1, area.right, y, out);
  }

 private:
  BYTE Output(int64_t sum, int byte) const { return Level(Truncated(sum, divisor_) + biases_.byByte[byte]); }

  // Bytes of the pixels left..right of row y, each neighbour fetched by the border mode.
  void EdgeBytes(int left, int right, int y, BYTE* out) const {
    const int bytes = in_.Bytes();
    for (int x = left; x <= right; ++x) {
      for (int b = 0; b < bytes; ++b) {
        out[static_cast<int64_t>(x) * bytes + b] = Output(KernelSum(in_, kernel_[0], 7, x, y, b), b);
      }
    }
  }

  // `count` bytes of row y from byte offset `begin`, their neighbourhoods inside the picture.
  template <typename Sum>
  void InteriorBytes(int y, int64_t begin, int count, BYTE* out) const {
    const int bytes = in_.Bytes();
    Sum sums[kSumChunk];
    std::fill(sums, sums + count, Sum{0});
    for (int j = 0; j < 7; ++j) {
      const BYTE* row = in_.Row(y + j - 3) + begin - 3 * bytes;
      for (int i = 0; i < 7; ++i) {
        const Sum k = kernel_[j][i];
        if (k == 0) continue;
        const BYTE* tap = row + i * bytes;
        for (int q = 0; q < count; ++q) sums[q] += k * Sum{tap[q]};
      }
    }
    for (int q = 0; q < count; ++q) out[begin + q] = Output(sums[q], static_cast<int>((begin + q) % bytes));
  }

  Neighbours in_;
  const int (*kernel_)[7];
  Biases biases_;
  float divisor_;
  bool narrowSums_ = false;
};

}  // namespace

void KimConvolve7x7(HIMAGE source, HIMAGE destination, RECT rect, const int kernel[7][7], int redBias, int greenBias,
                    int blueBias, float divisor, int borderMode, KimProgressCallback callback, void* user) {
  if (!kernel || !SameByteDepth(source, destination) || !UsableDivisor(divisor)) return;
  const Area area = Clip(source, destination, rect);
  if (area.Empty()) return;
  const Convolution7x7 convolution(source, kernel, Biases(KIMbpp(source) / 8, redBias, greenBias, blueBias), divisor,
                                   borderMode);
  const int64_t outStride = KIMGetScanBytes(destination);
  const int rows = area.Rows();
  // Rows run bottom row first; a listening caller hears each row of a band before the band runs,
  // and a negative answer leaves that row and the rest undone.
  const int band = callback ? kReportedBand : rows;
  for (int first = 0; first < rows; first += band) {
    int end = std::min(rows, first + band);
    bool stopped = false;
    for (int r = first; callback && r < end; ++r) {
      if (callback(r, rows, user) < 0) end = r, stopped = true;
    }
#pragma omp parallel for schedule(dynamic, 4)
    for (int r = first; r < end; ++r) {
      const int y = area.bottom - r;
      convolution.Row(area, y, KIMGetBits(destination) + (KIMHeight(destination) - 1 - y) * outStride);
    }
    if (stopped) return;
  }
}

namespace {

// The whole-picture 3 x 3 pass over 24-bit pictures of one size: edge pixels repeat, the sum is
// divided in integers (toward zero).
void ConvolveWhole(HIMAGE source, HIMAGE destination, const int kernel[3][3], const Biases& biases, int divisor,
                   KimProgressCallback callback, void* user) {
  if (!kernel || divisor == 0 || !KIMGetBits(source) || !KIMGetBits(destination) || KIMbpp(source) != 24 ||
      KIMbpp(destination) != 24 || KIMWidth(source) != KIMWidth(destination) ||
      KIMHeight(source) != KIMHeight(destination)) {
    return;
  }
  const Area whole{0, 0, KIMWidth(source) - 1, KIMHeight(source) - 1};
  WalkArea(source, destination, whole, 1, {1, false, true}, callback, user,
           [&](const Neighbours& in, int x, int y, int b) {
             return Level(static_cast<double>(KernelSum(in, kernel[0], 3, x, y, b) / divisor) + biases.byByte[b]);
           });
}

}  // namespace

void KimConvolve3x3Ver2(HIMAGE source, HIMAGE destination, const int kernel[3][3], int bias, int divisor,
                        KimProgressCallback callback, void* user) {
  ConvolveWhole(source, destination, kernel, Biases(3, bias, bias, bias), divisor, callback, user);
}

void KimConvolve3x3Ver2(HIMAGE source, HIMAGE destination, const int kernel[3][3], int redBias, int greenBias,
                        int blueBias, int divisor) {
  ConvolveWhole(source, destination, kernel, Biases(3, redBias, greenBias, blueBias), divisor, nullptr, nullptr);
}

void Edge(HIMAGE source, HIMAGE destination, RECT rect, float strength, int borderMode, KimProgressCallback callback,
          void* user) {
  if (!SameByteDepth(source, destination) || !(strength > 0) || !std::isfinite(strength)) return;
  const Area area = Clip(source, destination, rect);
  if (area.Empty()) return;
  // Very small strengths make the scale huge: the product is taken in 64 bits and limited to 255.
  const int64_t scale = static_cast<int64_t>(std::min(655360.0f / strength, 1e12f));
  WalkArea(source, destination, area, borderMode, {64, false, false}, callback, user,
           [&](const Neighbours& in, int x, int y, int b) {
             const auto p = [&](int i, int j) { return in.At(x + i, y + j, b); };
             const int gx = 2 * (p(1, 0) - p(-1, 0)) + (p(1, -1) + p(1, 1)) - (p(-1, -1) + p(-1, 1));
             const int gy = 2 * (p(0, -1) - p(0, 1)) + (p(-1, -1) + p(1, -1)) - (p(-1, 1) + p(1, 1));
             const auto m = static_cast<int64_t>(std::sqrt(static_cast<float>(gx * gx + gy * gy)));
             return static_cast<BYTE>(std::min<int64_t>((m * scale) >> 16, 255));
           });
}
