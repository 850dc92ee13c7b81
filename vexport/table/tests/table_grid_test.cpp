// SPDX-License-Identifier: GPL-3.0-or-later
// A table's grid: who owns each border, the results of setting and clearing lines, rows and
// columns inserted and removed with their links, numbers and labels, and the selection sets
// they leave.
#include <gtest/gtest.h>

#include <string>

#include "vexport/table/table.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// A table of `columns` by `rows` cells filling (0,0)-(30000,30000).
struct Grid {
  // The cells, rows, columns and lines the tests point at live inside this table, so their
  // pointers are good only while the Grid exists.
  CTable table;
  // The corners go in before Create, which divides their box among the columns and rows: a 3 by 3
  // grid gets columns 10000 wide.
  Grid(int32_t columns, int32_t rows) {
    const POINT corners[4] = {{0, 0}, {30000, 0}, {30000, 30000}, {0, 30000}};
    table.SetCorners(corners, nullptr);
    table.Create(columns, rows, 1, 0, 0);
  }
  // Numbers are 1-based, column first. The lookup is made afresh on each call, so after an
  // insertion or removal the same numbers may name another cell.
  CCell* Cell(int32_t column, int32_t row) { return table.FindCell(column, row); }
};

// Every cell's four links and its row, column and index agree with the lists.
void ExpectConsistent(CTable& table) {
  // The list position j counts from 0, but labels and FindCell count from 1: the row with index 0
  // reads "1" and is looked up as row j + 1.
  int32_t j = 0;
  for (C_T* r = table.Rows().Head(); r != nullptr; r = r->next[kListLinks], ++j) {
    auto* row = static_cast<CRow*>(r);
    EXPECT_EQ(row->index, j);
    EXPECT_EQ(*row->text, std::to_string(j + 1));
    int32_t k = 0;
    auto* column = table.FirstColumn();
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right(), ++k) {
      // Guards the step to the next column below when a row holds more cells than there are
      // columns. In a helper this ends only the helper; the calling test goes on.
      ASSERT_NE(column, nullptr);
      EXPECT_EQ(cell->column, column);
      EXPECT_EQ(cell->row, row);
      EXPECT_EQ(cell->index, k);
      EXPECT_EQ(cell, table.FindCell(k + 1, j + 1));
      EXPECT_EQ(cell->up, j == 0 ? nullptr : table.FindCell(k + 1, j));
      // For the last row, j + 2 is one past the end, so the lookup of a row that does not exist
      // has to give the same value as the link.
      EXPECT_EQ(cell->down, table.FindCell(k + 1, j + 2));
      // A column keeps a pointer to its topmost cell only, so the check is made in the first row
      // alone.
      if (j == 0) {
        EXPECT_EQ(column->first_cell, cell);
      }
      column = static_cast<CColumn*>(column->next[kListLinks]);
    }
    // Together with the null check on the column, this shows that the row's cells and the column
    // list end at the same step.
    EXPECT_EQ(k, table.ColumnCount());
    EXPECT_EQ(column, nullptr);
  }
  EXPECT_EQ(j, table.RowCount());
  int32_t k = 0;
  for (C_T* c = table.Columns().Head(); c != nullptr; c = c->next[kListLinks], ++k) {
    EXPECT_EQ(c->index, k);
    EXPECT_EQ(*c->text, ColumnLabel(k + 1));
  }
}

