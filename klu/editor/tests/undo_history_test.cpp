// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history's own rules beside the model test: steps that share what they did not
// change, tool switches on a fresh page and later, the least steps kept, tools that block
// crossing, silent and empty commits, the saved-state marks and the step names.
#include <gtest/gtest.h>

#include "klu/editor/edit_step_names.h"
#include "klu/editor/tests/document_fixture.h"

namespace {

using Transaction = CKluImageDocument::EditTransaction;

class UndoHistoryTest : public DocumentTest {
 protected:
  void Open(int width = 40, int height = 30) {
    ASSERT_EQ(document.AttachImage(ImageFromRows(Pixels(static_cast<size_t>(width) * height * 3, 20), width, height, 24)),
              S_OK);
  }
  void Paint(uint8_t value, const wchar_t* title = L"Paint") {
    Transaction* edit = nullptr;
    ASSERT_EQ(BeginStep(document, &edit, KluChange_Image), S_OK);
    SIZE size{};
    document.GetSize(size);
    Pixels rows(static_cast<size_t>(size.cx) * size.cy * 3, value);
    STIEImageDataBufferEx buffer = RowsBuffer(rows.data(), size.cx, size.cy, TIEImageBufferType_BGR8, {0, 0});
    ASSERT_EQ(document.BackgroundImage_Update(edit, &buffer), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, title), S_OK);
  }
  void SelectAll() {
    Transaction* edit = nullptr;
    ASSERT_EQ(BeginStep(document, &edit, KluChange_Selection), S_OK);
    ASSERT_EQ(document.SelectAll(edit), S_OK);
    ASSERT_EQ(document.CommitEdit(&edit, L"Select"), S_OK);
  }
};

TEST_F(UndoHistoryTest, StepsShareThePartsTheyDidNotChange) {
  Open();
  SelectAll();
  const CKluUndoHistory& history = document.History();
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Step(1).image.image.Get(), history.Step(0).image.image.Get());
  EXPECT_EQ(history.Step(1).extendedData.Get(), history.Step(0).extendedData.Get());
  EXPECT_NE(history.Step(1).selection.Get(), history.Step(0).selection.Get());
  Paint(90);
  EXPECT_NE(history.Step(2).image.image.Get(), history.Step(1).image.image.Get());
  EXPECT_EQ(history.Step(2).selection.Get(), history.Step(1).selection.Get());
  // Undo puts back the very objects of the step: references move, pixels are not copied.
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  EXPECT_EQ(Background(document), Pixels(40 * 30 * 3, 20));
  ASSERT_EQ(document.RedoSteps(1), S_OK);
  EXPECT_EQ(Background(document), Pixels(40 * 30 * 3, 90));
}

TEST_F(UndoHistoryTest, EmptyAndSilentCommitsRecordNothing) {
  Open();
  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
  ASSERT_EQ(document.CommitEdit(&edit, L"Nothing"), S_OK);
  EXPECT_EQ(document.History().Count(), 1);
  EXPECT_FALSE(document.IsModified());
  const int notices = owner.notices;
  ASSERT_EQ(document.BeginEdit(&edit, kKluSilentEdit | KluChange_ExtendedData), S_OK);
  const HIMAGE data = DataWithResolution(300);
  ASSERT_EQ(document.CopyExtendedDataFrom(edit, data), S_OK);
  KIMDeleteImage(data);
  ASSERT_EQ(document.CommitEdit(&edit, L"Silent"), S_OK);
  EXPECT_EQ(document.History().Count(), 1);
  EXPECT_FALSE(document.IsModified());
  EXPECT_EQ(owner.notices, notices + 1);
  EXPECT_EQ(Resolution(document.ExtendedDataImage()), 300);
  EXPECT_EQ(edit, nullptr);
}

TEST_F(UndoHistoryTest, AToolSwitchSeparatesItsEditAndReplacesAFreshPage) {
  Open();
  owner.tool = 3;
  Paint(40, L"First");
  const CKluUndoHistory& history = document.History();
  // On the fresh page the initial step gave way to the separating step of the new tool.
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Step(0).kinds, KluChange_ToolState);
  EXPECT_EQ(history.Step(0).toolState.toolId, 3);
  EXPECT_EQ(history.Step(1).title, L"First");
  owner.tool = 5;
  owner.geometry = 77;
  Paint(60, L"Second");
  ASSERT_EQ(history.Count(), 4);
  EXPECT_EQ(history.Step(2).kinds, KluChange_ToolState);
  EXPECT_EQ(history.Step(2).toolState.toolId, 5);
  EXPECT_EQ(history.Step(3).toolState.geometry[0], 77);
  // Undoing both steps brings the first tool back with its pixels.
  ASSERT_EQ(document.UndoSteps(2), S_OK);
  EXPECT_EQ(owner.tool, 3);
  EXPECT_EQ(owner.geometry, 0);
  EXPECT_EQ(Background(document), Pixels(40 * 30 * 3, 40));
}

