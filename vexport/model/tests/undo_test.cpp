// SPDX-License-Identifier: GPL-3.0-or-later
// The document's undo lists: steps that nest, the limit of twenty steps, where records go while
// nothing records or while redo records, and the records that put a node back into its list
// (removal, addition, stacking order) with the inverse each hands back; the artistic text's two
// helpers and the factory making records from their type codes.
#include "vexport/model/undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"

namespace {

using namespace vexport;

// A record that counts its live instances and carries a number to find it by.
struct Counted : CUndoBase {
  static inline int live = 0;
  explicit Counted(int id = 0) : id(id) { ++live; }
  ~Counted() override { --live; }
  int id;
};

// An object of a layer, whose parent is the document (as the document's objects have it).
struct Shape : CObjBase {
  static inline int live = 0;
  Shape(CKWDoc* document, int id) : id(id) {
    ++live;
    SetParent(document);
  }
  ~Shape() override { --live; }
  int id;
};

std::vector<int> RecordIds(CStdServer* list) {
  std::vector<int> ids;
  for (CNode* node = list->GetFirst(); node != nullptr; node = node->GetNext())
    ids.push_back(static_cast<Counted*>(node->Object())->id);
  return ids;
}

CUndoBase* RecordAt(CStdServer* list, uint32_t index) {
  CNode* node = list->GetFirst();
  for (uint32_t i = 0; i < index && node != nullptr; ++i) node = node->GetNext();
  return node != nullptr ? static_cast<CUndoBase*>(node->Object()) : nullptr;
}

struct UndoTest : ::testing::Test {
  CKWDoc* document = new CKWDoc;
  void TearDown() override {
    document->Release();
    EXPECT_EQ(Counted::live, 0) << "every record released with the lists";
  }
  // A closed step of `records` records numbered from `first`.
  void Step(int first, int records) {
    document->BeginUndoStep();
    for (int i = 0; i < records; ++i) document->AddUndoRecord(new Counted(first + i));
    document->EndUndoStep();
  }
};

TEST_F(UndoTest, TwentyStepsStayAndTheOldestGoesWhole) {
  for (int step = 0; step < 21; ++step) Step(step * 10, 2);
  EXPECT_EQ(document->UndoStepCount(), CKWDoc::kMaxUndoSteps);
  CStdServer* list = document->UndoList();
  ASSERT_EQ(srvGetCount(list), 40u) << "the two records of the first step are gone";
  EXPECT_EQ(RecordIds(list).front(), 10);
  for (uint32_t i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RecordAt(list, i)->StepBegin(), i % 2 == 0);
    EXPECT_EQ(RecordAt(list, i)->StepEnd(), i % 2 == 1);
  }
}

TEST_F(UndoTest, OnlyTheOutermostCloseEndsAStepAndEveryCloseMarksModified) {
  document->BeginUndoStep();
  document->BeginUndoStep();
  document->AddUndoRecord(new Counted(1));
  document->EndUndoStep();
  EXPECT_TRUE(document->IsModified());
  EXPECT_TRUE(document->IsRecordingUndo()) << "the inner close leaves the step open";
  EXPECT_EQ(document->UndoStepCount(), 0);
  document->AddUndoRecord(new Counted(2));
  document->EndUndoStep();
  EXPECT_FALSE(document->IsRecordingUndo());
  EXPECT_EQ(document->UndoStepCount(), 1);
  EXPECT_EQ(RecordIds(document->UndoList()), (std::vector<int>{1, 2}));
  EXPECT_TRUE(RecordAt(document->UndoList(), 1)->StepEnd());
  EXPECT_FALSE(RecordAt(document->UndoList(), 0)->StepEnd());

  // A close without an open step changes nothing, not even the modified mark.
  document->SetModified(0);
  document->EndUndoStep();
  EXPECT_FALSE(document->IsModified());
}

TEST_F(UndoTest, AStepWithoutRecordsIsNoStep) {
  Step(0, 1);
  Step(10, 0);
  EXPECT_EQ(document->UndoStepCount(), 1);
  EXPECT_TRUE(document->IsModified());
}

