// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse in a table's edit mode on a window of the headless host at 1000 units a pixel:
// the table's zones, header presses selecting columns and rows (with Shift and Ctrl), a drag
// selecting a rectangle of cells, the corner box selecting everything, and boundaries dragged
// to new sizes that stop at the smallest ones, showing a dotted guide while they move.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"

#include "platform/ui/keys.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/table/table.h"

namespace {

using namespace vexport;

// Four columns and four rows of 20000 units from (50000, 30000), in edit mode.
struct TableMouse : test::TrackWindow {
  CTable table;
  void SetUp() override {
    test::TrackWindow::SetUp();
    const POINT corners[4] = {{50000, 30000}, {130000, 30000}, {130000, 110000}, {50000, 110000}};
    table.SetCorners(corners, nullptr);
    table.Create(4, 4, 1, 0, 0);
    table.BeginEdit(window, &mapper);
  }
  void TearDown() override {
    table.EndEdit();
    test::TrackWindow::TearDown();
  }
  // The extending cells as column * 10 + row, 1-based.
  std::set<int> Extending() {
    std::set<int> cells;
    for (C_T* part = table.Extending().cells.Head(); part != nullptr; part = table.Extending().cells.Next(part)) {
      auto* cell = static_cast<CCell*>(part);
      cells.insert((cell->index + 1) * 10 + cell->row->index + 1);
    }
    return cells;
  }
};

TEST_F(TableMouse, TheTableHasItsZones) {
  const struct {
    POINT point;
    int32_t zone;
  } cases[] = {{{30000, 20000}, 1}, {{30000, 40000}, 3}, {{60000, 20000}, 2}, {{60000, 40000}, 4},
               {{135000, 40000}, 0}, {{60000, 2000}, 0},  {{2000, 40000}, 0}};
  for (const auto& c : cases) EXPECT_EQ(table.HitZone(c.point), c.zone) << c.point.x << "," << c.point.y;
  // Outside the table a drag keeps the zone it started in.
  const struct {
    POINT press;
    int32_t zone;
  } drags[] = {{{55000, 35000}, 4}, {{52000, 20000}, 2}, {{30000, 35000}, 3}};
  for (const auto& d : drags) {
    table.OnLButtonDown(0, d.press);
    EXPECT_EQ(table.HitZone({140000, 150000}), d.zone) << table.MouseMode();
    table.OnLButtonUp(0, d.press);
  }
}

TEST_F(TableMouse, HeadersSelectColumnsAndRows) {
  table.OnLButtonDown(0, {52000, 20000});
  EXPECT_EQ(table.MouseMode(), 3);
  // Within 5080 units right of a column's edge is its resize handle, not the next header.
  table.OnMouseMove(0, {97000, 20000});
  table.OnLButtonUp(0, {97000, 20000});
  EXPECT_EQ(table.MouseMode(), 0);
  EXPECT_EQ(Extending(), (std::set<int>{11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34}));
  EXPECT_EQ(table.Anchor(), table.FindColumn(3));
  EXPECT_EQ(table.CurrentCell(), table.FindCell(1, 1));
  // Ctrl keeps the columns in the selected set and starts a row range.
  table.OnLButtonDown(MK_CONTROL, {30000, 95000});
  table.OnLButtonUp(MK_CONTROL, {30000, 95000});
  EXPECT_EQ(Extending(), (std::set<int>{14, 24, 34, 44}));
  EXPECT_FALSE(table.Selected().columns.Empty());
  EXPECT_EQ(table.FindCell(2, 2)->selected, 1);
  // Shift extends rows from the current cell's row and keeps the selected set.
  table.OnLButtonDown(MK_SHIFT, {30000, 55000});
  EXPECT_EQ(Extending(), (std::set<int>{12, 22, 32, 42, 13, 23, 33, 43, 14, 24, 34, 44}));
  EXPECT_FALSE(table.Selected().columns.Empty());
  // A plain press clears both.
  table.OnLButtonDown(0, {30000, 35000});
  EXPECT_TRUE(table.Selected().columns.Empty());
  EXPECT_EQ(Extending(), (std::set<int>{11, 21, 31, 41}));
}

TEST_F(TableMouse, ADragSelectsARectangleOfCells) {
  table.OnLButtonDown(0, {55000, 35000});
  EXPECT_EQ(table.MouseMode(), 5);
  EXPECT_EQ(table.CurrentCell(), table.FindCell(1, 1));
  table.OnMouseMove(0, {95000, 55000});
  // Past the right edge the drag keeps extending along it.
  table.OnMouseMove(0, {140000, 55000});
  table.OnLButtonUp(0, {140000, 55000});
  EXPECT_EQ(Extending(), (std::set<int>{11, 12, 21, 22, 31, 32, 41, 42}));
  EXPECT_EQ(table.Anchor(), table.FindCell(4, 2));
  // The corner box selects the whole table.
  table.OnLButtonDown(0, {30000, 20000});
  EXPECT_EQ(table.MouseMode(), 6);
  EXPECT_TRUE(table.Extending().cells.Empty());
  EXPECT_EQ(table.FindCell(4, 4)->selected, 1);
}

TEST_F(TableMouse, BoundariesAreDraggedNoSmallerThanTheLeast) {
  const struct {
    POINT press, release;
    int32_t width, height;
  } cases[] = {
      {{70000, 20000}, {74000, 20000}, 24000, 20000},  // column 1 wider
      {{74000, 20000}, {30000, 20000}, 2540, 20000},   // and no narrower than 2540
      {{30000, 50000}, {30000, 53000}, 2540, 23000},   // row 1 higher
      {{30000, 53000}, {30000, 5000}, 2540, 1270},     // and no lower than 1270
  };
  for (const auto& c : cases) {
    table.OnLButtonDown(0, c.press);
    table.OnLButtonUp(0, c.release);
    EXPECT_EQ(table.FindColumn(1)->width, c.width);
    EXPECT_EQ(table.FindRow(1)->height, c.height);
    EXPECT_EQ(table.Corners()[2].x, table.GetRightEdge());
    EXPECT_EQ(table.Corners()[2].y, table.GetBottomEdge());
  }
}

TEST_F(TableMouse, AContextPressSelectsWhatIsUnderIt) {
  table.SelectAt(0, {95000, 55000});
  EXPECT_EQ(table.CurrentCell(), table.FindCell(3, 2));
  EXPECT_EQ(Extending(), (std::set<int>{32}));
  // A press on what is already selected keeps the selection.
  table.OnLButtonDown(0, {95000, 35000});
  table.OnMouseMove(0, {95000, 55000});
  table.OnLButtonUp(0, {95000, 55000});
  table.SelectAt(0, {95000, 55000});
  EXPECT_EQ(Extending(), (std::set<int>{31, 32}));
  // With Shift a row header takes the rows from the current cell's (the first) to it.
  table.SelectAt(MK_SHIFT, {30000, 75000});
  EXPECT_EQ(table.CurrentCell(), table.FindCell(1, 3));
  EXPECT_EQ(Extending(), (std::set<int>{11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43}));
  table.SelectAt(0, {30000, 20000});
  EXPECT_EQ(table.MouseMode(), 6);
}

TEST_F(TableMouse, LinesGoBetweenTheSelectedCells) {
  table.OnLButtonDown(0, {55000, 35000});
  table.OnMouseMove(0, {75000, 55000});
  table.OnLButtonUp(0, {75000, 55000});
  const CColor red(RGB(255, 0, 0));
  table.SetLineOnSelection(&red, 1, 100);
  EXPECT_EQ(table.FindCell(1, 1)->right.style, 1);
  EXPECT_EQ(table.FindCell(1, 1)->bottom.style, 1);
  EXPECT_EQ(table.FindCell(2, 1)->bottom.style, 1);
  EXPECT_EQ(table.FindCell(1, 2)->right.style, 1);
  // The block's outer borders stay.
  EXPECT_EQ(table.FindCell(2, 1)->right.style, 0);
  EXPECT_EQ(table.FindCell(2, 2)->bottom.style, 0);
  EXPECT_EQ(table.FindRow(1)->left_line.style, 0);
}

// The window's pixels, row by row.
std::vector<COLORREF> Pixels(HWND window) {
  const HDC dc = GetDC(window);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return pixels;
}

// The points where two pictures of the window differ, each as x * 1000 + y; every one of them
// must be the guide's colour combined with what was there by XOR.
std::set<int> GuidePixels(const std::vector<COLORREF>& before, const std::vector<COLORREF>& after) {
  std::set<int> changed;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    EXPECT_EQ(after[i], before[i] ^ RGB(152, 152, 192)) << i;
    changed.insert(static_cast<int>(i % 100) * 1000 + static_cast<int>(i / 100));
  }
  return changed;
}

