// SPDX-License-Identifier: GPL-3.0-or-later
// The document's selection on a page of rectangles and ellipses in two layers: the status bar's
// description of what is selected; clicks that select, add, take out and end the selection, a
// grouped object selecting its group; rectangles that hold an object edge to edge; all,
// inverted and none on the visible unlocked layers only; the object hit from the top; the
// bounds of chosen objects; moves, turns and deletions of the selection undone to the same
// document bytes; blends and compound paths grouped with other objects and ungrouped; a
// blend's ends selected alone or with the blend, and deleted with their blend, undone to the
// same bytes and a whole blend again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/progress.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/tests/document_bytes.h"
#include "vexport/model/tests/progress_sink.h"
#include "vexport/model/undo.h"
#include "vexport/objects/blend_group.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/obj_group.h"
#include "vexport/objects/path_group.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/plugins/module_controls.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// Stands in as the module's status control from construction to destruction, so one lives at a
// time in a test. Texts are kept in the order they arrive.
struct StatusSink final : IOrvaneStatusCtrl {
  std::vector<std::string> texts;
  StatusSink() { SetModuleStatusCtrl(this); }
  ~StatusSink() { SetModuleStatusCtrl(nullptr); }
  // The pointer is handed out without counting: the sink belongs to its scope, and AddRef and
  // Release return fixed numbers and do not delete it.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IOrvaneStatusCtrl || iid == IID_IUnknown ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT Reserved(intptr_t) override { return S_OK; }
  HRESULT SetPaneText(int32_t pane, const char* text) override {
    // Only pane 5 receives the description of the selection; texts for other panes are dropped so
    // that Last gives the newest description.
    if (pane == 5) texts.emplace_back(text);
    return S_OK;
  }
  std::string Last() const { return texts.empty() ? std::string() : texts.back(); }
};

// A document with layers "A" and "B" (and a locked "L") on one page, under a mapper of 1000
// document units a pixel; its shapes are added by the tests.
struct Page {
  // Declared first, so the sink is registered before the document is made and is still there while
  // ~Page releases the document.
  StatusSink status;
  // A new owner starts without a reference; the constructor's AddRef gives it the one that ~Page
  // releases.
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  CKWDoc* document = new CKWDoc;
  CNode* page = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Page() {
    owner->AddRef();
    document->SetOwner(owner);
    document->AddPage(nullptr, 0);
    document->AddLayer("A", 1, 0, 1, 0, 1);
    document->AddLayer("B", 1, 0, 1, 0, 1);
    // The second number locks the layer; it is the only one that differs from "A" and "B".
    document->AddLayer("L", 1, 1, 1, 0, 1);
    // Added after the layers, as a page takes over those that exist. The tests work on this page,
    // not on the first one.
    page = document->AddPage(nullptr, 0);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, 400, 300};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    // 400000 by 300000 document units over a client area of 400 by 300 pixels make the 1000 units
    // a pixel that At and Add multiply by.
    RECT view{0, 0, 400000, 300000};
    mapper->SetView(&view);
  }
  ~Page() {
    // The document was given the owner, so it is released first, while the owner still lives.
    mapper->Release();
    document->Release();
    owner->Release();
  }
  CNode* Layer(const char* name) {
    CNode* layer = nullptr;
    document->FindLayer(page, name, &layer);
    return layer;
  }
  // A red rectangle (or ellipse) over the box in pixels, at the top of the layer.
  template <typename Shape = CRectangle>
  CNode* Add(const char* layer, RECT box) {
    // The corners run from top left by way of top right, and a box of {10, 10, 50, 50} covers
    // 10000 to 50000 both ways. The solid fill matters to the tests that click inside a shape: a
    // hit there is reported as inside the filled outline.
    auto* shape = new Shape;
    const POINT corners[4] = {{box.left * 1000, box.top * 1000},
                              {box.right * 1000, box.top * 1000},
                              {box.right * 1000, box.bottom * 1000},
                              {box.left * 1000, box.bottom * 1000}};
    shape->SetCorners(corners, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(RGB(255, 0, 0));
    fill.SetColor(&red);
    shape->SetFillStyle(&fill, nullptr);
    return document->AddObject(page, Layer(layer), shape, nullptr, 0);
  }
  // Reads the flag on the node itself. The selection list and the count are kept beside it, so
  // tests compare them separately.
  bool Selected(CNode* node) const { return (nodeGetUserFlags(node) & kNodeSelected) != 0; }
  std::vector<uint8_t> Bytes() { return test::DocumentBytes(document); }
  void UndoLastStep() { test::UndoLastStep(document); }
  POINT At(int x, int y) const { return {x * 1000, y * 1000}; }
};

