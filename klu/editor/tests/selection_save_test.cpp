// SPDX-License-Identifier: GPL-3.0-or-later
// The selection saved as a grey picture from the editor's command: the proposed name, the
// mask's pixels read back by ImageMagick, an all-white mask without a selection, and a name
// whose extension the format changes asked about again before an existing file is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tests/editor_view_fixture.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

class SelectionSaveTest : public editor_view_test::EditorViewFixture {
 protected:
  void SetUp() override {
    EditorViewFixture::SetUp();
    photo_ = OpenPlasma(3, "80x60");
  }

  // The selection: a 40 x 30 rectangle, a quarter of the photo.
  void SelectQuarter() {
    HIMAGE mask = view_->MakeBlankMask();
    ASSERT_NE(mask, 0u);
    for (int y = 0; y < 30; ++y) {
      BYTE* row = KIMGetBits(mask) + static_cast<ptrdiff_t>(59 - y) * KIMGetScanBytes(mask);
      std::fill(row, row + 40, BYTE{255});
    }
    CKluImageDocument::EditTransaction* edit = nullptr;
    ASSERT_EQ(view_->Document().BeginEdit(&edit, KluChange_Selection), S_OK);
    ASSERT_EQ(view_->Document().CombineSelectionWithMask(edit, 0, mask, POINT{0, 0}), S_OK);
    ASSERT_EQ(view_->Document().CommitEdit(&edit, L"Select"), S_OK);
    KIMDeleteImage(mask);
  }

  std::string Identify(const fs::path& file, const std::string& format) {
    const auto run = kelvo::test::RunProgram("/usr/bin/identify", {"-format", format, file.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
  }

  std::string photo_;
  std::wstring proposed_;
};

TEST_F(SelectionSaveTest, TheSelectionIsAGreyPictureUnderTheProposedName) {
  SelectQuarter();
  const fs::path chosen = folder_ / "mask.png";
  view_->SetSelectionSaveAnswers(
      [&](std::wstring& path) {
        proposed_ = path;
        path = kp::Utf8ToWide(chosen.string());
        return true;
      },
      [](const std::wstring&) { return false; });
  ASSERT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTION_SAVE), 1);
  EXPECT_TRUE(view_->SaveSelection());
  const fs::path photo(photo_);
  EXPECT_EQ(proposed_, kp::Utf8ToWide((photo.parent_path() / (photo.stem().string() + "_selection.png")).string()));
  EXPECT_EQ(Identify(chosen, "%[colorspace] %wx%h %[fx:mean]"), "Gray 80x60 0.25");

  // Without a selection the command is off, and the mask written is white all over.
  view_->Deselect();
  EXPECT_EQ(view_->QueryCommandState(IDM_EDITOR_SELECTION_SAVE), 0);
  const fs::path white = folder_ / "white.png";
  EXPECT_TRUE(view_->WriteSelectionFile(kp::Utf8ToWide(white.string()).c_str()));
  EXPECT_EQ(Identify(white, "%[fx:mean]"), "1");
}

TEST_F(SelectionSaveTest, ANameTheFormatRenamesIsAskedAboutAgainBeforeAFileIsReplaced) {
  SelectQuarter();
  // ".jpeg" is saved as ".jpg": the dialog asked about mask.jpeg, and mask.jpg exists.
  const fs::path existing = folder_ / "mask.jpg";
  { std::ofstream(existing) << "keep me"; }
  std::wstring asked;
  bool replace = false;
  view_->SetSelectionSaveAnswers(
      [&](std::wstring& path) {
        path = kp::Utf8ToWide((folder_ / "mask.jpeg").string());
        return true;
      },
      [&](const std::wstring& path) {
        asked = path;
        return replace;
      });
  EXPECT_FALSE(view_->SaveSelection());
  EXPECT_EQ(asked, kp::Utf8ToWide(existing.string()));
  EXPECT_EQ(fs::file_size(existing), 7u) << "a No keeps the file";
  EXPECT_FALSE(fs::exists(folder_ / "mask.jpeg"));

  replace = true;
  EXPECT_TRUE(view_->SaveSelection());
  EXPECT_EQ(Identify(existing, "%m %wx%h"), "JPEG 80x60");
}

}  // namespace
