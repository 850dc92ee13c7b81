// SPDX-License-Identifier: GPL-3.0-or-later
// The table tool's cell texts on a real table: texts typed in place, the edit moved between
// cells by the keys the cell editor passes on, each finished edit one undo step; blocks of
// cells copied as text (TAB between cells, CR LF after rows) and with their styles, cut, and
// pasted from the held block or from the clipboard's text, whose rows may end in CR LF, CR or
// LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/vector/tools/tests/table_tool_fixture.h"

namespace kelvo::test {
namespace {

constexpr const wchar_t* kEmpty3x4 = L"|||/|||/|||";

class TableCellsTest : public TableToolTest {
 protected:
  void SelectBlock(uint32_t r0, uint32_t c0, uint32_t r1, uint32_t c1) {
    Click(CellMiddle(r0, c0));
    Hold({VK_SHIFT}, true);
    Click(CellMiddle(r1, c1));
    Hold({VK_SHIFT}, false);
  }
  void PasteAt(uint32_t r, uint32_t c, const std::wstring& text) {
    Click(CellMiddle(r, c));
    SetClipboardText(text);
    ASSERT_EQ(ViewCommand(41), S_OK);
  }
};

TEST_F(TableCellsTest, TypedTextsMoveBetweenCellsWithThePassedKeys) {
  Start(3, 4);
  Click(CellMiddle(0, 0));
  Mouse(kToolLeftDouble, CellMiddle(0, 0));
  Mouse(kToolLeftUp, CellMiddle(0, 0));
  ASSERT_TRUE(tool_->Editing());
  Type(L"ab");
  // Right at the end of the text is the cell editor's to pass on: the edit moves on, the first
  // cell keeps its text, and the old editor's going leaves the new edit's fields alone.
  Press(kToolKeyRight);
  EXPECT_TRUE(tool_->Editing());
  EXPECT_NE(tool_->EditedTextStyle(), -1);
  EXPECT_EQ(tool_->CurrentColumn(), 1);
  Type(L"c");
  Press(kToolKeyPageDown);
  EXPECT_EQ(tool_->CurrentRow(), 2);
  EXPECT_NE(tool_->EditedTextStyle(), -1);
  Type(L"d");
  Press(kToolKeyEscape);
  Settle();
  EXPECT_FALSE(tool_->Editing());
  EXPECT_EQ(tool_->CurrentRow(), 2);
  EXPECT_EQ(Texts(Stored()), L"ab|c||/|||/|d||");
  // One undo step per finished edit.
  EXPECT_EQ(Undo(), S_OK);
  EXPECT_EQ(Texts(Stored()), L"ab|c||/|||/|||");
  EXPECT_EQ(Undo(), S_OK);
  EXPECT_EQ(Undo(), S_OK);
  EXPECT_EQ(Texts(Stored()), kEmpty3x4);
}

// Changes the tool did not make that leave the table as the tool holds it.
enum class SameTable { kOwnRecordAgain, kNoObjectNamed };

class TableEditSurvivesTest : public TableCellsTest, public testing::WithParamInterface<SameTable> {
 protected:
  void ChangeFromOutside() {
    if (GetParam() == SameTable::kNoObjectNamed) {
      host_->OnEvent(nullptr, kEventObjectChanged, nullptr);
      return;
    }
    std::vector<uint8_t> record = Stored();
    ASSERT_EQ(table_->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data())), S_OK);
  }
};

// Such a change arriving while a cell is edited ends neither the edit nor the selection: the
// text typed after it is the cell's.
TEST_P(TableEditSurvivesTest, AChangeThatLeavesTheTableAsItWas) {
  Start(3, 4);
  Click(CellMiddle(1, 2));
  Mouse(kToolLeftDouble, CellMiddle(1, 2));
  Mouse(kToolLeftUp, CellMiddle(1, 2));
  ASSERT_TRUE(tool_->Editing());
  ChangeFromOutside();
  Settle();
  EXPECT_TRUE(tool_->Editing());
  Type(L"4");
  Press(kToolKeyEscape);
  Settle();
  EXPECT_EQ(Texts(Stored()), L"|||/||4|/|||");
  EXPECT_EQ(tool_->CurrentRow(), 1);
  EXPECT_EQ(tool_->CurrentColumn(), 2);
}

