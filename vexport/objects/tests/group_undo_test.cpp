// SPDX-License-Identifier: GPL-3.0-or-later
// Objects taken out of the document through the objects face inside an open undo step, and
// released by their caller, while undo records still name their nodes: a blend's end, a blend's
// end lying right before its blend, a whole blend, a member of a group made in the step, the
// neighbour of an object deleted in the step before, an object placed in the step. The last
// step is undone, redone and undone again, the document saved at every stage and once more with
// both undo lists emptied; the surviving end of a blend is a plain object whenever its blend is
// gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/tests/document_bytes.h"
#include "vexport/model/tests/memory_storage.h"
#include "vexport/objects/blend_group.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"

namespace {

using namespace vexport;

// A document with the objects face and a page whose layer "A" holds the rectangles a, b and c.
struct Drawing {
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  IStorage* storage = test::MemoryStorage();
  IOrvaneObjects2* objects = nullptr;
  CKWDoc* document = nullptr;
  CNode* page = nullptr;
  CNode* layer = nullptr;
  std::map<CNode*, std::string> names;
  CNode* a = nullptr;
  CNode* b = nullptr;
  CNode* c = nullptr;
  CNode* blend = nullptr;

  Drawing() {
    owner->AddRef();
    EXPECT_EQ(owner->QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects)), S_OK);
    EXPECT_EQ(owner->Storage()->InitNew(storage), S_OK);
    document = owner->Storage()->GetDocument();
    document->AddPage(nullptr, 0);
    document->AddLayer("A", 1, 0, 1, 0, 1);
    page = document->AddPage(nullptr, 0);
    document->FindLayer(page, "A", &layer);
    a = Add("a", 10);
    b = Add("b", 130);
    c = Add("c", 60);
  }
  ~Drawing() {
    objects->Release();
    storage->Release();
    owner->Release();
  }
  static CKWObject* ObjectOf(CNode* node) { return static_cast<CKWObject*>(nodeGetObject(node)); }
  static CRectangle* Square(int left) {
    auto* shape = new CRectangle;
    const POINT corners[4] = {{left * 1000, 10000}, {left * 1000 + 20000, 10000}, {left * 1000 + 20000, 30000},
                              {left * 1000, 30000}};
    shape->SetCorners(corners, nullptr);
    return shape;
  }
  CNode* Add(const char* name, int left) {
    CNode* node = document->AddObject(page, layer, Square(left), nullptr, 0);
    names[node] = name;
    return node;
  }
  // The blend of a and b with its spine, right after `after` (null: at the top of the layer).
  void Blend(CNode* after) {
    auto* group = new CBlendGroup;
    CNode* node = document->AddObject(page, layer, group, after, after != nullptr ? 1 : 0);
    names[node] = "blend";
    blend = node;
    group->SetLocation(page, layer, node);
    for (CNode* end : {a, b}) {
      group->AddMember(end, layer);
      ObjectOf(end)->SetGroupLink(node, layer, page);
      ObjectOf(end)->SetBlendMember(1);
    }
    auto* spine = new CPLine;
    spine->AppendNode({20000, 20000}, kNodeEnd, kNodeLine);
    spine->AppendNode({140000, 20000}, kNodeLine, kNodeEnd);
    group->SetPath(spine);
  }
  std::vector<uint8_t> Bytes() { return test::DocumentBytes(document); }
  // Takes the object out through the face and releases it, as a caller of the face does.
  void RemoveAndFree(CNode* node) {
    tagORVPOSITION handle{layer, page, node, ObjectOf(node)};
    ASSERT_EQ(objects->RemoveObject(&handle), S_OK);
    ASSERT_EQ(handle.node, nullptr);
    ASSERT_EQ(objects->FreeObject(&handle), S_OK);
  }
  // The layer's objects in list order: a grouped one with its group in brackets (a group made
  // by the document is "group"), one carrying the blend-member flag marked '*'.
  std::string Layer() {
    std::string text;
    for (CNode* node = srvGetFirst(LayerOf(layer)->GetObjectList()); node != nullptr; node = nodeGetNext(node)) {
      CKWObject* object = ObjectOf(node);
      std::string name = names.count(node) != 0 ? names[node] : "group";
      CNode* group = nullptr;
      object->GetGroupLink(&group, nullptr, nullptr);
      if (group != nullptr) name += "(" + (names.count(group) != 0 ? names[group] : std::string("group")) + ")";
      if (object->IsBlendMember()) name += "*";
      text += (text.empty() ? "" : " ") + name;
    }
    return text;
  }
};

