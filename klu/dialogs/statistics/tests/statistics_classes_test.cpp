// SPDX-License-Identifier: GPL-3.0-or-later
// The classes of the statistics: values that differ only in case counted as one class under
// the first photo's text, shares in 1/10000 rounded, capture times gathered per class, the
// smallest classes merged into the others class past the limit (last by value, their time
// points merged with their counts), and the two orders with their ties.
#include "klu/dialogs/statistics/statistics_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the two stages of the class logic on hand-made data, without photos or windows. The first
// test drives StatisticsClassBuilder and compares the published shares and time points. The others
// pass ready lists to LimitAndOrderClasses, which changes the list in place and returns the range
// of its capture times.
constexpr uint64_t kNoon = 0x01D9'1234'5678'9ABCull;  // both 32-bit halves non-zero
// One hour later, counted in steps of 100 nanoseconds.
constexpr uint64_t kLater = kNoon + 36000000000ull;

std::vector<std::wstring> Texts(const StatisticsClassList& classes) {
  std::vector<std::wstring> texts;
  for (const auto& c : classes) texts.push_back(c.text);
  return texts;
}
std::vector<int> Counts(const StatisticsClassList& classes) {
  std::vector<int> counts;
  for (const auto& c : classes) counts.push_back(c.count);
  return counts;
}

TEST(StatisticsClasses, CountsValuesThatDifferInCaseAsOneClassWithItsSharesAndTimes) {
  StatisticsClassBuilder builder;
  builder.AddValue(L"Canon EOS", 0, kNoon);
  builder.AddValue(L"CANON eos", 0, kNoon);
  builder.AddValue(L"canon eos", 0, kLater);
  builder.AddValue(L"Nikon", 0, 0x0000'0001'0000'0000ull);  // a low half of 0 is no time
  builder.AddValue(L"", 0, 0);
  builder.AddValue(L"\u03a3\u039f\u03a3", 0, 0);
  // Ends in the final sigma U+03C2, which upper-cases to the same capital as U+03C3. Plain
  // lower-casing would keep the two apart and split the class.
  builder.AddValue(L"\u03c3\u03bf\u03c2", 0, 0);
  const StatisticsClassList classes = builder.PublishClasses(7);
  ASSERT_EQ(Texts(classes), (std::vector<std::wstring>{L"Canon EOS", L"Nikon", L"", L"\u03a3\u039f\u03a3"}));
  // Out of 7 photos, 3 give 4285.7, 2 give 2857.1 and 1 gives 1428.6. Each share is rounded by
  // itself, so the sum here is 10001 rather than 10000.
  EXPECT_EQ(Counts(classes), (std::vector<int>{4286, 1429, 1429, 2857}));
  ASSERT_EQ(classes[0].timePoints.size(), 2u);
  EXPECT_EQ(classes[0].timePoints[0].time, kNoon);
  EXPECT_EQ(classes[0].timePoints[0].count, 2);
  EXPECT_EQ(classes[0].timePoints[1].count, 1);
  EXPECT_TRUE(classes[1].timePoints.empty());
}

StatisticsClass Class(const wchar_t* text, int count, float value, std::vector<StatisticsTimePoint> points = {}) {
  return StatisticsClass{text, count, value, std::move(points)};
}

TEST(StatisticsClasses, MergesTheSmallestClassesIntoOthersPastTheLimit) {
  // The others class takes up one place of the limit. With limit 4 the three largest stay and 1000
  // + 1000 + 500 merge into 2500, which ranks second by count but last by value. With limit 6
  // nothing merges. With limit 5 one of the two classes of 1000 must go: f/1.4 stays for its lower
  // value, and f/11 joins f/16 to make 1500.
  const struct {
    int limit, sort;
    std::vector<std::wstring> texts;
    std::vector<int> counts;
  } cases[] = {
      {4, 0, {L"f/4", L"Others", L"f/2.8", L"f/8"}, {4000, 2500, 2000, 1500}},
      {4, 1, {L"f/2.8", L"f/4", L"f/8", L"Others"}, {2000, 4000, 1500, 2500}},
      {6, 0, {L"f/4", L"f/2.8", L"f/8", L"f/1.4", L"f/11", L"f/16"}, {4000, 2000, 1500, 1000, 1000, 500}},
      {5, 1, {L"f/1.4", L"f/2.8", L"f/4", L"f/8", L"Others"}, {1000, 2000, 4000, 1500, 1500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " sort " << c.sort);
    StatisticsClassList classes{Class(L"f/11", 1000, 11, {{kNoon, 2}}), Class(L"f/2.8", 2000, 2.8f),
                                Class(L"f/4", 4000, 4), Class(L"f/16", 500, 16, {{kNoon, 1}, {kLater, 3}}),
                                Class(L"f/8", 1500, 8), Class(L"f/1.4", 1000, 1.4f)};
    LimitAndOrderClasses(classes, c.limit, c.sort, L"Others", L"unknown");
    EXPECT_EQ(Texts(classes), c.texts);
    EXPECT_EQ(Counts(classes), c.counts);
  }
  // The merged time points keep the photos they stand for.
  StatisticsClassList classes{Class(L"a", 5000, 1), Class(L"b", 3000, 2), Class(L"c", 1000, 3, {{kNoon, 2}}),
                              Class(L"d", 600, 4, {{kLater, 1}, {kNoon, 3}}), Class(L"e", 400, 5)};
  // Limit 2 keeps a and merges the other four into 3000 + 1000 + 600 + 400 = 5000. That ties with
  // a, and the others class comes second because it is last by value. The noon points of c and d
  // add up to 2 + 3 = 5.
  const StatisticsTimeRange range = LimitAndOrderClasses(classes, 2, 0, L"Others", L"unknown");
  ASSERT_EQ(Texts(classes), (std::vector<std::wstring>{L"a", L"Others"}));
  ASSERT_EQ(classes[1].timePoints.size(), 2u);
  EXPECT_EQ(classes[1].timePoints[0].time, kNoon);
  EXPECT_EQ(classes[1].timePoints[0].count, 5);
  EXPECT_EQ(classes[1].timePoints[1].count, 1);
  EXPECT_EQ(range.earliest, kNoon);
  EXPECT_EQ(range.latest, kLater);
}

TEST(StatisticsClasses, OrdersTiesByValueThenByLogicalTextAndNamesTheEmptyClass) {
  StatisticsClassList classes{Class(L"lens 11", 2500, 0),  Class(L"lens 2", 2500, 0),
                              Class(L"", 2500, 0),         Class(L"1/0", 1250, kStatisticsLastValue),
                              Class(L"1/250", 1250, 0.004f)};
  LimitAndOrderClasses(classes, 10, 0, L"Others", L"unknown");
  // The three classes of 2500 also tie by value, so the text decides: the empty one sorts first
  // and is named afterwards, and 2 comes before 11 because digits compare as numbers.
  EXPECT_EQ(Texts(classes), (std::vector<std::wstring>{L"unknown", L"lens 2", L"lens 11", L"1/250", L"1/0"}));
  // Works on the list the first call left behind, where the empty class already reads "unknown"
  // and therefore sorts after the lenses.
  LimitAndOrderClasses(classes, 10, 1, L"Others", L"unknown");
  EXPECT_EQ(Texts(classes), (std::vector<std::wstring>{L"lens 2", L"lens 11", L"unknown", L"1/250", L"1/0"}));
}

}  // namespace