TEST_F(UndoTest, RecordsGoWhereTheDocumentRecords) {
  // Nothing records: the record is released and both lists stay as they are.
  Step(0, 1);
  document->AddUndoRecord(new Counted(5));
  EXPECT_EQ(Counted::live, 1);
  EXPECT_EQ(srvGetCount(document->RedoList()), 0u);

  // Recording for redo with no step open: the redo list takes it, the undo list stays.
  document->SetRecordToRedo(1);
  EXPECT_TRUE(document->IsRecordingUndo());
  document->AddUndoRecord(new Counted(6));
  document->AddUndoRecord(new Counted(7));
  document->SetRecordToRedo(0);
  EXPECT_EQ(RecordIds(document->RedoList()), (std::vector<int>{6, 7}));
  EXPECT_EQ(RecordIds(document->UndoList()), (std::vector<int>{0}));

  // A new undo record keeps the redo list only while redo is kept.
  document->SetKeepRedo(1);
  Step(20, 1);
  EXPECT_EQ(srvGetCount(document->RedoList()), 2u);
  document->SetKeepRedo(0);
  Step(30, 1);
  EXPECT_EQ(srvGetCount(document->RedoList()), 0u);
  EXPECT_EQ(RecordIds(document->UndoList()), (std::vector<int>{0, 20, 30}));
  EXPECT_EQ(Counted::live, 3);

  document->ClearUndo();
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u);
  EXPECT_EQ(document->UndoStepCount(), 0);
  EXPECT_EQ(Counted::live, 0);
}

// A layer of shapes 0..4 on a document, with the step that the test opens.
struct LayerTest : ::testing::Test {
  CKWDoc* document = new CKWDoc;
  CStdServer* layer = srvCreate(0);
  std::vector<CNode*> nodes;
  void SetUp() override {
    for (int i = 0; i < 5; ++i) nodes.push_back(srvAddToEnd(layer, nodeCreate(new Shape(document, i), 0)));
  }
  void TearDown() override {
    layer->Release();
    document->Release();
    EXPECT_EQ(Shape::live, 0) << "no node lost or released twice";
  }
  std::vector<int> Order() const {
    std::vector<int> ids;
    for (CNode* node = layer->GetFirst(); node != nullptr; node = node->GetNext())
      ids.push_back(static_cast<Shape*>(node->Object())->id);
    return ids;
  }
  // The last record of the undo list, taken out of it (the caller holds the reference).
  CUndoBase* TakeLastRecord() {
    CNode* node = document->UndoList()->OwnLast();
    if (node == nullptr) return nullptr;
    auto* record = static_cast<CUndoBase*>(node->Object());
    record->AddRef();
    srvDeleteNode(node);
    return record;
  }
  // Applies a record inside a step; answers the inverse it handed to the document.
  CUndoBase* ApplyRecording(CUndoBase* record, int32_t* changed) {
    document->BeginUndoStep();
    record->Apply(nullptr, changed);
    document->EndUndoStep();
    return TakeLastRecord();
  }
};

TEST_F(LayerTest, RemovalAndAdditionUndoEachOther) {
  // The removal of shape 2: the record owns the detached node.
  auto* removal = new CUndoDelete;
  removal->Init(nodes[2], nullptr, nullptr);
  removal->SetList(layer, nodes[1]);
  nodeDetach(nodes[2]);
  ASSERT_EQ(Order(), (std::vector<int>{0, 1, 3, 4}));

  int32_t changed = 0;
  CUndoBase* addition = ApplyRecording(removal, &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_NE(addition, nullptr);
  EXPECT_EQ(addition->GetType(), kTypeUndoAdd);
  EXPECT_EQ(addition->ObjectNode(), nodes[2]);

  // A spent record does nothing more.
  changed = 0;
  removal->Apply(nullptr, &changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  removal->Release();

  // The addition takes the node out again; its inverse owns it and puts it back in place.
  CUndoBase* removal_again = ApplyRecording(addition, &changed);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 3, 4}));
  ASSERT_NE(removal_again, nullptr);
  EXPECT_EQ(removal_again->GetType(), kTypeUndoDelete);
  addition->Release();
  CUndoBase* last = ApplyRecording(removal_again, &changed);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  removal_again->Release();
  last->Release();
}

TEST_F(LayerTest, RemovalAtTheFrontAndWithoutRecordingPutsTheNodeFirst) {
  auto* removal = new CUndoDelete;
  removal->Init(nodes[0], nullptr, nullptr);
  removal->SetList(layer, nullptr);
  nodeDetach(nodes[0]);
  int32_t changed = 0;
  removal->Apply(nullptr, &changed);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u) << "no inverse while nothing records";
  removal->Release();
}