TEST(DocumentSelectionTest, TheStatusBarDescribesWhatIsSelected) {
  Page p;
  CNode* a1 = p.Add("A", {10, 10, 50, 50});
  CNode* a2 = p.Add("A", {60, 10, 100, 50});
  CNode* a3 = p.Add("A", {110, 10, 150, 50});
  CNode* b1 = p.Add<CCircle>("B", {10, 60, 50, 100});
  const struct {
    std::vector<std::pair<CNode*, const char*>> chosen;
    const char* text;
  } cases[] = {
      {{{a1, "A"}, {a2, "A"}, {a3, "A"}}, "3\xC3\x97 IDS_OBJ_RECTANGLE IDS_OBJ_ON_LAYER A"},
      {{{a2, "A"}}, "IDS_OBJ_RECTANGLE IDS_OBJ_ON_LAYER A"},
      {{{b1, "B"}}, "IDS_OBJ_CIRCLE IDS_OBJ_ON_LAYER B"},
      {{{a1, "A"}, {b1, "B"}}, "2\xC3\x97 IDS_OBJ_COMMON IDS_OBJ_ON_MULTI_LAY"},
      {{}, "---"},
  };
  // A single object is named without a count, several of one kind get the count and the
  // multiplication sign, and mixed kinds share a common word. The layer is named only when they
  // all lie on it. The texts are the string resources' ids as they stand.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts from nothing selected. For the last case, which selects nothing, this call
    // is also what writes the dashes.
    p.document->DeselectAll(0);
    for (const auto& [node, layer] : c.chosen) p.document->SelectObject(p.page, node, p.Layer(layer), 0, 0);
    EXPECT_EQ(p.status.Last(), c.text);
    EXPECT_EQ(p.document->GetSelectionCount(p.page), c.chosen.size());
  }

  // Two rectangles grouped: a click on either selects the group with both.
  auto* group = new CObjGroup;
  // The group must have a node in the layer before SetLocation and the members' links can refer to
  // it.
  CNode* group_node = p.document->AddObject(p.page, p.Layer("A"), group, nullptr, 0);
  group->SetLocation(p.page, p.Layer("A"), group_node);
  for (CNode* member : {a1, a2}) {
    group->AddMember(member, p.Layer("A"));
    static_cast<CKWObject*>(nodeGetObject(member))->SetGroupLink(group_node, nullptr, nullptr);
  }
  // (20, 20) lies inside a1 only. Three nodes become selected, but the text counts the group as
  // one and gives its members in brackets.
  p.document->SelectAt(p.At(20, 20), p.page, p.mapper, 0, 0);
  EXPECT_EQ(p.status.Last(), "1\xC3\x97 IDS_OBJ_GROUP (2)");
  EXPECT_TRUE(p.Selected(group_node) && p.Selected(a1) && p.Selected(a2));
  EXPECT_FALSE(p.Selected(a3));
}

TEST(DocumentSelectionTest, ClicksSelectAddTakeOutAndEndTheSelection) {
  Page p;
  CNode* left = p.Add("A", {10, 10, 50, 50});
  CNode* right = p.Add("B", {60, 10, 100, 50});
  p.document->SelectAt(p.At(20, 20), p.page, p.mapper, 0, 0);
  EXPECT_TRUE(p.Selected(left));
  // With the add argument set, a click toggles: the same call at the same point selects the object
  // the first time and takes it out the second time.
  p.document->SelectAt(p.At(70, 20), p.page, p.mapper, 1, 0);
  EXPECT_TRUE(p.Selected(left) && p.Selected(right)) << "added";
  EXPECT_STREQ(p.document->Selection().layer, "") << "on two layers";
  p.document->SelectAt(p.At(70, 20), p.page, p.mapper, 1, 0);
  EXPECT_TRUE(p.Selected(left) && !p.Selected(right)) << "taken out";
  // The layer name returns as soon as what is left lies on one layer again.
  EXPECT_STREQ(p.document->Selection().layer, "A");
  p.document->SelectAt(p.At(200, 200), p.page, p.mapper, 0, 0);
  EXPECT_TRUE(p.Selected(left)) << "a click on nothing keeps the selection";
  // The last argument keeps an object that is already selected. Without it, the same click below
  // ends the selection, which also forgets its page.
  p.document->SelectAt(p.At(20, 20), p.page, p.mapper, 0, 1);
  EXPECT_TRUE(p.Selected(left)) << "kept";
  p.document->SelectAt(p.At(20, 20), p.page, p.mapper, 0, 0);
  EXPECT_FALSE(p.Selected(left)) << "a click on the selected object without adding ends the selection";
  EXPECT_EQ(p.document->GetSelectionCount(p.page), 0u);
  EXPECT_EQ(p.document->GetSelectionPage(), nullptr);
}

TEST(DocumentSelectionTest, ARectangleSelectsWhatItHoldsEdgeToEdge) {
  Page p;
  CNode* shape = p.Add("A", {10, 10, 50, 50});
  tagBOUNDRECT bounds;
  // The object's own bounding rectangle is used instead of its corners, so the test holds whatever
  // room the bounds leave around the shape. Moving the left edge in by a single unit is enough to
  // leave the object out: holding is inclusive at the edges and exact.
  static_cast<CKWObject*>(nodeGetObject(shape))->GetBoundingRect(&bounds);
  const RECT touching{bounds.left, bounds.top, bounds.right, bounds.bottom};
  p.document->SelectInRect(RECT{touching.left + 1, touching.top, touching.right, touching.bottom}, p.page, 0);
  EXPECT_FALSE(p.Selected(shape)) << "cut";
  p.document->SelectInRect(touching, p.page, 0);
  EXPECT_TRUE(p.Selected(shape)) << "edge to edge";
}

TEST(DocumentSelectionTest, AllInvertedAndNoneTakeOnlyVisibleUnlockedLayers) {
  Page p;
  CNode* a = p.Add("A", {10, 10, 50, 50});
  CNode* b = p.Add("B", {60, 10, 100, 50});
  CNode* locked = p.Add("L", {110, 10, 150, 50});
  p.document->SelectAll(p.page, 0);
  EXPECT_TRUE(p.Selected(a) && p.Selected(b));
  EXPECT_FALSE(p.Selected(locked));
  EXPECT_EQ(p.document->GetSelectionCount(p.page), 2u);
  // With b taken out, only a is selected; inverting swaps the two. The locked object stays out
  // both times, although it was unselected before the inversion.
  p.document->DeselectObject(p.page, b, 1);
  p.document->InvertSelection(p.page, 0);
  EXPECT_TRUE(!p.Selected(a) && p.Selected(b) && !p.Selected(locked));
  EXPECT_EQ(srvGetCount(p.document->GetSelectionList()), 1u);
  // The second list holds the layers of the selection, so one object leaves one layer in it.
  EXPECT_EQ(srvGetCount(p.document->GetSelectionLayers()), 1u);
  p.document->DeselectAll(0);
  EXPECT_FALSE(p.Selected(b));
  EXPECT_EQ(srvGetCount(p.document->GetSelectionList()), 0u);
  EXPECT_EQ(p.status.Last(), "---");
}