INSTANTIATE_TEST_SUITE_P(Changes, TableEditSurvivesTest,
                         testing::Values(SameTable::kOwnRecordAgain, SameTable::kNoObjectNamed),
                         [](const testing::TestParamInfo<SameTable>& info) {
                           return info.param == SameTable::kOwnRecordAgain ? "OwnRecordAgain" : "NoObjectNamed";
                         });

TEST_F(TableCellsTest, EnterF2AndCommandsWhileEditing) {
  Start(3, 4);
  Click(CellMiddle(1, 1));
  Press(kToolKeyF1 + 1);  // F2: edit with the caret at the start
  ASSERT_TRUE(tool_->Editing());
  Type(L"x");
  Hold({VK_CONTROL}, true);
  Press(kToolKeyReturn);  // Ctrl+Enter: the cell below
  Hold({VK_CONTROL}, false);
  EXPECT_EQ(tool_->CurrentRow(), 2);
  Type(L"y");
  // A document command first stores the text in a step of its own, then does its own.
  EXPECT_EQ(ToolCommand(84), S_OK);
  EXPECT_FALSE(tool_->Editing());
  std::vector<uint8_t> after = Stored();
  EXPECT_EQ(Texts(after), L"|||/|x||/|y||");
  EXPECT_EQ(TableCell(BlockOf(after), 2, 1).flags, 0x20u);
  EXPECT_EQ(Undo(), S_OK);
  EXPECT_EQ(TableCell(BlockOf(Stored()), 2, 1).flags, 0x10u);
  EXPECT_EQ(Texts(Stored()), L"|||/|x||/|y||");
}

TEST_F(TableCellsTest, EditingACellWithoutTextGivesItATextStyle) {
  Start(3, 4);
  Click(CellMiddle(0, 0));
  ASSERT_EQ(ViewCommand(40), S_OK);  // cut: the cell has no text style now
  ASSERT_EQ(TableCell(BlockOf(Stored()), 0, 0).text, kNoStyle);
  Press(kToolKeyF1 + 1);
  ASSERT_TRUE(tool_->Editing());
  Press(kToolKeyEscape);
  Settle();
  const uint32_t text = TableCell(BlockOf(Stored()), 0, 0).text;
  EXPECT_NE(text, kNoStyle);
  EXPECT_EQ(TextOf(text), L"");
  // The style lives on in the document: another edit of the cell finds it.
  Press(kToolKeyF1 + 1);
  Type(L"z");
  Press(kToolKeyEscape);
  EXPECT_EQ(Texts(Stored()), L"z|||/|||/|||");
}

TEST_F(TableCellsTest, TheDocumentsCallForPendingWorkWritesOnlyAChangedText) {
  Start(3, 4);
  Click(CellMiddle(0, 0));
  Press(kToolKeyF1 + 1);
  ASSERT_TRUE(tool_->Editing());
  Settle();
  // The document calls for its tools' pending work whenever it reads itself (the program's
  // paste check does at every idle moment): an edit with nothing new writes nothing back, so
  // the view does not draw the document again and no drawing calls for the next check.
  const int passes = styles_.passes;
  document_->RefreshTools();
  Settle();
  EXPECT_EQ(styles_.passes, passes);
  Type(L"q");
  document_->RefreshTools();
  Settle();
  EXPECT_GT(styles_.passes, passes);
  EXPECT_EQ(Texts(Stored()), L"q|||/|||/|||");
  EXPECT_TRUE(tool_->Editing());
}

