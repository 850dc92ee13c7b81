// SPDX-License-Identifier: GPL-3.0-or-later
// The platform library loads FFTW on the first transform, not at its start: a program of its
// own, linked with the library as every program is, so that nothing before the test transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/ipp/ippi_fft.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::SharedObjectMapped;

// A cosine of one period across the rows: its spectrum is the one coefficient w*h/2 at x
// frequency 1, and the inverse gives the samples back.
TEST(FftFirstUse, TheFirstTransformLoadsFftwAndTransforms) {
  EXPECT_FALSE(SharedObjectMapped(KP_TEST_FFTW_FILE));
  EXPECT_FALSE(SharedObjectMapped(KP_TEST_FFTW_THREADS_FILE));
  constexpr int kOrderX = 4, kOrderY = 2, kW = 1 << kOrderX, kH = 1 << kOrderY, kStep = kW * 4;
  std::vector<float> samples(kW * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) samples[y * kW + x] = std::cos(2 * std::numbers::pi_v<float> * x / kW);
  }
  IppiFFTSpec_R_32f* plan = nullptr;
  ASSERT_EQ(ippiFFTInitAlloc_R_32f(&plan, kOrderX, kOrderY, IPP_FFT_DIV_INV_BY_N, ippAlgHintAccurate), ippStsNoErr);
  std::vector<float> packed(samples.size()), back(samples.size());
  ASSERT_EQ(ippiFFTFwd_RToPack_32f_C1R(samples.data(), kStep, packed.data(), kStep, plan, nullptr), ippStsNoErr);
  for (size_t i = 0; i < packed.size(); ++i) EXPECT_NEAR(packed[i], i == 1 ? kW * kH / 2.0f : 0.0f, 1e-4) << i;
  ASSERT_EQ(ippiFFTInv_PackToR_32f_C1R(packed.data(), kStep, back.data(), kStep, plan, nullptr), ippStsNoErr);
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(back[i], samples[i], 1e-5) << i;
  ippiFFTFree_R_32f(plan);
  EXPECT_TRUE(SharedObjectMapped(KP_TEST_FFTW_FILE));
  EXPECT_TRUE(SharedObjectMapped(KP_TEST_FFTW_THREADS_FILE));
}

}  // namespace
