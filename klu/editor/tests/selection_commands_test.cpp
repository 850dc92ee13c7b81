// SPDX-License-Identifier: GPL-3.0-or-later
// The view's selection commands as one undo step each (select all, invert, deselect), left to
// the geometry tools while one is current; the combine-mode commands reaching every selection
// tool; the rating and the colour label written into the picture, read back by exiftool from
// the saved file, and undone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "tests/support/test_support.h"

namespace {

using editor_view_test::StoredSelectionMask;
namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class SelectionCommandsTest : public editor_view_test::EditorViewFixture {
 protected:
  void Command(UINT id) {
    SendMessageW(view_->GetSafeHwnd(), WM_COMMAND, id, 0);
    null_host::PumpMessages();
  }
  // What exiftool reads from the picture saved as a JPEG.
  std::string SavedTag(const std::string& tag) {
    const fs::path file = folder_ / ("saved" + std::to_string(++saves_) + ".jpg");
    EXPECT_EQ(view_->Document().SaveToFile(kp::Utf8ToWide(file.string()).c_str(), 0), 1);
    const auto run = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, file.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out.substr(0, run.out.find('\n'));
  }
  int saves_ = 0;
};

TEST_F(SelectionCommandsTest, SelectAllInvertAndDeselectAreOneStepEach) {
  Open("xc:#336699", "300x200");
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  // A rectangle of the picture's own left half, drawn by the tool.
  const POINT from = Screen(350, 300), to = Screen(500, 500);
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  null_host::MoveMouse(to);
  null_host::MouseUp(to);
  const std::vector<uint8_t> half = StoredSelectionMask(view_->Document());
  ASSERT_EQ(half[0], 255);
  ASSERT_EQ(half[299], 0);
  struct Case {
    UINT command;
    std::wstring step;
    int left, right;  // the mask's first and last pixel of the top row after it
  };
  const Case cases[] = {
      {IDM_EDITOR_SELECTIONINVERT, L"Invert selection", 0, 255},
      {IDM_EDITOR_SELECTALL, L"Select all", 255, 255},
      {IDM_EDITOR_DESELECT, L"Deselect", 0, 0},
  };
  for (const Case& c : cases) {
    const int before = Steps();
    EXPECT_EQ(view_->QueryCommandState(c.command), 1) << c.command;
    Command(c.command);
    EXPECT_EQ(Steps(), before + 1) << c.command;
    EXPECT_EQ(NewestStep(), c.step);
    const std::vector<uint8_t> mask = StoredSelectionMask(view_->Document());
    if (c.command == IDM_EDITOR_SELECTIONINVERT) {
      for (size_t i = 0; i < mask.size(); ++i) ASSERT_EQ(mask[i], 255 - half[i]) << i;
    }
    EXPECT_EQ(mask.front(), c.left) << c.command;
    EXPECT_EQ(mask[299], c.right) << c.command;
  }
  // Without a selection, deselect and invert are disabled and change nothing.
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_DESELECT), 0);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTIONINVERT), 0);
  const int before = Steps();
  Command(IDM_EDITOR_SELECTIONINVERT);
  EXPECT_EQ(Steps(), before);

  // The crop tool owns select all and deselect while it is current.
  ASSERT_EQ(view_->SelectTool(3, kSelectNormal), 1);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTALL), 0);
  Command(IDM_EDITOR_SELECTALL);
  EXPECT_EQ(Steps(), before);
  EXPECT_FALSE(view_->HasSelection());
}

