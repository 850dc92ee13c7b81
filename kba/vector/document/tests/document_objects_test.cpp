// SPDX-License-Identifier: GPL-3.0-or-later
// Objects in a real document made by class: rectangles appended, inserted before and after
// others and deleted (groups with their members), each change reported and bracketed by the view
// commands; the object under a point against shapely's containment of the same outlines; points
// snapped to guide lines, the document's grid and the view's grid; the document's figures.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iterator>
#include <cmath>
#include <random>
#include <sstream>

#include "kba/engine_services.h"
#include "kba/orv_selection.h"
#include "kba/orv_undo.h"
#include "kba/style_create.h"
#include "kba/vector/document/document_objects.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/tests/objects_fixture.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/tests/group_marker.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/shape_records.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::DocumentObjects;
using kelvo::test::DocumentTest;
using kelvo::test::Event;
using kelvo::test::ObjectRecordBytes;
using kelvo::test::Report;
using kelvo::test::View;

// Drives a one-page document through its interface and compares the order of a layer's holders,
// bottom first, the reports gathered by the observer and the result codes with what is expected.
// The early tests set up small layouts by hand and follow inserting, deleting, detaching, moving
// and grouping; hit testing is measured against shapely and snapping against tables. The last part
// packs the whole document into bytes, keeps one such state per undo step of a random script and
// checks that undo and redo walk along those states. Expected lists of reports rely on Forget
// having run shortly before the call under test.
TEST_F(DocumentObjects, ObjectsGoToTheEndOrBeforeOrAfterAnotherAndEachInsertionIsReported) {
  const int32_t changes = data_->ChangeCounter();
  data_->SetDirty(0);
  Forget();
  const tagOBJECTDATA first = Insert(Box(0, 0, 100, 100));
  EXPECT_EQ(observer_.reports, (std::vector<Report>{View(kViewHandsOff), View(kViewRestore), Event(423)}));
  EXPECT_EQ(first.page, data_->GetPage(1));
  EXPECT_EQ(first.layer, CKWDoc::PageOf(first.page)->LayerNode(0));
  EXPECT_EQ(CKWDoc::HolderOf(first.object), first.holder);
  EXPECT_EQ(data_->ChangeCounter(), changes + 1);
  EXPECT_TRUE(data_->IsDirty(0));

  const tagOBJECTDATA last = Insert(Box(0, 0, 300, 300));
  tagOBJECTDATA before{}, after{};
  IOrvObject* object = Box(0, 0, 200, 200);
  EXPECT_EQ(document_->InsertObjectAt(object, &last, 0, &before), S_OK);
  // The test gives up its own reference right after the insertion. The document must hold one
  // itself, as the bounds are read from the same object further down through GetObjectInterface.
  object->Release();
  object = Box(0, 0, 400, 400);
  EXPECT_EQ(document_->InsertObjectAt(object, &first, 1, &after), S_OK);
  object->Release();
  // The third argument of InsertObjectAt places an object directly before its target when 0 and
  // directly after it when 1. With first and last already there, the right edges from the bottom
  // are 100, 400, 200, 300.
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{first.holder, after.holder, before.holder, last.holder}));
  // The document's interface hands out the object itself.
  void* held = nullptr;
  ASSERT_EQ(document_->GetObjectInterface(&before, &held), S_OK);
  RECT bounds{};
  static_cast<IOrvObject*>(held)->GetBounds(&bounds, kBoundsGeometry);
  EXPECT_EQ(bounds.right, 200);
  static_cast<IOrvObject*>(held)->Release();
  RECT geometry{}, drawn{};
  EXPECT_EQ(document_->GetObjectRects(&before, &geometry, &drawn, nullptr), S_OK);
  EXPECT_EQ(geometry.right, 200);
  EXPECT_EQ(drawn.right, 200);
  const tagOBJECTDATA no_holder{before.layer, before.page, before.object, nullptr};
  EXPECT_EQ(document_->GetObjectRects(&no_holder, &geometry, nullptr, nullptr), E_INVALIDARG);

  object = Box(0, 0, 1, 1);
  // Pages count from 1 and layers from 0. The document has one page with one layer, so page 2 and
  // layer 1 are the first numbers out of range, and the other arguments of a row are valid to keep
  // one cause per refusal.
  struct Refusal {
    const char* name;
    IUnknown* object;
    int32_t page, layer;
  } refusals[] = {{"no object", nullptr, 1, 0}, {"no such page", object, 2, 0}, {"no such layer", object, 1, 1}};
  Forget();
  for (const Refusal& r : refusals) {
    tagOBJECTDATA placed{};
    EXPECT_EQ(document_->InsertObject(r.object, r.page, r.layer, &placed), E_INVALIDARG) << r.name;
  }
  object->Release();
  EXPECT_TRUE(observer_.reports.empty());
  EXPECT_EQ(Holders().size(), 4u);
}

TEST_F(DocumentObjects, DeletingTakesAGroupWithItsMembersButNoMemberAlone) {
  const tagOBJECTDATA alone = Insert(Box(0, 0, 100, 100));
  tagOBJECTDATA group = Group({Box(0, 0, 10, 10), Box(20, 20, 30, 30)});
  const tagOBJECTDATA top = Insert(Box(0, 0, 50, 50));
  // One box, a group of two and another box make six holders, as a group also puts a begin and an
  // end marker into the layer: 1 + 4 + 1.
  ASSERT_EQ(Holders().size(), 6u);

  std::vector<CAbsObject*> all = Holders();
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  tagOBJECTDATA member{group.layer, group.page, objects->GetNext(group.object), all[2]};
  Forget();
  EXPECT_EQ(document_->DeleteObjects(&member, 1), E_UNEXPECTED);
  EXPECT_EQ(Holders().size(), 6u);

  tagOBJECTDATA two[2] = {group, alone};
  Forget();
  EXPECT_EQ(document_->DeleteObjects(two, 2), S_OK);
  // Two entries were passed and five holders go, yet there is a single event 424, sent ahead of
  // the view commands, and one pair of commands around the change. An insertion has its event 423
  // after them instead.
  EXPECT_EQ(observer_.reports, (std::vector<Report>{Event(424), View(kViewHandsOff), View(kViewRestore)}));
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{top.holder}));

  tagOBJECTDATA incomplete = top;
  incomplete.holder = nullptr;
  EXPECT_EQ(document_->DeleteObjects(&incomplete, 1), E_INVALIDARG);
  EXPECT_EQ(Holders().size(), 1u);
}