TEST(DocumentSelectionTest, TheTopmostObjectIsHitAndBoundsUniteTheChosenOnes) {
  Page p;
  CNode* under = p.Add("A", {10, 10, 80, 80});
  CNode* over = p.Add("A", {40, 40, 120, 120});
  CNode* above = p.Add("B", {100, 100, 140, 140});
  p.Add("L", {40, 40, 60, 60});
  CNode* layer = nullptr;
  int32_t code = -1;
  // Three shapes cover (50, 50): under, over and the one on the locked layer, which lies highest
  // but is passed by. Of the two on "A", the later one is on top and wins.
  EXPECT_EQ(p.document->HitTest(p.At(50, 50), p.page, p.mapper, 0, &layer, &code), over);
  EXPECT_EQ(layer, p.Layer("A"));
  EXPECT_EQ(code, 1) << "inside the filled outline";
  EXPECT_EQ(p.document->HitTest(p.At(110, 110), p.page, p.mapper, 0, &layer, &code), above) << "the upper layer";
  EXPECT_EQ(p.document->HitTest(p.At(20, 20), p.page, p.mapper, 0, &layer, &code), under);
  // A miss still writes the code, so 0 here does not come from the earlier hits, which gave 1.
  EXPECT_EQ(p.document->HitTest(p.At(200, 200), p.page, p.mapper, 0, &layer, &code), nullptr);
  EXPECT_EQ(code, 0);

  tagBOUNDRECT all, selected, unlocked;
  // Flag 1 alone takes the objects of the page, 2 narrows them to the selected ones and 4 to those
  // on unlocked layers. The result is 0 when no object qualifies.
  EXPECT_EQ(p.document->GetObjectsBounds(p.page, 1, &all), 1);
  EXPECT_EQ(p.document->GetObjectsBounds(p.page, 1 | 2, &selected), 0) << "nothing selected";
  p.document->SelectObject(p.page, under, p.Layer("A"), 0, 0);
  EXPECT_EQ(p.document->GetObjectsBounds(p.page, 1 | 2, &selected), 1);
  EXPECT_EQ(p.document->GetObjectsBounds(p.page, 1 | 4, &unlocked), 1);
  EXPECT_LE(all.left, 10000);
  EXPECT_GE(all.right, 140000);
  // The limits are one-sided because the bounds may reach past the corners: under ends at 80000
  // and over, which must not be counted, at 120000.
  EXPECT_GE(selected.right, 80000);
  EXPECT_LT(selected.right, 120000) << "the selected one alone";
  EXPECT_GE(unlocked.right, 140000);
}

