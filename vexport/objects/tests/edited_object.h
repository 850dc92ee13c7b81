// SPDX-License-Identifier: GPL-3.0-or-later
// What the objects' tests share: an object's stored bytes, and an object of a given class in a
// layer of a document, with the undo location of its edits, the records they leave, and an edit
// undone and redone through its data record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/undo.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/kw_object.h"

namespace vexport::test {

inline std::vector<uint8_t> SavedBytes(CObjBase* object) {
  MemStream s;
  SaveContext context{0};
  EXPECT_EQ(object->Save(s.stream, &context), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

template <typename Object>
struct EditedObject : ::testing::Test {
  CKWDoc* document = new CKWDoc;
  CStdServer* layer = srvCreate(0);
  Object* object = new Object;
  CNode* node = nullptr;
  CNode* page_node = nodeCreate(new CObjBase, 0);
  CNode* layer_node = nodeCreate(new CObjBase, 0);
  void SetUp() override {
    object->SetParent(document);
    node = srvAddToEnd(layer, nodeCreate(object, 0));
  }
  void TearDown() override {
    layer->Release();
    nodeRelease(page_node);
    nodeRelease(layer_node);
    document->Release();
  }
  UndoLocation Where() const { return {page_node, layer_node, node}; }
  // The last record of the undo list, taken out of it (the caller holds the reference).
  CUndoBase* TakeLastRecord() {
    CNode* last = document->UndoList()->OwnLast();
    if (last == nullptr) return nullptr;
    auto* record = static_cast<CUndoBase*>(last->Object());
    record->AddRef();
    srvDeleteNode(last);
    return record;
  }
  // Runs `edit` in a step; undoes it in a step and redoes it from the inverse, comparing the
  // stored bytes each time.
  void EditUndoRedo(const std::function<void(const UndoLocation*)>& edit, uint16_t kind) {
    EditUndoRedoOfType(edit, kTypeUndoData,
                       [kind](CUndoBase* undo) { EXPECT_EQ(static_cast<CUndoData*>(undo)->Kind(), kind); });
  }
  // The same for an edit whose last record is of `type`, which `check` looks at first.
  void EditUndoRedoOfType(const std::function<void(const UndoLocation*)>& edit, uint32_t type,
                          const std::function<void(CUndoBase*)>& check = {}) {
    const UndoLocation where = Where();
    const std::vector<uint8_t> before = SavedBytes(object);
    document->BeginUndoStep();
    edit(&where);
    document->EndUndoStep();
    const std::vector<uint8_t> after = SavedBytes(object);
    ASSERT_NE(after, before);
    CUndoBase* undo = TakeLastRecord();
    ASSERT_NE(undo, nullptr);
    ASSERT_EQ(undo->GetType(), type);
    if (check) check(undo);
    int32_t changed = 0;
    tagBOUNDRECT redraw;
    document->BeginUndoStep();
    undo->Apply(&redraw, &changed);
    document->EndUndoStep();
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(redraw.valid);
    EXPECT_EQ(SavedBytes(object), before);
    CUndoBase* redo = TakeLastRecord();
    ASSERT_NE(redo, nullptr);
    redo->Apply(nullptr, &changed);
    EXPECT_EQ(SavedBytes(object), after);
    undo->Release();
    redo->Release();
  }
};

}  // namespace vexport::test
