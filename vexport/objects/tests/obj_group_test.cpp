// SPDX-License-Identifier: GPL-3.0-or-later
// Groups of drawing objects: members on two layers stored as positions and linked again once the
// document's load completes (saving again gives the same bytes); positions of a partial save; a
// damaged member count; a group that goes before its load completes; the members' union, the
// selection counts and a member leaving; the records a group sends, and the style references an
// object's record takes.
#include "vexport/objects/obj_group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/objects/tests/export_core.h"

namespace {

using namespace vexport;
using test::MemStream;

// The length comes from the stream's current position, so call this while the stream still stands
// at the end of what was written; after a seek back the result would be cut short.
std::vector<uint8_t> Bytes(CStream* stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream->GetPos()));
  stream->Rewind();
  stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// A document with an owner, a master page and one page, each with the layers "A" and "B".
struct OwnedDocument {
  // The constructor takes a reference on the owner and the destructor gives it back, while the
  // document is released on the reference it was created with.
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  CKWDoc* document = new CKWDoc;
  OwnedDocument() {
    owner->AddRef();
    document->SetOwner(owner);
  }
  // Undoes the constructor in reverse: the document goes first, while the owner it was given is
  // still held.
  ~OwnedDocument() {
    document->Release();
    owner->Release();
  }
  // The layers are added between the two pages: the first call makes the master page at index 0,
  // and the page added after the layers has both of them too. The tests work on that second page,
  // index 1.
  void AddPages() {
    document->AddPage(nullptr, 0);
    document->AddLayer("A", 1, 0, 1, 0, 1);
    document->AddLayer("B", 1, 0, 1, 0, 1);
    document->AddPage(nullptr, 0);
  }
  // The result of FindLayer is not looked at, and Objects() passes the node straight on, so the
  // name has to exist on the page.
  CNode* Layer(uint32_t page, const char* name) {
    CNode* layer = nullptr;
    document->FindLayer(document->GetPage(page), name, &layer);
    return layer;
  }
  CStdServer* Objects(uint32_t page, const char* name) { return LayerOf(Layer(page, name))->GetObjectList(); }
  // A valid box from (x, y) to (x + 100, y + 50) at the top of the layer.
  CNode* AddBox(uint32_t page, const char* name, int32_t x, int32_t y) {
    auto* box = new CKWObject4P;
    box->SetParent(document);
    const POINT corners[4] = {{x, y}, {x + 100, y}, {x + 100, y + 50}, {x, y + 50}};
    box->SetCorners(corners, nullptr);
    // No Release follows: the node in the layer's list keeps the reference the box was created
    // with.
    return srvAddToEnd(Objects(page, name), nodeCreate(box, 0));
  }
  // A group of the given members in the layer "B" of the page.
  CNode* AddGroup(uint32_t page, const std::vector<std::pair<CNode*, const char*>>& members) {
    // The group itself goes to the end of layer "B" wherever its members lie, so it takes up a
    // position in that list which saved positions count as well.
    auto* group = new CObjGroup;
    group->SetParent(document);
    CNode* node = srvAddToEnd(Objects(page, "B"), nodeCreate(group, 0));
    // SetLocation needs the group's node, so the group has to be in its list first.
    group->SetLocation(document->GetPage(page), Layer(page, "B"), node);
    for (const auto& [member, layer] : members) {
      // Membership is kept on both sides: AddMember enters the member and its layer in the group,
      // and SetGroupLink tells the member which group it belongs to. With one half missing, the
      // group would count a member that does not know it is grouped.
      group->AddMember(member, Layer(page, layer));
      static_cast<CKWObject*>(nodeGetObject(member))->SetGroupLink(node, Layer(page, "B"), document->GetPage(page));
    }
    return node;
  }
  // The head of the owner's chain of load notifications, null when no load is waiting to be
  // completed.
  CSaveLoadNotify* Pending() { return static_cast<CSaveLoadNotify*>(owner->GetSaveLoadNotify()); }
};