TEST_F(UndoHistoryTest, TrimmingKeepsTheLeastStepsWhateverTheLimit) {
  owner.options.undoMinSteps = 1;
  owner.options.undoMemoryLimitMB = 0;
  Open(300, 200);
  for (int i = 0; i < 8; ++i) Paint(static_cast<uint8_t>(30 + i));
  EXPECT_EQ(document.History().Count(), 2);
  EXPECT_EQ(document.History().Position(), 1);
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  EXPECT_EQ(Background(document), Pixels(300 * 200 * 3, 36));
  EXPECT_EQ(document.UndoSteps(1), E_FAIL);
}

TEST_F(UndoHistoryTest, HeldKindsAndUnavailableToolsStopTheCrossing) {
  Open();
  Paint(50);
  SelectAll();
  owner.geometry = 5;
  ASSERT_EQ(RecordToolStateStep(document, 0), S_OK);
  EXPECT_EQ(document.UndoReach(), 3);
  // A step that needs a tool the view cannot use now is not crossed.
  owner.unavailable = {1};
  EXPECT_EQ(document.UndoReach(), 0);
  EXPECT_EQ(document.UndoSteps(1), E_FAIL);
  owner.unavailable.clear();
  // While an edit holds the image, undo stops before the newest step that changed it.
  Transaction* held = nullptr;
  ASSERT_EQ(document.BeginEdit(&held, KluChange_Image), S_OK);
  EXPECT_EQ(document.UndoReach(), 2);
  int kinds = 0;
  EXPECT_EQ(document.History().CanUndoSteps(document.HeldKinds(), 3, &kinds), 0);
  EXPECT_EQ(document.History().CanUndoSteps(document.HeldKinds(), 2, &kinds), 1);
  EXPECT_EQ(kinds, KluChange_Selection | KluChange_ToolState);
  ASSERT_EQ(document.UndoSteps(2), S_OK);
  EXPECT_EQ(document.UndoSteps(1), E_FAIL);
  EXPECT_EQ(RecordToolStateStep(document, 0), S_OK);
  ASSERT_EQ(RollbackStep(document, &held), S_OK);
  Transaction* tool = nullptr;
  ASSERT_EQ(document.BeginEdit(&tool, KluChange_ToolState), S_OK);
  EXPECT_EQ(RecordToolStateStep(document, 0), E_ACCESSDENIED);
  ASSERT_EQ(document.AbortEdit(&tool), S_OK);
}

TEST_F(UndoHistoryTest, SavedStateMarksAndStepNames) {
  Open();
  Paint(50, L"A name longer than the sixty-four characters the undo and redo lists can show");
  SelectAll();
  document.MarkSaved();
  EXPECT_FALSE(document.IsModified());
  // Undoing the selection keeps the saved image; undoing the paint does not.
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  EXPECT_FALSE(document.IsModified());
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  EXPECT_TRUE(document.ImageModified());
  std::vector<std::wstring> names;
  EXPECT_EQ(document.History().ListRedoNames(0, names), 2);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].size(), kKluUndoTitleLength);
  EXPECT_EQ(names[1], L"Select");
  document.SetDocumentModified(false);
  EXPECT_FALSE(document.IsModified());
  ASSERT_EQ(document.RedoSteps(2), S_OK);
  EXPECT_TRUE(document.ImageModified());
}

// A canvas-size step cannot be undone while an edit holds the selection (the step changed the
// selection's kind too): nothing moves, and the step is undone once the edit ends.
TEST_F(UndoHistoryTest, ACanvasSizeStepWaitsForTheSelection) {
  Open(40, 30);
  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image | KluChange_Selection), S_OK);
  const HIMAGE wider = ImageFromRows(Pixels(50 * 30 * 3, 70), 50, 30, 24);
  ASSERT_EQ(document.ReplaceImage(edit, wider, false), S_OK);
  KIMDeleteImage(wider);
  ASSERT_EQ(document.CommitEdit(&edit, L"Canvas"), S_OK);
  EXPECT_EQ(owner.lastSizeChanged, 1);
  Transaction* selection = nullptr;
  ASSERT_EQ(document.BeginEdit(&selection, KluChange_Selection), S_OK);
  ASSERT_EQ(document.SelectAll(selection), S_OK);
  const int counter = document.History().ChangeCounter();
  EXPECT_EQ(document.UndoSteps(1), E_FAIL);
  EXPECT_EQ(document.History().ChangeCounter(), counter);
  EXPECT_EQ(document.History().Position(), 1);
  EXPECT_EQ(SelectionMask(document), Pixels(50 * 30, 255));
  ASSERT_EQ(document.AbortEdit(&selection), S_OK);
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  SIZE size{};
  ASSERT_EQ(document.GetSize(size), S_OK);
  EXPECT_EQ(size.cx, 40);
  EXPECT_EQ(Background(document), Pixels(40 * 30 * 3, 20));
}

