// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/statistics/statistics_classes.h"

#include <algorithm>
#include <cmath>

#include "platform/shell/string_compare.h"
#include "platform/win/char_class.h"

namespace {

// Rounded to the nearest integer, halves away from zero.
int Rounded(double x) { return static_cast<int>(std::lround(x)); }

// The exchange sort of the classes is stable; so is this, which needs a strict order: a goes
// strictly first when b does not come before it.
template <typename Order>
void StableOrder(StatisticsClassList& classes, Order order) {
  // For two equal classes order(b, a) is true both ways, so the predicate is false both ways and
  // they keep their sequence.
  std::stable_sort(classes.begin(), classes.end(),
                   [&](const StatisticsClass& a, const StatisticsClass& b) { return !order(b, a); });
}

// Moves every class past the first limit - 1 (by count) into one others class.
void MergeSmallest(StatisticsClassList& classes, int limit, std::wstring_view othersText) {
  StableOrder(classes, CompareClassesByCount);
  StatisticsClass others{std::wstring(othersText), 0, kStatisticsLastValue, {}};
  // One place is left for the others class. With limit 3, shares of 5000, 3000, 1000, 600 and 400
  // keep the first two and merge the rest into others with 2000.
  const size_t kept = static_cast<size_t>(std::max(limit - 1, 0));
  for (size_t i = kept; i < classes.size(); ++i) {
    others.count += classes[i].count;
    for (const auto& point : classes[i].timePoints) {
      if (point.time == 0) continue;
      // Points of the same instant are added up, so the merged class also has one point per
      // capture time.
      auto same = std::find_if(others.timePoints.begin(), others.timePoints.end(),
                               [&](const StatisticsTimePoint& p) { return p.time == point.time; });
      if (same != others.timePoints.end()) {
        same->count += point.count;
      } else {
        others.timePoints.push_back(point);
      }
    }
  }
  classes.resize(kept);
  // Shares can round to 0: one photo of 30000 gives 0.33 and so 0. If the merged shares add up to
  // 0, the class is dropped together with its time points.
  if (others.count >= 1) classes.push_back(std::move(others));
}

}  // namespace

bool CompareClassesByValue(const StatisticsClass& a, const StatisticsClass& b) {
  if (std::isnan(a.value) || std::isnan(b.value)) return true;
  if (a.value != b.value) return a.value < b.value;
  return StrCmpLogicalW(a.text.c_str(), b.text.c_str()) <= 0;
}

bool CompareClassesByCount(const StatisticsClass& a, const StatisticsClass& b) {
  if (a.count != b.count) return a.count > b.count;
  return CompareClassesByValue(a, b);
}

bool CompareTimePoints(const StatisticsTimePoint& a, const StatisticsTimePoint& b) { return a.time <= b.time; }

void StatisticsClassBuilder::AddValue(std::wstring_view text, float value, uint64_t captureTime) {
  // A time counts as known only if both 32-bit halves are non-zero; other photos are counted in
  // their class without a time point.
  const bool timed = (captureTime & 0xFFFFFFFFu) != 0 && (captureTime >> 32) != 0;
  // The current size is the index a new class will get. Later photos with the same folded text
  // raise the count but change neither spelling nor value: "Summer" then "SUMMER" gives one class
  // "Summer" with count 2.
  const auto [found, isNew] = byText_.try_emplace(kp::FoldCaseSimple(text), classes_.size());
  if (isNew) {
    classes_.push_back({std::wstring(text), 0, value, {}});
    // Keeps byTime_ parallel to classes_, so one index serves both.
    byTime_.emplace_back();
  }
  const size_t index = found->second;
  StatisticsClass& group = classes_[index];
  ++group.count;
  if (!timed) return;
  const auto [point, newPoint] = byTime_[index].try_emplace(captureTime, group.timePoints.size());
  if (newPoint) {
    group.timePoints.push_back({captureTime, 1});
  } else {
    ++group.timePoints[point->second].count;
  }
}

StatisticsClassList StatisticsClassBuilder::PublishClasses(int itemCount) {
  StatisticsClassList published = std::move(classes_);
  // A moved-from vector has no guaranteed content, so it is cleared explicitly.
  classes_.clear();
  byText_.clear();
  byTime_.clear();
  for (auto& group : published) {
    // Shares are rounded one by one and need not add up to 10000: three classes of one photo each
    // give 3333 apiece, 9999 together. An itemCount of 0 gives 0 instead of a division by zero.
    group.count = itemCount > 0 ? Rounded(static_cast<double>(static_cast<float>(group.count) /
                                                                    static_cast<float>(itemCount) * 10000.0f))
                                : 0;
  }
  return published;
}

StatisticsTimeRange LimitAndOrderClasses(StatisticsClassList& classes, int limit, int sort,
                                         std::wstring_view othersText, std::wstring_view emptyText) {
  // Merging comes first because it leaves the list ordered by count; the order asked for is set
  // afterwards.
  if (static_cast<int>(classes.size()) > limit) MergeSmallest(classes, limit, othersText);
  if (sort == 1) {
    StableOrder(classes, CompareClassesByValue);
  } else {
    StableOrder(classes, CompareClassesByCount);
  }
  StatisticsTimeRange range;
  for (auto& group : classes) {
    // Replaced after sorting, so such a class is placed by its empty text and not by the
    // substitute.
    if (group.text.empty()) group.text = emptyText;
    if (group.timePoints.empty()) continue;
    std::stable_sort(group.timePoints.begin(), group.timePoints.end(),
                     [](const StatisticsTimePoint& a, const StatisticsTimePoint& b) { return !CompareTimePoints(b, a); });
    const uint64_t first = group.timePoints.front().time, last = group.timePoints.back().time;
    // 0 means not set yet, which works because no time point with time 0 is gathered.
    if (range.earliest == 0 || first < range.earliest) range.earliest = first;
    if (range.latest == 0 || last > range.latest) range.latest = last;
  }
  return range;
}