std::vector<uint8_t> SavedPages(CKWDoc* document) {
  MemStream s;
  EXPECT_EQ(StreamSaveObjectList(s.stream, document->GetMainList(), 0, 0, 0), 0);
  return Bytes(s.stream);
}

TEST(ObjGroupTest, MembersOnTwoLayersAreLinkedAgainWhenTheLoadCompletes) {
  OwnedDocument source;
  source.AddPages();
  // This box stays outside the group. It takes position 0 in "A", so the member a1 is saved as
  // position 1 and a position lost on the way, read as 0, would lead to the wrong box.
  source.AddBox(1, "A", 0, 0);
  CNode* a1 = source.AddBox(1, "A", 1000, 0);
  CNode* b0 = source.AddBox(1, "B", 0, 2000);
  source.AddGroup(1, {{a1, "A"}, {b0, "B"}});
  const std::vector<uint8_t> saved = SavedPages(source.document);

  OwnedDocument loaded;
  MemStream s;
  s.stream->Write(saved.data(), static_cast<uint32_t>(saved.size()));
  s.stream->Rewind();
  ASSERT_EQ(StreamLoadObjectList(s.stream, loaded.document->GetMainList(), loaded.document), 0);
  // Position 1 in "B", because b0 lies at 0 and the group was added after it.
  CNode* group_node = srvGetNode(loaded.Objects(1, "B"), 1);
  CObjGroup* group = GroupOf(group_node);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetMemberCount(), 0) << "no members before the load completes";
  ASSERT_NE(loaded.Pending(), nullptr);
  // Until now the group knows its members by position alone. Turning positions into nodes has to
  // wait until the pages and layers they count in are loaded, which is why this is a separate
  // step.
  loaded.Pending()->OnLoadCompleted();
  EXPECT_EQ(loaded.Pending(), nullptr) << "the notification left the chain";

  ASSERT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(group->LeafCount(), 2);
  EXPECT_EQ(group->OwnNode(), group_node);
  EXPECT_EQ(group->LayerNode(), loaded.Layer(1, "B"));
  EXPECT_EQ(group->PageNode(), loaded.document->GetPage(1));
  CStdServer* members = nullptr;
  CStdServer* layers = nullptr;
  // The two lists run in parallel: entry i of the second is the layer of member i in the first.
  group->GetMemberLists(&members, &layers);
  const CNode* expected_members[] = {srvGetNode(loaded.Objects(1, "A"), 1), srvGetNode(loaded.Objects(1, "B"), 0)};
  const CNode* expected_layers[] = {loaded.Layer(1, "A"), loaded.Layer(1, "B")};
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The entries are nodes of the group's own lists; RealNode leads from an entry to the node in
    // the page's layer, which is the one to compare.
    CNode* member = srvGetNode(members, i)->RealNode();
    EXPECT_EQ(member, expected_members[i]);
    EXPECT_EQ(srvGetNode(layers, i)->RealNode(), expected_layers[i]);
    CNode* link = nullptr;
    // Checks the other half of the link, from the member back to its group; the layer and page are
    // not asked for, hence the nulls.
    static_cast<CKWObject*>(nodeGetObject(member))->GetGroupLink(&link, nullptr, nullptr);
    EXPECT_EQ(link, group_node);
  }
  // The bytes can match only if the nodes found after the load give the same positions again.
  EXPECT_EQ(SavedPages(loaded.document), saved);
}