TEST_F(DocumentObjects, DetachedObjectsComeBackToTheirPlacesOrGo) {
  Insert(Box(0, 0, 10, 10));
  const tagOBJECTDATA group = Group({Box(0, 0, 10, 10), Box(20, 20, 30, 30)});
  Insert(Box(0, 0, 20, 20));
  const tagOBJECTDATA last = Insert(Box(0, 0, 30, 30));
  // The places are 0 for the first box, 1 to 4 for the group with its markers, 5 for the next box
  // and 6 for the last one. The later checks name holders by these places.
  const std::vector<CAbsObject*> start = Holders();
  const int32_t changes = data_->ChangeCounter();

  const tagOBJECTDATA taken[2] = {group, last};
  tagORVDETACHEDOBJECTS* list = nullptr;
  Forget();
  ASSERT_EQ(document_->DetachObjects(taken, 2, &list), S_OK);
  EXPECT_EQ(observer_.reports, (std::vector<Report>{View(kViewHandsOff), View(kViewRestore)}));
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{start[0], start[5]}));
  // The counter goes up by one per entry passed, not per holder: the group and the last box count
  // 2, although five holders leave the layer.
  EXPECT_EQ(data_->ChangeCounter(), changes + 2);
  ASSERT_EQ(document_->RestoreObjects(list), S_OK);
  EXPECT_EQ(Holders(), start);

  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  const tagOBJECTDATA member{group.layer, group.page, objects->GetNext(group.object), start[2]};
  EXPECT_EQ(document_->DetachObjects(&member, 1, &list), E_UNEXPECTED);
  ASSERT_EQ(document_->DetachObjects(&group, 1, &list), S_OK);
  EXPECT_EQ(document_->FreeDetachedObjects(list), S_OK);
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{start[0], start[5], start[6]}));
  EXPECT_EQ(document_->RestoreObjects(nullptr), E_INVALIDARG);
}

TEST_F(DocumentObjects, MovesCarryAGroupAlongAndAPlaceAlreadyHeldChangesNothing) {
  tagOBJECTDATA a = Insert(Box(0, 0, 10, 10));
  tagOBJECTDATA group = Group({Box(0, 0, 10, 10)});
  tagOBJECTDATA b = Insert(Box(0, 0, 20, 20));
  const std::vector<CAbsObject*> h = Holders();  // a, begin, member, end, b
  Forget();
  EXPECT_EQ(document_->MoveObject(&group, &b, 1), S_OK);
  EXPECT_EQ(observer_.reports, (std::vector<Report>{Event(426), View(kViewHandsOff), View(kViewRestore), Event(427)}));
  // The group travels as one run of begin marker, member and end marker: a, group, b becomes a, b,
  // group. Moving b before a next gives b, a, group, the order the cases below start from.
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{h[0], h[4], h[1], h[2], h[3]}));
  EXPECT_EQ(document_->MoveObject(&b, &a, 0), S_OK);
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{h[4], h[0], h[1], h[2], h[3]}));
  struct Stay {
    const char* name;
    tagOBJECTDATA* object;
    const tagOBJECTDATA* target;
    int after;
  } stays[] = {{"after the one before", &a, &b, 1}, {"before the one after", &a, &group, 0}, {"onto itself", &a, &a, 1}};
  for (const Stay& s : stays) EXPECT_EQ(document_->MoveObject(s.object, s.target, s.after), S_FALSE) << s.name;
  EXPECT_EQ(document_->MoveObjectToLayer(&group, 0), S_FALSE);  // already at the top
  EXPECT_EQ(document_->MoveObjectToLayer(&b, 0), S_OK);
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{h[0], h[1], h[2], h[3], h[4]}));
  EXPECT_EQ(document_->MoveObjectToLayer(&b, 1), E_INVALIDARG);
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  tagOBJECTDATA member{group.layer, group.page, objects->GetNext(group.object), h[2]};
  EXPECT_EQ(document_->MoveObject(&member, &a, 1), E_INVALIDARG);
  tagOBJECTDATA elsewhere = a;
  // The target keeps its node and layer but names the master page. A move has to stay on the
  // object's page, so the mismatch is refused and the order stays.
  elsewhere.page = data_->GetMasterPage();
  EXPECT_EQ(document_->MoveObject(&b, &elsewhere, 1), E_INVALIDARG);
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{h[0], h[1], h[2], h[3], h[4]}));
}

TEST_F(DocumentObjects, SmallGroupsDissolveAndTheirMembersStay) {
  tagOBJECTDATA pair = Group({Box(0, 0, 10, 10), Box(20, 20, 30, 30)});
  uint32_t count = 0;
  EXPECT_EQ(document_->DissolveSmallGroup(&pair, &count), S_FALSE);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Holders().size(), 4u);

  tagOBJECTDATA single = Group({Box(40, 40, 50, 50)});
  const CAbsObject* member = Holders()[5];
  tagOBJECTDATA outer{};
  // The object node is left null: the search for the outermost group goes by the holder and its
  // group link.
  const tagOBJECTDATA member_place{single.layer, single.page, nullptr, const_cast<CAbsObject*>(member)};
  EXPECT_EQ(document_->GetOutermostGroup(&member_place, &outer), S_OK);
  EXPECT_EQ(outer.object, single.object);
  EXPECT_EQ(document_->DissolveSmallGroup(&single, &count), S_OK);
  EXPECT_EQ(count, 1u);
  std::vector<CAbsObject*> left = Holders();
  // Dissolving takes away the two markers alone: 4 + 3 holders become 4 + 1, and the member keeps
  // its place behind the pair with its link cleared.
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(left[4], member);
  EXPECT_EQ(member->group_link, nullptr);
  // With no group around the holder the answer is S_FALSE, and the result of the earlier call must
  // be wiped instead of staying in place.
  EXPECT_EQ(document_->GetOutermostGroup(&member_place, &outer), S_FALSE);
  EXPECT_EQ(outer.object, nullptr);

  tagOBJECTDATA plain{pair.layer, pair.page, nullptr, left[4]};
  EXPECT_EQ(document_->Ungroup(&plain), E_INVALIDARG);
}

TEST_F(DocumentObjects, UngroupingANestedGroupHandsItsMembersToTheEnclosingOne) {
  // outer { inner { a, b }, c }
  const tagOBJECTDATA outer = Group({});
  const tagOBJECTDATA inner = Group({Box(0, 0, 10, 10), Box(20, 20, 30, 30)});
  const tagOBJECTDATA c = Insert(Box(40, 40, 50, 50));
  // This extra end marker serves as a foothold at the end of the layer. Attach puts a node behind
  // the one given, so the outer group's own end marker can be moved behind it, after which the
  // extra marker is taken out and released. The node of the outer end survives, and
  // outer.holder->group_end still names it.
  auto* marker = new kelvo::test::GroupMarker(kObjectGroupEnd);
  marker->AddRef();
  const tagOBJECTDATA outer_end = Insert(marker);
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  // The outer pair first held nothing: its end moves to the end, the rest joins it.
  objects->Attach(objects->Detach(outer.holder->group_end), outer_end.object);
  CKWDoc::HolderOf(outer.holder->group_end)->group_link = outer.object;
  objects->Detach(outer_end.object)->Release();
  // Of the contents, only the inner begin marker and c link to the outer begin marker. The boxes a
  // and b keep their link to the inner group, which is what makes two levels to climb.
  inner.holder->group_link = outer.object;
  c.holder->group_link = outer.object;
  std::vector<CAbsObject*> h = Holders();  // outer, inner, a, b, inner end, c, outer end
  ASSERT_EQ(h.size(), 7u);
  h[4]->group_link = inner.object;

  tagOBJECTDATA found{};
  const tagOBJECTDATA a{inner.layer, inner.page, nullptr, h[2]};
  EXPECT_EQ(document_->GetOutermostGroup(&a, &found), S_OK);
  EXPECT_EQ(found.object, outer.object);
  uint32_t count = 0;
  tagOBJECTDATA group = outer;
  EXPECT_EQ(document_->DissolveSmallGroup(&group, &count), S_FALSE);
  EXPECT_EQ(count, 2u);  // the inner group counts once
  group = inner;
  EXPECT_EQ(document_->Ungroup(&group), S_OK);
  // The inner markers, places 1 and 4, are gone, and a and b stay in their order. Their links must
  // move up to the outer group, not to null, so its member count rises from 2, the inner group and
  // c, to 3.
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{h[0], h[2], h[3], h[5], h[6]}));
  EXPECT_EQ(h[2]->group_link, outer.object);
  EXPECT_EQ(h[3]->group_link, outer.object);
  group = outer;
  EXPECT_EQ(document_->DissolveSmallGroup(&group, &count), S_FALSE);
  EXPECT_EQ(count, 3u);
}

