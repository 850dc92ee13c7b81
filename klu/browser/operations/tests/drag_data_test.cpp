// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's drag data on a real folder: the file formats always, the browser's own block
// only when every item is of one kind, read back field by field.
#include "klu/browser/operations/drag_data.h"

#include <gtest/gtest.h>

#include "kba/drag_drop.h"
#include "klu/browser/operations/tests/operations_fixture.h"
#include "platform/ui/clipboard.h"

namespace {

class DragDataTest : public OperationsTest {
 protected:
  kp::ComPtr<IDataObject> NewData() {
    kp::ComPtr<IDataObject> data;
    EXPECT_EQ(Kda::CreateDataObject(data.Put()), S_OK);
    return data;
  }
  static bool HoldsFiles(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data->QueryGetData(&format) == S_OK;
  }
};

TEST_F(DragDataTest, TheOwnBlockNamesItemsOfOneKindInViewOrder) {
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
    const std::vector<KDAITEM> expected = SelectedItemsInViewOrder(folder_);
    ASSERT_EQ(expected.size(), c.selection.size());
    kp::ComPtr<IDataObject> data = NewData();
    DWORD effects = 0;
    uint32_t marker = 0;
    ASSERT_TRUE(FillDataObject(folder_, data.Get(), &effects, c.withMarker ? &marker : nullptr));
    EXPECT_TRUE(HoldsFiles(data.Get()));
    EXPECT_NE(effects & DROPEFFECT_COPY, 0u);
    BrowserDragBlock block;
    ASSERT_EQ(ReadBrowserDragBlock(data.Get(), &block), c.kind != 0) << *c.selection.begin();
    if (!c.kind) continue;
    EXPECT_EQ(block.marker, marker);
    EXPECT_EQ(block.count, expected.size());
    EXPECT_EQ(block.kind, c.kind);
    EXPECT_EQ(block.reserved, 0u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(block.items[i], reinterpret_cast<uintptr_t>(expected[i]));
  }
  folder_.DeselectAll();
  EXPECT_FALSE(FillDataObject(folder_, NewData().Get(), nullptr, nullptr));
}

}  // namespace
