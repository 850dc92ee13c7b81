// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's drag data on a real folder: the file formats always, the browser's own block
// only when every item is of one kind, read back field by field.
#include "klu/browser/operations/drag_data.h"

#include <gtest/gtest.h>

#include "kba/drag_drop.h"
#include "klu/browser/drop/own_drag_block.h"
#include "klu/browser/operations/tests/operations_fixture.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/window_host.h"
#include "platform/ui/message_log.h"
#include "platform/ui/tests/copy_drop_target.h"

namespace {

namespace null_host = kp::ui::null_host;

// A drop target that takes copies and keeps the dropped block and whether files came with it.
class RecordingTarget : public CopyDropTarget {
 public:
  // Stays empty when nothing was dropped or the data carries no block that can be read.
  std::optional<OwnDragBlock> block;
  bool hasFiles = false;

 protected:
  // The data is examined during the drop itself, and only the results are kept for the test to
  // check after the drag.
  void Dropped(IDataObject* data) override {
    block = ReadOwnDragBlock(data);
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    hasFiles = data->QueryGetData(&format) == S_OK;
  }
};

class DragDataTest : public OperationsTest {
 protected:
  kp::ComPtr<IDataObject> NewData() {
    kp::ComPtr<IDataObject> data;
    EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
    return data;
  }
  static bool HoldsFiles(IDataObject* data) {
    // QueryGetData only asks whether the format is offered, so no memory block is handed over that
    // would need releasing.
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&format) == S_OK;
  }
};

TEST_F(DragDataTest, TheOwnBlockNamesItemsOfOneKindInViewOrder) {
  // Each row gives a selection, whether a marker is asked for, and the kind expected in the block.
  // The last row shows that two files without a marker pointer still get no block.
  const struct {
    std::initializer_list<const char*> selection;
    bool withMarker;
    uint32_t kind;  // 0: no own block
  } cases[] = {
      {{"b.jpg", "a.jpg"}, true, KDA_KIND_FILE},
      {{"sub"}, true, KDA_KIND_FOLDER},
      {{"a.jpg", "sub"}, true, 0},   // files and folders together carry the file formats only
      {{"a.jpg", "b.jpg"}, false, 0},
  };
  for (const auto& c : cases) {
    Select(c.selection);
    // The expected order comes from the folder, not from the row: the first row names b.jpg before
    // a.jpg, yet the block must follow the view.
    const std::vector<KDAITEM> expected = folder_.GetItemArray(KDA_LIST_SELECTION_ORDERED);
    ASSERT_EQ(expected.size(), c.selection.size());
    kp::ComPtr<IDataObject> data = NewData();
    DWORD effects = 0;
    uint32_t marker = 0;
    // A null marker pointer asks for the file formats alone.
    ASSERT_TRUE(FillDataObject(folder_, data.Get(), &effects, c.withMarker ? &marker : nullptr));
    EXPECT_TRUE(HoldsFiles(data.Get()));
    EXPECT_NE(effects & DROPEFFECT_COPY, 0u);
    const std::optional<OwnDragBlock> block = ReadOwnDragBlock(data.Get());
    ASSERT_EQ(block.has_value(), c.kind != 0) << *c.selection.begin();
    // Without a block there are no fields to compare; reading them would dereference an empty
    // optional.
    if (!c.kind) continue;
    EXPECT_EQ(block->header.marker, marker);
    EXPECT_EQ(block->header.count, expected.size());
    EXPECT_EQ(block->header.kind, c.kind);
    EXPECT_EQ(block->header.reserved, 0u);
    // The block carries the item handles as integers, so they compare equal only within the
    // process and folder that made them.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(block->items[i], reinterpret_cast<uintptr_t>(expected[i]));
  }
  folder_.DeselectAll();
  EXPECT_FALSE(FillDataObject(folder_, NewData().Get(), nullptr, nullptr));
}

TEST_F(DragDataTest, ADraggedSelectionArrivesWithItsBlockAtTheDropTarget) {
  null_host::MessageLog log(L"DragDataTestWindow");
  // The top window spans x 0 to 400 and the target child covers x 200 to 400. The press at x 50 is
  // therefore outside the target, and the moves to 250 and 260 are over it.
  const HWND top = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 200,
                                   nullptr, nullptr, nullptr, nullptr);
  const HWND targetWindow = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 200, 0, 200,
                                            200, top, nullptr, nullptr, nullptr);
  // The target lives on the stack, so it is revoked below before it goes out of scope.
  RecordingTarget target;
  ASSERT_EQ(RegisterDragDrop(targetWindow, &target), S_OK);
  folder_.DeselectAll();
  EXPECT_FALSE(BeginDrag(top, folder_, context_, nullptr, nullptr)) << "nothing to drag";

  Select({"a.jpg", "c.png"});
  null_host::MouseDown({50, 50});
  // The move and the release are queued before BeginDrag because that call returns only when the
  // drag has ended; without the queued release it would keep waiting.
  null_host::WhenIdle([] { kp::ui::InjectMouseMove({250, 60}); });
  null_host::WhenIdle([] { kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, {260, 60}); });
  OwnDrag own;
  DWORD effect = 0;
  EXPECT_TRUE(BeginDrag(top, folder_, context_, &own, &effect));
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  ASSERT_TRUE(target.block);
  EXPECT_TRUE(target.hasFiles);
  // The marker in the dropped block equals the one handed to the caller, which is how a drop can
  // be matched to this window's own drag.
  EXPECT_EQ(target.block->header.marker, own.marker);
  EXPECT_EQ(own.data, nullptr) << "the drag is over";
  EXPECT_EQ(target.block->header.count, 2u);
  EXPECT_EQ(target.block->header.kind, static_cast<uint32_t>(KDA_KIND_FILE));
  RevokeDragDrop(targetWindow);
  DestroyWindow(top);
}

}  // namespace