// The group records take back and do again what grouping, ungrouping, locking and exchanging a
// blend's key objects did to the links and places of a layer's objects.
TEST_F(DocumentObjects, GroupLinksLocksAndBlendKeysAreUndoneAndRedone) {
  IOrvUndoManager* manager = nullptr;
  ASSERT_EQ(document_->GetUndoManager(&manager), S_OK);
  // Nothing is recorded outside a step, and only whole groups are taken.
  const tagOBJECTDATA a = Insert(Box(0, 0, 10, 10));
  EXPECT_EQ(KvdUndoRecord_Group(document_, &a), E_INVALIDARG);
  EXPECT_EQ(KvdUndoRecord_UnGroup(document_, nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdUndoRecord_SwapBlend(document_, &a), E_INVALIDARG);
  // a is a plain box, so the records above that want a group or a blend refuse it with
  // E_INVALIDARG. The lock record accepts it, but with no step open it has nowhere to go and
  // answers S_FALSE.
  EXPECT_EQ(KvdUndoRecord_LockUnlock(document_, &a, 1), S_FALSE);
  EXPECT_EQ(KvdUndoRecord_LockUnlock(nullptr, &a, 1), E_INVALIDARG);  // no document

  // a, then the group { b, { c, d } }, then e: formed as the selection forms them.
  const tagOBJECTDATA b = Insert(Box(20, 20, 30, 30));
  const tagOBJECTDATA c = Insert(Box(40, 40, 50, 50));
  const tagOBJECTDATA d = Insert(Box(60, 60, 70, 70));
  Insert(Box(80, 80, 90, 90));
  const std::vector<std::string> loose = Links();
  // FormGroup makes a step of its own for the group it forms, so the two calls need two undos
  // below. The snapshots loose, one and both are the states around them.
  const tagOBJECTDATA inner = FormGroup({c, d});
  const std::vector<std::string> one = Links();
  tagOBJECTDATA outer = FormGroup({b, inner});
  const std::vector<std::string> both = Links();
  // An entry reads type, place of the enclosing group's begin marker, place of the own end marker,
  // with a dash for none. So "8 in 1 to 6", at place 3, is the inner begin marker: it lies in the
  // group beginning at 1 and ends at 6, and c and d at 4 and 5 say "in 3". An end marker, type 9,
  // links to its own begin marker.
  EXPECT_EQ(both, (std::vector<std::string>{"1 in - to -", "8 in - to 7", "1 in 1 to -", "8 in 1 to 6", "1 in 3 to -",
                                            "1 in 3 to -", "9 in 3 to -", "9 in 1 to -", "1 in - to -"}));
  ASSERT_EQ(manager->Undo(), S_OK);
  EXPECT_EQ(Links(), one);
  ASSERT_EQ(manager->Undo(), S_OK);
  EXPECT_EQ(Links(), loose);
  ASSERT_EQ(manager->Redo(), S_OK);
  ASSERT_EQ(manager->Redo(), S_OK);
  EXPECT_EQ(Links(), both);

  // Ungrouping the inner group hands c and d to the outer one; undone, the inner group holds
  // them again, its end marker behind them.
  tagOBJECTDATA dissolved = inner;
  ASSERT_EQ(document_->Ungroup(&dissolved), S_OK);
  const std::vector<std::string> flat = Links();
  EXPECT_EQ(flat, (std::vector<std::string>{"1 in - to -", "8 in - to 5", "1 in 1 to -", "1 in 1 to -", "1 in 1 to -",
                                            "9 in 1 to -", "1 in - to -"}));
  const char* name = nullptr;
  ASSERT_EQ(manager->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Ungroup");
  ASSERT_EQ(manager->Undo(), S_OK);
  EXPECT_EQ(Links(), both);
  ASSERT_EQ(manager->Redo(), S_OK);
  EXPECT_EQ(Links(), flat);
  // One more undo brings the inner group back, so the outer group deleted further down is still
  // the nested one.
  ASSERT_EQ(manager->Undo(), S_OK);

  // A lock recorded as locking: undone the object is unlocked, redone locked again.
  ASSERT_EQ(KvdUndoStartTracking(document_, nullptr, "Lock"), S_OK);
  // The last argument tells the direction, 1 for locking; the test sets the flag itself after the
  // record is made. Undo then clears kHolderLocked and redo sets it, which the masks below check
  // apart from the other flags.
  EXPECT_EQ(KvdUndoRecord_LockUnlock(document_, &a, 1), S_OK);
  a.holder->flags |= kHolderLocked;
  ASSERT_EQ(KvdUndoStopTracking(document_), S_OK);
  ASSERT_EQ(manager->Undo(), S_OK);
  EXPECT_EQ(a.holder->flags & kHolderLocked, 0u);
  ASSERT_EQ(manager->Redo(), S_OK);
  EXPECT_EQ(a.holder->flags & kHolderLocked, kHolderLocked);

  // A blend of b, a path and e: its key objects exchanged, and back again on each replay.
  ASSERT_EQ(document_->DeleteObjects(&outer, 1), S_OK);
  const tagOBJECTDATA path = Insert(Box(100, 100, 110, 110));
  const tagOBJECTDATA key = Insert(Box(120, 120, 130, 130));
  const tagOBJECTDATA blend = FormGroup({a, path, key}, kObjectBlendBegin);
  const std::vector<CAbsObject*> before = Holders();
  ASSERT_EQ(KvdUndoStartTracking(document_, nullptr, "Reverse"), S_OK);
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  // Attach places a node behind the one given: key goes directly behind the blend's begin marker,
  // then a behind path. The contents a, path, key thus become key, path, a, with path still in the
  // middle. The exchange is recorded after it is made, and the one record must serve both undo and
  // redo.
  objects->Attach(objects->Detach(key.object), blend.object);
  objects->Attach(objects->Detach(a.object), path.object);
  EXPECT_EQ(KvdUndoRecord_SwapBlend(document_, &blend), S_OK);
  ASSERT_EQ(KvdUndoStopTracking(document_), S_OK);
  const std::vector<CAbsObject*> reversed = Holders();
  EXPECT_EQ(reversed[1], key.holder);
  EXPECT_EQ(reversed[3], a.holder);
  ASSERT_EQ(manager->Undo(), S_OK);
  EXPECT_EQ(Holders(), before);
  ASSERT_EQ(manager->Redo(), S_OK);
  EXPECT_EQ(Holders(), reversed);
  manager->Release();
}

// shapely's side: each line a point and then the objects' polygons bottom first; it prints the
// index of the topmost polygon holding the point (-1 for none), or "edge" for points too near an
// outline to judge.
constexpr const char* kTopmostOracle = R"(
import sys
from shapely.geometry import Point, Polygon
for line in open(sys.argv[1]):
    values = [int(v) for v in line.split()]
    if not values:
        continue
    p = Point(values[0], values[1])
    quads = [values[i:i + 8] for i in range(2, len(values), 8)]
    polygons = [Polygon([(q[0], q[1]), (q[2], q[3]), (q[4], q[5]), (q[6], q[7])]) for q in quads]
    if any(poly.exterior.distance(p) < 30 for poly in polygons):
        print('edge')
        continue
    hit = -1
    for i in reversed(range(len(polygons))):
        if polygons[i].contains(p):
            hit = i
            break
    print(hit)
)";

TEST_F(DocumentObjects, TheObjectFoundAtAPointIsTheTopmostShapelyPutsItIn) {
  // The list order is the stacking order, bottom first, so the second quad covers part of the
  // first and the third parts of both. The turned quad tells outlines from bounds: the sampled
  // point (11000, 11050) lies inside its bounds, 2000 to 12000 both ways, but outside its outline,
  // and must hit nothing.
  const POINT quads[][4] = {
      {{1000, 1000}, {9000, 1000}, {9000, 6000}, {1000, 6000}},
      {{5000, 2000}, {12000, 5000}, {9000, 12000}, {2000, 9000}},  // turned
      {{3000, 3000}, {6000, 3000}, {6000, 7000}, {3000, 7000}},
      {{10000, 500}, {14000, 500}, {14000, 4000}, {10000, 4000}},
  };
  std::vector<CAbsObject*> holders;
  for (const auto& quad : quads) holders.push_back(Insert(Rectangle(quad)).holder);
  std::ostringstream cases;
  std::vector<POINT> points;
  // 21 rows of 28 points give 588 cases. The oracle gets them in one run, and its lines are
  // matched to the points by order alone, so the loop below must go through points in the same
  // sequence and a missing verdict has to stop the test.
  for (LONG y = 0; y <= 13000; y += 650)
    for (LONG x = 0; x <= 15000; x += 550) {
      points.push_back({x, y});
      cases << x << ' ' << y;
      for (const auto& quad : quads)
        for (const POINT& p : quad) cases << ' ' << p.x << ' ' << p.y;
      cases << '\n';
    }
  std::istringstream verdicts(PythonVerdict(kTopmostOracle, cases.str()));
  int judged = 0, hits = 0;
  for (const POINT& p : points) {
    std::string verdict;
    ASSERT_TRUE(verdicts >> verdict) << "the oracle stopped at " << p.x << ',' << p.y;
    // Points within 30 units of some outline have no verdict to compare with; skipping them keeps
    // differences in how the two sides treat edges out of the test.
    if (verdict == "edge") continue;
    ++judged;
    tagOBJECTDATA found{};
    int32_t code = 0;
    const HRESULT hit = document_->FindObjectAtPoint(&p, 0, 1, 0, &found, &code);
    const int expected = std::stoi(verdict);
    if (expected < 0) {
      EXPECT_EQ(hit, S_FALSE) << p.x << ',' << p.y;
      EXPECT_EQ(found.holder, nullptr);
      continue;
    }
    ++hits;
    ASSERT_EQ(hit, S_OK) << p.x << ',' << p.y;
    EXPECT_EQ(found.holder, holders[expected]) << p.x << ',' << p.y;
    EXPECT_EQ(code, kHitFilled);
  }
  // These floors keep the test from passing on nothing, for example if the oracle called nearly
  // every point an edge or a miss.
  EXPECT_GT(hits, 100);
  EXPECT_GT(judged - hits, 50);

  // Continuing from a hit finds the next object below that holds the point.
  const auto again = static_cast<int32_t>(kFindContinue);
  const POINT inside_three{5000, 4000};
  tagOBJECTDATA found{};
  ASSERT_EQ(document_->FindObjectAtPoint(&inside_three, 0, 1, 0, &found, nullptr), S_OK);
  EXPECT_EQ(found.holder, holders[2]);
  // found is read as well as written here: it brings in the last hit, and the search goes on below
  // it. (5000, 4000) lies in the first three quads, so the answers are places 2, 1 and 0, and the
  // fourth call has nothing left.
  ASSERT_EQ(document_->FindObjectAtPoint(&inside_three, 0, 1, again, &found, nullptr), S_OK);
  EXPECT_EQ(found.holder, holders[1]);
  ASSERT_EQ(document_->FindObjectAtPoint(&inside_three, 0, 1, again, &found, nullptr), S_OK);
  EXPECT_EQ(found.holder, holders[0]);
  EXPECT_EQ(document_->FindObjectAtPoint(&inside_three, 0, 1, again, &found, nullptr), S_FALSE);

  // The page's extent is the union of its objects'.
  RECT a{}, b{}, c{};
  EXPECT_EQ(document_->GetPageBounds(1, 0, &a, &b, &c), S_OK);
  // The second rectangle is the one checked. Its left side comes from the first quad, its top and
  // right side from the fourth and its bottom from the turned one.
  EXPECT_EQ(b.left, 1000);
  EXPECT_EQ(b.top, 500);
  EXPECT_EQ(b.right, 14000);
  EXPECT_EQ(b.bottom, 12000);
  EXPECT_EQ(document_->GetPageBounds(0, 0, &a, &b, &c), S_FALSE);  // the master page holds nothing
}

TEST_F(DocumentObjects, PointsSnapToShownSnappingGuideLinesThenTheGridThenTheViewsGrid) {
  CStdNode* page = data_->GetPage(1);
  data_->AddGuideLine(page, 100000, 0);                      // vertical, at x = 100000
  data_->AddGuideLine(data_->GetMasterPage(), 200000, 1);  // horizontal on the master page
  COrvMapper mapper;
  mapper.AddRef();
  // 100 units a view pixel: the guide lines' range of 10 pixels is 1000 units.
  mapper.Apply(1.0 / 100, POINT{0, 0}, POINT{0, 0}, 0);
  COrvMapper gridded;
  gridded.AddRef();
  gridded.Apply(1.0 / 100, POINT{0, 0}, POINT{0, 0}, 700);
  tagORVGRIDDATA& grid = *data_->GetGridData();
  constexpr int kNone = INT_MAX;
  // Which guide lines are shown and snapping: page shown, page snapping, master shown, master snapping.
  constexpr uint32_t kAll = 0xF, kPageOff = 0xD, kPageHidden = 0xE, kMasterOff = 0x7, kMasterHidden = 0xB;
  IOrvVirtualLayers* layers = nullptr;
  ASSERT_EQ(document_->GetVirtualLayers(&layers), S_OK);
  const auto show_guides = [layers](uint32_t guides) {
    const uint32_t ids[] = {kLayerVisible, kLayerSnap};
    // Bits 0 and 1 are visibility and snapping of the page's guide layer, bits 2 and 3 the same
    // for the master's. kPageOff, 0xD, has bit 1 clear, so the page's guide lines stay visible but
    // do not snap; kMasterHidden, 0xB, has bit 2 clear.
    int64_t page[] = {guides & 1, (guides >> 1) & 1}, master[] = {(guides >> 2) & 1, (guides >> 3) & 1};
    EXPECT_EQ(layers->Properties(1, kLayerGuides, ids, page, 2), S_OK);
    EXPECT_EQ(layers->Properties(1, kLayerMasterGuides, ids, master, 2), S_OK);
  };
  // An axis that does not snap keeps its input coordinate and reports kNone as its distance; one
  // axis may take a guide line and the other a grid. Distances carry no sign: 99500 and 100400 are
  // 500 and 400 away from the line at 100000. The range excludes its end: 101000, exactly 1000
  // away, is not caught, while 199100, 900 from the master's line, is.
  struct Case {
    const char* name;
    uint32_t guides;
    // 0x8 stands for shown and 0x4 for snapping, and the document's grid works only with both,
    // 0xC.
    uint32_t grid_flags;
    COrvMapper* mapper;
    POINT in;
    // 1 leaves out the guide lines, 2 the document's grid and 4 the view's grid, so 3 leaves just
    // the view's grid and 7 nothing. With its step of 700 the expected 100800 and 150500 are 144
    // and 215 steps, the next multiples above 100400 and 150260. The document's step of 500 gives
    // 201 and 301 steps.
    uint32_t flags;
    HRESULT result;
    POINT out, distances;
  } cases[] = {
      {"a guide line of the page", kAll, 0, &mapper, {100400, 150000}, 0, S_OK, {100000, 150000}, {400, kNone}},
      {"one of the master page", kAll, 0, &mapper, {50000, 199100}, 0, S_OK, {50000, 200000}, {kNone, 900}},
      {"both at once", kAll, 0, &mapper, {99500, 200300}, 0, S_OK, {100000, 200000}, {500, 300}},
      {"page guide lines not snapping", kPageOff, 0, &mapper, {100400, 150000}, 0, S_FALSE, {100400, 150000}, {kNone, kNone}},
      {"page guide lines hidden", kPageHidden, 0, &mapper, {100400, 150000}, 0, S_FALSE, {100400, 150000}, {kNone, kNone}},
      {"master guide lines not snapping", kMasterOff, 0, &mapper, {99500, 200300}, 0, S_OK, {100000, 200300}, {500, kNone}},
      {"master guide lines hidden", kMasterHidden, 0, &mapper, {50000, 199100}, 0, S_FALSE, {50000, 199100}, {kNone, kNone}},
      {"beyond the range", kAll, 0, &mapper, {101000, 150000}, 0, S_FALSE, {101000, 150000}, {kNone, kNone}},
      {"guide lines left out", kAll, 0, &mapper, {100400, 150000}, 1, S_FALSE, {100400, 150000}, {kNone, kNone}},
      {"the grid, shown and snapping", kAll, 0xC, &mapper, {100400, 150260}, 1, S_OK, {100500, 150500}, {100, 240}},
      {"the grid on the free axis", kAll, 0xC, &mapper, {100400, 150260}, 0, S_OK, {100000, 150500}, {400, 240}},
      {"a grid not shown", kAll, 0x4, &mapper, {100400, 150260}, 1, S_FALSE, {100400, 150260}, {kNone, kNone}},
      {"a grid not snapping", kAll, 0x8, &mapper, {100400, 150260}, 1, S_FALSE, {100400, 150260}, {kNone, kNone}},
      {"the grid left out", kAll, 0xC, &mapper, {100400, 150260}, 3, S_FALSE, {100400, 150260}, {kNone, kNone}},
      {"the view's grid", kAll, 0, &gridded, {100400, 150260}, 3, S_OK, {100800, 150500}, {400, 240}},
      {"the view's grid after the guides", kAll, 0, &gridded, {100400, 150260}, 2, S_OK, {100000, 150500}, {400, 240}},
      {"the view's grid left out", kAll, 0, &gridded, {100400, 150260}, 7, S_FALSE, {100400, 150260}, {kNone, kNone}},
  };
  grid.step_x = grid.step_y = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show_guides(c.guides);
    grid.flags = c.grid_flags;
    POINT out{}, distances{};
    EXPECT_EQ(document_->SnapPoint(c.mapper, 1, &c.in, &out, &distances, c.flags), c.result);
    EXPECT_EQ(out.x, c.out.x);
    EXPECT_EQ(out.y, c.out.y);
    EXPECT_EQ(distances.x, c.distances.x);
    EXPECT_EQ(distances.y, c.distances.y);
  }
  layers->Release();
  POINT out{};
  const POINT in{0, 0};
  EXPECT_EQ(document_->SnapPoint(nullptr, 1, &in, &out, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(document_->SnapPoint(&mapper, 5, &in, &out, nullptr, 0), E_INVALIDARG);
}

TEST_F(DocumentObjects, PointsSnappedOnALineStayOnIt) {
  CStdNode* page = data_->GetPage(1);
  data_->AddGuideLine(page, 100000, 0);  // vertical
  data_->AddGuideLine(page, 150400, 1);  // horizontal
  COrvMapper mapper, gridded;
  mapper.AddRef();
  gridded.AddRef();
  mapper.Apply(1.0 / 100, POINT{0, 0}, POINT{0, 0}, 0);  // the guide lines reach 1000 units
  gridded.Apply(1.0 / 100, POINT{0, 0}, POINT{0, 0}, 700);
  // The snapped coordinate decides and the line gives the other one. On y = x / 2 the point
  // (99800, 49900) moves to x = 100000, so y becomes 50000; (300000, 150000) moves to the guide at
  // y = 150400, so x becomes 300800. On the horizontal line y stays 150000, although the guide at
  // 150400 is within reach of the 150700 passed in.
  struct Case {
    const char* name;
    COrvMapper* mapper;
    POINT a, b, in;
    uint32_t flags;
    POINT out;
  } cases[] = {
      {"a horizontal line keeps its y", &mapper, {0, 150000}, {300000, 150000}, {100300, 150700}, 0, {100000, 150000}},
      {"a vertical line keeps its x", &mapper, {50000, 0}, {50000, 300000}, {50300, 150100}, 0, {50000, 150400}},
      {"an oblique line where x snapped", &mapper, {0, 0}, {200000, 100000}, {99800, 49900}, 0, {100000, 50000}},
      {"an oblique line where y snapped", &mapper, {0, 0}, {400000, 200000}, {300000, 150000}, 0, {300800, 150400}},
      {"nothing near, the view's grid", &gridded, {0, 0}, {400000, 200000}, {200000, 100000}, 0, {200200, 100100}},
      {"nothing near, no grid", &gridded, {0, 0}, {400000, 200000}, {200000, 100000}, 4, {200000, 100000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    POINT out{}, delta{};
    // Unlike SnapPoint, this answers S_OK even in the last case, where the point comes back
    // unmoved.
    EXPECT_EQ(document_->SnapPointOnLine(c.mapper, 1, &c.in, &out, &delta, c.flags, &c.a, &c.b), S_OK);
    EXPECT_EQ(out.x, c.out.x);
    EXPECT_EQ(out.y, c.out.y);
    // delta is signed, result minus input: the first case gives -300 and -700, where SnapPoint
    // reports distances without a sign.
    EXPECT_EQ(delta.x, c.out.x - c.in.x);
    EXPECT_EQ(delta.y, c.out.y - c.in.y);
  }
}

TEST_F(DocumentObjects, TheFiguresCountEveryObjectOfEveryPageByType) {
  Insert(Box(0, 0, 10, 10));
  Insert(Box(0, 0, 20, 20), 0);
  Group({Box(0, 0, 5, 5)});
  tagORVSTATISTICS figures{};
  figures.size = 60;
  ASSERT_EQ(document_->GetStatistics(&figures), S_OK);
  EXPECT_EQ(figures.size, 60u);
  EXPECT_EQ(figures.pages, 1u);
  EXPECT_EQ(figures.layers, 1u);
  EXPECT_EQ(figures.counters, 11u);
  // Place 1 counts the two loose boxes and the one inside the group. Places 8 and 9 count the
  // group's begin and end marker, so markers are objects here too.
  const uint32_t expected[11] = {0, 3, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  for (int type = 0; type < 11; ++type) EXPECT_EQ(figures.objects[type], expected[type]) << type;
  figures.size = 59;
  EXPECT_EQ(document_->GetStatistics(&figures), E_INVALIDARG);
}

}  // namespace

namespace {

// Every page, layer and object of a document as bytes: per page its layers, per layer its name
// and bits and the packed records of its objects, bottom first.
std::vector<uint8_t> PackedDocument(CKWDoc* data) {
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](const void* at, size_t size) {
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(at), static_cast<const uint8_t*>(at) + size);
  };
  // The walk starts at the master page and goes on through GetNextPage, so a change to the master
  // page shows up as well. The letter P marks where a page starts.
  for (CStdNode* page = data->GetMasterPage(); page; page = data->GetNextPage(page)) {
    put("P", 1);
    for (int32_t i = 0; CKWLayer* layer = CKWDoc::PageOf(page)->Layer(i); ++i) {
      put(static_cast<const char*>(layer->name), std::strlen(layer->name) + 1);
      put(&layer->flags, sizeof layer->flags);
      std::vector<CStdNode*> nodes;
      for (CStdNode* n = layer->Objects()->GetFirst(); n; n = layer->Objects()->GetNext(n)) nodes.push_back(n);
      // Links go in as places in the layer's list, not as addresses, so a link that names the
      // wrong neighbour after an undo shows up as a different number. Null gives -1, and a node
      // that is not in this layer gives the length of the list.
      const auto place = [&nodes](CStdNode* node) {
        const auto found = std::find(nodes.begin(), nodes.end(), node);
        return node ? static_cast<int32_t>(found - nodes.begin()) : -1;
      };
      for (CStdNode* n : nodes) {
        // The group an object belongs to, a begin marker's end and the lock bit by place.
        const CAbsObject* holder = CKWDoc::HolderOf(n);
        const int32_t links[3] = {place(holder->group_link), place(holder->group_end),
                                  static_cast<int32_t>(holder->flags)};
        put(links, sizeof links);
        IOrvObject* object = CKWDoc::HolderOf(n)->GetObject();
        const int type = object->GetType();
        if (type == kObjectGroupBegin || type == kObjectGroupEnd || type == kObjectBlendBegin) {
          put(&type, sizeof type);  // markers have no record of their own here
          object->Release();
          continue;
        }
        uint32_t size = 0;
        EXPECT_EQ(object->GetRecordSize(0, &size, 0), S_OK);
        std::vector<uint8_t> record(size);
        EXPECT_EQ(object->PackRecord(0, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0), S_OK);
        object->Release();
        const auto* header = reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.data());
        if (RecordType(header->type) != kRecordCurve) {
          put(record.data(), record.size());
          continue;
        }
        // A curve's outline holds the addresses of wherever it was packed: its lines go by value.
        put(record.data(), kShapeDataAt);
        const CurveBlock outline = CurveRecordOutline(header);
        EXPECT_TRUE(outline);
        if (!outline) continue;
        const tagMEGAPPLINE_RT lines = mpplMegaPackRecord(outline.get());
        for (int32_t l = 0; l < lines.count; ++l) {
          const tagMEGAPLINE_RT& line = lines.lines[l];
          put(&line.count, sizeof line.count);
          put(&line.flags, sizeof line.flags);
          put(line.points, sizeof(POINT) * static_cast<size_t>(line.count));
          put(line.kinds, sizeof(int32_t) * static_cast<size_t>(line.count));
        }
        // block is the packed length of the outline, so the bytes behind kShapeDataAt + block,
        // those that follow the lines, are compared as they are. Writing the whole record would
        // bring the addresses back in.
        const auto block = static_cast<size_t>(mpplMegaPackCalcSizeFromMPPL(&lines));
        put(record.data() + kShapeDataAt + block, record.size() - kShapeDataAt - block);
      }
    }
  }
  return bytes;
}

// A command's refusal of what it cannot work on, as the answer of a command that did nothing.
HRESULT Refused(HRESULT result) { return result == E_INVALIDARG ? S_FALSE : result; }

// The text is copied into a std::string before the loaded buffer is freed. An id without text
// gives an empty name.
std::string LoadedName(uint32_t id) {
  char* text = KvdLoadString(nullptr, id);
  std::string name = text ? text : "";
  KvdFreeLoadedString(text);
  return name;
}

}  // namespace

// Seeded scripts of edits with undo and redo in between, against the packed document kept after
// every step: each undo and redo gives back the state it names, undoing everything gives the
// start byte for byte and redoing everything the end. The edits include the selection's commands
// on a random choice of a layer's objects.
TEST_F(DocumentObjects, EveryEditIsUndoneAndRedoneToThePackedStateItLeft) {
  IOrvUndoManager* manager = nullptr;
  ASSERT_EQ(document_->GetUndoManager(&manager), S_OK);
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document_->GetSelection(&selection), S_OK);
  for (const uint32_t seed : {1u, 7u, 42u, 2026u}) {
    SCOPED_TRACE(seed);
    // Flush empties the step list, so at = 0 and the first kept state stand for no step of this
    // seed. The document itself is not reset: a later seed starts from what the one before it
    // left.
    ASSERT_EQ(manager->Flush(0), S_OK);
    std::mt19937 random(seed);
    // The engine's own numbers are reduced with a remainder: std::mt19937 gives the same sequence
    // everywhere, while the standard distributions may differ between libraries. below must be
    // greater than 0, so an empty choice has to be ruled out first.
    const auto pick = [&random](int32_t below) { return static_cast<int32_t>(random() % static_cast<uint32_t>(below)); };
    std::vector<std::vector<uint8_t>> states{PackedDocument(data_)};
    size_t at = 0;
    const auto edited = [&](HRESULT result, uint32_t name) {
      ASSERT_EQ(result, S_OK);
      const char* step = nullptr;
      ASSERT_EQ(manager->GetUndoName(&step), S_OK);
      ASSERT_NE(step, nullptr);
      EXPECT_EQ(std::string(step), LoadedName(name));
      // states[at] is the present document, and the entries behind it are the states redo can
      // reach. A new step cuts those off: with four states and at = 2 the list shrinks to three,
      // then gets the new state as number 3. An ASSERT above that fails leaves only this lambda,
      // not the test.
      states.resize(++at);
      states.push_back(PackedDocument(data_));
    };
    for (int op = 0; op < 160; ++op) {
      const int32_t pages = data_->GetPageCount();
      const int32_t page = 1 + pick(pages);
      const int32_t layers = CKWDoc::PageOf(data_->GetPage(page))->Layers()->GetCount();
      const int32_t layer = pick(layers);
      // The objects of a layer of the page that pass `keep`, bottom first.
      const auto objects_on = [&](int32_t on, int32_t in, auto keep) {
        std::vector<tagOBJECTDATA> found;
        CKWPage* sheet = CKWDoc::PageOf(data_->GetPage(on));
        CStdServer* list = sheet->Layer(in)->Objects();
        for (CStdNode* node = list->GetFirst(); node; node = list->GetNext(node)) {
          const tagOBJECTDATA object{sheet->LayerNode(in), data_->GetPage(on), node, CKWDoc::HolderOf(node)};
          if (keep(*object.holder)) found.push_back(object);
        }
        return found;
      };
      const auto objects_of = [&](int32_t in, auto keep) { return objects_on(page, in, keep); };
      // What the selection deals with: objects and groups outside any group.
      const auto top_level = [](CAbsObject& holder) {
        return !holder.group_link && holder.GetType() != kObjectGroupEnd;
      };
      const auto shape = [](CAbsObject& holder) { return holder.GetType() < kObjectGroupBegin; };
      const auto group = [&](CAbsObject& holder) { return top_level(holder) && holder.IsGroupBegin(); };
      const auto one_of = [&](const std::vector<tagOBJECTDATA>& found) {
        return found.empty() ? tagOBJECTDATA{} : found[pick(static_cast<int32_t>(found.size()))];
      };
      // A top-level object of the page's layer, or null when there is none.
      const auto some_object = [&]() { return one_of(objects_of(layer, top_level)); };
      switch (pick(20)) {
        case 0:
        case 1: {
          tagOBJECTDATA placed{};
          const LONG x = pick(1000), y = pick(1000);
          IOrvObject* box = Box(x, y, x + 1 + pick(500), y + 1 + pick(500));
          edited(document_->InsertObject(box, page, layer, &placed), 2284);
          box->Release();
          break;
        }
        case 2: {
          tagOBJECTDATA victim = some_object();
          if (victim.object) edited(document_->DeleteObjects(&victim, 1), 2285);
          break;
        }
        case 10:
        case 11: {
          // A move before or after another object of the page, or to the top of another layer:
          // an unnamed step, none when the place is the one it has.
          tagOBJECTDATA object = some_object();
          if (!object.object) break;
          const int32_t to = pick(layers);
          tagOBJECTDATA target{CKWDoc::PageOf(data_->GetPage(page))->LayerNode(to), object.page, nullptr, nullptr};
          if (pick(3)) {
            const tagOBJECTDATA other = one_of(objects_of(to, top_level));
            if (other.object) target = other;
          }
          // The step count taken before the move lets a move answered with S_FALSE prove that it
          // recorded nothing.
          const size_t steps = static_cast<CUndoManager*>(manager)->StepCount();
          const HRESULT moved = target.object ? document_->MoveObject(&object, &target, pick(2))
                                              : document_->MoveObjectToLayer(&object, static_cast<uint32_t>(to));
          ASSERT_TRUE(moved == S_OK || moved == S_FALSE);
          if (moved == S_FALSE) {
            EXPECT_EQ(static_cast<CUndoManager*>(manager)->StepCount(), steps);
            EXPECT_EQ(PackedDocument(data_), states[at]);
            break;
          }
          // Filled with a text beforehand, so that the null checked below can only come from
          // GetUndoName.
          const char* step = "set";
          ASSERT_EQ(manager->GetUndoName(&step), S_OK);
          EXPECT_EQ(step, nullptr);
          states.resize(++at);
          states.push_back(PackedDocument(data_));
          break;
        }
        case 8:
        case 9: {
          // A tool's edit of one object in a step of its own: its frame moved, or its whole
          // record replaced by another rectangle's.
          const tagOBJECTDATA target = one_of(objects_of(layer, shape));
          if (!target.object) break;
          IOrvObject* object = target.holder->GetObject();
          const LONG x = pick(1000), y = pick(1000);
          const POINT frame[4] = {{x, y}, {x + 300, y}, {x + 300, y + 200}, {x, y + 200}};
          // The object's own edit calls record into the step that is open, so the test opens and
          // closes one around a single edit; its name must come back from GetUndoName.
          ASSERT_EQ(KvdUndoStartTracking(document_, nullptr, "Edit"), S_OK);
          if (pick(2)) {
            EXPECT_EQ(object->SetFramePoints(frame), S_OK);
          } else {
            IOrvObject* other = Rectangle(frame);
            uint32_t size = 0;
            ASSERT_EQ(other->GetRecordSize(0, &size, 0), S_OK);
            std::vector<uint8_t> record(size);
            ASSERT_EQ(other->PackRecord(0, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0), S_OK);
            EXPECT_EQ(object->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data())), S_OK);
            other->Release();
          }
          ASSERT_EQ(KvdUndoStopTracking(document_), S_OK);
          object->Release();
          const char* step = nullptr;
          ASSERT_EQ(manager->GetUndoName(&step), S_OK);
          ASSERT_STREQ(step, "Edit");
          states.resize(++at);
          states.push_back(PackedDocument(data_));
          break;
        }
        case 12:
        case 13: {
          // Some top-level objects of the document's fullest layer, groups among them, grouped
          // in their order.
          std::vector<tagOBJECTDATA> members, candidates;
          for (int32_t on = 1; on <= pages; ++on) {
            // The picked page's layer count is used for every page, as layers are added and
            // deleted for the document without naming a page. A tie keeps the earlier layer, since
            // only a larger find replaces it.
            for (int32_t in = 0; in < layers; ++in) {
              std::vector<tagOBJECTDATA> found = objects_on(on, in, top_level);
              if (found.size() > candidates.size()) candidates = std::move(found);
            }
          }
          for (const tagOBJECTDATA& object : candidates) {
            if (pick(3)) members.push_back(object);
          }
          if (members.size() < 2) break;
          FormGroup(members);
          edited(S_OK, 2254);
          break;
        }
        case 14:
        case 15: {
          // A top-level group of the document dissolved, or only when it holds at most one member.
          std::vector<tagOBJECTDATA> groups;
          for (int32_t on = 1; on <= pages; ++on) {
            for (int32_t in = 0; in < layers; ++in) {
              for (const tagOBJECTDATA& found : objects_on(on, in, group)) groups.push_back(found);
            }
          }
          tagOBJECTDATA dissolved = one_of(groups);
          if (!dissolved.object) break;
          uint32_t count = 0;
          const HRESULT result = pick(2) ? document_->Ungroup(&dissolved) : document_->DissolveSmallGroup(&dissolved, &count);
          if (result == S_FALSE) {
            EXPECT_EQ(PackedDocument(data_), states[at]);
            break;
          }
          edited(result, 2275);
          break;
        }
        case 16:
        case 17:
        case 18:
        case 19: {
          // Some top-level objects of the document's fullest layer selected, then a command on
          // the selection: a step of its own, or none when nothing changed.
          ASSERT_NE(selection->DeselectAll(), E_UNEXPECTED);
          std::vector<tagOBJECTDATA> candidates;
          for (int32_t on = 1; on <= pages; ++on) {
            for (int32_t in = 0; in < layers; ++in) {
              std::vector<tagOBJECTDATA> found = objects_on(on, in, top_level);
              if (found.size() > candidates.size()) candidates = std::move(found);
            }
          }
          for (tagOBJECTDATA& object : candidates) {
            if (pick(3)) selection->Select(&object);
          }
          // 0.6 and 0.8 make a pure rotation, as 0.36 + 0.64 = 1, so repeated use does not scale
          // the objects. The shift goes as far as 360 and -225.
          const tagTRANSFORMMATRIX2D turn{0.6, 0.8, -0.8, 0.6, 40.0 * pick(10), -25.0 * pick(10)};
          // Each command is paired with the string id of the step name it must leave. The lambdas
          // run only when chosen, so pick(layers) draws a number just for that command.
          const std::pair<uint32_t, std::function<HRESULT()>> commands[] = {
              {2248, [&] { return selection->DeleteObjects(); }},
              {2270, [&] { return selection->MoveToLayer(pick(layers)); }},
              {2269, [&] { return selection->BringToFront(); }},
              {2268, [&] { return selection->SendToBack(); }},
              {2253, [&] { return selection->BringForward(); }},
              {2245, [&] { return selection->SendBackward(); }},
              {2256, [&] { return selection->LockObjects(); }},
              {2276, [&] { return selection->UnlockPage(static_cast<uint32_t>(page)); }},
              {2244, [&] { return selection->ArrangeObjects(0, 0x12, 2); }},
              {2264, [&] { return selection->ArrangeObjects(1, 0x1400, 0); }},
              {2251, [&] { return selection->ArrangeObjects(3, 0x08, 3); }},
              {2308, [&] { return selection->TransformObjects(&turn); }},
              {2254, [&] { return selection->Group(); }},
              {2275, [&] { return selection->Ungroup(); }},
              // Blends of anything but two objects, and reversals of anything but a blend, are
              // refused and change nothing.
              {2246, [&] { return Refused(selection->CreateBlend(3, 0.0f, 0)); }},
              {2267, [&] { return Refused(selection->ReverseBlend()); }},
              {2273, [&] { return selection->RemoveBlend(); }},
              {2252, [&] { return selection->DuplicateObjects(&turn); }},
          };
          const auto& [name, command] = commands[pick(static_cast<int32_t>(std::size(commands)))];
          // The steps that undo can take: all but the ones redo can take.
          const auto undo_steps = [&] {
            const char* next = nullptr;
            // StepCount includes the steps redo can take, so they are subtracted: five steps with
            // six states and at = 3 leave 6 - 1 - 3 = 2 ahead and 3 to undo. The total alone can
            // mislead, as a new step that replaces a single redo step leaves it unchanged.
            const size_t ahead = manager->GetRedoName(&next) == S_OK ? states.size() - 1 - at : 0;
            return static_cast<CUndoManager*>(manager)->StepCount() - ahead;
          };
          const size_t steps = undo_steps();
          const HRESULT result = command();
          ASSERT_TRUE(result == S_OK || result == S_FALSE) << name << ' ' << result;
          if (undo_steps() == steps) {
            EXPECT_EQ(PackedDocument(data_), states[at]) << name;
            // A step that stayed empty still closed the way forward.
            const char* next = nullptr;
            // Trimming keeps the number of states behind at equal to the number of steps redo has.
            if (manager->GetRedoName(&next) != S_OK) states.resize(at + 1);
            break;
          }
          edited(S_OK, name);
          break;
        }
        case 3: edited(document_->AddPageAfter(page), 2282); break;
        case 4:
          if (pages > 1) edited(document_->DeletePage(page), 2283);
          break;
        case 5: {
          const std::string name = "layer " + std::to_string(op);
          const uint32_t id = kLayerName;
          // The property value carries the address of the text, so name has to live until AddLayer
          // returns. The position passed ranges from -1 to layers - 1.
          const int64_t value = reinterpret_cast<intptr_t>(name.c_str());
          int32_t index = 0;
          edited(layers_->AddLayer(pick(layers + 1) - 1, &index, &id, &value, 1), 2280);
          break;
        }
        case 6:
          if (layers > 1) edited(layers_->DeleteLayer(layer), 2281);
          break;
        case 7:
          // With nothing to undo the draw falls through to redo, and with nothing ahead redo must
          // answer S_FALSE and leave the document as it is.
          if (pick(2) && at > 0) {
            ASSERT_EQ(manager->Undo(), S_OK);
            --at;
          } else if (at + 1 < states.size()) {
            ASSERT_EQ(manager->Redo(), S_OK);
            ++at;
          } else {
            EXPECT_EQ(manager->Redo(), S_FALSE);
          }
          ASSERT_EQ(PackedDocument(data_), states[at]) << "op " << op;
          break;
      }
    }
    while (manager->Undo() == S_OK) --at;
    // at goes down once per successful undo, so 0 here proves that the manager held just as many
    // steps to undo as the script had counted.
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(PackedDocument(data_), states.front());
    while (manager->Redo() == S_OK) ++at;
    EXPECT_EQ(at, states.size() - 1);
    EXPECT_EQ(PackedDocument(data_), states.back());
  }
  selection->Release();
  manager->Release();
}