// A filter's result: shown as the temporary layer it leaves the background alone (an abort takes
// it away); applied it becomes one step that undo takes back; a result of another size replaces
// the image, which needs the selection kind too.
TEST_F(UndoHistoryTest, AppliesAFilterResultAsOneStep) {
  Open(40, 30);
  std::mt19937 random(5);
  const Pixels result = RandomRows(random, 40 * 30 * 3);
  const HIMAGE image = ImageFromRows(result, 40, 30, 24);
  Transaction* preview = nullptr;
  ASSERT_EQ(document.BeginEdit(&preview, KluChange_TemporaryLayer), S_OK);
  ASSERT_EQ(document.ShowImageAsFilterResult(preview, image, 1.0f, static_cast<ETIEImageBlendMode>(0)), S_OK);
  EXPECT_EQ(document.TemporaryLayerExists(), S_OK);
  Pixels blended(40 * 30 * 3);
  STIEImageDataBufferEx buffer = RowsBuffer(blended.data(), 40, 30, TIEImageBufferType_BGR8, {0, 0});
  ASSERT_EQ(document.CopyBlendedTo(&buffer, 0), S_OK);
  EXPECT_EQ(blended, result);
  EXPECT_EQ(Background(document), Pixels(40 * 30 * 3, 20));
  ASSERT_EQ(document.AbortEdit(&preview), S_OK);
  EXPECT_EQ(document.TemporaryLayerExists(), S_FALSE);

  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
  EXPECT_EQ(document.ApplyImage(edit, image, false), E_ACCESSDENIED);
  ASSERT_EQ(document.AbortEdit(&edit), S_OK);
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image | KluChange_TemporaryLayer), S_OK);
  ASSERT_EQ(document.ApplyImage(edit, image, false), S_OK);
  ASSERT_EQ(document.CommitEdit(&edit, L"Filter"), S_OK);
  EXPECT_EQ(Background(document), result);
  EXPECT_EQ(document.History().Count(), 2);
  EXPECT_EQ(document.TemporaryLayerExists(), S_FALSE);
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  EXPECT_EQ(Background(document), Pixels(40 * 30 * 3, 20));
  KIMDeleteImage(image);

  const HIMAGE smaller = ImageFromRows(Pixels(20 * 10 * 3, 99), 20, 10, 24);
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image | KluChange_TemporaryLayer), S_OK);
  EXPECT_EQ(document.ApplyImage(edit, smaller, false), E_ACCESSDENIED);
  ASSERT_EQ(document.AbortEdit(&edit), S_OK);
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image | KluChange_Selection), S_OK);
  ASSERT_EQ(document.ApplyImage(edit, smaller, false), S_OK);
  ASSERT_EQ(document.CommitEdit(&edit, L"Smaller"), S_OK);
  EXPECT_EQ(Background(document), Pixels(20 * 10 * 3, 99));
  EXPECT_EQ(owner.lastSizeChanged, 1);
  KIMDeleteImage(smaller);
}

// Releasing a range clamps and orders its ends, gives back the parts of the steps in it and
// keeps the records listed; a step without an image, metadata or selection is refused.
TEST_F(UndoHistoryTest, ReleasesAClampedRangeOfSteps) {
  Open();
  SKluUndoStep parts;
  ASSERT_EQ(document.QueryBackgroundCopy(parts.image), S_OK);
  ASSERT_EQ(document.QuerySelectionCopy(parts.selection, parts.selectionOffset), S_OK);
  parts.extendedData = CKluSharedImage::Share(document.ExtendedDataImage());
  CKluUndoHistory history(&owner);
  EXPECT_EQ(history.AppendStep(SKluUndoStep()), E_INVALIDARG);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(history.AppendStep(parts), S_OK);
  history.ReleaseSteps(5, 2);
  ASSERT_EQ(history.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<bool>(history.Step(i).image.image), i < 2) << i;
  EXPECT_EQ(static_cast<bool>(history.Step(3).extendedData), false);
}

}  // namespace