TEST(TableGrid, EachBorderActsOnItsOwner) {
  Grid grid(3, 3);
  CTable& t = grid.table;
  const struct {
    const char* side;
    int32_t column, row;
    // Points at the line that should really change. Right and bottom lines belong to the cell
    // itself; a left or top line belongs to the neighbour before it, or at the table's edge to the
    // row or column. So the left of 2,1 is the right line of 1,1, and the left of 1,1 is the row's
    // left_line.
    TableLine* owner;
  } cases[] = {
      {"left", 1, 1, &t.FindRow(1)->left_line},         {"left", 1, 3, &t.FindRow(3)->left_line},
      {"left", 2, 1, &grid.Cell(1, 1)->right},          {"left", 3, 2, &grid.Cell(2, 2)->right},
      {"top", 1, 1, &t.FindColumn(1)->top_line},        {"top", 3, 1, &t.FindColumn(3)->top_line},
      {"top", 2, 2, &grid.Cell(2, 1)->bottom},          {"top", 1, 3, &grid.Cell(1, 2)->bottom},
      {"right", 2, 2, &grid.Cell(2, 2)->right},         {"right", 3, 1, &grid.Cell(3, 1)->right},
      {"bottom", 2, 2, &grid.Cell(2, 2)->bottom},       {"bottom", 1, 3, &grid.Cell(1, 3)->bottom},
  };
  const CColor red(RGB(255, 0, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.side) + " of " + std::to_string(c.column) + "," + std::to_string(c.row));
    CCell* cell = grid.Cell(c.column, c.row);
    const std::string side = c.side;
    // Picks the setter by the side's name, so all twelve cases go through the same checks. It
    // holds cell and side by reference and is good for this pass only.
    const auto set = [&](int32_t style, const CColor* colour, int32_t width) {
      if (side == "left") return cell->SetLeftBorder(style, colour, width);
      if (side == "top") return cell->SetTopBorder(style, colour, width);
      if (side == "right") return cell->SetRightBorder(style, colour, width);
      return cell->SetBottomBorder(style, colour, width);
    };
    EXPECT_EQ(set(3, &red, 70), 1);
    EXPECT_EQ(c.owner->style, 3);
    EXPECT_EQ(c.owner->width, 70);
    ASSERT_NE(c.owner->color, nullptr);
    EXPECT_EQ(c.owner->color->GetRGB(1), RGB(255, 0, 0));
    if (side == "left") {
      EXPECT_EQ(cell->GetLeftBorderStyle(), 3);
      EXPECT_EQ(cell->GetLeftBorderWidth(), 70);
      // Compares addresses, not colour values: the getter must hand out the owner's own colour
      // object.
      EXPECT_EQ(cell->GetLeftBorderColor(), c.owner->color.get());
      EXPECT_EQ(cell->ClearLeftBorder(), 1);
    } else if (side == "top") {
      EXPECT_EQ(cell->GetTopBorderStyle(), 3);
      EXPECT_EQ(cell->GetTopBorderWidth(), 70);
      EXPECT_EQ(cell->GetTopBorderColor(), c.owner->color.get());
      EXPECT_EQ(cell->ClearTopBorder(), 1);
    } else {
      // No getters are checked here, as these two sides are the cell's own fields, which the owner
      // checks above have already read.
      EXPECT_EQ(side == "right" ? cell->ClearRightBorder() : cell->ClearBottomBorder(), 1);
    }
    // The left of 3,2 and the right of 2,2 are one and the same line, so the later case starts
    // from a line that was cleared here.
    EXPECT_EQ(c.owner->style, 0);
    EXPECT_EQ(c.owner->color, nullptr);
  }
}

// Each call is judged against the line the one before it left, so the order of the calls matters.
TEST(TableGrid, SettingALineAnswersWhetherItChanged) {
  Grid grid(2, 2);
  CCell* cell = grid.Cell(1, 1);
  const CColor blue(RGB(0, 0, 255));
  EXPECT_EQ(cell->SetRightBorder(1, &blue, 20), 1);
  // The line as it stands, with its own colour object.
  EXPECT_EQ(cell->SetRightBorder(1, cell->right.color.get(), 20), 0);
  // An equal colour that is another object is a change.
  EXPECT_EQ(cell->SetRightBorder(1, &blue, 20), 1);
  // Only the width differs, 30 against 20, and that alone counts as a change.
  EXPECT_EQ(cell->SetRightBorder(1, cell->right.color.get(), 30), 1);
  EXPECT_EQ(cell->right.width, 30);
  // Setting an empty line removes the one that was there and still answers 0, unlike the Clear
  // methods, which answer 1 when they take a line away.
  EXPECT_EQ(cell->SetRightBorder(0, nullptr, 0), 0);
  EXPECT_EQ(cell->right.color, nullptr);
  EXPECT_EQ(cell->right.style, 0);
  EXPECT_EQ(cell->ClearRightBorder(), 0);
  // The bottom border counts as there by its colour, the others by their style.
  cell->bottom.color = std::make_unique<CColor>(RGB(1, 2, 3));
  EXPECT_EQ(cell->ClearBottomBorder(), 1);
  cell->right.style = 2;
  EXPECT_EQ(cell->ClearRightBorder(), 1);
}