TEST_F(LayerTest, ARemovalNeverAppliedReleasesTheNode) {
  auto* removal = new CUndoDelete;
  removal->Init(nodes[4], nullptr, nullptr);
  removal->SetList(layer, nodes[3]);
  nodeDetach(nodes[4]);
  ASSERT_EQ(Shape::live, 5);
  removal->Release();
  EXPECT_EQ(Shape::live, 4);
}

TEST_F(LayerTest, StackingMovesAndTheirInversesRestoreTheOrder) {
  struct Case {
    const char* what;
    int node;
    int reference;  // -1: none
    int32_t kind;
    std::vector<int> order;
  };
  const Case cases[] = {
      {"in front of a later node", 0, 3, kMoveZInFront, {1, 2, 0, 3, 4}},
      {"in front of the first", 4, 0, kMoveZInFront, {4, 0, 1, 2, 3}},
      {"after the last", 1, 4, kMoveZAfter, {0, 2, 3, 4, 1}},
      {"after an earlier node", 3, 0, kMoveZAfter, {0, 3, 1, 2, 4}},
      {"one place down", 2, -1, kMoveZDown, {0, 2, 1, 3, 4}},
      {"one place up", 2, -1, kMoveZUp, {0, 1, 3, 2, 4}},
      {"up from the last", 4, -1, kMoveZUp, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* move = new CUndoMoveZ;
    move->Init(nodes[c.node], nullptr, nullptr);
    move->Set(c.reference >= 0 ? nodes[c.reference] : nullptr, c.kind);
    int32_t changed = 0;
    CUndoBase* inverse = ApplyRecording(move, &changed);
    EXPECT_EQ(Order(), c.order);
    move->Release();
    if (c.order == std::vector<int>{0, 1, 2, 3, 4}) {
      EXPECT_EQ(changed, 0) << "a move that moves nothing";
      EXPECT_EQ(inverse, nullptr);
      continue;
    }
    EXPECT_EQ(changed, 1);
    ASSERT_NE(inverse, nullptr);
    int32_t back = 0;
    CUndoBase* again = ApplyRecording(inverse, &back);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
    inverse->Release();
    if (again != nullptr) again->Release();
  }
}

TEST_F(LayerTest, ArtisticTextHelpersRecordOnlyWhileTheDocumentRecords) {
  CNode* object = nodes[0];
  CNode* layer_node = nodes[1];
  CNode* page_node = nodes[2];
  ArtTextSaveUndoPlacement(document, object, layer_node, page_node, 45, 1, 0);
  ArtTextSaveUndoText(document, object, layer_node, page_node, "old");
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u);

  document->BeginUndoStep();
  ArtTextSaveUndoPlacement(document, object, nullptr, page_node, 45, 1, 0);
  ArtTextSaveUndoText(document, object, layer_node, nullptr, "old");
  ArtTextSaveUndoText(document, object, layer_node, page_node, nullptr);
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u) << "a missing pointer records nothing";

  ArtTextSaveUndoPlacement(document, object, layer_node, page_node, 45, 1, 0);
  char text[] = "old text";
  ArtTextSaveUndoText(document, object, layer_node, page_node, text);
  document->EndUndoStep();
  std::strcpy(text, "new text");

  ASSERT_EQ(srvGetCount(document->UndoList()), 2u);
  auto* placement = static_cast<CUndoParameters*>(RecordAt(document->UndoList(), 0));
  auto* words = static_cast<CUndoParameters*>(RecordAt(document->UndoList(), 1));
  EXPECT_EQ(placement->Kind(), kParamTextPlacement);
  EXPECT_EQ(placement->Value(0), 45);
  EXPECT_EQ(placement->Value(1), 1);
  EXPECT_EQ(placement->Value(2), 0);
  EXPECT_EQ(placement->ObjectNode(), object);
  EXPECT_EQ(placement->LayerNode(), layer_node);
  EXPECT_EQ(placement->PageNode(), page_node);
  EXPECT_EQ(words->Kind(), kParamText);
  EXPECT_STREQ(words->Text(), "old text") << "the record keeps its own copy";
}

TEST(UndoFactoryTest, RecordsAreMadeFromTheirTypeCodes) {
  for (uint32_t type : {kTypeUndoBase, kTypeUndoParameters, kTypeUndoDelete, kTypeUndoAdd, kTypeUndoMoveZ}) {
    SCOPED_TRACE(type);
    CObjBase* record = CreateObjectByType(nullptr, type);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), type);
    EXPECT_EQ(record->GetVersion(), 0u);
    record->Release();
  }
}

}  // namespace
