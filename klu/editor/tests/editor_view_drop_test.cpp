// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the editor view on the headless host: the view's window is a registered
// drop target from its creation to its end; a drag that brings a picture among other files is
// taken as a copy and its drop opens the first picture (ImageMagick's PNG); a drag of files
// the editor does not open is refused and its drop leaves the document as it was.
#include "klu/editor/tests/editor_view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "klu/browser/drop/tests/drop_data.h"
#include "klu/editor/tests/drop_steps.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/ole.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using EditorViewDropTest = editor_view_test::EditorViewFixture;

// What a drag over the view's middle and its drop there do.
DropEffects DragAndDrop(CKluEditorView& view, IDataObject* data) {
  POINT middle{editor_view_test::kWidth / 2, editor_view_test::kHeight / 2};
  ClientToScreen(view.GetSafeHwnd(), &middle);
  return DragAndDropAt(view, data, middle);
}

TEST_F(EditorViewDropTest, TheViewsWindowIsADropTargetForItsLife) {
  const HWND view = view_->GetSafeHwnd();
  EXPECT_EQ(view_->RegisteredWindow(), view);
  EXPECT_EQ(RegisterDragDrop(view, view_.get()), DRAGDROP_E_ALREADYREGISTERED);
  view_->DestroyWindow();
  EXPECT_EQ(view_->RegisteredWindow(), nullptr);
  EXPECT_EQ(RevokeDragDrop(view), DRAGDROP_E_NOTREGISTERED);
}

TEST_F(EditorViewDropTest, TheFirstPictureOfADropOpensAndOtherFilesAreRefused) {
  const fs::path notes = folder_ / "notes.txt";
  std::ofstream(notes) << "no picture";
  const fs::path photo = folder_ / "dropped.png";
  const fs::path second = folder_ / "second.png";
  for (const auto& [path, size] : {std::pair{photo, "120x80"}, std::pair{second, "60x40"}}) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", size, "xc:#884422", path.string()}).exit_code, 0);
  }

  const auto [refusedOver, refusedDrop] = DragAndDrop(*view_, FileData({notes, folder_}).Get());
  EXPECT_EQ(refusedOver, DROPEFFECT_NONE);
  EXPECT_EQ(refusedDrop, DROPEFFECT_NONE);
  EXPECT_FALSE(view_->Document().IsOpen());

  const auto [over, dropped] = DragAndDrop(*view_, FileData({notes, photo, second}).Get());
  EXPECT_EQ(over, DROPEFFECT_COPY);
  EXPECT_EQ(dropped, DROPEFFECT_COPY);
  ASSERT_TRUE(view_->Document().IsOpen());
  EXPECT_EQ(view_->FilePath(), photo.wstring());
  EXPECT_EQ(view_->DocumentSize().cx, 120);
  EXPECT_EQ(view_->DocumentSize().cy, 80);
}

}  // namespace
