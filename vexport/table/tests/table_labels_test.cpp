// SPDX-License-Identifier: GPL-3.0-or-later
// Row and column labels, and the warning a column far to the right brings.
#include <gtest/gtest.h>

#include <string>

#include "vexport/table/table_parts.h"

namespace {

using namespace vexport;

// There is no zero digit, so the lengths add up: 23 labels of one letter, then 23 * 23 = 529 of
// two, which makes 552 "WW" and 553 "AAA".
TEST(TableLabels, ColumnsCountInLettersAToW) {
  const struct {
    int32_t number;
    const char* label;
  } cases[] = {{1, "A"},    {2, "B"},    {23, "W"},   {24, "AA"},  {46, "AW"},
               {47, "BA"},  {529, "VW"}, {530, "WA"}, {552, "WW"}, {553, "AAA"}};
  for (const auto& c : cases) EXPECT_EQ(ColumnLabel(c.number), c.label) << c.number;
  // Three letters end at 552 + 12167 = 12719, so the range runs on into labels of four.
  for (int32_t n = 1; n <= 13000; ++n)
    EXPECT_EQ(ColumnLabel(n).find_first_of("XYZ"), std::string::npos) << n;
}

TEST(TableLabels, PartsAreLabelledByPosition) {
  CColumn column;
  // SetLabel takes a 0-based position: 22 is the 23rd column, "W".
  column.SetLabel(22);
  EXPECT_EQ(*column.text, "W");
  column.SetLabel(23);
  EXPECT_EQ(*column.text, "AA");
  CRow row;
  row.SetLabel(0);
  EXPECT_EQ(*row.text, "1");
  row.SetLabel(41);
  EXPECT_EQ(*row.text, "42");
}

TEST(TableLabels, AColumnPast1200WarnsBeforeItIsLabelled) {
  CColumn column;
  testing::internal::CaptureStderr();
  column.SetLabel(1200);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("IDS_TABLE_BIG"), std::string::npos);
  testing::internal::CaptureStderr();
  // The limit applies to the 0-based position, so 1200 is silent and 1201 warns, yet the label is
  // still set.
  column.SetLabel(1201);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Kelvo Orvane 3.0: IDS_TABLE_BIG"), std::string::npos);
  EXPECT_EQ(*column.text, ColumnLabel(1202));
}

}  // namespace
