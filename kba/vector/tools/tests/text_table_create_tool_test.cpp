// SPDX-License-Identifier: GPL-3.0-or-later
// The text and table creation tools on a real page document and view, up to the hand-over of
// the new object for editing: drags and clicks with the dialogs' answers give the text frames
// and tables the document then holds, each in one named undo step; a cancelled dialog makes
// nothing and keeps the one-shot tool for one more try.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kba/orv_selection.h"
#include "kba/table_data.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/vector/render/paint_server.h"
#include "kba/vector/tools/table_create_tool.h"
#include "kba/vector/tools/tests/creation_fixture.h"
#include "kba/vector/tools/text_create_tool.h"

namespace kelvo::test {
namespace {

using Lines = std::vector<std::string>;

int32_t I32(const std::vector<uint8_t>& record, size_t at) {
  int32_t value = 0;
  if (at + 4 <= record.size()) std::memcpy(&value, record.data() + at, 4);
  return value;
}

std::vector<int32_t> Corners(const std::vector<uint8_t>& record) {
  std::vector<int32_t> corners;
  for (size_t at = 44; at < 76; at += 4) corners.push_back(I32(record, at));
  return corners;
}

std::vector<int32_t> CornersOf(const POINT (&corners)[4]) {
  std::vector<int32_t> words;
  for (const POINT& p : corners) words.insert(words.end(), {p.x, p.y});
  return words;
}

class TextTableCreateToolTest : public CreationTest {
 protected:
  template <typename Tool>
  Tool* AddTool() {
    auto* tool = new Tool;
    tool->AddRef();
    Add(tool);
    return tool;
  }
};

constexpr POINT kA = ViewPoint(100, 80), kB = ViewPoint(220, 160);

TEST_F(TextTableCreateToolTest, ADraggedTableTakesTheDragsSizeAndTheDialogsRowsAndColumns) {
  const POINT s = SnapOf(kA), e = SnapOf(kB);
  dialog_->Answer<int32_t>(21, 1);
  dialog_->Answer<int32_t>(22, 5000);  // the dialog's own size, which a drag does not use
  dialog_->Answer<int32_t>(23, 5000);
  dialog_->Answer<uint32_t>(24, 3);
  dialog_->Answer<uint32_t>(25, 4);
  IOrvTool* tool = AddTool<CTableCreateTool>();
  styles_.fired.clear();
  EXPECT_EQ(Drag({kA, kB}), S_OK);
  EXPECT_EQ(dialog_->passed,
            (Lines{"22 " + std::to_string(e.x - s.x), "23 " + std::to_string(e.y - s.y), "21 0"}));
  const std::vector<uint8_t> made = Made();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(static_cast<uint32_t>(I32(made, 4)) & 0xFFFF, kRecordTable);
  const POINT frame[4] = {s, {e.x, s.y}, e, {s.x, e.y}};
  EXPECT_EQ(Corners(made), CornersOf(frame));
  EXPECT_EQ(I32(made, 36), e.x - s.x);
  EXPECT_EQ(I32(made, 40), e.y - s.y);
  // The table data: 3 rows and 4 columns, every line and cell border in the current pen, every
  // cell with a text style of its own.
  tagTABLEDATA_RT table{};
  ASSERT_GE(made.size(), 76 + sizeof table);
  std::memcpy(&table, made.data() + 76, sizeof table);
  EXPECT_EQ(table.rows, 3u);
  EXPECT_EQ(table.cols, 4u);
  ASSERT_EQ(table.size, tableSizeOfTableData(3, 4));
  const auto* cells = reinterpret_cast<const tagTABLECELL_RT*>(made.data() + 76 + 36);
  const auto* entries = reinterpret_cast<const tagTABLEROWCOL_RT*>(cells + 12);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(entries[i].pen, pen_) << "line " << i;
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(cells[i].right, pen_) << "cell " << i;
    EXPECT_EQ(cells[i].bottom, pen_) << "cell " << i;
    EXPECT_NE(cells[i].text, kNoStyle) << "cell " << i;
  }
  EXPECT_EQ(UndoName(), "Table");
  EXPECT_FALSE(InHost(tool)) << "one-shot";
  EXPECT_EQ(styles_.fired, (std::vector<uint32_t>{3})) << "handed on for editing";
}

TEST_F(TextTableCreateToolTest, AClickedTableTakesTheDialogsSize) {
  const POINT s = SnapOf(kA);
  dialog_->Answer<int32_t>(21, 1);
  dialog_->Answer<int32_t>(22, 30000);
  dialog_->Answer<int32_t>(23, 20000);
  dialog_->Answer<uint32_t>(24, 2);
  dialog_->Answer<uint32_t>(25, 2);
  AddTool<CTableCreateTool>();
  EXPECT_EQ(Drag({kA, ViewPoint(kA.x + 3, kA.y + 2)}), S_OK);
  EXPECT_EQ(dialog_->passed, (Lines{"22 0", "23 0", "21 1"}));
  const POINT frame[4] = {s, {s.x + 30000, s.y}, {s.x + 30000, s.y + 20000}, {s.x, s.y + 20000}};
  EXPECT_EQ(Corners(Made()), CornersOf(frame));
}

TEST_F(TextTableCreateToolTest, ACancelledDialogMakesNothingAndKeepsTheToolForAnotherTry) {
  dialog_->Answer<uint32_t>(24, 2);
  dialog_->Answer<uint32_t>(25, 2);
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "table");
    const uint32_t dialog = text ? 52 : 21;
    dialog_->Answer<int32_t>(dialog, 2);
    IOrvTool* tool = text ? static_cast<IOrvTool*>(AddTool<CTextCreateTool>()) : AddTool<CTableCreateTool>();
    const int before = ObjectCount();
    EXPECT_EQ(Drag({kA, text ? kA : kB}), S_OK);
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_TRUE(InHost(tool)) << "kept for another try";
    dialog_->Answer<int32_t>(dialog, 1);
    EXPECT_EQ(Drag({kA, text ? kA : kB}), S_OK);
    EXPECT_EQ(ObjectCount(), before + 1);
    EXPECT_FALSE(InHost(tool));
  }
}