TEST(TablePasteText, RowsEndAtCrLfCrOrLfAndTabsEndCells) {
  using Rows = std::vector<std::vector<std::wstring>>;
  const struct {
    const wchar_t* text;
    Rows rows;
  } cases[] = {
      {L"x\ty\r\nz", {{L"x", L"y"}, {L"z"}}},
      {L"x\ty\nz", {{L"x", L"y"}, {L"z"}}},
      {L"x\ty\rz", {{L"x", L"y"}, {L"z"}}},
      {L"a\t\tb\r\n", {{L"a", L"", L"b"}}},
      {L"a\n\nb", {{L"a"}, {L""}, {L"b"}}},
      {L"a\t", {{L"a"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(CTableShapeTool::SplitPastedText(c.text), c.rows) << c.text;
}

TEST_F(TableCellsTest, ClipboardTextFillsCellsFromTheCurrentOne) {
  Start(3, 4);
  for (const wchar_t* text : {L"x\ty\r\nz", L"x\ty\nz", L"x\ty\rz"}) {
    SCOPED_TRACE(text);
    PasteAt(0, 0, text);
    EXPECT_EQ(Texts(Stored()), L"x|y||/z|||/|||");
    EXPECT_EQ(Undo(), S_OK);
    EXPECT_EQ(Texts(Stored()), kEmpty3x4) << "one undo step";
  }
  // Cells beyond the last column are dropped, rows beyond the last row end the paste.
  PasteAt(1, 2, L"1\t2\t3\t4\n5\t\t6\n7\n8");
  EXPECT_EQ(Texts(Stored()), L"|||/||1|2/||5|");
}

TEST_F(TableCellsTest, CopiesGoOutAsTextAndKeepTheirStylesForPaste) {
  Start(3, 4);
  PasteAt(0, 0, L"a\tb\tc\r\nd\te\tf\r\n");
  SelectBlock(0, 0, 1, 2);
  ToolCommand(114);  // a fill for the block
  SelectBlock(0, 0, 1, 2);
  EXPECT_EQ(ViewCommand(39), S_OK);
  EXPECT_EQ(ClipboardBytes(), "a\tb\tc\r\nd\te\tf\r\n");
  EXPECT_EQ(tool_->CopiedText(), L"a\tb\tc\r\nd\te\tf\r\n");
  // Cut empties the texts and keeps fills and borders; pasted elsewhere the texts come back
  // with their fills.
  std::vector<uint8_t> before = Stored();
  SelectBlock(0, 0, 1, 2);
  EXPECT_EQ(ViewCommand(40), S_OK);
  std::vector<uint8_t> after = Stored();
  EXPECT_EQ(Texts(after), L"(none)|(none)|(none)|/(none)|(none)|(none)|/|||");
  for (uint32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(TableCell(BlockOf(after), 0, c).fill, fill_);
    EXPECT_EQ(TableCell(BlockOf(after), 1, c).right, TableCell(BlockOf(before), 1, c).right);
  }
  PasteAt(1, 1, L"ignored: the held cells come first");
  after = Stored();
  EXPECT_EQ(Texts(after), L"(none)|(none)|(none)|/(none)|a|b|c/|d|e|f");
  EXPECT_EQ(TableCell(BlockOf(after), 2, 3).fill, fill_);
  // Three held columns at the second-to-last column: two are pasted.
  PasteAt(0, 2, L"");
  EXPECT_EQ(Texts(Stored()), L"(none)|(none)|a|b/(none)|a|d|e/|d|e|f");
}

TEST_F(TableCellsTest, ThePasteCommandFollowsHeldCellsAndTheClipboard) {
  Start(3, 4);
  IDataObject* nothing = nullptr;
  ASSERT_EQ(KvdCreateDataObject(&nothing), S_OK);
  ASSERT_EQ(OleSetClipboard(nothing), S_OK);
  host_->OnEvent(nullptr, kEventClipboardChanged, nullptr);
  EXPECT_FALSE(ViewState(41) & kUIStateEnabled);
  SetClipboardText(L"t");
  host_->OnEvent(nullptr, kEventClipboardChanged, nullptr);
  EXPECT_TRUE(ViewState(41) & kUIStateEnabled);
  ViewCommand(39);
  ASSERT_EQ(OleSetClipboard(nothing), S_OK);
  host_->OnEvent(nullptr, kEventClipboardChanged, nullptr);
  EXPECT_TRUE(ViewState(41) & kUIStateEnabled) << "held cells paste without text";
  nothing->Release();
}

TEST_F(TableCellsTest, EmptyCellsBeyondTheFirstBufferAllReachTheClipboard) {
  Start(50, 50, {20, 20}, {380, 280});
  Hold({VK_SHIFT}, true);
  Press(kToolKeyEnd);
  Press(kToolKeyPageDown);
  Hold({VK_SHIFT}, false);
  ASSERT_EQ(ViewCommand(39), S_OK);
  std::string row(49, '\t');
  row += "\r\n";
  std::string expected;
  for (int r = 0; r < 50; ++r) expected += row;
  EXPECT_EQ(ClipboardBytes(), expected);
}

}  // namespace
}  // namespace kelvo::test
