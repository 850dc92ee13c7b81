// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor edits, over real files in a real folder: a PNG and an animated GIF that
// ImageMagick writes are taken as files, as the folder's items and as browser items; a text,
// a sound (which the suite plays itself) and a folder named like a photo are not. The shell's
// name-only test takes a photo that is not at hand. A data object is the editor's only when it
// offers the editor's own header block.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/drag_drop.h"
#include "kba/folder_api.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/ui/clipboard.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

class EditableFilesTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("editable_files");
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "32x24", "xc:#336699", (root_ / "photo.png").string()}).exit_code,
              0);
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-delay", "10", "-size", "16x16", "xc:red", "xc:blue",
                                              (root_ / "moving.gif").string()})
                  .exit_code,
              0);
    ASSERT_EQ(RunProgram("/usr/bin/sox", {"-n", "-r", "8000", (root_ / "tone.wav").string(), "synth", "0.1", "sine",
                                          "440"})
                  .exit_code,
              0);
    kelvo::test::WriteFileBytes(root_ / "notes.txt", "no picture");
    fs::create_directories(root_ / "album.jpg");
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    KdaFolderForceRescan(folder_);
    folder_->QueryInterface(IID_IKdaFolder, items_.PutVoid());
    ASSERT_TRUE(items_);
    items_->CheckForEvents();
  }
  void TearDown() override {
    items_.Reset();
    if (folder_ != nullptr) KdaFolderClose(folder_);
    fs::remove_all(root_);
    StartedMediaTest::TearDown();
  }
  std::wstring Path(const std::string& name) const { return kp::Utf8ToWide((root_ / name).string()); }
  KDAITEM Node(const std::string& name) const {
    kp::ComPtr<IKluPath> path;
    KDAITEM node = nullptr;
    EXPECT_EQ(KluCreateShellPathFromPath(Path(name).c_str(), path.Put()), S_OK);
    EXPECT_EQ(items_->FindItem(path.Get(), &node), S_OK) << name;
    return node;
  }

  fs::path root_;
  IUnknown* folder_ = nullptr;
  kp::ComPtr<IKdaFolder> items_;
};

TEST_F(EditableFilesTest, StillsAndGifsAreEditedWhereverTheyComeFrom) {
  const struct {
    const char* name;
    bool edited;
  } cases[] = {{"photo.png", true}, {"moving.gif", true}, {"notes.txt", false}, {"tone.wav", false},
               {"album.jpg", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CanEditFile(Path(c.name).c_str()), c.edited) << c.name;
    EXPECT_EQ(CKluEditorView::IsOpenableFile(Path(c.name).c_str()), c.edited) << c.name;
    const KDAITEM node = Node(c.name);
    EXPECT_EQ(CanEditFolderItem(folder_, node), c.edited) << c.name;
    EXPECT_EQ(CKluEditorView::IsOpenableFolderItem(folder_, node), c.edited) << c.name;
    kp::ComPtr<IKdaItem> item;
    ASSERT_EQ(items_->GetItem(node, item.Put(), 0), S_OK) << c.name;
    EXPECT_EQ(IsEditableDataItem(item.Get()), c.edited) << c.name;
  }
  EXPECT_FALSE(CanEditFile(nullptr));
  EXPECT_FALSE(CanEditFile(L""));
  EXPECT_FALSE(CanEditFolderItem(nullptr, nullptr));
  EXPECT_FALSE(IsEditableDataItem(nullptr));
}

// The shell asks by the name alone, as for a photo on an archived medium that is away: the
// editor's test on a file refuses what is not there.
TEST_F(EditableFilesTest, TheShellsTestGoesByTheNameAlone) {
  const struct {
    const char* name;
    bool loaded;
    bool edited;
  } cases[] = {{"photo.png", true, true}, {"away.jpg", true, false}, {"album.jpg", true, false},
               {"notes.txt", false, false}, {"tone.wav", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CKluEditor::CanLoad(Path(c.name).c_str()), c.loaded) << c.name;
    EXPECT_EQ(CanEditFile(Path(c.name).c_str()), c.edited) << c.name;
  }
}

TEST_F(EditableFilesTest, OnlyTheEditorsOwnBlocksMakeAnEditorDataObject) {
  const std::vector<uint8_t> block(40, 0);
  const UINT header = Kda::GetCF_KLU_EDITOR_HEADER();
  EXPECT_TRUE(IsEditorDataObject(kp::ui::MakeItemsDataObject({{header, {}, block}}).Get()));
  EXPECT_TRUE(IsEditorDataObject(kp::ui::MakeItemsDataObject({{CF_DIB, {}, block}, {header, {}, block}}).Get()));
  EXPECT_FALSE(IsEditorDataObject(kp::ui::MakeItemsDataObject({{CF_DIB, {}, block}}).Get()));
  EXPECT_FALSE(IsEditorDataObject(nullptr));
}

}  // namespace