TEST_F(TextTableCreateToolTest, TextFramesDraggedClickedAndAlongALine) {
  const POINT s = SnapOf(kA), e = SnapOf(kB);
  // Along a line the frame reaches a tenth of the view's width and height (700 pixels of 254
  // units) below the base line, at right angles to it.
  const double dx = e.x - s.x, dy = e.y - s.y, length = std::hypot(dx, dy), height = 700 * 254 * 0.1;
  const POINT down{static_cast<LONG>(-dy * height / length), static_cast<LONG>(dx * height / length)};
  const POINT dragged[4] = {s, {e.x, s.y}, e, {s.x, e.y}};
  const POINT clicked[4] = {s, {s.x + 76200, s.y}, {s.x + 76200, s.y + 76200}, {s.x, s.y + 76200}};
  const POINT along[4] = {s, e, {e.x + down.x, e.y + down.y}, {s.x + down.x, s.y + down.y}};
  struct Row {
    const char* what;
    int32_t variant;
    POINT release;
    const POINT (&frame)[4];
    uint32_t flags;
  };
  const Row rows[] = {
      {"a dragged frame", 0, kB, dragged, 0x80000000},
      {"a click with no size from the dialog", 0, kA, clicked, 0x80000000},
      {"along a line", 1, kB, along, 0x20000000},
  };
  dialog_->Answer<int32_t>(52, 1);
  dialog_->Answer<int32_t>(53, 0);
  dialog_->Answer<int32_t>(54, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    commands_->Answer<int32_t>(6, row.variant);
    AddTool<CTextCreateTool>();
    styles_.fired.clear();
    EXPECT_EQ(Drag({kA, row.release}), S_OK);
    const std::vector<uint8_t> made = Made();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(static_cast<uint32_t>(I32(made, 4)) & 0xFFFF, kRecordTextFrame);
    EXPECT_EQ(Corners(made), CornersOf(row.frame));
    EXPECT_EQ(static_cast<uint32_t>(I32(made, 76)), row.flags);
    EXPECT_EQ(UndoName(), "Text");
    EXPECT_EQ(styles_.fired, (std::vector<uint32_t>{65, 3})) << "handed to the text editing tool";
  }
}

// With command 33 checked, a click along a line on a curve lays the text along the curve's path;
// with 34 checked as well, the text takes the curve's place, in the same undo step.
TEST_F(TextTableCreateToolTest, AClickOnACurveLaysTheTextAlongIt) {
  const RECT box{DocPoint(100, 80).x, DocPoint(100, 80).y, DocPoint(200, 140).x, DocPoint(200, 140).y};
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replacing the curve" : "beside the curve");
    ASSERT_TRUE(Insert(document_, Box(document_, box, fill_)));
    IOrvSelection* selection = nullptr;
    ASSERT_EQ(document_->GetSelection(&selection), S_OK);
    selection->DeselectAll();
    ASSERT_EQ(selection->SelectAll(1), S_OK);
    ASSERT_EQ(selection->ConvertToCurves(), S_OK);
    selection->DeselectAll();
    selection->Release();
    const int before = ObjectCount();
    commands_->Answer<int32_t>(6, 1);
    manager_->SetState(group_, 33, kUIStateEnabled | 1, 0);
    manager_->SetState(group_, 34, kUIStateEnabled | (replace ? 1 : 0), 0);
    AddTool<CTextCreateTool>();
    dialog_->passed.clear();
    EXPECT_EQ(Drag({ViewPoint(150, 80), ViewPoint(150, 80)}), S_OK);
    EXPECT_EQ(dialog_->passed, Lines{}) << "no dialog";
    EXPECT_EQ(ObjectCount(), replace ? before : before + 1);
    const std::vector<uint8_t> made = Made();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(static_cast<uint32_t>(I32(made, 76)), 0x20000000u);
    const std::vector<int32_t> corners = Corners(made);
    EXPECT_EQ(std::vector<int32_t>(corners.begin(), corners.begin() + 4),
              (std::vector<int32_t>{box.left, box.top, box.right, box.top}));
    // The base line is the curve's closed path, not a line of two points.
    std::vector<uint8_t> path(made.begin() + 80, made.end());
    mpplMegaPackValidate(path.data());
    const tagMEGAPPLINE_RT base = mpplMegaPackRecord(path.data());
    ASSERT_EQ(base.count, 1);
    EXPECT_GE(base.lines[0].count, 4);
    EXPECT_EQ(UndoName(), "Text");
    ASSERT_EQ(KvdUndoRevert(document_, 0), S_OK);
    EXPECT_NE(UndoName(), "Text") << "one step";
  }
}

TEST_F(TextTableCreateToolTest, TextModifiersFireTheirCommands) {
  AddTool<CTextCreateTool>();
  styles_.fired.clear();
  EXPECT_EQ(Key(kToolModifierDown, 0x1), S_FALSE);
  EXPECT_EQ(Key(kToolModifierUp, 0x20), S_FALSE);
  EXPECT_EQ(styles_.fired, (std::vector<uint32_t>{33, 32}));
}

}  // namespace
}  // namespace kelvo::test
