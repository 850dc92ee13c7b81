// SPDX-License-Identifier: GPL-3.0-or-later
// Which of a filter's progress reports reach the editor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "helpers/filterhost/filter_progress.h"

namespace {

using Reports = std::vector<std::pair<int32_t, int32_t>>;
using Posted = std::vector<std::pair<uint32_t, uint32_t>>;

Posted PostedOf(const Reports& reports) {
  Posted posted;
  FilterProgress progress([&posted](uint32_t done, uint32_t total) { posted.emplace_back(done, total); });
  for (const auto& [done, total] : reports) PostFilterProgress(&progress, done, total);
  return posted;
}

TEST(FilterProgress, PassesEachMarkOnceAndStartsAgainBelowTheLastReport) {
  // A report below the last one starts a new series: 9 of 200 (4 %) passes again.
  EXPECT_EQ(PostedOf({{0, 200}, {10, 200}, {20, 200}, {9, 200}}), (Posted{{0, 200}, {10, 200}, {20, 200}, {9, 200}}));
  // Between the marks nothing passes; a total of 0 is passed over.
  EXPECT_EQ(PostedOf({{0, 100}, {3, 100}, {4, 0}, {5, 100}, {9, 100}}), (Posted{{0, 100}, {5, 100}}));
  // A negative count counts as 0; counts near the 32-bit limit do not overflow.
  EXPECT_EQ(PostedOf({{-4, 10}, {2000000000, 2000000000}}), (Posted{{0, 10}, {2000000000, 2000000000}}));

  // One per cent at a time: 0, 5, ... 95, 97, 99, 100.
  Reports steps;
  for (int32_t done = 0; done <= 100; ++done) steps.emplace_back(done, 100);
  Posted marks;
  for (uint32_t mark = 0; mark <= 95; mark += 5) marks.emplace_back(mark, 100);
  for (uint32_t mark : {97u, 99u, 100u}) marks.emplace_back(mark, 100);
  EXPECT_EQ(PostedOf(steps), marks);
}

}  // namespace
