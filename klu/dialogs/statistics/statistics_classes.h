// SPDX-License-Identifier: GPL-3.0-or-later
// The classes of a statistics of photos: the photos grouped by the display text of one metadata
// value (compared without regard to case), with the capture times of each class, their shares
// of all photos, the smallest classes merged into one "others" class past a limit, and the
// orders in which they are shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The largest float: the value of the others class, and of a rational with a zero denominator.
constexpr float kStatisticsLastValue = 3.4028235e38f;

struct StatisticsTimePoint {
  uint64_t time;  // FILETIME
  int count;      // the photos of the class taken at exactly that time
};

struct StatisticsClass {
  std::wstring text;
  // The number of photos, and after the hand-over to the graph their share in 1/10000.
  int count = 0;
  float value = 0;  // the numeric value of the photo that made the class
  std::vector<StatisticsTimePoint> timePoints;
};

using StatisticsClassList = std::vector<StatisticsClass>;

// Whether a comes before b: the higher count first, equal counts by value.
bool CompareClassesByCount(const StatisticsClass& a, const StatisticsClass& b);
// Whether a comes before b: the smaller value first (a value that does not compare puts a
// first), equal values by text in logical order; equal texts keep a first.
bool CompareClassesByValue(const StatisticsClass& a, const StatisticsClass& b);
bool CompareTimePoints(const StatisticsTimePoint& a, const StatisticsTimePoint& b);

// Gathers the photos' values into classes.
class StatisticsClassBuilder {
 public:
  // One photo's value: its display text, numeric value and capture time (0: none).
  void AddValue(std::wstring_view text, float value, uint64_t captureTime);
  // The classes with their counts turned into shares of itemCount photos in 1/10000
  // (rounded, halves away from zero); the builder is empty afterwards.
  StatisticsClassList PublishClasses(int itemCount);

 private:
  StatisticsClassList classes_;
  std::unordered_map<std::wstring, size_t> byText_;  // folded text -> class
  std::vector<std::unordered_map<uint64_t, size_t>> byTime_;  // per class: time -> point
};

// The earliest and latest capture time of all the classes' time points, 0 when none.
struct StatisticsTimeRange {
  uint64_t earliest = 0, latest = 0;
};

// What the graph does with the classes it receives: past `limit` classes the smallest ones go
// into one class named `othersText` (last by value), then the list is ordered (sort 1: by
// value, else by count), empty texts become `emptyText`, time points are ordered, and the
// time range of all time points is returned.
StatisticsTimeRange LimitAndOrderClasses(StatisticsClassList& classes, int limit, int sort,
                                         std::wstring_view othersText, std::wstring_view emptyText);
