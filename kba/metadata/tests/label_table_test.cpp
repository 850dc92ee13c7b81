// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-label table.
#include <gtest/gtest.h>

#include <array>
#include <cwchar>
#include <string>

#include "kba/kim_info.h"

namespace {

// Checks the label table only through the library's public calls: a test stores a table with
// KimInfoSetLabelInfo, then reads it back as a count, as copied records or by looking up a colour.
// The stored table outlives a test, so the fixture puts the built-in labels back after each one,
// and StartsAsTheBuiltInTable relies on that when it runs after the others.
sLabelInfo Label(const wchar_t* name, COLORREF color) {
  sLabelInfo label = {};
  std::wcsncpy(label.name, name, 63);
  label.color = color;
  return label;
}

class LabelTable : public ::testing::Test {
 protected:
  void TearDown() override {
    // The count goes in as the room in the array. Slots the defaults don't fill stay zeroed, and
    // their empty names end the table even though kInfoMaxLabels records are set.
    int count = kInfoMaxLabels;
    std::array<sLabelInfo, kInfoMaxLabels> defaults = {};
    KimInfoGetDefaultLabelInfo(&count, defaults.data());
    KimInfoSetLabelInfo(kInfoMaxLabels, defaults.data());
  }
};

TEST_F(LabelTable, StartsAsTheBuiltInTable) {
  int count = 0;
  // A null buffer asks for the count alone, so the value passed in doesn't matter.
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, nullptr));
  int default_count = 0;
  ASSERT_TRUE(KimInfoGetDefaultLabelInfo(&default_count, nullptr));
  EXPECT_EQ(count, default_count);
  EXPECT_GT(count, 0);
  EXPECT_LE(count, kInfoMaxLabels);
}

TEST_F(LabelTable, ReplacedTableIsCopiedBack) {
  const sLabelInfo labels[] = {Label(L"Keep", RGB(1, 2, 3)), Label(L"Print", RGB(200, 0, 0)),
                               Label(L"Review", RGB(0, 0, 255))};
  ASSERT_TRUE(KimInfoSetLabelInfo(3, labels));
  int count = 0;
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, nullptr));
  EXPECT_EQ(count, 3);
  std::array<sLabelInfo, 2> two = {};
  // With a buffer, the count is its capacity: two of the three labels are copied.
  int asked = 2;
  ASSERT_TRUE(KimInfoGetLabelInfo(&asked, two.data()));
  EXPECT_EQ(asked, 2);  // left alone
  EXPECT_EQ(std::wstring(two[1].name), L"Print");
  EXPECT_EQ(two[1].color, RGB(200, 0, 0));
  std::array<sLabelInfo, kInfoMaxLabels> all = {};
  asked = 50;
  ASSERT_TRUE(KimInfoGetLabelInfo(&asked, all.data()));  // at most ten are copied
  // Index 3 is the first slot after the three labels.
  EXPECT_EQ(all[3].name[0], L'\0');
}

TEST_F(LabelTable, CountsStopAtTheFirstEmptyName) {
  // The empty second name hides "Three" as well, so the count is 1 and not 2.
  const sLabelInfo labels[] = {Label(L"One", 1), Label(L"", 2), Label(L"Three", 3)};
  ASSERT_TRUE(KimInfoSetLabelInfo(3, labels));
  int count = 0;
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, nullptr));
  EXPECT_EQ(count, 1);
}

TEST_F(LabelTable, ColoursAreFoundByNameWithoutCase) {
  const sLabelInfo labels[] = {Label(L"Urgent", RGB(255, 0, 0)), Label(L"\u00C9t\u00E9", RGB(0, 255, 0))};
  ASSERT_TRUE(KimInfoSetLabelInfo(2, labels));
  EXPECT_EQ(KimInfoGetLabelColor(L"URGENT"), RGB(255, 0, 0));
  // Both accented letters and the t have their case swapped, so folding ASCII alone would not find
  // the label.
  EXPECT_EQ(KimInfoGetLabelColor(L"\u00E9T\u00C9"), RGB(0, 255, 0));
  // No RGB() value can equal -1, because its top byte is zero.
  EXPECT_EQ(KimInfoGetLabelColor(L"Other"), static_cast<COLORREF>(-1));
  EXPECT_EQ(KimInfoGetLabelColor(L""), static_cast<COLORREF>(-1));
}

TEST_F(LabelTable, BadArgumentsAreRefused) {
  std::array<sLabelInfo, 1> one = {};
  int zero = 0;
  EXPECT_FALSE(KimInfoGetLabelInfo(&zero, one.data()));
  EXPECT_FALSE(KimInfoGetLabelInfo(nullptr, nullptr));
  EXPECT_FALSE(KimInfoSetLabelInfo(-1, one.data()));
  EXPECT_FALSE(KimInfoSetLabelInfo(2, nullptr));
  EXPECT_TRUE(KimInfoSetLabelInfo(0, nullptr));
  // Starting at -1 shows that the call really writes the 0 of the emptied table.
  int count = -1;
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, nullptr));
  EXPECT_EQ(count, 0);
}

}  // namespace
