// SPDX-License-Identifier: GPL-3.0-or-later
// The 5 x 5 float convolution: five float lines in a ring, each line converted once and padded
// with its end pixels repeated twice, so that the kernel runs without edge branches.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/imageops/convolutions.h"
#include "kba/imageops/filters/filter_frame.h"

namespace {

constexpr int kChannels = 3;
constexpr int kPad = 2;

// One rectangle line of the pass as floats, its first and last pixel repeated twice outside.
template <typename Sample>
void LoadLine(const FilterPass& pass, int row, std::vector<float>& line) {
  const auto* in = reinterpret_cast<const Sample*>(pass.SourceRow(row));
  const int count = pass.columns * kChannels;
  for (int i = 0; i < count; ++i) line[kPad * kChannels + i] = in[i];
  for (int p = 0; p < kPad; ++p) {
    for (int c = 0; c < kChannels; ++c) {
      line[p * kChannels + c] = in[c];
      line[(kPad + pass.columns + p) * kChannels + c] = in[count - kChannels + c];
    }
  }
}

// Rounds half away from zero and limits to the sample's range (a sum that is not a number gives 0).
template <typename Sample>
Sample Rounded(float value) {
  constexpr double top = sizeof(Sample) == 1 ? 255.0 : 65535.0;
  const double v = value > 0 ? value + 0.5 : value - 0.5;
  return static_cast<Sample>(v > 0 ? std::min(std::trunc(v), top) : 0.0);
}

template <typename Sample>
void Convolve(const FilterPass& pass, const float (*kernel)[5], float offset, float scale,
              KimProgressCallback progress, void* user) {
  const size_t lineFloats = static_cast<size_t>(pass.columns + 2 * kPad) * kChannels;
  // ring[r] holds the line r - 2 from the one being written.
  std::vector<std::vector<float>> ring(5, std::vector<float>(lineFloats));
  LoadLine<Sample>(pass, 0, ring[0]);
  ring[1] = ring[2] = ring[0];
  LoadLine<Sample>(pass, std::min(1, pass.rows - 1), ring[3]);
  for (int i = 0; i < pass.rows; ++i) {
    LoadLine<Sample>(pass, std::min(i + 2, pass.rows - 1), ring[4]);
    if (progress && i % 32 == 0) progress(i, pass.rows, user);
    auto* out = reinterpret_cast<Sample*>(pass.DestinationRow(i));
    for (int x = 0; x < pass.columns; ++x) {
      for (int c = 0; c < kChannels; ++c) {
        float sum = 0;
        for (int r = 0; r < 5; ++r) {
          const float* v = ring[r].data() + static_cast<size_t>(x) * kChannels + c;
          for (int k = 0; k < 5; ++k) sum += kernel[r][k] * v[k * kChannels];
        }
        out[x * kChannels + c] = Rounded<Sample>(sum / scale + offset);
      }
    }
    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
  }
}

}  // namespace

void KimConvolve5x5(HIMAGE source, HIMAGE destination, RECT rect, const float kernel[5][5], float offset,
                    float scale, KimProgressCallback progress, void* user) {
  GuardedFilter([&] {
    const int bits = KIMbpp(source);
    if (!kernel || (bits != 24 && bits != 48) || KIMbpp(destination) != bits) return;
    const auto pass = MakeFilterPass(source, destination, rect);
    if (!pass) return;
    if (scale == 0) scale = 1;
    if (pass->sixteenBit) {
      Convolve<WORD>(*pass, kernel, offset * 257, scale, progress, user);
    } else {
      Convolve<BYTE>(*pass, kernel, offset, scale, progress, user);
    }
  });
}
