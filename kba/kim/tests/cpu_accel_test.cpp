// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <omp.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/kim/fast_memory.h"
#include "kba/kim_settings.h"
#include "tests/support/started_library.h"

namespace {

using CpuAccel = StartedLibrary;

// Rounds 2.5 and -2.7 in the current rounding mode.
std::pair<double, double> RoundSamples() {
  // Volatile keeps the compiler from rounding the constants itself, which would ignore the mode
  // set at run time.
  volatile double up = 2.5;
  volatile double down = -2.7;
  return {std::nearbyint(up), std::nearbyint(down)};
}

}  // namespace

TEST_F(CpuAccel, ReportsSse2AfterStartAndCanBeSwitchedOff) {
  EXPECT_EQ(KimGetCpuAccel(), 0x08000000);
  KimEnableCpuAccel(0);
  EXPECT_EQ(KimGetCpuAccel(), 0);
  KimEnableCpuAccel(1);
  EXPECT_EQ(KimGetCpuAccel(), 0x08000000);
  // 5 must leave the flag as 1 does, so the argument is not limited to 0 and 1.
  KimEnableCpuAccel(5);
  EXPECT_EQ(KimGetCpuAccel(), 0x08000000);
}

TEST(FastMemory, CopiesAndFillsLikeTheRunTimeLibrary) {
  // The last three are shared out among the processors, one in whole pieces and a tail.
  for (size_t size : {size_t{0}, size_t{1}, size_t{79}, size_t{80}, size_t{127}, size_t{128}, size_t{1000},
                      (size_t{8} << 20) - 1, size_t{8} << 20, (size_t{21} << 20) + 37}) {
    // The buffers are one byte longer than the size handled. Comparing them whole shows a write
    // just past the end as well as a wrong byte inside.
    std::vector<unsigned char> source(size), copied(size + 1, 0xEE), expected(size + 1, 0xEE);
    // Neighbouring bytes differ and the pattern repeats every 256 bytes, so a piece copied to a
    // slightly wrong offset shows up.
    for (size_t i = 0; i < size; ++i) source[i] = static_cast<unsigned char>(i * 7 + 3);
    // An empty vector may hand out a null pointer, which memcpy does not accept even for zero
    // bytes.
    if (size) std::memcpy(expected.data(), source.data(), size);
    EXPECT_EQ(KimFastMemCopy(copied.data(), source.data(), size), copied.data());
    EXPECT_EQ(copied, expected) << size;

    std::vector<unsigned char> filled(size + 1, 0x11), filled_expected(size + 1, 0x11);
    std::memset(filled_expected.data(), 0x5A, size);
    EXPECT_EQ(KimFastMemSet(filled.data(), 0x5A, size), filled.data());
    EXPECT_EQ(filled, filled_expected) << size;
  }
  EXPECT_EQ(KimFastMemCopy(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(KimFastMemSet(nullptr, 0, 0), nullptr);
}

TEST(FloatingPointMode, ChopAndRoundingAreUndoneByRestore) {
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  const unsigned before_chop = KimSetFPmodeToChop();
  // Chopping goes toward zero. To nearest would also turn 2.5 into 2, so it is -2.7 giving -2
  // instead of -3 that proves the mode.
  EXPECT_EQ(RoundSamples(), std::make_pair(2.0, -2.0));
  KimRestoreFPmode(before_chop);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);

  // Starting from a mode other than the default shows that restoring brings back the saved mode
  // and not simply the nearest one. Upward would give 3 and -2 for the samples.
  std::fesetround(FE_UPWARD);
  const unsigned before_rounding = KimSetFPmodeToRounding();
  EXPECT_EQ(RoundSamples(), std::make_pair(2.0, -3.0));
  KimRestoreFPmode(before_rounding);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The rounding mode belongs to the thread and outlasts the test, so the default is put back for
  // the tests that follow.
  std::fesetround(FE_TONEAREST);
}

TEST(OpenMP, KillThreadsSwitchesToDynamicAdjustment) {
  // Cleared first, so that the setting found afterwards must come from the call.
  omp_set_dynamic(0);
  KimKillOpenMPThreads();
  EXPECT_NE(omp_get_dynamic(), 0);
}

TEST(SuperSamplingScale, DoesNothing) {
  RECT rect = {1, 2, 3, 4};
  KimAIPSuperSamplingScale_sse(0, 0, 0, &rect);
  // 1 + 2 + 3 + 4 is 10, so the sum stays the same when the rectangle is left alone.
  EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 10);
}