TEST(TableGrid, BorderAroundReachesOnlySelectedNeighbours) {
  Grid grid(3, 3);
  CCell* centre = grid.Cell(2, 2);
  grid.Cell(1, 2)->selected = 1;   // left
  grid.Cell(2, 3)->extending = 1;  // below
  const CColor green(RGB(0, 255, 0));
  // Either flag on a neighbour is enough. The left and lower neighbours carry one, so those two
  // sides get the line; the right and upper neighbours carry none, and their sides keep style 0.
  centre->SetBorderAround(1, &green, 10);
  EXPECT_EQ(grid.Cell(1, 2)->right.style, 1);
  EXPECT_EQ(centre->bottom.style, 1);
  EXPECT_EQ(centre->right.style, 0);
  EXPECT_EQ(grid.Cell(2, 1)->bottom.style, 0);
}

TEST(TableGrid, ClearTakesBordersAndTextButKeepsFillAndStyle) {
  Grid grid(3, 3);
  CCell* cell = grid.Cell(2, 2);
  const CColor c(RGB(9, 9, 9));
  // This line and the top one are stored on the neighbours 1,2 and 2,1, so Clear has to reach
  // outside its own cell; the checks below read them there.
  cell->SetLeftBorder(1, &c, 5);
  cell->SetTopBorder(1, &c, 5);
  cell->SetRightBorder(1, &c, 5);
  cell->SetBottomBorder(1, &c, 5);
  cell->SetFill(c);
  cell->SetText("abc");
  cell->horizontal = 6;
  cell->Clear();
  EXPECT_EQ(grid.Cell(1, 2)->right.color, nullptr);
  EXPECT_EQ(grid.Cell(2, 1)->bottom.color, nullptr);
  EXPECT_EQ(cell->right.color, nullptr);
  EXPECT_EQ(cell->bottom.color, nullptr);
  EXPECT_FALSE(cell->text.has_value());
  EXPECT_NE(cell->fill, nullptr);
  EXPECT_EQ(cell->horizontal, 6);
  // Text and lines are gone by now, so the fill and alignment that were kept are enough to count
  // as content.
  EXPECT_TRUE(cell->HasContent());
}

TEST(TableGrid, CreationDividesTheCornersEvenly) {
  CTable table;
  const POINT corners[4] = {{100, 200}, {10100, 200}, {10100, 3200}, {100, 3200}};
  table.SetCorners(corners, nullptr);
  ASSERT_EQ(table.Create(3, 2, 1, 0, 0), 1);
  // 10000 / 3 is 3333 with the remainder dropped, so the grid ends at 10099 while the stored
  // corner stays at 10100.
  for (int32_t k = 1; k <= 3; ++k) EXPECT_EQ(table.FindColumn(k)->width, 3333);
  EXPECT_EQ(table.GetRightEdge(), 100 + 9999);
  EXPECT_EQ(table.FindRow(2)->height, 1500);
  table.LayoutBands(nullptr);
  // Two columns lie to the left of the third: 2 * 3333 = 6666 from the table's left edge at 100.
  EXPECT_EQ(table.FindCell(3, 2)->GetRect().left, 100 + 6666);
  EXPECT_EQ(table.FindCell(3, 2)->GetRect().bottom, 3200);
  // The header bands lie outside the corners: a column's starts 25400 above the table and a row's
  // 50800 to its left.
  EXPECT_EQ(table.FindColumn(1)->rect.top, 200 - 25400);
  EXPECT_EQ(table.FindRow(1)->rect.left, 100 - 50800);
  EXPECT_EQ(table.Corners()[2].x, 10100);
  // No columns is refused with 0, and what the table holds afterwards must still be a consistent
  // grid.
  EXPECT_EQ(table.Create(0, 2, 1, 0, 0), 0);
  ExpectConsistent(table);
}