TEST(GroupUndoTest, ObjectsTakenOutThroughTheFaceInAnUndoStepLeaveItsRecordsSound) {
  const struct {
    const char* name;
    std::function<void(Drawing&)> before;  // what the layer holds before the step
    std::function<void(Drawing&)> step;
    const char* removed;  // the layer after the step, and after it is redone
    const char* undone;   // after it is undone, and undone again
  } cases[] = {
      {"a blend's end", [](Drawing& d) { d.Blend(nullptr); }, [](Drawing& d) { d.RemoveAndFree(d.a); }, "b c",
       "b(blend)* c blend"},
      {"a blend's end lying right before its blend, whose place goes with it", [](Drawing& d) { d.Blend(d.a); },
       [](Drawing& d) { d.RemoveAndFree(d.a); }, "b c", "b c"},
      {"a whole blend, which no undo brings back", [](Drawing& d) { d.Blend(nullptr); },
       [](Drawing& d) { d.RemoveAndFree(d.blend); }, "a b c", "a b c"},
      {"a member of a group made in the step", [](Drawing&) {},
       [](Drawing& d) {
         for (CNode* node : {d.a, d.b, d.c}) d.document->SelectObject(d.page, node, d.layer, 0, 0);
         ASSERT_EQ(d.document->GroupSelection(d.page, d.layer), 1);
         d.RemoveAndFree(d.a);
       },
       "b(group) c(group) group", "b c"},
      {"the object lying before one deleted in the step before, which that step's undo needs",
       [](Drawing& d) {
         d.document->SelectObject(d.page, d.b, d.layer, 0, 1);
         d.document->BeginUndoStep();
         d.document->DeleteSelection(d.page, 0, 0);
         d.document->EndUndoStep();
       },
       [](Drawing& d) { d.RemoveAndFree(d.a); }, "c", "c"},
      {"an object placed in the step", [](Drawing&) {},
       [](Drawing& d) {
         tagORVPOSITION placed{nullptr, nullptr, nullptr, Drawing::Square(100)};
         const tagORVPOSITION where{d.layer, d.page, nullptr, nullptr};
         ASSERT_EQ(d.objects->InsertObject(&placed, &where, nullptr), S_OK);
         d.RemoveAndFree(placed.node);
       },
       "a b c", "a b c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing d;
    c.before(d);
    d.document->BeginUndoStep();
    c.step(d);
    d.document->EndUndoStep();
    EXPECT_EQ(d.Layer(), c.removed);
    const std::vector<uint8_t> removed = d.Bytes();
    test::UndoLastStepForRedo(d.document);
    EXPECT_EQ(d.Layer(), c.undone) << "undone";
    const std::vector<uint8_t> undone = d.Bytes();
    test::RedoLastStep(d.document);
    EXPECT_EQ(d.Layer(), c.removed) << "redone";
    EXPECT_EQ(d.Bytes(), removed) << "redone";
    test::UndoLastStepForRedo(d.document);
    EXPECT_EQ(d.Layer(), c.undone) << "undone again";
    EXPECT_EQ(d.Bytes(), undone) << "undone again";
    d.document->ClearUndo();
    d.document->ClearRedo();
    d.Bytes();
  }
}

}  // namespace
