// SPDX-License-Identifier: GPL-3.0-or-later
// The tool manager's bitmap commands on a real page document: an effect of the bitmap core and
// the edits of the bitmap dialogs give the selected bitmap object a new image in one named undo
// step, which gives the old one back, also for a linked picture that holds no pixels of its file;
// a cancelled dialog and a selection of more than the bitmap change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/orv_undo.h"
#include "kba/style_create.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_records.h"
#include "kba/vector/tools/tests/std_tools_fixture.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

// Tool-panel items: the inversion among the effects, and the two bitmap dialogs.
constexpr uint32_t kInvertItem = 107, kEditItem = 129, kRetouchItem = 138;
constexpr POINT kFrame[4] = {{1000, 2000}, {9000, 2000}, {9000, 6000}, {1000, 6000}};

// The bitmap dialogs of the dialog-data set: they take the image handed in (item 58), answer
// the dialog item (57 or 64) with whether the user confirmed, and give the edited image (59).
class BitmapDialogs final : public TestControl {
 public:
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    if (item == 58) given = static_cast<HIMAGE>(value);
    if (item == 57 || item == 64) run.push_back(item);
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t item, intptr_t at) override {
    if (item == 57 || item == 64) {
      const int32_t answer = confirmed ? 1 : 0;
      std::memcpy(reinterpret_cast<void*>(at), &answer, sizeof answer);
      return S_OK;
    }
    if (item != 59) return S_FALSE;
    std::memcpy(reinterpret_cast<void*>(at), &edited, sizeof edited);
    return S_OK;
  }
  HIMAGE given = 0, edited = 0;
  bool confirmed = true;
  std::vector<uint32_t> run;
};

// A 4 by 4 picture whose first pixel has the blue, green and red values.
HIMAGE Picture(uint8_t b, uint8_t g, uint8_t r) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  BYTE* bits = KIMGetBits(image);
  bits[0] = b;
  bits[1] = g;
  bits[2] = r;
  return image;
}

class ToolManagerBitmap : public StdToolsTest {
 protected:
  void SetUp() override {
    StdToolsTest::SetUp();
    global_ = KvdGetGlobalUIManager(1);
    ASSERT_EQ(global_->RegisterGroup(&GUID_UIDialogData, 65, nullptr, 1, &dialog_group_), S_OK);
    for (uint32_t item : {57u, 58u, 59u, 64u}) global_->SetControl(dialog_group_, item, &dialogs_);
    const HIMAGE picture = Picture(10, 20, 30);
    ASSERT_EQ(styleCreateBitmap(&original_, document_, reinterpret_cast<void*>(picture)), S_OK);
    KIMDeleteImage(picture);
    bitmap_ = NewObject(CLSID_BitmapObj, document_);
    ASSERT_NE(bitmap_, nullptr);
    ObjectRecordBytes bytes(55, 8000, 4000, kFrame);
    const std::vector<uint8_t> record = bytes.Finish({{original_, kStyleKindBitmap}});
    ASSERT_EQ(bitmap_->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.data())), S_OK);
    bitmap_->AddRef();
    placed_ = Place(bitmap_);
    SelectOnly({placed_});
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    undo_ = static_cast<CUndoManager*>(undo);
  }
  void TearDown() override {
    if (undo_) undo_->Release();
    if (bitmap_) bitmap_->Release();
    if (dialogs_.edited) KIMDeleteImage(dialogs_.edited);
    if (global_) {
      global_->UnregisterGroup(dialog_group_);
      global_->Release();
    }
    StdToolsTest::TearDown();
  }

  uint32_t BitmapStyle() {
    uint32_t id = kNoStyle;
    bitmap_->GetStyle(kStyleKindBitmap, &id);
    return id;
  }
  // The first pixel of the object's image (blue, green, red), or empty without an image.
  std::vector<int> FirstPixel() {
    IOrvStyleManager* styles = nullptr;
    std::vector<int> pixel;
    if (document_->GetStyleManager(&styles) != S_OK) return pixel;
    IOrvBmpStyle* style = nullptr;
    if (styles->GetStyle(BitmapStyle(), reinterpret_cast<void**>(&style), IID_IOrvBmpStyle) == S_OK) {
      if (const auto image = static_cast<HIMAGE>(style->GetImage())) {
        const BYTE* bits = KIMGetBits(image);
        pixel = {bits[0], bits[1], bits[2]};
      }
      style->Release();
    }
    styles->Release();
    return pixel;
  }
  std::string UndoName() {
    const char* name = nullptr;
    return undo_->GetUndoName(&name) == S_OK && name ? name : "none";
  }

  IOrvUIManager* global_ = nullptr;
  uint32_t dialog_group_ = 0;
  BitmapDialogs dialogs_;
  uint32_t original_ = kNoStyle;
  IOrvObject* bitmap_ = nullptr;  // counted
  tagOBJECTDATA placed_{};
  CUndoManager* undo_ = nullptr;
};

