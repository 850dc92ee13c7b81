// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kba/media/util.h"

namespace {

// The longest common subsequence: a shortest edit path deletes and inserts everything else.
size_t CommonSubsequence(const std::string& a, const std::string& b) {
  // After each letter of `a`, row[j] is the answer for the letters so far and the first j letters
  // of `b`. row[0] stays 0, so empty texts need no special case.
  std::vector<size_t> row(b.size() + 1, 0);
  for (const char x : a) {
    size_t diagonal = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      // Kept before it is overwritten, since the next column needs it as its diagonal value.
      const size_t above = row[j + 1];
      row[j + 1] = x == b[j] ? diagonal + 1 : std::max(row[j], above);
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string RandomText(std::mt19937& random, size_t length, char last_letter) {
  std::uniform_int_distribution<int> letter('a', last_letter);
  std::string text;
  for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(letter(random)));
  return text;
}

}  // namespace

// The measure is twice the number of common characters over the sum of both lengths. "kitten" and
// "sitting" share "ittn", which gives 8 of 13. Two empty texts would give 0 over 0 and are defined
// as equal.
TEST(UtilStringSimilarity, CountsCharactersInCommon) {
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("Arial", "ArialNarrow"), 10.0 / 16.0);
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("Times", "TimesBoldx"), 10.0 / 15.0);
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("", ""), 1.0);
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("", "abc"), 0.0);
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("abc", ""), 0.0);
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("same", "same"), 1.0);
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("abc", "xyz"), 0.0);
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity("kitten", "sitting"), 8.0 / 13.0);
}

// The fixed seed repeats the same texts in each run. Four letters and lengths up to 39 give many
// competing matches, so a search that settles for a poor path would show.
TEST(UtilStringSimilarity, FindsAShortestEditPathBelowTheCostLimit) {
  std::mt19937 random(1234);
  for (int round = 0; round < 200; ++round) {
    const std::string a = RandomText(random, random() % 40, 'd');
    const std::string b = RandomText(random, random() % 40, 'd');
    const size_t total = a.size() + b.size();
    // Empty texts have their own expected values in the test above.
    if (total == 0 || a.empty() || b.empty()) continue;
    const double expected = 2.0 * static_cast<double>(CommonSubsequence(a, b)) / static_cast<double>(total);
    EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity(a.c_str(), b.c_str()), expected) << a << " / " << b;
  }
}

TEST(UtilStringSimilarity, StopsSearchingPastTheCostLimit) {
  // Texts this different make the search give up on the shortest path: the answer may
  // count more edits than needed, never fewer.
  std::mt19937 random(99);
  const std::string a = RandomText(random, 3000, 'z');
  const std::string b = RandomText(random, 3000, 'z');
  const double exact = 2.0 * static_cast<double>(CommonSubsequence(a, b)) / 6000.0;
  const double similarity = KdaUtilStringSimilarity(a.c_str(), b.c_str());
  EXPECT_GT(similarity, 0.0);
  // Counting extra edits means finding fewer common characters, so giving up early can only lower
  // the result.
  EXPECT_LE(similarity, exact);
  // A second call must not depend on anything the first one left behind.
  EXPECT_DOUBLE_EQ(KdaUtilStringSimilarity(a.c_str(), b.c_str()), similarity);
}
