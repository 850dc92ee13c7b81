// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/ipp/ippi_fft.h"

namespace {

struct Shape {
  int orderX, orderY, channels;
};

using Forward = IppStatus (*)(const Ipp32f*, int, Ipp32f*, int, const IppiFFTSpec_R_32f*, Ipp8u*);
using Inverse = Forward;
using Multiply = IppStatus (*)(const Ipp32f*, int, const Ipp32f*, int, Ipp32f*, int, IppiSize);

struct Forms {
  Forward forward;
  Inverse inverse;
  Multiply multiply;
};

Forms FormsFor(int channels) {
  if (channels == 1) return {ippiFFTFwd_RToPack_32f_C1R, ippiFFTInv_PackToR_32f_C1R, ippiMulPack_32f_C1R};
  return {ippiFFTFwd_RToPack_32f_C3R, ippiFFTInv_PackToR_32f_C3R, ippiMulPack_32f_C3R};
}

std::vector<float> Random(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1, 1);
  std::vector<float> v(n);
  for (float& f : v) f = value(random);
  return v;
}

const Shape kShapes[] = {{4, 0, 1}, {3, 2, 3}, {1, 1, 1}, {0, 3, 3}, {5, 3, 1}};

// The inverse of the forward transform gives the samples back when it divides by the size, and
// the samples times the size without that flag.
TEST(IppFftInverse, UndoesTheForwardTransform) {
  for (const Shape& s : kShapes) {
    for (const int flag : {IPP_FFT_DIV_INV_BY_N, IPP_FFT_NODIV_BY_ANY}) {
      IppiFFTSpec_R_32f* spec = nullptr;
      ASSERT_EQ(ippiFFTInitAlloc_R_32f(&spec, s.orderX, s.orderY, flag, ippAlgHintAccurate), ippStsNoErr);
      const int w = 1 << s.orderX, h = 1 << s.orderY, step = w * s.channels * 4;
      const std::vector<float> in = Random(static_cast<size_t>(w) * h * s.channels, w + h);
      std::vector<float> packed(in.size()), out(in.size());
      const Forms f = FormsFor(s.channels);
      ASSERT_EQ(f.forward(in.data(), step, packed.data(), step, spec, nullptr), ippStsNoErr);
      ASSERT_EQ(f.inverse(packed.data(), step, out.data(), step, spec, nullptr), ippStsNoErr);
      const float scale = flag == IPP_FFT_DIV_INV_BY_N ? 1.0f : static_cast<float>(w * h);
      for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] * scale, 1e-5 * scale) << w << "x" << h << " " << i;
      ippiFFTFree_R_32f(spec);
    }
  }
}

// The product of two packed spectra is the spectrum of the two images' circular convolution,
// computed here sample by sample as its definition reads.
TEST(IppFftInverse, ProductOfSpectraIsCircularConvolution) {
  for (const Shape& s : kShapes) {
    IppiFFTSpec_R_32f* spec = nullptr;
    ASSERT_EQ(ippiFFTInitAlloc_R_32f(&spec, s.orderX, s.orderY, IPP_FFT_DIV_INV_BY_N, ippAlgHintAccurate), ippStsNoErr);
    const int w = 1 << s.orderX, h = 1 << s.orderY, c = s.channels, step = w * c * 4;
    const std::vector<float> a = Random(static_cast<size_t>(w) * h * c, 1), b = Random(a.size(), 2);
    std::vector<float> pa(a.size()), pb(a.size()), out(a.size());
    const Forms f = FormsFor(c);
    ASSERT_EQ(f.forward(a.data(), step, pa.data(), step, spec, nullptr), ippStsNoErr);
    ASSERT_EQ(f.forward(b.data(), step, pb.data(), step, spec, nullptr), ippStsNoErr);
    ASSERT_EQ(f.multiply(pa.data(), step, pb.data(), step, pa.data(), step, IppiSize{w, h}), ippStsNoErr);
    ASSERT_EQ(f.inverse(pa.data(), step, out.data(), step, spec, nullptr), ippStsNoErr);
    const auto at = [&](const std::vector<float>& v, int x, int y, int k) { return v[(static_cast<size_t>(y) * w + x) * c + k]; };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int k = 0; k < c; ++k) {
          double sum = 0;
          for (int v = 0; v < h; ++v) {
            for (int u = 0; u < w; ++u) sum += at(a, u, v, k) * at(b, (x - u + w) % w, (y - v + h) % h, k);
          }
          ASSERT_NEAR(at(out, x, y, k), sum, 1e-4) << w << "x" << h << " at " << x << "," << y;
        }
      }
    }
    ippiFFTFree_R_32f(spec);
  }
}

TEST(IppFftInverse, RefusesMissingArgumentsAndShortSteps) {
  IppiFFTSpec_R_32f* spec = nullptr;
  ASSERT_EQ(ippiFFTInitAlloc_R_32f(&spec, 3, 0, IPP_FFT_DIV_INV_BY_N, ippAlgHintAccurate), ippStsNoErr);
  std::vector<float> line(8);
  EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(line.data(), 32, line.data(), 32, nullptr, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(nullptr, 32, line.data(), 32, spec, nullptr), ippStsNullPtrErr);
  EXPECT_EQ(ippiFFTInv_PackToR_32f_C1R(line.data(), 16, line.data(), 32, spec, nullptr), ippStsStepErr);
  EXPECT_EQ(ippiMulPack_32f_C1R(line.data(), 32, line.data(), 32, line.data(), 32, IppiSize{0, 1}), ippStsSizeErr);
  EXPECT_EQ(ippiMulPack_32f_C3R(line.data(), 32, line.data(), 32, line.data(), 32, IppiSize{8, 1}), ippStsStepErr);
  ippiFFTFree_R_32f(spec);
}

}  // namespace