TEST(ObjGroupTest, PartialSaveCountsOnlySelectedObjectsBefore) {
  OwnedDocument source;
  source.AddPages();
  // This box is left unselected. Layer "B" then holds the box at 0, the member at 1 and the group
  // at 2; counting selected objects alone, the member is at 0 and the group at 1.
  source.AddBox(1, "B", 0, 0);
  CNode* member = source.AddBox(1, "B", 500, 0);
  CNode* group_node = source.AddGroup(1, {{member, "B"}});
  nodeSetUserFlags(member, kNodeSelected);
  nodeSetUserFlags(group_node, kNodeSelected);
  for (uint32_t partial : {0u, 1u}) {
    SCOPED_TRACE(partial);
    MemStream s;
    SaveContext context{partial};
    ASSERT_EQ(nodeGetObject(group_node)->Save(s.stream, &context), 0);
    const int32_t end = s.stream->GetPos();
    // Leaf count, page, layer, own node, member count, then the member's layer and node.
    const uint32_t expected[] = {1, 1, 1, partial != 0 ? 1u : 2u, 1, 1, partial != 0 ? 0u : 1u};
    // The group's seven values of four bytes each are the last 28 bytes, so they are found from
    // the end, whatever length the part before them has.
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(s.At(end - 28 + 4 * i), expected[i]) << i;
  }
}

TEST(ObjGroupTest, DamagedMemberCountFailsAndAGroupGoneEndsItsPendingLoad) {
  OwnedDocument source;
  source.AddPages();
  CNode* member = source.AddBox(1, "A", 0, 0);
  CNode* group_node = source.AddGroup(1, {{member, "A"}});
  MemStream s;
  ASSERT_EQ(StreamSaveObject(s.stream, nodeGetObject(group_node), 0, 0), 0);
  const int32_t end = s.stream->GetPos();

  OwnedDocument loaded;
  s.stream->Rewind();
  CObjBase* group = nullptr;
  ASSERT_EQ(StreamLoadObject(s.stream, &group, loaded.document), 0);
  EXPECT_NE(loaded.Pending(), nullptr);
  // The group was never put in a list, so the test holds its last reference and this destroys it.
  // Its notification has to leave the chain then, or completing the load would call a group that
  // is gone.
  group->Release();
  EXPECT_EQ(loaded.Pending(), nullptr) << "a group released before the load completed left the chain";

  // The record ends with the member count and one pair of layer and node, three values of four
  // bytes, so the count starts 12 bytes before the end.
  s.stream->Seek(end - 12);
  // The largest positive 32-bit value, far more members than the single pair that follows in the
  // stream.
  s.stream->WriteInt(0x7FFFFFFF);
  s.stream->Rewind();
  EXPECT_EQ(StreamLoadObject(s.stream, &group, loaded.document), kErrLoadFailed);
  // The pointer still held the address of the group released above, so null here shows that a
  // failed load writes its result too.
  EXPECT_EQ(group, nullptr);
  EXPECT_EQ(loaded.Pending(), nullptr);
}

TEST(ObjGroupTest, UnitesItsMembersCountsItsSelectionAndLetsAMemberGo) {
  OwnedDocument source;
  source.AddPages();
  CNode* left = source.AddBox(1, "A", 0, 0);
  CNode* right = source.AddBox(1, "A", 1000, 3000);
  CNode* group_node = source.AddGroup(1, {{left, "A"}, {right, "A"}});
  CObjGroup* group = GroupOf(group_node);
  // The boxes are 100 by 50: one spans (0, 0) to (100, 50), the other (1000, 3000) to (1100,
  // 3050), and the union takes the outermost edge on each side.
  tagBOUNDRECT geometry;
  group->GetGeometryRect(&geometry);
  EXPECT_EQ(geometry.left, 0);
  EXPECT_EQ(geometry.top, 0);
  EXPECT_EQ(geometry.right, 1100);
  EXPECT_EQ(geometry.bottom, 3050);

  // A group inside a group: the outer one has two members, the first group and a new box, of which
  // the box alone counts as a leaf.
  CNode* outer_node = source.AddGroup(1, {{group_node, "B"}, {source.AddBox(1, "B", 0, 0), "B"}});
  CObjGroup* outer = GroupOf(outer_node);
  EXPECT_EQ(outer->LeafCount(), 1) << "a member group is no leaf";
  tagSELECTINFO selection{};
  // Both calls add to the same counts. The inner group is itself a member and counts under
  // grouped_groups, the outer one under groups; the members are the leaves, 2 + 1 = 3.
  group->Select(1, &selection);
  outer->Select(1, &selection);
  EXPECT_EQ(selection.groups, 1u);
  EXPECT_EQ(selection.grouped_groups, 1u);
  EXPECT_EQ(selection.group_members, 3u);

  const UndoLocation where{source.document->GetPage(1), source.Layer(1, "A"), left};
  auto* member = static_cast<CKWObject*>(nodeGetObject(left));
  // Called on the member, yet it changes both sides: the member loses its link and the group drops
  // it from its lists and its leaf count.
  member->LeaveGroup(&where);
  EXPECT_FALSE(member->IsGrouped());
  EXPECT_EQ(group->GetMemberCount(), 1);
  EXPECT_EQ(group->LeafCount(), 1);
  group->GetGeometryRect(&geometry);
  tagBOUNDRECT alone;
  group->GetGeometryCopy(&alone);
  // 1000 is the left edge of the box that remains; with the departed box still counted it would be
  // 0.
  EXPECT_EQ(alone.left, 1000) << "the bounds are computed again without the member";
}