// A removal record is made only inside an open step; a step dropped while its objects are out
// deletes them, one dropped while they are in leaves them.
TEST_F(DocumentObjects, RemovalRecordsActInsideStepsAndDroppedStepsFreeWhatTheyHold) {
  IOrvUndoManager* manager = nullptr;
  ASSERT_EQ(document_->GetUndoManager(&manager), S_OK);
  // The test keeps a reference of its own on the object to see when the document lets it go.
  IOrvObject* object = Box(0, 0, 10, 10);
  object->AddRef();
  const tagOBJECTDATA box = Insert(object);
  EXPECT_EQ(KvdUndoRecord_AddDelObject(document_, &box, 1, 0), S_FALSE);
  EXPECT_EQ(Holders().size(), 1u);
  EXPECT_EQ(KvdUndoRecord_AddDelObject(manager, &box, 1, 0), E_INVALIDARG);  // not a document

  // DeleteObjects makes a step on its own, which the Undo below takes back.
  ASSERT_EQ(document_->DeleteObjects(const_cast<tagOBJECTDATA*>(&box), 1), S_OK);
  EXPECT_EQ(Holders().size(), 0u);
  ASSERT_EQ(manager->Undo(), S_OK);
  EXPECT_EQ(Holders(), std::vector<CAbsObject*>{box.holder});
  ASSERT_EQ(manager->Flush(0), S_OK);  // the deletion was undone: the box stays
  EXPECT_EQ(Holders(), std::vector<CAbsObject*>{box.holder});
  // The count shows who holds the object: one reference is the document's, one the test's, and
  // AddRef makes 3. After the second deletion is flushed the test's is the last one, so Release
  // answers 0.
  EXPECT_EQ(object->AddRef(), 3u);
  object->Release();

  ASSERT_EQ(document_->DeleteObjects(const_cast<tagOBJECTDATA*>(&box), 1), S_OK);
  ASSERT_EQ(manager->Flush(0), S_OK);  // the deletion stands: the box goes
  EXPECT_EQ(object->Release(), 0u);
  manager->Release();
}
