// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool's commands on a real table: each changes the table's record as expected, byte
// for byte, in one undo step; a cancelled dialog or a refused deletion records none; inserted
// and deleted rows and columns and dragged borders leave the other rows' and columns' sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kba/style_create.h"
#include "kba/vector/tools/tests/table_tool_fixture.h"

namespace kelvo::test {
namespace {

double Length(POINT a, POINT b) { return std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

class TableCommandsTest : public TableToolTest {
 protected:
  // The 2 x 2 block of cells at the top left selected.
  void SelectTopLeftBlock() {
    Click(CellMiddle(0, 0));
    Hold({VK_SHIFT}, true);
    Click(CellMiddle(1, 1));
    Hold({VK_SHIFT}, false);
  }
  // The block's bytes that `change` expects from the block before, and one undo step back.
  void ExpectCommand(const std::function<HRESULT()>& command,
                     const std::function<void(tagTABLEDATA_RT*)>& change) {
    const std::vector<uint8_t> before = Stored();
    std::vector<uint8_t> expected = BlockBytes(before);
    change(reinterpret_cast<tagTABLEDATA_RT*>(expected.data()));
    // An undo reloads the tool's copy of the table and with it the selection.
    SelectTopLeftBlock();
    EXPECT_EQ(command(), S_OK);
    Settle();
    const std::vector<uint8_t> got = BlockBytes(Stored());
    EXPECT_EQ(got, expected);
    for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i) {
      if (got[i] != expected[i]) ADD_FAILURE() << "offset " << i << " got " << int(got[i]) << " expected " << int(expected[i]);
    }
    EXPECT_EQ(Undo(), S_OK);
    EXPECT_EQ(BlockBytes(Stored()), BlockBytes(before)) << "one undo step gives the table before";
  }
  uint32_t NewPen() {
    uint32_t pen = kNoStyle;
    EXPECT_EQ(styleCreateSimpleSolidPen(&pen, document_, 900, RGB(200, 0, 0), kRecordPen), S_OK);
    styles_.current[12] = pen;
    return pen;
  }
};

constexpr uint32_t kTopLeftBlock[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

TEST_F(TableCommandsTest, FormattingChangesTheSelectedCellsInOneStepEach) {
  Start(3, 4);
  SetClipboardText(L"a\tb\r\nc\td\r\n");
  ASSERT_EQ(ViewCommand(41), S_OK);
  ASSERT_EQ(Texts(Stored()), L"a|b||/c|d||/|||");
  {
    SCOPED_TRACE("alignment bottom");
    ExpectCommand([&] { return ToolCommand(84); }, [](tagTABLEDATA_RT* block) {
      for (const auto& cell : kTopLeftBlock) TableCell(block, cell[0], cell[1]).flags = 0x20;
    });
  }
  {
    SCOPED_TRACE("fill");
    ExpectCommand([&] { return ToolCommand(114); }, [&](tagTABLEDATA_RT* block) {
      for (const auto& cell : kTopLeftBlock) TableCell(block, cell[0], cell[1]).fill = fill_;
    });
  }
  const uint32_t pen = NewPen();
  {
    SCOPED_TRACE("inner borders only");
    Tick(89, true);
    ExpectCommand([&] { return ToolCommand(115); }, [&](tagTABLEDATA_RT* block) {
      TableCell(block, 0, 0).right = TableCell(block, 1, 0).right = pen;
      TableCell(block, 0, 0).bottom = TableCell(block, 0, 1).bottom = pen;
    });
    Tick(89, false);
  }
  {
    SCOPED_TRACE("top and left edges of a block at the corner");
    Tick(85, true);
    Tick(86, true);
    ExpectCommand([&] { return ToolCommand(118); }, [&](tagTABLEDATA_RT* block) {
      TableColumn(block, 0).pen = TableColumn(block, 1).pen = pen;
      TableRow(block, 0).pen = TableRow(block, 1).pen = pen;
    });
    Tick(85, false);
    Tick(86, false);
  }
  {
    SCOPED_TRACE("bottom and right edges");
    Tick(87, true);
    Tick(88, true);
    ExpectCommand([&] { return ToolCommand(115); }, [&](tagTABLEDATA_RT* block) {
      TableCell(block, 1, 0).bottom = TableCell(block, 1, 1).bottom = pen;
      TableCell(block, 0, 1).right = TableCell(block, 1, 1).right = pen;
    });
    Tick(87, false);
    Tick(88, false);
  }
  {
    // With the text switch the fill goes to the texts; the cells' fills stay.
    SCOPED_TRACE("text switch");
    Tick(90, true);
    SelectTopLeftBlock();
    const std::vector<uint8_t> before = Stored();
    EXPECT_EQ(ToolCommand(119), S_OK);
    const std::vector<uint8_t> after = Stored();
    for (const auto& cell : kTopLeftBlock) {
      const tagTABLECELL_RT& old_cell = TableCell(BlockOf(before), cell[0], cell[1]);
      const tagTABLECELL_RT& new_cell = TableCell(BlockOf(after), cell[0], cell[1]);
      EXPECT_EQ(new_cell.fill, old_cell.fill);
      EXPECT_NE(new_cell.text, old_cell.text);
    }
    EXPECT_EQ(TableCell(BlockOf(after), 2, 2).text, TableCell(BlockOf(before), 2, 2).text);
    Tick(90, false);
  }
}

TEST_F(TableCommandsTest, CancelledDialogsAndRefusedDeletionsRecordNothing) {
  Start(3, 4);
  const std::vector<uint8_t> before = Stored();
  dialog_->Answer<int32_t>(26, 0);
  dialog_->Answer<int32_t>(29, 0);
  EXPECT_EQ(ToolCommand(79), S_OK);
  EXPECT_EQ(ToolCommand(80), S_OK);
  // Deleting every row, and deleting nothing, are refused.
  ViewCommand(15);
  EXPECT_EQ(ToolCommand(81), S_OK);
  Click(CellMiddle(1, 1));
  EXPECT_EQ(ToolCommand(81), S_OK);
  EXPECT_EQ(BlockBytes(Stored()), BlockBytes(before));
  const std::vector<uint8_t> after = Stored();
  EXPECT_TRUE(std::equal(after.begin() + 36, after.begin() + 76, before.begin() + 36)) << "the frame";
  EXPECT_EQ(UndoName(), "Table");
}

TEST_F(TableCommandsTest, InsertedAndDeletedRowsLeaveTheOtherSizes) {
  Start(3, 4);
  const std::vector<uint8_t> before = Stored();
  const std::vector<POINT> old_frame = FrameOf(before);
  const double old_height = Length(old_frame[0], old_frame[3]);
  // Two rows after the current row 1: old rows 0 and 1 stay, two new ones, then old row 2.
  Click(CellMiddle(1, 2));
  dialog_->Answer<int32_t>(29, 1);
  dialog_->Answer<uint32_t>(30, 1);
  dialog_->Answer<uint32_t>(31, 0);
  dialog_->Answer<uint32_t>(32, 2);
  dialog_->Answer<uint32_t>(33, 0);
  EXPECT_EQ(ToolCommand(80), S_OK);
  std::vector<uint8_t> after = Stored();
  const tagTABLEDATA_RT* block = BlockOf(after);
  ASSERT_EQ(block->rows, 5u);
  ASSERT_EQ(block->cols, 4u);
  std::vector<POINT> frame = FrameOf(after);
  EXPECT_EQ(frame[0].x, old_frame[0].x);
  EXPECT_EQ(frame[0].y, old_frame[0].y);
  EXPECT_NEAR(Length(frame[0], frame[3]), old_height * 5 / 3, 1.0);
  for (uint32_t r = 0; r < 5; ++r) {
    // Every row keeps the old rows' height: a relative size of 1.
    EXPECT_FLOAT_EQ(TableRow(block, r).weight, 1.0f) << r;
  }
  const auto same_cell = [&](uint32_t r, uint32_t old_r) {
    EXPECT_EQ(std::memcmp(&TableCell(block, r, 1), &TableCell(BlockOf(before), old_r, 1), 20), 0) << r;
  };
  same_cell(0, 0);
  same_cell(1, 1);
  same_cell(4, 2);
  // New cells: no text and no fill, centred, the current pen on their right and bottom.
  const tagTABLECELL_RT& fresh = TableCell(block, 2, 1);
  EXPECT_EQ(fresh.flags, 0x10u);
  EXPECT_EQ(fresh.text, kNoStyle);
  EXPECT_EQ(fresh.fill, kNoStyle);
  EXPECT_EQ(fresh.right, pen_);
  EXPECT_EQ(fresh.bottom, pen_);
  EXPECT_EQ(Undo(), S_OK);
  EXPECT_EQ(BlockBytes(Stored()), BlockBytes(before));

  // Deleting the second of three equal rows: two rows, P1 in place, the others' heights kept.
  const POINT p0 = Corner(0);
  Click({p0.x - 20, p0.y + 60});
  EXPECT_EQ(ToolCommand(81), S_OK);
  after = Stored();
  ASSERT_EQ(BlockOf(after)->rows, 2u);
  frame = FrameOf(after);
  EXPECT_EQ(frame[0].x, old_frame[0].x);
  EXPECT_EQ(frame[0].y, old_frame[0].y);
  EXPECT_NEAR(Length(frame[0], frame[3]), old_height * 2 / 3, 1.0);
  EXPECT_FLOAT_EQ(TableRow(BlockOf(after), 0).weight + TableRow(BlockOf(after), 1).weight, 2.0f);
  EXPECT_EQ(std::memcmp(&TableCell(BlockOf(after), 1, 0), &TableCell(BlockOf(before), 2, 0), 20), 0);
  EXPECT_EQ(tool_->CurrentRow(), 0);
  EXPECT_EQ(Undo(), S_OK);
  EXPECT_EQ(BlockBytes(Stored()), BlockBytes(before));
}

TEST_F(TableCommandsTest, DraggedBordersAndTheSizeDialogResizeRowsAndColumns) {
  Start(3, 4);
  const std::vector<uint8_t> before = Stored();
  const std::vector<POINT> old_frame = FrameOf(before);
  const double old_height = Length(old_frame[0], old_frame[3]), old_width = Length(old_frame[0], old_frame[1]);
  const double row = old_height / 3, column = old_width / 4, unit = kUnitsPerPixel;
  const auto row_height = [](const std::vector<uint8_t>& record, uint32_t r) {
    const std::vector<POINT> frame = FrameOf(record);
    return TableRow(BlockOf(record), r).weight * Length(frame[0], frame[3]) / BlockOf(record)->rows;
  };
  const auto same_as_before = [&] {
    const std::vector<uint8_t> now = Stored();
    EXPECT_EQ(BlockBytes(now), BlockBytes(before));
    EXPECT_TRUE(std::equal(now.begin() + 36, now.begin() + 76, before.begin() + 36)) << "the frame";
  };
  const POINT p0 = Corner(0);
  // The first row's border dragged down by 10 pixels: the row grows, the others keep theirs.
  Drag({{p0.x - 20, p0.y + 40}, {p0.x - 20, p0.y + 45}, {p0.x - 20, p0.y + 50}});
  std::vector<uint8_t> after = Stored();
  EXPECT_NEAR(Length(FrameOf(after)[0], FrameOf(after)[3]) - old_height, 10 * unit, unit);
  EXPECT_NEAR(row_height(after, 0), row + 10 * unit, unit);
  EXPECT_NEAR(row_height(after, 1), row, 1.0);
  EXPECT_NEAR(row_height(after, 2), row, 1.0);
  const tagTABLEDATA_RT* block = BlockOf(after);
  EXPECT_EQ(TableRow(block, 0).weight + TableRow(block, 1).weight + TableRow(block, 2).weight, 3.0f);
  EXPECT_EQ(Undo(), S_OK);
  same_as_before();

  // Above the top of its own row: the row's height becomes 0 and the table loses it exactly.
  Drag({{p0.x - 20, p0.y + 80}, {p0.x - 20, p0.y + 50}, {p0.x - 20, p0.y + 30}});
  after = Stored();
  EXPECT_NEAR(Length(FrameOf(after)[0], FrameOf(after)[3]), old_height - row, 1.0);
  EXPECT_EQ(TableRow(BlockOf(after), 1).weight, 0.0f);
  EXPECT_EQ(Undo(), S_OK);
  same_as_before();

  // The size dialog offers the first column's width and the first row's height; with one cell
  // selected its answer applies to that cell's row and column.
  Click(CellMiddle(1, 2));
  dialog_->passed.clear();
  dialog_->Answer<int32_t>(26, 1);
  dialog_->Answer<int32_t>(27, 20 * kUnitsPerPixel);
  dialog_->Answer<int32_t>(28, 60 * kUnitsPerPixel);
  EXPECT_EQ(ToolCommand(79), S_OK);
  EXPECT_EQ(dialog_->passed, (std::vector<std::string>{"28 " + std::to_string(std::lround(column)),
                                                       "27 " + std::to_string(std::lround(row)), "26 0"}));
  after = Stored();
  const std::vector<POINT> frame = FrameOf(after);
  EXPECT_NEAR(Length(frame[0], frame[3]), 2 * row + 20 * unit, 2.0);
  EXPECT_NEAR(Length(frame[0], frame[1]), 3 * column + 60 * unit, 2.0);
  EXPECT_NEAR(row_height(after, 1), 20 * unit, 2.0);
  EXPECT_NEAR(row_height(after, 0), row, 2.0);
  EXPECT_NEAR(TableColumn(BlockOf(after), 2).weight * Length(frame[0], frame[1]) / 4, 60 * unit, 2.0);
  EXPECT_EQ(Undo(), S_OK);
  same_as_before();
}

}  // namespace
}  // namespace kelvo::test
