// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/phase_progress.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

int Refuse(int done, int total, void* calls) {
  static_cast<std::vector<std::pair<int, int>>*>(calls)->emplace_back(done, total);
  return -1;
}

// A pass's count lands in its phase's share of the whole; the caller's stop never reaches the
// pass, and a record without a callback reports nothing.
TEST(PhaseProgress, MapsAPassOntoTheWholeRangeAndAnswersZero) {
  std::vector<std::pair<int, int>> calls;
  KimPhaseProgress phase{Refuse, &calls, 2, 3};
  EXPECT_EQ(KimPhaseProgressCallback(0, 100, &phase), 0);
  EXPECT_EQ(KimPhaseProgressCallback(64, 100, &phase), 0);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{200, 300}, {264, 300}}));

  KimPhaseProgress silent{nullptr, &calls, 0, 1};
  EXPECT_EQ(KimPhaseProgressCallback(5, 10, &silent), 0);
  EXPECT_EQ(KimPhaseProgressCallback(5, 10, nullptr), 0);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