TEST_F(SelectionCommandsTest, DeleteMakesTheSelectedPixelsTransparent) {
  Open("xc:#336699", "300x200");
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  SetFocus(view_->GetSafeHwnd());
  null_host::PressKey(VK_DELETE);
  EXPECT_EQ(Steps(), 0) << "nothing without a selection";
  const POINT from = Screen(350 + 40, 300 + 30), to = Screen(350 + 140, 300 + 90);
  null_host::MoveMouse(from);
  null_host::MouseDown(from);
  null_host::MoveMouse(to);
  null_host::MouseUp(to);
  null_host::PressKey(VK_DELETE);
  EXPECT_EQ(NewestStep(), L"Make the selection transparent");
  const fs::path file = folder_ / "deleted.png";
  ASSERT_EQ(view_->Document().SaveToFile(kp::Utf8ToWide(file.string()).c_str(), 0), 1);
  const std::string alpha =
      kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-alpha", "extract", "-depth", "8", "gray:-"}).out;
  ASSERT_EQ(alpha.size(), 300u * 200u);
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) {
      const bool inside = x >= 40 && x < 140 && y >= 30 && y < 90;
      wrong += static_cast<uint8_t>(alpha[static_cast<size_t>(y) * 300 + x]) != (inside ? 0 : 255) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(SelectionCommandsTest, TheModeCommandsReachEverySelectionTool) {
  Open("xc:#336699", "300x200");
  const int tools[] = {12, 23, 10, 13, 20, 11};
  struct Case {
    UINT command;
    int mode;
  };
  const Case cases[] = {{IDM_EDITOR_SELECTION_ADD, 1},
                        {IDM_EDITOR_SELECTION_SUBTRACT, 2},
                        {IDM_EDITOR_SELECTION_INTERSECT, 3},
                        {IDM_EDITOR_SELECTION_NORMAL, 0}};
  ASSERT_EQ(view_->SelectTool(12, kSelectNormal), 1);
  for (const Case& c : cases) {
    Command(c.command);
    EXPECT_EQ(view_->QueryCommandCheck(c.command), 1) << c.command;
    for (const int id : tools) {
      EXPECT_EQ(dynamic_cast<CKluEditorTool_SelectionBase*>(view_->GetToolById(id))->Mode(), c.mode) << id;
    }
  }
  ASSERT_EQ(view_->SelectTool(1, kSelectNormal), 1);
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTION_ADD), 0) << "only with a selection tool";
}

TEST_F(SelectionCommandsTest, TheRatingAndTheLabelReachTheSavedFile) {
  Open("xc:#336699", "120x80");
  Command(IDM_GLOBAL_RATING_1 + 2);
  EXPECT_EQ(NewestStep(), L"Rating");
  EXPECT_EQ(view_->GetRating(), 3);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_RATING_1 + 2), 1);
  EXPECT_EQ(SavedTag("XMP:Rating"), "3");

  int count = 0;
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, nullptr));
  ASSERT_GE(count, 2);
  sLabelInfo table[kInfoMaxLabels] = {};
  int asked = kInfoMaxLabels;
  ASSERT_TRUE(KimInfoGetLabelInfo(&asked, table));
  Command(IDM_GLOBAL_LABEL_FIRST + 2);  // the table's second label
  EXPECT_EQ(NewestStep(), L"Colour label");
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_LABEL_FIRST + 2), 1);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_LABEL_FIRST), 0);
  EXPECT_EQ(SavedTag("XMP:Label"), kp::WideToUtf8(table[1].name));

  // A label past the table removes it; rating none writes 0 as a step of its own.
  const int before = Steps();
  Command(IDM_GLOBAL_LABEL_FIRST + 1 + kInfoMaxLabels);
  EXPECT_EQ(view_->QueryCommandCheck(IDM_GLOBAL_LABEL_FIRST), 1);
  Command(IDM_GLOBAL_RATING_NONE);
  EXPECT_EQ(Steps(), before + 2);
  EXPECT_EQ(view_->GetRating(), 0);
  EXPECT_EQ(SavedTag("XMP:Label"), "");

  // Undo brings the rating and the label back.
  ASSERT_EQ(view_->Document().UndoSteps(2), S_OK);
  EXPECT_EQ(view_->GetRating(), 3);
  EXPECT_EQ(SavedTag("XMP:Label"), kp::WideToUtf8(table[1].name));
}

}  // namespace