TEST_F(TableMouse, ABoundaryDragShowsItsGuideOnlyWhileItMoves) {
  const struct {
    POINT press, move;
    bool column;
  } cases[] = {{{70000, 20000}, {74000, 20000}, true}, {{30000, 50000}, {30000, 57000}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column ? "column" : "row");
    const std::vector<COLORREF> plain = Pixels(window);
    table.OnLButtonDown(0, c.press);
    ASSERT_EQ(table.MouseMode(), c.column ? 2 : 1);
    // A column's guide runs down from 25 pixels above the table, a row's from 45 pixels left of
    // it, to the table's far edge (past the window here); both are dotted.
    const auto on_guide = [&](POINT at) {
      std::set<int> line;
      for (const int point : GuidePixels(plain, Pixels(window))) {
        const int x = point / 1000, y = point % 1000;
        EXPECT_EQ(c.column ? x : y, c.column ? at.x / 1000 : at.y / 1000) << x << "," << y;
        line.insert(c.column ? y : x);
      }
      return line;
    };
    const std::set<int> pressed = on_guide(c.press);
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ(*pressed.begin(), 5);
    EXPECT_LT(pressed.size(), static_cast<size_t>(c.column ? 75 : 95)) << "dotted";
    table.OnMouseMove(0, c.move);
    EXPECT_FALSE(on_guide(c.move).empty()) << "the guide follows the pointer and leaves no trace";
    table.OnLButtonUp(0, c.move);
    EXPECT_EQ(Pixels(window), plain) << "released, the guide is gone";
  }
}

}  // namespace