TEST(DocumentSelectionTest, EditsOfTheSelectionAreUndoneToTheSameDocument) {
  const struct {
    const char* name;
    void (*edit)(CKWDoc* document, CNode* page);
  } cases[] = {
      {"move", [](CKWDoc* d, CNode*) { d->MoveSelection(POINT{5000, -3000}, 0, 0); }},
      {"rotate", [](CKWDoc* d, CNode*) { d->RotateSelection(POINT{40000, 40000}, 30.0f, 0, 0); }},
      {"scale", [](CKWDoc* d, CNode*) { d->ScaleSelection(RECT{0, 0, 100, 100}, RECT{0, 0, 200, 150}, 0, 0); }},
      {"mirror", [](CKWDoc* d, CNode*) { d->MirrorSelection(POINT{0, 0}, POINT{0, 1000}, 0, 0); }},
      {"delete",
       [](CKWDoc* d, CNode* page) {
         // DeleteSelection leaves the undo step to its caller, while the four edits above are
         // called bare and can be undone as they are.
         d->BeginUndoStep();
         d->DeleteSelection(page, 0, 0);
         d->EndUndoStep();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page p;
    CNode* a = p.Add("A", {10, 10, 50, 50});
    p.Add<CCircle>("B", {60, 10, 100, 50});
    p.document->SelectAll(p.page, 0);
    p.document->DeselectObject(p.page, a, 1);
    // Taking a out and selecting it again makes it enter the selection after the ellipse, so the
    // edits also meet a selection whose order differs from that of the layers.
    p.document->SelectObject(p.page, a, p.Layer("A"), 0, 0);
    const std::vector<uint8_t> before = p.Bytes();
    const uint32_t objects = p.document->Settings().object_count;
    c.edit(p.document, p.page);
    // Without this check, an edit that did nothing would pass the comparison after the undo.
    EXPECT_NE(p.Bytes(), before) << "changed";
    p.UndoLastStep();
    EXPECT_EQ(p.Bytes(), before);
    // The running object count is compared as well, since deleting lowers it and the undo has to
    // raise it again.
    EXPECT_EQ(p.document->Settings().object_count, objects) << "counted again";
  }
}

// The top-left corner of the object's geometry.
POINT CornerOf(CNode* node) {
  // The geometry rectangle gives the corner exactly, 10000 for a shape at pixel 10, so offsets can
  // be compared for equality.
  tagBOUNDRECT geometry;
  static_cast<CKWObject*>(nodeGetObject(node))->GetGeometryRect(&geometry);
  return {geometry.left, geometry.top};
}

TEST(DocumentSelectionTest, AnArrayCopyFillsTheGridAroundTheSelectionWithItsProgressShown) {
  // Made before the page and therefore destroyed after it, so the sink is there for whatever the
  // document reports.
  test::RecordingProgressSink progress;
  Page p;
  CNode* source = p.Add("A", {10, 10, 20, 20});
  p.document->SelectObject(p.page, source, p.Layer("A"), 0, 1);
  const std::vector<uint8_t> before = p.Bytes();
  // Taking the bytes is a save and reports progress too; clearing leaves only what ArrayCopy
  // shows.
  progress.captions.clear();  // what the save showed
  progress.percents.clear();
  progress.shown.clear();
  constexpr int32_t dx = 30000, dy = 20000;
  p.document->ArrayCopy(p.page, 3, 2, dx, dy, 0, 0);
  std::set<std::pair<int32_t, int32_t>> offsets;
  for (CNode* node = srvGetFirst(LayerOf(p.Layer("A"))->GetObjectList()); node != nullptr; node = nodeGetNext(node)) {
    if (node == source) continue;
    const POINT corner = CornerOf(node);
    offsets.emplace(corner.x - 10000, corner.y - 10000);
  }
  // Three columns by two rows are six cells. The selection stays in the cell at offset (0, 0), so
  // five copies fill the others. A set hides duplicates, hence the separate count of six objects.
  EXPECT_EQ(offsets, (std::set<std::pair<int32_t, int32_t>>{{2 * dx, dy}, {dx, dy}, {0, dy}, {2 * dx, 0}, {dx, 0}}));
  EXPECT_EQ(srvGetCount(LayerOf(p.Layer("A"))->GetObjectList()), 6u);
  EXPECT_EQ(CornerOf(source).x, 10000) << "the selection keeps its cell";
  EXPECT_EQ(progress.captions, std::vector<std::string>{"IDP_ARRAYCOPY"});
  // One report for each cell, before it is filled: 100 * k / 6 cut to a whole number, for k from 0
  // to 5.
  EXPECT_EQ(progress.percents, (std::vector<int32_t>{0, 16, 33, 50, 66, 83}));
  // The progress display is shown once and hidden once.
  EXPECT_EQ(progress.shown, (std::vector<int32_t>{1, 0}));
  p.UndoLastStep();
  EXPECT_EQ(p.Bytes(), before) << "one undo step";
}

TEST(DocumentSelectionTest, ADuplicatedGroupHoldsTheDuplicatesOfItsMembers) {
  Page p;
  CNode* a = p.Add("A", {10, 10, 50, 50});
  CNode* b = p.Add("A", {60, 10, 100, 50});
  auto* group = new CObjGroup;
  CNode* group_node = p.document->AddObject(p.page, p.Layer("A"), group, nullptr, 0);
  group->SetLocation(p.page, p.Layer("A"), group_node);
  for (CNode* member : {a, b}) {
    group->AddMember(member, p.Layer("A"));
    static_cast<CKWObject*>(nodeGetObject(member))->SetGroupLink(group_node, nullptr, nullptr);
  }
  p.document->SelectGroup(group_node, p.Layer("A"));
  const std::vector<uint8_t> before = p.Bytes();
  p.document->Duplicate(0);
  // Two members and their group, each with a copy, make six. Every copy stands directly after its
  // original in the list, which is how the test finds them.
  EXPECT_EQ(srvGetCount(LayerOf(p.Layer("A"))->GetObjectList()), 6u);
  CNode* group_copy = nodeGetNext(group_node);
  auto* copy = dynamic_cast<CObjGroup*>(nodeGetObject(group_copy));
  ASSERT_NE(copy, nullptr);
  CStdServer* members = nullptr;
  CStdServer* layers = nullptr;
  copy->GetMemberLists(&members, &layers);
  std::vector<CNode*> copied;
  // The entries of a member list are nodes of their own; RealNode leads to the node in the layer.
  for (CNode* entry = srvGetFirst(members); entry != nullptr; entry = nodeGetNext(entry)) copied.push_back(entry->RealNode());
  EXPECT_EQ(copied, (std::vector<CNode*>{nodeGetNext(a), nodeGetNext(b)})) << "the copies beside the members";
  CNode* linked = nullptr;
  static_cast<CKWObject*>(nodeGetObject(nodeGetNext(a)))->GetGroupLink(&linked, nullptr, nullptr);
  // The copied member must point to the copied group. A link to the original group would make one
  // object answer to two groups.
  EXPECT_EQ(linked, group_copy);
  EXPECT_EQ(CornerOf(nodeGetNext(a)).x, CornerOf(a).x) << "in place";
  p.UndoLastStep();
  EXPECT_EQ(p.Bytes(), before);
}

// The group node of a grouped object, null for none.
CNode* GroupNodeOf(CNode* node) {
  CNode* group = nullptr;
  static_cast<CKWObject*>(nodeGetObject(node))->GetGroupLink(&group, nullptr, nullptr);
  return group;
}

TEST(DocumentSelectionTest, GroupingTakesTheUngroupedObjectsAndBothAreUndone) {
  Page p;
  CNode* a = p.Add("A", {10, 10, 50, 50});
  CNode* b = p.Add("A", {60, 10, 100, 50});
  CNode* c = p.Add("A", {110, 10, 150, 50});
  EXPECT_EQ(p.document->GroupSelection(p.page, p.Layer("A")), 0) << "nothing selected";
  p.document->SelectObject(p.page, a, p.Layer("A"), 0, 1);
  EXPECT_EQ(p.document->GroupSelection(p.page, p.Layer("A")), 0) << "one object";
  p.document->SelectObject(p.page, b, p.Layer("A"), 0, 0);
  const std::vector<uint8_t> ungrouped = p.Bytes();
  // The earlier calls returned 0 for an empty selection and for a single object; two ungrouped
  // objects are enough. Afterwards the new group is selected with its members, so grouping again
  // is refused.
  ASSERT_EQ(p.document->GroupSelection(p.page, p.Layer("A")), 1);
  CNode* first = GroupNodeOf(a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GroupNodeOf(b), first);
  EXPECT_EQ(LayerOf(p.Layer("A"))->GetObjectList()->GetLast(), first) << "at the top of the layer";
  EXPECT_EQ(p.status.Last(), "1\xC3\x97 IDS_OBJ_GROUP (2)");
  EXPECT_EQ(p.document->GroupSelection(p.page, p.Layer("A")), 0) << "exactly one group with its members";

  // Grouping the group's member b with c puts only c into the new group.
  p.document->DeselectAll(0);
  p.document->SelectObject(p.page, b, p.Layer("A"), 0, 0);
  p.document->SelectObject(p.page, c, p.Layer("A"), 0, 0);
  ASSERT_EQ(p.document->GroupSelection(p.page, p.Layer("A")), 1);
  CNode* second = GroupNodeOf(c);
  EXPECT_NE(second, first);
  EXPECT_EQ(GroupNodeOf(b), first) << "b stays in its group";
  // The new group counts c alone, because b already has a group and an object belongs to one at a
  // time.
  EXPECT_EQ(dynamic_cast<CObjGroup*>(nodeGetObject(second))->GetMemberCount(), 1);
  p.UndoLastStep();
  EXPECT_EQ(GroupNodeOf(c), nullptr);

  // Ungrouping the first group keeps its members selected; undone, they are grouped again.
  p.document->DeselectAll(0);
  // (20, 20) is on a, and the click selects the whole first group, which UngroupSelection needs.
  p.document->SelectAt(p.At(20, 20), p.page, p.mapper, 0, 0);
  const std::vector<uint8_t> grouped = p.Bytes();
  ASSERT_EQ(p.document->UngroupSelection(p.page), 1);
  EXPECT_EQ(GroupNodeOf(a), nullptr);
  EXPECT_TRUE(p.Selected(a) && p.Selected(b));
  EXPECT_EQ(p.document->GetSelectionCount(p.page), 2u);
  EXPECT_EQ(p.document->UngroupSelection(p.page), 0) << "no group selected";
  // The refused ungrouping just above leaves no undo step, so this undoes the successful one. The
  // members point to the very same group node as before, not to a new one.
  p.UndoLastStep();
  EXPECT_EQ(GroupNodeOf(a), first);
  EXPECT_EQ(p.Bytes(), grouped);
  // Steps are undone newest first. The grouping of c was already undone, so the one of a and b is
  // next.
  p.UndoLastStep();  // the grouping of a and b
  EXPECT_EQ(GroupNodeOf(a), nullptr);
  EXPECT_EQ(p.Bytes(), ungrouped);
}

// Links the nodes of layer "A" into `group`, added at the top of the layer, as a compound
// path's or a blend's members (a blend also gets a spine between them); the group's node.
CNode* AddGroupOf(Page& p, CObjGroup* group, std::vector<CNode*> members) {
  // AddObject supplies the node that SetLocation and the links need, so it comes before both.
  CNode* node = p.document->AddObject(p.page, p.Layer("A"), group, nullptr, 0);
  group->SetLocation(p.page, p.Layer("A"), node);
  for (CNode* member : members) {
    group->AddMember(member, p.Layer("A"));
    auto* object = static_cast<CKWObject*>(nodeGetObject(member));
    object->SetGroupLink(node, p.Layer("A"), p.page);
    // Both marks are written for every kind, so members of a plain group end up with neither.
    object->SetPathMember(group->GetType() == kTypePathGroup ? 1 : 0);
    object->SetBlendMember(group->GetType() == kTypeBlendGroup ? 1 : 0);
  }
  if (auto* blend = dynamic_cast<CBlendGroup*>(group)) {
    // The spine runs from (30, 30) to (80, 30) in pixels. The outer side of each node is marked as
    // an end and the inner sides are joined by the line.
    auto* spine = new CPLine;
    spine->AppendNode(p.At(30, 30), kNodeEnd, kNodeLine);
    spine->AppendNode(p.At(80, 30), kNodeLine, kNodeEnd);
    blend->SetPath(spine);
  }
  return node;
}

// A blend or a compound path of a and b grouped with c into a new group: the blend or path
// becomes a member (a and b stay its own), ungrouping gives the document it had before, and
// both steps are undone to the same bytes.
TEST(DocumentSelectionTest, BlendsAndCompoundPathsAreGroupedWithOtherObjectsAndUngrouped) {
  for (const uint32_t kind : {kTypeBlendGroup, kTypePathGroup}) {
    SCOPED_TRACE(kind);
    Page p;
    CNode* a = p.Add("A", {10, 10, 50, 50});
    CNode* b = p.Add("A", {60, 10, 100, 50});
    CNode* c = p.Add("A", {110, 10, 150, 50});
    // The two arms have unrelated pointer types, so one is cast to the common base for the
    // conditional to compile.
    CObjGroup* made = kind == kTypeBlendGroup ? static_cast<CObjGroup*>(new CBlendGroup) : new CPPGroup;
    CNode* inner = AddGroupOf(p, made, {a, b});
    const std::vector<uint8_t> ungrouped = p.Bytes();
    p.document->SelectGroup(inner, p.Layer("A"));
    ASSERT_TRUE(p.Selected(inner) && p.Selected(a) && p.Selected(b));
    EXPECT_EQ(p.document->GroupSelection(p.page, p.Layer("A")), 0) << "exactly one group with its members";
    p.document->SelectObject(p.page, c, p.Layer("A"), 0, 0);
    ASSERT_EQ(p.document->GroupSelection(p.page, p.Layer("A")), 1);
    CNode* outer = GroupNodeOf(c);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(GroupNodeOf(inner), outer);
    EXPECT_EQ(GroupNodeOf(a), inner);
    // The outer group has two members, inner and c; a and b are reached through inner and are not
    // counted again.
    EXPECT_EQ(dynamic_cast<CObjGroup*>(nodeGetObject(outer))->GetMemberCount(), 2);
    const std::vector<uint8_t> grouped = p.Bytes();

    // A click on c selects the new group with everything in it, which ungroups.
    p.document->DeselectAll(0);
    // (120, 20) is on c. The click climbs to the outer group and selects everything in it, blend
    // or path included.
    p.document->SelectAt(p.At(120, 20), p.page, p.mapper, 0, 0);
    ASSERT_EQ(p.document->UngroupSelection(p.page), 1);
    EXPECT_EQ(GroupNodeOf(inner), nullptr);
    EXPECT_EQ(GroupNodeOf(a), inner);
    // Ungrouping takes off one level. What stays selected holds a blend or compound path, which is
    // not taken apart, so the call is refused and adds no undo step for the undo below to meet.
    EXPECT_EQ(p.document->UngroupSelection(p.page), 0) << "only a plain group ungroups";
    EXPECT_EQ(p.Bytes(), ungrouped);
    p.UndoLastStep();
    EXPECT_EQ(GroupNodeOf(inner), outer);
    EXPECT_EQ(p.Bytes(), grouped);
    p.UndoLastStep();
    EXPECT_EQ(GroupNodeOf(inner), nullptr);
    EXPECT_EQ(p.Bytes(), ungrouped);
  }
}

TEST(DocumentSelectionTest, ALineEndIsFoundAtEitherEndOfTheTopmostOpenPath) {
  Page p;
  auto* line = new CPLine;
  line->AppendNode(p.At(20, 100), 0, 2);
  line->AppendNode(p.At(80, 100), 2, 0);
  CNode* node = p.document->AddObject(p.page, p.Layer("A"), line, nullptr, 0);
  const struct {
    POINT at;
    CNode* found;
    int32_t end;
  } cases[] = {{p.At(23, 103), node, 1}, {p.At(80, 96), node, 0}, {p.At(50, 100), nullptr, 0}, {p.At(86, 100), nullptr, 0}};
  // The line runs from (20, 100) to (80, 100). Points 3 and 4 pixels away from an end find it, 6
  // pixels is too far and the middle is no end. The first node is reported as end 1 and the last
  // as 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.x);
    int32_t end = -1;
    CObjBase* object = nullptr;
    CNode* layer = nullptr;
    EXPECT_EQ(p.document->FindLineEnd(c.at, p.page, p.mapper, &end, &object, &layer), c.found);
    // A miss also gives 0, the same as the last node, so callers have to look at the returned node
    // before they use the end.
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(object, c.found != nullptr ? line : nullptr);
    EXPECT_EQ(layer, c.found != nullptr ? p.Layer("A") : nullptr);
  }
}

// The pixel of the first outline point of the object.
POINT MarkOf(Page& p, CNode* node) {
  int32_t count = 0;
  const POINT* outline = static_cast<CKWObject*>(nodeGetObject(node))->GetOutline(&count);
  return {p.mapper->DBtoVWx(outline[0].x), p.mapper->DBtoVWy(outline[0].y)};
}

TEST(DocumentSelectionTest, TheSelectionShowsItsHandlesAndMarksUntilDrawnAgain) {
  // With the large shape added, 4 and 51 objects are selected: marks on the objects are expected
  // for the few and left out for the many, while the frame's handles appear in both cases.
  for (const int shapes : {3, 50}) {
    SCOPED_TRACE(shapes);
    Page p;
    std::vector<CNode*> nodes;
    // Four-pixel boxes in rows of ten, at most 87 pixels across and 60 down, stay well clear of
    // the shape at 150 to 200 whose pixels are tested.
    for (int i = 0; i < shapes; ++i) nodes.push_back(p.Add("A", {20 + 7 * (i % 10), 20 + 9 * (i / 10), 24 + 7 * (i % 10), 24 + 9 * (i / 10)}));
    nodes.push_back(p.Add("A", {150, 150, 200, 200}));
    p.document->SelectAll(p.page, 0);
    BITMAPINFO info{};
    // The negative height puts the top row first in memory, and 32 bits a pixel leave no padding,
    // so the bits are a plain array of 400 * 300.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 400, -300, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), 400 * 300, 0xFFFFFFu);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const std::vector<uint32_t> white(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + 400 * 300);
    const POINT mark = MarkOf(p, nodes.back());
    p.document->DrawSelection(dc, p.mapper, p.page);
    tagBOUNDRECT bounds = p.document->Selection().bounds;
    EXPECT_NE(GetPixel(dc, p.mapper->DBtoVWx(bounds.right), p.mapper->DBtoVWy(bounds.bottom)), RGB(255, 255, 255))
        << "a handle at the frame's corner";
    EXPECT_EQ(GetPixel(dc, mark.x - 1, mark.y - 1) != RGB(255, 255, 255), shapes < 50) << "a mark around the first point";
    EXPECT_EQ(GetPixel(dc, 175, 175), RGB(255, 255, 255)) << "inside, away from handles and marks";
    // Drawing a second time at the same place restores every pixel. Calls therefore come in pairs:
    // with one too many or too few, handles stay on the screen.
    p.document->DrawSelection(dc, p.mapper, p.page);
    EXPECT_TRUE(std::equal(white.begin(), white.end(), static_cast<uint32_t*>(bits))) << "drawn again, taken away";
    // A bitmap cannot be deleted while it is selected into a device context, so the old one is put
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
}

// A blend of a (left) and b (right) whose five steps fill the gap between them, and c below,
// all in layer "A"; clicks at pixels.
struct BlendPage {
  // The order of these members matters: each initializer uses p, and the blend needs a and b. It
  // also fixes the list order as a, b, c, blend, which is the order Names gives.
  Page p;
  CNode* a = p.Add("A", {10, 10, 30, 30});
  CNode* b = p.Add("A", {130, 10, 150, 30});
  CNode* c = p.Add("A", {60, 100, 100, 140});
  CNode* blend = AddGroupOf(p, new CBlendGroup, {a, b});
  // The spine anchored on the ends' centroids, as the first drawing or hit test does.
  BlendPage() {
    // Called only for its effect on the spine; the bounds are not read.
    tagBOUNDRECT bounds;
    static_cast<CKWObject*>(nodeGetObject(blend))->GetBoundingRect(&bounds);
  }
  void Click(int x, int y, int32_t add) { p.document->SelectAt(p.At(x, y), p.page, p.mapper, add, 0); }
  // The names of the layer's objects, in list order, that are selected (`selected`) or all;
  // an object made by the test is "group".
  std::string Names(bool selected) {
    std::string names;
    for (CNode* node = srvGetFirst(LayerOf(p.Layer("A"))->GetObjectList()); node != nullptr; node = nodeGetNext(node)) {
      if (selected && !p.Selected(node)) continue;
      const char* name = node == a ? "a" : node == b ? "b" : node == c ? "c" : node == blend ? "blend" : "group";
      names += names.empty() ? name : std::string(" ") + name;
    }
    return names;
  }
};

// a spans 10 to 30 and b 130 to 150, so the first two points lie on the ends. 80 is halfway
// between their centres at 20 and 140, where only a step of the blend can be hit.
constexpr POINT kStartAt{15, 20}, kEndAt{145, 20}, kStepAt{80, 20};

constexpr const char* kBlendText = "1\xC3\x97 IDS_OBJ_BLEGROUP";

TEST(DocumentSelectionTest, ABlendsEndsAreSelectedAloneAndTheBlendWithBothOrByItsSteps) {
  const struct {
    const char* name;
    void (*choose)(BlendPage& s);
    const char* selected;
    const char* status;  // null: not checked
  } cases[] = {
      {"a click on an end", [](BlendPage& s) { s.Click(kStartAt.x, kStartAt.y, 0); }, "a",
       "IDS_OBJ_RECTANGLE IDS_OBJ_ON_LAYER A"},
      {"a click on the other end added",
       [](BlendPage& s) {
         // One end alone leaves the blend unselected; adding the second end completes it, and the
         // blend's node joins the selection.
         s.Click(kStartAt.x, kStartAt.y, 0);
         s.Click(kEndAt.x, kEndAt.y, 1);
       },
       "a b blend", kBlendText},
      {"a click on a step", [](BlendPage& s) { s.Click(kStepAt.x, kStepAt.y, 0); }, "a b blend", kBlendText},
      {"a step clicked again with add",
       [](BlendPage& s) {
         s.Click(kStepAt.x, kStepAt.y, 0);
         s.Click(kStepAt.x, kStepAt.y, 1);
       },
       "", "---"},
      {"an end taken out with add",
       [](BlendPage& s) {
         // The step selects all three nodes. Taking one end out drops the blend as well and leaves
         // the other end as an ordinary selected object.
         s.Click(kStepAt.x, kStepAt.y, 0);
         s.Click(kStartAt.x, kStartAt.y, 1);
       },
       "b", "IDS_OBJ_RECTANGLE IDS_OBJ_ON_LAYER A"},
      {"the blend as an object",
       [](BlendPage& s) { s.p.document->SelectObject(s.p.page, s.blend, s.p.Layer("A"), 0, 1); }, "a b blend",
       kBlendText},
      {"the blend deselected as an object",
       [](BlendPage& s) {
         s.p.document->SelectAll(s.p.page, 0);
         // Deselecting the blend's node takes its ends along, so only c remains from SelectAll.
         s.p.document->DeselectObject(s.p.page, s.blend, 1);
       },
       "c", "IDS_OBJ_RECTANGLE IDS_OBJ_ON_LAYER A"},
      {"a rectangle around the blend",
       [](BlendPage& s) { s.p.document->SelectInRect(RECT{0, 0, 160000, 50000}, s.p.page, 0); },
       "a b blend", kBlendText},
      {"a rectangle around a blend grouped with c",
       [](BlendPage& s) {
         s.p.document->SelectObject(s.p.page, s.blend, s.p.Layer("A"), 0, 1);
         s.p.document->SelectObject(s.p.page, s.c, s.p.Layer("A"), 0, 0);
         ASSERT_EQ(s.p.document->GroupSelection(s.p.page, s.p.Layer("A")), 1);
         // The rectangle ends at 50000 and c begins at 100000, so the outer group is not held as a
         // whole. The blend inside it is, and is selected without the group.
         s.p.document->SelectInRect(RECT{0, 0, 160000, 50000}, s.p.page, 0);
       },
       "a b blend", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlendPage s;
    c.choose(s);
    EXPECT_EQ(s.Names(true), c.selected);
    // The count for the page and the list must agree in each case, also where one click changes
    // three nodes.
    EXPECT_EQ(s.p.document->GetSelectionCount(s.p.page), srvGetCount(s.p.document->GetSelectionList()));
    if (c.status != nullptr) EXPECT_EQ(s.p.status.Last(), c.status);
  }
}

// Deleting any part of a blend deletes the whole blend (its ends, its spine and its steps) and
// nothing else; undone, the document has its bytes again and the blend is whole: a click on
// each end selects the blend.
TEST(DocumentSelectionTest, ADeletedPartOfABlendTakesTheWholeBlendAndIsUndoneToAWholeBlend) {
  const struct {
    const char* name;
    void (*choose)(BlendPage& s);
    const char* left;
  } cases[] = {
      {"an end", [](BlendPage& s) { s.Click(kStartAt.x, kStartAt.y, 0); }, "c"},
      {"the other end", [](BlendPage& s) { s.Click(kEndAt.x, kEndAt.y, 0); }, "c"},
      {"the blend by a step", [](BlendPage& s) { s.Click(kStepAt.x, kStepAt.y, 0); }, "c"},
      {"both ends",
       [](BlendPage& s) {
         s.Click(kStartAt.x, kStartAt.y, 0);
         s.Click(kEndAt.x, kEndAt.y, 1);
       },
       "c"},
      {"an end with another object",
       [](BlendPage& s) {
         s.Click(80, 120, 0);  // on c
         // c and one end are selected. The deletion spreads from that end to the rest of its
         // blend, so the layer ends up empty.
         s.Click(kEndAt.x, kEndAt.y, 1);
       },
       ""},
      {"a blend grouped with c, by the group",
       [](BlendPage& s) {
         s.p.document->SelectObject(s.p.page, s.blend, s.p.Layer("A"), 0, 1);
         s.p.document->SelectObject(s.p.page, s.c, s.p.Layer("A"), 0, 0);
         ASSERT_EQ(s.p.document->GroupSelection(s.p.page, s.p.Layer("A")), 1);
         s.p.document->DeselectAll(0);
         // The step belongs to the blend and the blend to the outer group, so one click selects
         // all five nodes.
         s.Click(kStepAt.x, kStepAt.y, 0);
         ASSERT_EQ(s.Names(true), "a b c blend group");
       },
       ""},
      {"the blend alone",
       [](BlendPage& s) {
         // Selecting the three shapes one by one and inverting leaves the blend's node selected
         // without its ends. The deletion still has to take both ends, though neither is selected.
         for (CNode* node : {s.a, s.b, s.c}) s.p.document->SelectObject(s.p.page, node, s.p.Layer("A"), 0, 0);
         s.p.document->InvertSelection(s.p.page, 0);
         ASSERT_EQ(s.Names(true), "blend");
       },
       "c"},
  };
  for (const auto& c : cases) {
    // Each case also runs without an open undo step. The same objects must go, but there is
    // nothing to undo, so that run stops after the deletion checks.
    for (const bool undoable : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (undoable ? " in an undo step" : ""));
      BlendPage s;
      c.choose(s);
      const std::vector<uint8_t> before = s.p.Bytes();
      const uint32_t objects = s.p.document->Settings().object_count;
      if (undoable) s.p.document->BeginUndoStep();
      s.p.document->DeleteSelection(s.p.page, 0, 0);
      if (undoable) s.p.document->EndUndoStep();
      EXPECT_EQ(s.Names(false), c.left);
      EXPECT_EQ(s.p.document->GetSelectionCount(s.p.page), 0u);
      if (!undoable) continue;
      s.p.UndoLastStep();
      EXPECT_EQ(s.p.Bytes(), before);
      EXPECT_EQ(s.p.document->Settings().object_count, objects);
      // Equal bytes alone would not show that the live links work. Clicking one end and adding the
      // other selects the blend only if both ends belong to it again.
      s.Click(kStartAt.x, kStartAt.y, 0);
      s.Click(kEndAt.x, kEndAt.y, 1);
      EXPECT_EQ(s.Names(true), "a b blend") << "a whole blend again";
    }
  }
}

TEST(DocumentSelectionTest, AnEndTakenOutOfTheDocumentLeavesTheOtherEndAPlainObject) {
  BlendPage s;
  CObjBase* taken = s.p.document->DetachObject(s.a, s.p.Layer("A"), s.p.page);
  ASSERT_NE(taken, nullptr);
  // DetachObject hands the object over with a reference, which the caller gives back.
  taken->Release();
  EXPECT_EQ(s.Names(false), "b c") << "the blend went with its end";
  auto* end = static_cast<CKWObject*>(nodeGetObject(s.b));
  EXPECT_FALSE(end->IsGrouped());
  // The blend is gone, so both its group link and its blend mark must be cleared on b; a mark left
  // behind would keep treating it as part of a blend.
  EXPECT_FALSE(end->IsBlendMember()) << "b draws, hits and exports as itself";
  s.Click(kEndAt.x, kEndAt.y, 0);
  EXPECT_EQ(s.Names(true), "b");
}

// A group or compound path deleted with its members: undone, the members are its own again.
TEST(DocumentSelectionTest, ADeletedGroupsMembersAreItsOwnAgainAfterTheUndo) {
  for (const uint32_t kind : {kTypeGroup, kTypePathGroup}) {
    SCOPED_TRACE(kind);
    Page p;
    CNode* a = p.Add("A", {10, 10, 50, 50});
    CNode* b = p.Add("A", {30, 30, 80, 80});
    CObjGroup* made = kind == kTypePathGroup ? new CPPGroup : new CObjGroup;
    CNode* group = AddGroupOf(p, made, {a, b});
    const std::vector<uint8_t> before = p.Bytes();
    p.document->SelectGroup(group, p.Layer("A"));
    p.document->BeginUndoStep();
    p.document->DeleteSelection(p.page, 0, 0);
    p.document->EndUndoStep();
    p.UndoLastStep();
    EXPECT_EQ(p.Bytes(), before);
    for (CNode* member : {a, b}) {
      // The same nodes are used before and after, so the undo has to put back these very nodes,
      // with the members linked to the old group node.
      EXPECT_EQ(GroupNodeOf(member), group);
      // The path mark returns for a compound path's members and stays off for those of a plain
      // group.
      EXPECT_EQ(static_cast<CKWObject*>(nodeGetObject(member))->IsPathMember(), kind == kTypePathGroup);
    }
  }
}

}  // namespace
