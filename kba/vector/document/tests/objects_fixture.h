// SPDX-License-Identifier: GPL-3.0-or-later
// A document of real rectangles made by class, with groups of test markers formed the way the
// selection forms them, and the lists of a layer read back by holder and by group link.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kba/orv_undo.h"
#include "kba/style_create.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/tests/group_marker.h"
#include "kba/vector/tests/shape_records.h"

namespace kelvo::test {

class DocumentObjects : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_EQ(styleCreateSolidFill(&fill_, document_, RGB(1, 2, 3), kRecordFill, 0), S_OK);
  }
  // A rectangle on the frame (corners in order) filled with `fill` (the fixture's own without
  // one), made by class.
  IOrvObject* Rectangle(const POINT (&frame)[4], uint32_t fill = kNoStyle) {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(CLSID_RectObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    object->SetDocument(document_);
    const auto side = [](POINT a, POINT b) {
      return static_cast<int32_t>(std::lround(std::hypot(double(b.x - a.x), double(b.y - a.y))));
    };
    const std::vector<uint8_t> record = ObjectRecordBytes(50, side(frame[0], frame[1]), side(frame[1], frame[2]), frame)
                                            .Put<uint32_t>(1)
                                            .Put(0.0f)
                                            .Finish({{fill == kNoStyle ? fill_ : fill, kStyleKindFill}});
    EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    return object;
  }
  IOrvObject* Box(LONG left, LONG top, LONG right, LONG bottom, uint32_t fill = kNoStyle) {
    const POINT frame[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    return Rectangle(frame, fill);
  }
  // Inserts and lets the caller's reference go.
  tagOBJECTDATA Insert(IOrvObject* object, int32_t page = 1, int32_t layer = 0) {
    tagOBJECTDATA placed{};
    EXPECT_EQ(document_->InsertObject(object, page, layer, &placed), S_OK);
    object->Release();
    return placed;
  }
  // The objects of a layer of page 1, bottom first, by their holders.
  std::vector<CAbsObject*> Holders(int32_t layer = 0) {
    std::vector<CAbsObject*> holders;
    CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(layer)->Objects();
    for (CStdNode* n = objects->GetFirst(); n; n = objects->GetNext(n)) holders.push_back(CKWDoc::HolderOf(n));
    return holders;
  }
  // A group of the given objects: begin marker, members, end marker.
  tagOBJECTDATA Group(std::vector<IOrvObject*> members) {
    auto* begin = new kelvo::test::GroupMarker(kObjectGroupBegin);
    begin->AddRef();
    const tagOBJECTDATA group = Insert(begin);
    for (IOrvObject* member : members) Insert(member).holder->group_link = group.object;
    auto* end = new kelvo::test::GroupMarker(kObjectGroupEnd);
    end->AddRef();
    const tagOBJECTDATA closing = Insert(end);
    closing.holder->group_link = group.object;
    group.holder->group_end = closing.object;
    return group;
  }
  // Groups top-level objects of one layer, given in the layer's order, as the selection forms a
  // group, in one step named "Group": the end marker before the first object (not recorded),
  // the begin marker before the end marker, each object moved in front of the end marker and
  // linked to the begin marker, then the group's record.
  tagOBJECTDATA FormGroup(std::vector<tagOBJECTDATA> members, int type = kObjectGroupBegin) {
    EXPECT_EQ(KvdUndoStartTracking(document_, nullptr, reinterpret_cast<const char*>(uintptr_t{2254})), S_OK);
    auto* end = new kelvo::test::GroupMarker(kObjectGroupEnd);
    tagOBJECTDATA closing{};
    KvdUndoDisableTracking(document_);
    EXPECT_EQ(document_->InsertObjectAt(end, &members.front(), 0, &closing), S_OK);
    KvdUndoEnableTracking(document_);
    auto* begin = new kelvo::test::GroupMarker(type);
    tagOBJECTDATA group{};
    EXPECT_EQ(document_->InsertObjectAt(begin, &closing, 0, &group), S_OK);
    closing.holder->group_link = group.object;
    group.holder->group_end = closing.object;
    for (tagOBJECTDATA& member : members) {
      const HRESULT moved = document_->MoveObject(&member, &closing, 0);
      EXPECT_TRUE(moved == S_OK || moved == S_FALSE) << moved;
      member.holder->group_link = group.object;
    }
    EXPECT_EQ(KvdUndoRecord_Group(document_, &group), S_OK);
    EXPECT_EQ(KvdUndoStopTracking(document_), S_OK);
    return group;
  }
  // Every object of a layer of page 1 with the places of its group links.
  std::vector<std::string> Links(int32_t layer = 0) {
    const std::vector<CAbsObject*> holders = Holders(layer);
    const auto place = [&holders](CStdNode* node) {
      for (size_t i = 0; i < holders.size(); ++i) {
        if (node && CKWDoc::HolderOf(node) == holders[i]) return std::to_string(i);
      }
      return std::string(node ? "?" : "-");
    };
    std::vector<std::string> links;
    for (CAbsObject* holder : holders) {
      links.push_back(std::to_string(holder->GetType()) + " in " + place(holder->group_link) + " to " +
                      place(holder->group_end) + (holder->flags & kHolderLocked ? " locked" : ""));
    }
    return links;
  }
  void Forget() { observer_.reports.clear(); }

  uint32_t fill_ = 0;
};

}  // namespace kelvo::test