// The tag shows in the type of the record the box sends, 200 plus the tag in the expected values
// below. The boxes all have the same corners, so they are told apart by tag alone.
CNode* AddTagged(OwnedDocument& owned, const char* layer, uint32_t tag) {
  auto* box = new test::TaggedBox;
  box->tag = tag;
  box->SetParent(owned.document);
  const POINT corners[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  box->SetCorners(corners, nullptr);
  return srvAddToEnd(owned.Objects(1, layer), nodeCreate(box, 0));
}

TEST(ObjGroupTest, MembersAreReleasedMovedToALayerAndRelinkedToCopies) {
  OwnedDocument source;
  source.AddPages();
  CNode* first = source.AddBox(1, "A", 0, 0);
  CNode* second = source.AddBox(1, "B", 0, 0);
  CObjGroup* group = GroupOf(source.AddGroup(1, {{first, "A"}, {second, "B"}}));
  // The members are marked as path members first, so that the check after ReleaseMembers has
  // something to see cleared.
  for (CNode* member : {first, second}) {
    auto* box = static_cast<CKWObject*>(nodeGetObject(member));
    box->SetPathMember(1);
  }

  // Copies pasted right after each member, the way a paste leaves them.
  CNode* first_copy = srvAddAfter(source.Objects(1, "A"), first, nodeCreate(new CKWObject4P, 0));
  CNode* second_copy = srvAddAfter(source.Objects(1, "B"), second, nodeCreate(new CKWObject4P, 0));
  CStdServer* members = nullptr;
  CStdServer* layers = nullptr;
  group->GetMemberLists(&members, &layers);
  auto* copy = new CObjGroup;
  // Member i of the new group becomes the node right after member i of the old one, so each copy
  // has to stand directly behind its original.
  copy->RelinkMembers(members, layers, 1);
  CStdServer* copied = nullptr;
  copy->GetMemberLists(&copied, nullptr);
  ASSERT_EQ(copy->GetMemberCount(), 2);
  EXPECT_EQ(srvGetNode(copied, 0)->RealNode(), first_copy);
  EXPECT_EQ(srvGetNode(copied, 1)->RealNode(), second_copy);
  EXPECT_EQ(copy->LeafCount(), 2);
  // This group was never put in a list, so the test gives back its one reference itself.
  copy->Release();

  group->MoveToLayer(source.Layer(1, "A"), source.document->GetPage(1));
  EXPECT_EQ(group->LayerNode(), source.Layer(1, "A"));
  // The list fetched before the move is read again here, which works because GetMemberLists hands
  // out the group's own lists. The second member's layer was "B" and has to change along with the
  // group's.
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(srvGetNode(layers, i)->RealNode(), source.Layer(1, "A")) << i;

  // Clears the group link and the path mark of each member; the boxes themselves stay in their
  // layers.
  group->ReleaseMembers();
  for (CNode* member : {first, second}) {
    auto* box = static_cast<CKWObject*>(nodeGetObject(member));
    EXPECT_FALSE(box->IsGrouped());
    EXPECT_FALSE(box->IsPathMember());
  }
}

TEST(ObjGroupTest, ExportsItsMembersInStackingOrderBetweenBeginAndEnd) {
  OwnedDocument source;
  source.AddPages();
  CNode* bottom = AddTagged(source, "A", 1);
  AddTagged(source, "A", 2);
  CNode* top = AddTagged(source, "B", 3);
  // The members are given top first, against their stacking, so the expected order cannot come
  // from the order in which they were added.
  CNode* group = source.AddGroup(1, {{top, "B"}, {bottom, "A"}});
  test::ExportCore core;
  const POINT origin{0, 0};
  EXPECT_EQ(static_cast<CKWObject*>(nodeGetObject(top))->Export(&core, nullptr, &origin), 1)
      << "a member sends nothing by itself";
  EXPECT_EQ(GroupOf(group)->Export(&core, nullptr, &origin), 0);
  // 65 begins the group, 201 is the box on "A", 203 the one on "B" and 66 ends it. 202 is absent
  // because that box is no member, and the direct call on the top box above left no record either.
  EXPECT_EQ(core.Types(), (std::vector<uint32_t>{65, 201, 203, 66}));

  core.records.clear();
  CNode* lone = AddTagged(source, "B", 4);
  CNode* single = source.AddGroup(1, {{lone, "B"}});
  GroupOf(single)->Export(&core, nullptr, &origin);
  EXPECT_EQ(core.Types(), (std::vector<uint32_t>{204})) << "one member goes alone, without begin and end";
}

TEST(ObjGroupTest, AnObjectsRecordReferencesItsFillRampPenAndShadow) {
  CKWObject4P box;
  box.GetFillStyle()->SetType(1);
  const CColor black(RGB(0, 0, 0));
  box.SetPenColor(&black, nullptr);
  CFillStyle ramp;
  ramp.SetType(2);
  test::ExportCore core;
  struct Record {
    tagORVTRANSPORTHEADER_RT header;
    int32_t ids[4];
    uint32_t kinds[4];
  };
  for (int32_t silhouette : {0, 1}) {
    SCOPED_TRACE(silhouette);
    // The header states the size, the number of references and where the two arrays begin, so
    // ExportStyleRefs can fill any record laid out this way. The offsets have to follow the
    // struct.
    Record record{{sizeof(Record), 1, 0, 4, offsetof(Record, ids), offsetof(Record, kinds), 0}, {}, {}};
    core.records.clear();
    box.SetTransparencyStyle(silhouette != 0 ? &ramp : nullptr, nullptr);
    EXPECT_EQ(box.ExportStyleRefs(&core, nullptr, &record.header, silhouette), 0);
    const uint32_t kinds[4] = {1, 4, 2, 3};
    // The kinds are written for all four places, in the order fill, ramp, pen, shadow, even where
    // the id is -1 because there is nothing to refer to.
    EXPECT_EQ(std::memcmp(record.kinds, kinds, sizeof kinds), 0);
    if (silhouette == 0) {
      EXPECT_EQ(record.ids[0], 500) << "the fill";
      EXPECT_EQ(record.ids[1], -1) << "no ramp";
      EXPECT_EQ(record.ids[2], 501) << "the pen";
      EXPECT_EQ(record.ids[3], -1) << "no shadow";
    } else {
      EXPECT_EQ(record.ids[0], -1);
      // The core is the same in both rounds and 500 and 501 were given out in the first, so the
      // ramp's id lies beyond them. The fill and pen are still set on the box but are left out in
      // this mode.
      EXPECT_GE(record.ids[1], 502) << "the ramp alone";
      EXPECT_EQ(record.ids[2], -1);
      EXPECT_EQ(record.ids[3], -1);
    }
  }
}

}  // namespace
