// SPDX-License-Identifier: GPL-3.0-or-later
// The designed-kernel sharpen: a general square kernel, or for a kernel mirrored in both
// directions the four mirrored pixels summed before one multiplication.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_sharpen_matrix.h"

namespace {

// Sides whose square still counts in 32 bits.
constexpr unsigned kLargestSize = 65535;

// Every chain of four mirrored entries differs by less than 0.001 from link to link (a NaN fails).
bool IsMirrored(const std::vector<float>& k, int size) {
  // An even kernel has no middle row or column, which the mirrored sum needs.
  if (size % 2 == 0) return false;
  const int n = (size - 1) / 2;
  const auto at = [&](int r, int c) { return k[static_cast<size_t>(r) * size + c]; };
  const auto near = [](float a, float b) { return std::fabs(a - b) < 0.001f; };
  // Running up to and including n covers the middle row and column too. In a 3 by 3 kernel, i = 0
  // and j = 0 compare the four corners, while i = 1 and j = 0 compare the left and right entries
  // of the middle row.
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const int mi = size - 1 - i, mj = size - 1 - j;
      if (!near(at(i, j), at(i, mj)) || !near(at(i, mj), at(mi, j)) || !near(at(mi, j), at(mi, mj))) return false;
    }
  }
  return true;
}

template <typename Sample>
class Sharpen {
 public:
  // IsMirrored reads k_ and size_, not the moved-from parameter, so both must stay declared before
  // mirrored_.
  Sharpen(HIMAGE source, HIMAGE destination, std::vector<float> kernel, int size, int channels)
      : in_(KIMGetBits(source)), out_(KIMGetBits(destination)), inStride_(KIMGetScanBytes(source)),
        outStride_(KIMGetScanBytes(destination)), width_(KIMWidth(source)), height_(KIMHeight(source)),
        k_(std::move(kernel)), size_(size), n_((size - 1) / 2), channels_(channels), mirrored_(IsMirrored(k_, size)) {}

  void Line(int i) const {
    auto* out = reinterpret_cast<Sample*>(out_ + static_cast<ptrdiff_t>(i) * outStride_);
    // An even kernel reaches one pixel farther forward than back: size 4 has n_ = 1 and covers -1
    // to +2. The margin of n_ + 1 at the far end allows for that. For odd sizes it sends one extra
    // line to Clamped, which reads the same pixels there.
    const bool rowsInside = n_ <= i && i < height_ - n_ - 1;
    for (int x = 0; x < width_; ++x) {
      const bool inside = rowsInside && n_ <= x && x < width_ - n_ - 1;
      for (int c = 0; c < channels_; ++c) {
        const float sum = !inside ? Clamped(x, i, c) : mirrored_ ? Mirrored(x, i, c) : General(x, i, c);
        out[x * channels_ + c] = Stored(sum);
      }
    }
  }

 private:
  int At(int x, int line, int c) const {
    return reinterpret_cast<const Sample*>(in_ + static_cast<ptrdiff_t>(line) * inStride_)[x * channels_ + c];
  }
  float K(int r, int c) const { return k_[static_cast<size_t>(r) * size_ + c]; }

  // The sum is not divided by the kernel's total, so the entries must carry their own scale. A
  // centre of 5 with four entries of -1 keeps a flat area of 100 at 500 - 400 = 100.
  float General(int x, int i, int c) const {
    float sum = 0;
    for (int r = 0; r < size_; ++r) {
      for (int q = 0; q < size_; ++q) sum += K(r, q) * static_cast<float>(At(x + q - n_, i + r - n_, c));
    }
    return sum;
  }
  float Mirrored(int x, int i, int c) const {
    float sum = 0;
    for (int r = 0; r < n_; ++r) {
      const int dy = n_ - r;
      for (int q = 0; q < n_; ++q) {
        const int dx = n_ - q;
        // One entry stands for its three mirror images. The four samples are added as integers, at
        // most 4 * 65535 = 262140, which a float holds exactly.
        sum += K(r, q) * static_cast<float>(At(x - dx, i - dy, c) + At(x + dx, i - dy, c) + At(x - dx, i + dy, c) +
                                            At(x + dx, i + dy, c));
      }
    }
    // The middle column and row have only one mirror image per entry, so they are summed in pairs,
    // and the centre is added once at the end. A 3 by 3 kernel thus takes 4 multiplications
    // instead of 9.
    for (int r = 0; r < n_; ++r) sum += K(r, n_) * static_cast<float>(At(x, i - (n_ - r), c) + At(x, i + (n_ - r), c));
    for (int q = 0; q < n_; ++q) sum += K(n_, q) * static_cast<float>(At(x - (n_ - q), i, c) + At(x + (n_ - q), i, c));
    return sum + K(n_, n_) * static_cast<float>(At(x, i, c));
  }
  float Clamped(int x, int i, int c) const {
    float sum = 0;
    for (int r = 0; r < size_; ++r) {
      // Positions outside the picture take the nearest edge pixel, so pictures smaller than the
      // kernel work as well.
      const int line = std::clamp(i + r - n_, 0, height_ - 1);
      for (int q = 0; q < size_; ++q) sum += K(r, q) * static_cast<float>(At(std::clamp(x + q - n_, 0, width_ - 1), line, c));
    }
    return sum;
  }
  // Clamped to the channel's range and truncated (a sum that is not a number gives 0).
  static Sample Stored(float sum) {
    constexpr float top = sizeof(Sample) == 1 ? 255.f : 65535.f;
    // The limits are applied before the cast because converting a float outside the integer's
    // range is undefined. So -12 gives 0, 254.9 gives 254 and 300 gives 255 in an 8-bit channel.
    return static_cast<Sample>(sum > 0 ? std::min(sum, top) : 0.f);
  }

  const BYTE* in_;
  BYTE* out_;
  ptrdiff_t inStride_, outStride_;
  int width_, height_;
  std::vector<float> k_;
  int size_, n_, channels_;
  bool mirrored_;
};

template <typename Sample>
void Run(const Sharpen<Sample>& sharpen, int height, KimProgressCallback progress, void* user) {
  for (int i = 0; i < height; ++i) {
    if (i % 32 == 0 && !ContinueAfterReport(progress, user, i, height)) return;
    sharpen.Line(i);
  }
}

}  // namespace

void KimMatrixSharpen(HIMAGE source, HIMAGE destination, const float* kernel, unsigned size,
                      KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    const int bits = KIMbpp(source);
    // The two images must differ because a line is written while later lines still need its
    // original pixels as neighbours.
    if (!kernel || size == 0 || size > kLargestSize || !KIMGetBits(source) || !KIMGetBits(destination) || source == destination ||
        (bits != 8 && bits != 24 && bits != 32 && bits != 48) || KIMbpp(destination) != bits ||
        KIMWidth(destination) != KIMWidth(source) || KIMHeight(destination) != KIMHeight(source)) {
      return;
    }
    // The kernel is read row by row as size * size floats. Widening before the multiplication
    // keeps the count from being computed in 32 bits.
    std::vector<float> copy(kernel, kernel + static_cast<size_t>(size) * size);
    const int height = KIMHeight(source);
    if (bits == 48) {
      Run(Sharpen<WORD>(source, destination, std::move(copy), static_cast<int>(size), 3), height, progress, user);
    } else {
      // Gives 1, 3 or 4 channels. In a 32-bit image the fourth byte is filtered like the others,
      // and in an 8-bit one the stored bytes themselves are filtered, without a palette.
      Run(Sharpen<BYTE>(source, destination, std::move(copy), static_cast<int>(size), bits / 8), height, progress, user);
    }
  });
}
