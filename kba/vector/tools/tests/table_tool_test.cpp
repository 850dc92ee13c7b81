// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool on a real table, document and view: what the pointer hits on the table and
// its header band, the labels of the band, and the selection that clicks with and without
// Shift and Ctrl, drags over the bands and the keys leave.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "kba/vector/tools/tests/table_tool_fixture.h"

namespace kelvo::test {
namespace {

using Cells = std::vector<std::string>;

TEST_F(TableToolTest, HitsCellsHeaderCellsBordersAndTheCorner) {
  Start(3, 4);
  // The table covers 160 x 120 pixels: cells of 40 x 40; the band is 38 pixels wide on the left
  // and 28 high above.
  const POINT p0 = Corner(0);
  ASSERT_EQ(Corner(2).x - p0.x, 160);
  ASSERT_EQ(Corner(2).y - p0.y, 120);
  const auto at = [&](int dx, int dy) { return POINT{p0.x + dx, p0.y + dy}; };
  struct Case {
    const char* what;
    POINT at;
    uint32_t code;
    int32_t row, column;
  } cases[] = {
      {"first cell", at(20, 20), kTableHitCell, 0, 0},
      {"last cell", at(150, 110), kTableHitCell, 2, 3},
      {"corner square", at(-20, -14), kTableHitCorner, -1, -1},
      {"first row's header", at(-20, 20), kTableHitRowHeader, 0, -1},
      {"line between rows 0 and 1", at(-20, 40), kTableHitRowBorder, 0, -1},
      {"just below that line", at(-20, 43), kTableHitRowBorder, 0, -1},
      {"well inside row 1", at(-20, 50), kTableHitRowHeader, 1, -1},
      {"below the corner's edge", at(-20, 2), kTableHitRowHeader, 0, -1},
      {"second column's header", at(60, -14), kTableHitColumnHeader, -1, 1},
      {"right border of column 1", at(80, -14), kTableHitColumnBorder, -1, 1},
      {"line after the last column", at(160, -14), kTableHitColumnBorder, -1, 3},
      {"beyond the right edge by the band", at(166, -14), kTableHitNone, -1, -1},
      {"outside", at(200, 60), kTableHitNone, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CTableShapeTool::HitResult hit = Hit(c.at);
    EXPECT_EQ(hit.code, c.code);
    EXPECT_EQ(hit.row, c.row);
    EXPECT_EQ(hit.column, c.column);
  }
  // A fresh tool has the first cell marked and current.
  EXPECT_EQ(SelectedCells(), (Cells{"0,0"}));
  EXPECT_EQ(tool_->CurrentRow(), 0);
  EXPECT_EQ(tool_->CurrentColumn(), 0);
}

TEST_F(TableToolTest, ARotatedTableHitsAlongItsOwnEdges) {
  Start(3, 4);
  // Turned a quarter: the first row's edge runs down from (260, 80), the first column's to the
  // left; the column band lies to the right, the row band above.
  std::vector<uint8_t> record = Stored();
  const POINT p0 = Pixel(tool_->Frame()[0]);
  const int u = kUnitsPerPixel;
  const POINT at{260 * u + (tool_->Frame()[0].x - p0.x * u), 80 * u + (tool_->Frame()[0].y - p0.y * u)};
  const POINT frame[4] = {at, {at.x, at.y + 160 * u}, {at.x - 120 * u, at.y + 160 * u}, {at.x - 120 * u, at.y}};
  std::memcpy(record.data() + 44, frame, sizeof frame);
  ASSERT_EQ(table_->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.data())), S_OK);
  Settle();
  ASSERT_EQ(Pixel(tool_->Frame()[1]).y, 240);
  struct Case {
    const char* what;
    POINT at;
    uint32_t code;
    int32_t row, column;
  } cases[] = {
      {"first cell", {250, 90}, kTableHitCell, 0, 0},
      {"cell 1, 2", {200, 180}, kTableHitCell, 1, 2},
      {"second row's header", {200, 60}, kTableHitRowHeader, 1, -1},
      {"second column's header", {274, 140}, kTableHitColumnHeader, -1, 1},
      {"corner square", {274, 60}, kTableHitCorner, -1, -1},
      {"border between rows 0 and 1", {220, 60}, kTableHitRowBorder, 0, -1},
      {"border after column 0", {274, 120}, kTableHitColumnBorder, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CTableShapeTool::HitResult hit = Hit(c.at);
    EXPECT_EQ(hit.code, c.code);
    EXPECT_EQ(hit.row, c.row);
    EXPECT_EQ(hit.column, c.column);
  }
}

TEST(TableColumnLabel, LettersWithoutXYZAndDistinctBeyondTwoLetters) {
  const struct {
    uint32_t column;
    const wchar_t* label;
  } cases[] = {{0, L"A"},   {22, L"W"},   {23, L"AA"},   {24, L"AB"},  {46, L"BA"},
               {528, L"VW"}, {529, L"WA"}, {551, L"WW"}, {552, L"AAA"}, {1023, L"AUL"}};
  for (const auto& c : cases) EXPECT_EQ(KvdTableColumnLabel(c.column), c.label) << c.column;
  std::set<std::wstring> seen;
  for (uint32_t column = 0; column < kTableMaxCount; ++column) {
    EXPECT_TRUE(seen.insert(KvdTableColumnLabel(column)).second) << column;
  }
}

TEST_F(TableToolTest, ClicksWithShiftAndCtrlSelectCellsRowsAndEverything) {
  Start(3, 4);
  Click(CellMiddle(1, 1));
  EXPECT_EQ(SelectedCells(), (Cells{"1,1"}));
  EXPECT_EQ(tool_->CurrentRow(), 1);
  EXPECT_TRUE(ViewState(39) & kUIStateEnabled);

  Hold({VK_CONTROL}, true);
  Click(CellMiddle(2, 3));
  Hold({VK_CONTROL}, false);
  EXPECT_EQ(SelectedCells(), (Cells{"1,1", "2,3"}));
  EXPECT_EQ(tool_->CellMark(1, 1).kept, 1);
  EXPECT_EQ(tool_->CellMark(2, 3).marked, 1);
  EXPECT_FALSE(ViewState(39) & kUIStateEnabled) << "copy with kept marks";
  EXPECT_FALSE(ViewState(40) & kUIStateEnabled) << "cut with kept marks";

  Click(CellMiddle(0, 0));
  Hold({VK_SHIFT}, true);
  Click(CellMiddle(1, 2));
  Hold({VK_SHIFT}, false);
  EXPECT_EQ(SelectedCells(), (Cells{"0,0", "0,1", "0,2", "1,0", "1,1", "1,2"}));
  EXPECT_EQ(tool_->CurrentRow(), 0);
  EXPECT_EQ(tool_->CurrentColumn(), 0);

  // A row header: the row and all its cells; dragging down the band adds the rows under the
  // pointer, and below the last row it holds at the last.
  const POINT p0 = Corner(0);
  Mouse(kToolLeftDown, {p0.x - 20, p0.y + 50});
  Mouse(kToolMouseMove, {p0.x - 20, p0.y + 90});
  EXPECT_TRUE(tool_->RowMark(2).Selected());
  Mouse(kToolMouseMove, {p0.x - 20, p0.y + 200});
  Mouse(kToolLeftUp, {p0.x - 20, p0.y + 200});
  EXPECT_FALSE(tool_->RowMark(0).Selected());
  EXPECT_TRUE(tool_->RowMark(1).Selected());
  EXPECT_TRUE(tool_->RowMark(2).Selected());
  EXPECT_EQ(SelectedCells().size(), 8u);
  EXPECT_EQ(SelectedCells().front(), "1,0");

  Click({p0.x - 20, p0.y - 14});
  EXPECT_TRUE(tool_->WholeTable());
  EXPECT_EQ(SelectedCells().size(), 12u);
  Click(CellMiddle(2, 2));
  EXPECT_FALSE(tool_->WholeTable());
  EXPECT_EQ(SelectedCells(), (Cells{"2,2"}));
}

TEST_F(TableToolTest, ClicksMoveTheFrameOnScreenAsARepaintDrawsIt) {
  Start(3, 3);
  ASSERT_EQ(view_->DrawDocument(nullptr), S_OK);
  const std::string first = Photograph("first cell");
  // Each click takes the frame off the cell it was on and draws it round the clicked one: the
  // surface stands as a repaint of the view and the band then draws it.
  const struct {
    uint32_t row, column;
  } cells[] = {{1, 1}, {2, 0}, {0, 2}, {0, 0}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(std::to_string(cell.row) + "," + std::to_string(cell.column));
    Click(CellMiddle(cell.row, cell.column));
    const std::string clicked = Photograph("clicked", false);
    ASSERT_EQ(view_->DrawDocument(nullptr), S_OK);
    EXPECT_EQ(Difference(clicked, Photograph("repainted")), 0);
  }
  EXPECT_EQ(Difference(first, Photograph("first cell again")), 0);
}

TEST_F(TableToolTest, KeysMoveTheCurrentCellAndShiftMovesTheExtension) {
  Start(3, 4);
  const struct {
    uint32_t key;
    bool shift;
    int32_t row, column, extension_row, extension_column;
  } steps[] = {
      {kToolKeyRight, false, 0, 1, -1, -1},  {kToolKeyDown, false, 1, 1, -1, -1},
      {kToolKeyEnd, false, 1, 3, -1, -1},    {kToolKeyRight, true, 1, 3, -1, -1},
      {kToolKeyDown, true, 1, 3, 2, 3},      {kToolKeyPageDown, false, 2, 3, -1, -1},
      {kToolKeyPageDown, false, 2, 3, -1, -1}, {kToolKeyHome, false, 2, 0, -1, -1},
      {kToolKeyPageUp, false, 0, 0, -1, -1}, {kToolKeyReturn, false, 1, 0, -1, -1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.key);
    if (step.shift) Hold({VK_SHIFT}, true);
    EXPECT_EQ(Press(step.key), S_OK);
    if (step.shift) Hold({VK_SHIFT}, false);
    EXPECT_EQ(tool_->CurrentRow(), step.row);
    EXPECT_EQ(tool_->CurrentColumn(), step.column);
    EXPECT_EQ(tool_->ExtensionRow(), step.extension_row);
    EXPECT_EQ(tool_->ExtensionColumn(), step.extension_column);
  }
  // The Shift moves selected the range from the current cell to the extension.
  Press(kToolKeyEnd);
  Hold({VK_SHIFT}, true);
  Press(kToolKeyDown);
  Press(kToolKeyLeft);
  Hold({VK_SHIFT}, false);
  EXPECT_EQ(SelectedCells(), (Cells{"1,2", "1,3", "2,2", "2,3"}));
  // Other keys are not the table's.
  EXPECT_EQ(Press(kToolKeyInsert), S_FALSE);
}

}  // namespace
}  // namespace kelvo::test