TEST(TableGrid, InsertedRowsAndColumnsAreLinkedAndRenumbered) {
  Grid grid(2, 2);
  CTable& t = grid.table;
  view::CScrMapper mapper;
  grid.Cell(1, 1)->SetText("top left");
  grid.Cell(2, 2)->SetText("bottom right");
  t.InsertRow(&mapper, t.FindRow(1));
  // The new row lands after the one passed in, so it is row 2, and its height comes from the
  // mapper, not from its neighbours.
  EXPECT_EQ(t.FindRow(2)->height, mapper.absVWtoDBy(25));
  t.InsertColumn(&mapper, t.FindColumn(1));
  EXPECT_EQ(t.FindColumn(2)->width, mapper.absVWtoDBy(45));
  t.InsertRow(&mapper, t.FindRow(3));
  t.InsertColumn(&mapper, t.FindColumn(3));
  EXPECT_EQ(t.RowCount(), 4);
  EXPECT_EQ(t.ColumnCount(), 4);
  // No renumbering call is made after the inserts, so indices and labels must already be right.
  ExpectConsistent(t);
  EXPECT_EQ(*grid.Cell(1, 1)->text, "top left");
  // One row and one column were inserted ahead of this cell, which moves it from 2,2 to 3,3; the
  // later two came after it.
  EXPECT_EQ(*grid.Cell(3, 3)->text, "bottom right");
  EXPECT_EQ(t.CurrentCell(), grid.Cell(1, 1));
}

TEST(TableGrid, RemovedRowsAndColumnsLeaveTheGridAndTheSets) {
  Grid grid(3, 3);
  CTable& t = grid.table;
  grid.Cell(3, 3)->SetText("kept");
  for (CCell* cell : {grid.Cell(1, 1), grid.Cell(1, 2)}) {
    // A selected cell has both its flag and a place in the set, so the test sets up the two
    // together.
    cell->selected = 1;
    t.Selected().cells.Append(cell);
  }
  grid.Cell(2, 1)->extending = 1;
  t.Extending().cells.Append(grid.Cell(2, 1));
  t.SetCurrent(grid.Cell(1, 1));
  const CColor c(RGB(1, 1, 1));
  grid.Cell(1, 2)->SetBottomBorder(1, &c, 5);
  ASSERT_EQ(t.FindColumn(1)->Remove(), 1);
  // Renumbering is a call of its own after a removal; the lookups and the consistency check that
  // follow count on fresh numbers.
  t.RenumberColumns();
  // The extending cell 2,1 became 1,1 when column 1 went, so it leaves its set with this row.
  ASSERT_EQ(t.FindRow(1)->Remove(), 1);
  t.RenumberRows();
  EXPECT_EQ(t.ColumnCount(), 2);
  EXPECT_EQ(t.RowCount(), 2);
  ExpectConsistent(t);
  EXPECT_TRUE(t.Selected().cells.Empty());
  EXPECT_TRUE(t.Extending().cells.Empty());
  EXPECT_EQ(t.CurrentCell(), nullptr);
  EXPECT_EQ(*grid.Cell(2, 2)->text, "kept");
  // A middle row goes with the border above it; the row below moves up.
  grid.Cell(1, 1)->SetBottomBorder(1, &c, 5);
  grid.Cell(1, 1)->SetText("first");
  ASSERT_EQ(t.FindRow(2)->Remove(), 1);
  t.RenumberRows();
  ExpectConsistent(t);
  // The border above the removed row was stored on this cell, which stays, so the removal has to
  // clear it here.
  EXPECT_EQ(grid.Cell(1, 1)->bottom.color, nullptr);
  EXPECT_EQ(*grid.Cell(1, 1)->text, "first");
  // The only row and the only column stay.
  ASSERT_EQ(t.FindColumn(2)->Remove(), 1);
  EXPECT_EQ(t.FindColumn(1)->Remove(), 0);
  EXPECT_EQ(t.FindRow(1)->Remove(), 0);
  EXPECT_EQ(t.ColumnCount(), 1);
  EXPECT_EQ(t.RowCount(), 1);
  ExpectConsistent(t);
}

}  // namespace