TEST_F(ToolManagerBitmap, TheInversionGivesTheBitmapItsInvertedImageInOneUndoStep) {
  const size_t steps = undo_->StepCount();
  EXPECT_EQ(Command(Find("manager"), false, kInvertItem), S_OK);
  EXPECT_NE(BitmapStyle(), original_);
  EXPECT_EQ(FirstPixel(), (std::vector<int>{245, 235, 225}));
  EXPECT_EQ(undo_->StepCount(), steps + 1);
  EXPECT_EQ(UndoName(), "Bitmap Effect");
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(BitmapStyle(), original_);
  EXPECT_EQ(FirstPixel(), (std::vector<int>{10, 20, 30}));
}

TEST_F(ToolManagerBitmap, TheInversionOfALinkedPictureReadsItsFile) {
  const std::string photo = (MakeTempDir("linked") / "plain.png").string();
  const auto made = RunProgram("/usr/local/bin/convert", {"-size", "4x4", "xc:rgb(30,20,10)", "PNG24:" + photo});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  uint32_t linked = kNoStyle;
  ASSERT_EQ(styleCreateBitmapRef(&linked, document_, photo.c_str()), S_OK);
  ObjectRecordBytes bytes(55, 8000, 4000, kFrame);
  const std::vector<uint8_t> record = bytes.Finish({{linked, kStyleKindBitmap}});
  ASSERT_EQ(bitmap_->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.data())), S_OK);
  ASSERT_EQ(BitmapStyle(), linked);
  ASSERT_TRUE(FirstPixel().empty()) << "the linked style holds no pixels";
  EXPECT_EQ(Command(Find("manager"), false, kInvertItem), S_OK);
  EXPECT_NE(BitmapStyle(), linked);
  EXPECT_EQ(FirstPixel(), (std::vector<int>{245, 235, 225}));
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(BitmapStyle(), linked);
}

TEST_F(ToolManagerBitmap, TheDialogsEditedImageReplacesTheBitmapUnlessTheDialogIsCancelled) {
  struct Case {
    const char* name;
    uint32_t item;
    bool confirmed;
    uint32_t dialog;
    std::vector<int> pixel;
    const char* undo;
  };
  const Case cases[] = {
      {"the edit dialog", kEditItem, true, 57, {1, 2, 3}, "Edit Bitmap"},
      {"the retouch dialog", kRetouchItem, true, 64, {1, 2, 3}, "Retouch Bitmap"},
      {"a cancelled dialog", kEditItem, false, 57, {10, 20, 30}, "none"},
  };
  dialogs_.edited = Picture(1, 2, 3);
  for (const Case& c : cases) {
    // The undo of the case before leaves nothing selected.
    SelectOnly({placed_});
    undo_->Flush(0);
    dialogs_.confirmed = c.confirmed;
    dialogs_.run.clear();
    dialogs_.given = 0;
    EXPECT_EQ(Command(Find("manager"), false, c.item), S_OK) << c.name;
    EXPECT_EQ(dialogs_.run, std::vector<uint32_t>{c.dialog}) << c.name;
    EXPECT_NE(dialogs_.given, 0u) << c.name << ": the dialog got the bitmap's image";
    EXPECT_EQ(FirstPixel(), c.pixel) << c.name;
    EXPECT_EQ(UndoName(), c.undo) << c.name;
    if (c.confirmed) ASSERT_EQ(undo_->Undo(), S_OK) << c.name;
    EXPECT_EQ(BitmapStyle(), original_) << c.name;
  }
}

TEST_F(ToolManagerBitmap, WithMoreThanTheBitmapSelectedTheCommandsChangeNothing) {
  const tagOBJECTDATA box = AddRect({20000, 20000, 40000, 40000});
  SelectOnly({placed_, box});
  const size_t steps = undo_->StepCount();
  for (uint32_t item : {kInvertItem, kEditItem, kRetouchItem}) {
    EXPECT_EQ(Command(Find("manager"), false, item), S_OK) << item;
  }
  EXPECT_TRUE(dialogs_.run.empty());
  EXPECT_EQ(undo_->StepCount(), steps);
  EXPECT_EQ(BitmapStyle(), original_);
}

}  // namespace
}  // namespace kelvo::test
