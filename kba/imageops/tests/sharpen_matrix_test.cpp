// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/sharpen_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_sharpen_matrix.h"

namespace {

constexpr float kPi = 3.14159265f;

std::vector<float> Design(unsigned half, float gaussRadius, float discRadius, int motion, float correlation,
                          float noise) {
  float* kernel = KimComputeSharpenMatrix(half, gaussRadius, 1, discRadius, 1, motion, 30, correlation, noise,
                                          nullptr, nullptr);
  if (!kernel) return {};
  const int l = 2 * std::max(half, 1u) + 1;
  std::vector<float> values(kernel, kernel + l * l);
  KimDelete(kernel);
  return values;
}

// No blur, no weight and no noise: the identity; half-size 0 designs a 3 x 3 kernel like 1.
TEST(KimComputeSharpenMatrix, IdentityAndSmallestSize) {
  for (const unsigned half : {0u, 1u, 2u}) {
    const std::vector<float> k = Design(half, 0, 0, 0, 0, 0);
    const int l = 2 * std::max(half, 1u) + 1;
    ASSERT_EQ(static_cast<int>(k.size()), l * l);
    for (int i = 0; i < l * l; ++i) EXPECT_FLOAT_EQ(k[i], i == l * l / 2 ? 1 : 0) << half << " " << i;
  }
  EXPECT_EQ(KimComputeSharpenMatrix(kLargestSharpenHalfSize + 1, 1, 1, 0, 1, 0, 0, 0.5f, 0.01f, nullptr, nullptr),
            nullptr);
}

// The blur model on a 7 x 7 window: a Gaussian falling to one half at `gauss`, or a disc.
std::vector<float> BlurModel(float gauss, float disc) {
  std::vector<float> blur(49);
  float sum = 0;
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 7; ++c) {
      const int d2 = (r - 3) * (r - 3) + (c - 3) * (c - 3);
      blur[r * 7 + c] = gauss > 0 ? std::exp(-std::log(2.f) * d2 / (gauss * gauss)) : DiscCoverage(r - 3, c - 3, disc);
      sum += blur[r * 7 + c];
    }
  }
  for (float& v : blur) v /= sum;
  return blur;
}

// The kernel undoes its blur: it sums to 1, keeps the blur's mirror symmetries, and the blur
// followed by the kernel gathers more at the centre than the blur alone. Progress hears 1 to 7.
TEST(KimComputeSharpenMatrix, UndoesItsBlur) {
  for (const auto& [gauss, disc] : {std::pair{1.5f, 0.f}, std::pair{0.f, 2.f}, std::pair{0.8f, 0.f}}) {
    const std::vector<float> k = Design(3, gauss, disc, 0, 0.5f, 0.01f), blur = BlurModel(gauss, disc);
    ASSERT_EQ(k.size(), 49u);
    float sum = 0, centre = 0;
    for (int i = 0; i < 49; ++i) sum += k[i], centre += k[i] * blur[48 - i];
    EXPECT_NEAR(sum, 1, 1e-5) << gauss << " " << disc;
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 7; ++c) {
        EXPECT_NEAR(k[r * 7 + c], k[(6 - r) * 7 + c], 1e-4);
        EXPECT_NEAR(k[r * 7 + c], k[c * 7 + r], 1e-4);
      }
    }
    EXPECT_GT(centre, 1.3f * blur[24]) << gauss << " " << disc;
  }
  std::vector<int> stages;
  const auto record = [](int stage, int total, void* seen) {
    EXPECT_EQ(total, 7);
    static_cast<std::vector<int>*>(seen)->push_back(stage);
    return -1;
  };
  KimDelete(KimComputeSharpenMatrix(1, 1, 1, 0, 1, 0, 0, 0.5f, 0.01f, record, &stages));
  EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// The coverage of radius 0.5 is the centre alone; pixels well inside a large disc get 1 / (π r²);
// over all pixels the shares add up to the whole disc.
TEST(DiscCoverage, SharesOfTheDisc) {
  EXPECT_NEAR(DiscCoverage(0, 0, 0.5f), 1, 1e-5);
  EXPECT_NEAR(DiscCoverage(1, 0, 0.5f), 0, 1e-5);
  EXPECT_NEAR(DiscCoverage(1, 1, 0.5f), 0, 1e-5);
  EXPECT_NEAR(DiscCoverage(2, 3, 10), 1 / (kPi * 100), 1e-6);
  for (const float r : {0.8f, 2.5f, 3.3f}) {
    double total = 0;
    for (int i = -5; i <= 5; ++i) {
      for (int j = -5; j <= 5; ++j) total += DiscCoverage(i, j, r);
    }
    EXPECT_NEAR(total, 1, 2e-3) << r;
  }
}

// Angle 0 runs along the column through the centre, 90 along the row, each to the edge; a radius
// whose square is at most 0.0001 draws only the centre; steep negative angles stay inside.
TEST(DrawStreak, Directions) {
  for (const float angle : {0.f, 90.f}) {
    CFloatMatrix q(7, 7);
    DrawStreak(q, 3, angle, 0.02f);
    for (int s = 1; s <= 3; ++s) {
      const float w = 1 - 0.5f / s;
      EXPECT_NEAR(angle == 0 ? q[3 + s][3] : q[3][3 + s], w, 1e-5) << angle;
      EXPECT_NEAR(angle == 0 ? q[3 - s][3] : q[3][3 - s], w, 1e-5) << angle;
    }
    EXPECT_EQ(angle == 0 ? q[3][4] : q[4][3], 0);
  }
  CFloatMatrix none(5, 5);
  DrawStreak(none, 2, 30, 0.005f);
  float sum = 0;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) sum += none[r][c];
  }
  EXPECT_EQ(sum, 1);
  for (const float angle : {-89.f, -60.f, -45.f, -10.f, 10.f, 45.f, 60.f, 89.f}) {
    CFloatMatrix q(7, 7);
    DrawStreak(q, 3, angle, 50);  // a neighbour cell past the edge would be written out of range
    EXPECT_EQ(q[3][3], 1);
  }
  EXPECT_FALSE(Design(2, 0, 0.02f, 1, 0.5f, 0.01f).empty());
}

}  // namespace
