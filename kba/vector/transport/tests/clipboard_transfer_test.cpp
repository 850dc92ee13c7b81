// SPDX-License-Identifier: GPL-3.0-or-later
// The selection put into data objects in the test plug-in's format and as a bitmap, and data
// objects pasted into a second document through the plug-in that reads them: the bitmap's
// sides for large selections, the size question's No, and data no filter takes.
#include <gtest/gtest.h>

#include "kba/engine_services.h"
#include "kba/orv_undo.h"
#include "kba/vector/transport/tests/plugin_fixture.h"
#include "kba/vector/transport/transport_core.h"
#include "kba/vector_clipboard.h"

namespace kelvo::test {
namespace {

// Only the plug-in formats, only the bitmap at a resolution.
tagKVDCLIPBOARDOPTIONS NativeOnly() { return {36, 1, {0, 0, 1, 0, 0, 96, 0}}; }
tagKVDCLIPBOARDOPTIONS BitmapOnly(uint32_t resolution) { return {36, 0, {0, 0, 1, 0, 1, resolution, 0}}; }

class ClipboardTransferTest : public PlugInTest {
 protected:
  // The rectangles of a ".kvt" text left where it puts them, all selected.
  void Place(const std::string& rectangles) {
    ASSERT_EQ(Import(File("in.kvt", "KVT1 100 1\n" + rectangles)), S_OK);
    ASSERT_EQ(selection_->SelectAll(1), S_OK);
  }
  static std::string Text(IDataObject* data) {
    tagORVIESOURCE source;
    source.kind = kEndpointDataObject;
    source.data_object = data;
    return ReadText(source);
  }
  static bool Holds(IDataObject* data, CLIPFORMAT format) {
    FORMATETC etc{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&etc) == S_OK;
  }
  // The width and height of the data object's bitmap, or 0 by 0.
  static SIZE DibSides(IDataObject* data) {
    FORMATETC etc{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&etc, &medium) != S_OK) return {0, 0};
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(medium.hGlobal));
    const SIZE sides{header->biWidth, header->biHeight};
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return sides;
  }
};

// The selection travels in the plug-in's format without a preview image, no bitmap by default,
// and a second document pastes it centred on its page as one undo step.
TEST_F(ClipboardTransferTest, ASelectionCopiedIsPastedIntoAnotherDocument) {
  Place("rect 0 0 1000 500\nrect 3000 500 4000 1000\n");
  IDataObject* data = nullptr;
  ASSERT_EQ(core_->CreateDataObject(&data, nullptr, 0), S_OK);
  EXPECT_EQ(Text(data), "KVT1 0 1\nrect 0 0 1000 500\nrect 3000 500 4000 1000\n");
  EXPECT_FALSE(Holds(data, CF_DIB)) << "no bitmap by default";
  ASSERT_FALSE(g_text_import.exported_types.empty());
  EXPECT_EQ(g_text_import.exported_types.front(), kRecordPageSetup) << "no preview image";

  IOrvDocument* second = MakeDocument();
  IOrvTransportCore* second_core = CoreOf(second);
  EXPECT_EQ(second_core->CanPaste(data, 0), S_OK);
  IOrvUndoManager* undo = nullptr;
  ASSERT_EQ(second->GetUndoManager(&undo), S_OK);
  auto* steps = dynamic_cast<CUndoManager*>(undo);
  const size_t before = steps->StepCount();
  ASSERT_EQ(second_core->PasteData(1, -1, data, 0, nullptr), S_OK);
  EXPECT_EQ(steps->StepCount(), before + 1) << "one undo step";
  undo->Release();
  RECT page{};
  second->GetPageRect(&page);
  const std::vector<Bytes> pasted = PackedObjects(second);
  ASSERT_EQ(pasted.size(), 2u);
  // The 4000 x 1000 box is centred on the page.
  EXPECT_EQ(static_cast<LONG>(WordAt(pasted[0], 44)), (page.left + page.right) / 2 - 2000);
  EXPECT_EQ(static_cast<LONG>(WordAt(pasted[0], 48)), (page.top + page.bottom) / 2 - 500);
  second_core->Release();
  second->Release();
  data->Release();
}

// Data that no filter reads is not pasted.
TEST_F(ClipboardTransferTest, DataNoFilterReadsCannotBePasted) {
  IDataObject* empty = nullptr;
  ASSERT_EQ(KvdCreateDataObject(&empty), S_OK);
  EXPECT_EQ(core_->CanPaste(empty, 0), S_FALSE);
  EXPECT_TRUE(FAILED(core_->PasteData(1, -1, empty, 0, nullptr)));
  EXPECT_TRUE(PackedObjects(document_).empty());
  empty->Release();
  const tagKVDCLIPBOARDOPTIONS wrong{35, 1, {}};
  IDataObject* data = nullptr;
  EXPECT_EQ(core_->CreateDataObject(&data, &wrong, 0), E_INVALIDARG);
  EXPECT_EQ(data, nullptr);
}

// The bitmap's sides follow the resolution, in 64 bits: a side past 65535 pixels scales the
// bitmap down in proportion, and a large bitmap is made only when the user says yes (a box
// without a desktop answers no).
TEST_F(ClipboardTransferTest, TheBitmapsSidesAndTheSizeQuestion) {
  struct Case {
    const char* name;
    const char* rectangle;
    uint32_t resolution;
    SIZE sides;  // 0 by 0: no bitmap
  };
  const Case cases[] = {
      {"an inch by half an inch at 96", "rect 0 0 25400 12700\n", 96, {97, 49}},
      {"1000 x 500 pixels are made without asking", "rect 0 0 100000 50000\n", 254, {1001, 501}},
      {"1000 x 501 pixels ask first", "rect 0 0 100000 50100\n", 254, {0, 0}},
      {"a side past 65535 is scaled down", "rect 0 0 10000000 1000\n", 2400, {65536, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selection_->DeselectAll();
    std::vector<tagOBJECTDATA> earlier = Objects(document_);
    if (!earlier.empty()) ASSERT_EQ(document_->DeleteObjects(earlier.data(), static_cast<uint32_t>(earlier.size())), S_OK);
    Place(c.rectangle);
    const tagKVDCLIPBOARDOPTIONS options = BitmapOnly(c.resolution);
    IDataObject* data = nullptr;
    ASSERT_EQ(core_->CreateDataObject(&data, &options, 0), S_OK);
    const SIZE sides = DibSides(data);
    EXPECT_EQ(sides.cx, c.sides.cx);
    EXPECT_EQ(sides.cy, c.sides.cy);
    EXPECT_EQ(Text(data), "") << "no plug-in format asked for";
    data->Release();
  }
  const RECT huge{0, 0, 2000000000, 1000};
  const SIZE scaled = KvdClipboardBitmapSides(huge, 2400);
  EXPECT_EQ(scaled.cx, 65535);
  EXPECT_EQ(scaled.cy, 0);
}

// A plug-in that fails to write its format leaves the bitmap its turn.
TEST_F(ClipboardTransferTest, AFailingPlugInDoesNotStopTheBitmap) {
  Place("rect 0 0 25400 12700\n");
  g_text_import.fail_finish = true;
  tagKVDCLIPBOARDOPTIONS options = BitmapOnly(96);
  options.from_dialog = 1;
  IDataObject* data = nullptr;
  ASSERT_EQ(core_->CreateDataObject(&data, &options, 0), S_OK);
  EXPECT_FALSE(Holds(data, TextFormat()));
  EXPECT_EQ(DibSides(data).cx, 97);
  data->Release();
}

}  // namespace
}  // namespace kelvo::test
