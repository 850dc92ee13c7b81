// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/object_packers.h"
#include "kba/orv_selection.h"
#include "kba/style_create.h"
#include "kba/style_records.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/objects/std_shape_obj.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/tests/shape_records.h"
#include "kba/vector/transport/tests/transfer_fixture.h"

namespace kelvo::test {
namespace {

// Sends transport records into a document over an open channel and checks the answer codes, the
// object list, the packed records, the selection and the undo step count. Records go in through
// the objTransport helpers, or through SendRecord when a test needs a raw or malformed one. The
// base fixture opens the channel and registers factories for the two group marker classes, and the
// derived fixture adds the document's selection. Channel options, page state and undo steps carry
// over from one record to the next within a test, so the order of the sends is part of what is
// tested.
DEFINE_GUID(kBeginGroupClass, 0x1BE7FFDD, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);
DEFINE_GUID(kEndGroupClass, 0x1BE7FFDE, 0xDC7B, 0x11D2, 0x94, 0xBC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// A group's begin or end marker made from its record, until the group classes come.
template <int kType>
class MarkerFromRecord final : public CStdShapeObj {
 public:
  // The template argument is all that tells a begin marker from an end marker; the group tests
  // find the begin marker by this value.
  int GetType() override { return kType; }
  uint32_t StyleMask() override { return 0; }
  // Group records are a bare header, so a record with anything behind it is refused. Nothing is
  // read from the record apart from its size.
  HRESULT ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) override {
    return record->size == kTransportHeaderSize ? S_OK : E_INVALIDARG;
  }
  static IUnknown* Create() {
    auto* marker = new MarkerFromRecord;
    // This reference goes out with the returned pointer and is not released here, so whoever
    // receives the pointer has to release it.
    marker->AddRef();
    return static_cast<IOrvObject*>(marker);
  }
};

// Owns core_ and channel_ for the length of one test. undo_ is only borrowed from the document.
class ExportSideTest : public TransferTest {
 protected:
  // The base set-up must run first because CoreOf needs document_. The marker classes are
  // registered before any record is sent, so that a group record finds a factory for its object.
  void SetUp() override {
    TransferTest::SetUp();
    KgiRegisterClass(kBeginGroupClass, &MarkerFromRecord<kObjectGroupBegin>::Create);
    KgiRegisterClass(kEndGroupClass, &MarkerFromRecord<kObjectGroupEnd>::Create);
    core_ = CoreOf(document_);
    ASSERT_EQ(core_->OpenDocumentChannel(&channel_), S_OK);
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    // The concrete class is needed for StepCount. The reference from GetUndoManager is released
    // right after the cast, so undo_ may be used only while the document keeps its undo manager
    // alive.
    undo_ = dynamic_cast<CUndoManager*>(undo);
    undo->Release();
  }
  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, so core_ may still be null. The
    // channel is closed through core_ and therefore before its release, and the base fixture goes
    // last.
    if (core_) {
      core_->CloseChannel(channel_, 0);
      core_->Release();
    }
    // The registrations are not tied to the document, so each class id is set back to null here
    // and does not carry over into other tests.
    KgiRegisterClass(kBeginGroupClass, nullptr);
    KgiRegisterClass(kEndGroupClass, nullptr);
    TransferTest::TearDown();
  }
  // A 100 by 100 rectangle with style ids 1 and 2 as pen and fill. Callers step x by 200, which
  // keeps the rectangles apart: 0 to 100, then 200 to 300.
  HRESULT Rectangle(int x = 0) {
    return objTransportRectangleSimple(document_, channel_, 0, 1, 2, kNoStyle, kNoStyle, x, 0, x + 100, 100, 0, 0.0f);
  }
  HRESULT Send(uint32_t type, uint32_t size = kTransportHeaderSize) {
    // Words of 64 bits give the record 8-byte alignment, and the extra one covers the remainder of
    // the division: 36 bytes take 36 / 8 + 1 = 5 words, which is 40 bytes. All behind the header
    // stays zero.
    std::vector<uint64_t> words(size / 8 + 1, 0);
    auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
    *record = {size, type, 0, 0, 0, 0, kNoRecordId};
    return core_->SendRecord(record, 0, channel_);
  }

  IOrvTransportCore* core_ = nullptr;
  // A test may close this channel and open another in its place; TearDown closes whichever one is
  // current.
  void* channel_ = nullptr;
  CUndoManager* undo_ = nullptr;
};

// A group end with no group open would close nothing and resume an undo recording that was
// never suspended: it is refused, nothing is inserted, and what follows is recorded as before.
TEST_F(ExportSideTest, AGroupEndWithNoGroupOpenIsRefusedAndChangesNothing) {
  EXPECT_EQ(objTransportEndGroup(document_, channel_, 0), E_UNEXPECTED);
  EXPECT_TRUE(Objects(document_).empty());
  // Counted after the refused group end, so the differences below come only from the records that
  // follow it.
  const size_t steps = undo_->StepCount();
  ASSERT_EQ(Rectangle(), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps + 1);
  // A whole group is one step.
  ASSERT_EQ(objTransportBeginGroup(document_, channel_, 0), S_OK);
  ASSERT_EQ(Rectangle(200), S_OK);
  ASSERT_EQ(Rectangle(400), S_OK);
  ASSERT_EQ(objTransportEndGroup(document_, channel_, 0), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps + 2);
  const std::vector<tagOBJECTDATA> objects = Objects(document_);
  // In stream order: the first rectangle, the begin marker, two members and the end marker, at
  // indexes 0 to 4.
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[1].holder->GetType(), kObjectGroupBegin);
  // The begin marker points forward to the end marker through group_end, while the members and the
  // end marker point back to the begin marker through group_link.
  EXPECT_EQ(objects[1].holder->group_end, objects[4].object);
  EXPECT_EQ(objects[2].holder->group_link, objects[1].object);
  EXPECT_EQ(objects[3].holder->group_link, objects[1].object);
  EXPECT_EQ(objects[4].holder->group_link, objects[1].object);
  ASSERT_EQ(Rectangle(600), S_OK);
  // Recording has resumed after the group: a rectangle behind its end is again a step of its own.
  EXPECT_EQ(undo_->StepCount(), steps + 3);
}

// A transfer that ends inside a group leaves the document recording its edits as before.
TEST_F(ExportSideTest, ATransferEndingInsideAGroupLeavesUndoRecording) {
  ASSERT_EQ(objTransportBeginGroup(document_, channel_, 0), S_OK);
  // A second, nested begin means that closing the channel has two open levels to unwind, not one.
  ASSERT_EQ(objTransportBeginGroup(document_, channel_, 0), S_OK);
  ASSERT_EQ(Rectangle(), S_OK);
  EXPECT_EQ(core_->CloseChannel(channel_, 0), S_OK);
  // The new channel goes into channel_, so that the test can send again and TearDown has a live
  // channel to close.
  ASSERT_EQ(core_->OpenDocumentChannel(&channel_), S_OK);
  // Taken after the reopening, so that whatever the unfinished transfer left in the undo list does
  // not count.
  const size_t steps = undo_->StepCount();
  ASSERT_EQ(Rectangle(200), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps + 1);
}

// What the side answers for records it takes, skips or refuses.
TEST_F(ExportSideTest, EachRecordKindGetsItsAnswer) {
  struct Case {
    const char* name;
    uint32_t type;
    uint32_t size;
    HRESULT answer;
  };
  // Bodies are zero except for the page setup, so the size decides how far a type gets: type 83 is
  // malformed at 36 bytes, but with 4 zero bytes more it passes that check and fails later with
  // E_FAIL. All rows share one channel, so state left by an earlier row, such as the page end, is
  // there for the later ones.
  const Case cases[] = {
      {"layer end", 37, 36, S_OK},
      {"page end", 35, 36, S_OK},
      {"no record type", 0, 36, E_NOTIMPL},
      {"unused object type", 56, 36, E_NOTIMPL},
      {"skipped type", 62, 36, S_FALSE},
      {"calendar names too short for their offsets", 81, 36, E_INVALIDARG},
      {"calendar names without lists", 81, 60, S_OK},
      {"calendar data without its terminator", 83, 36, E_INVALIDARG},
      {"calendar data naming no file", 83, 40, E_FAIL},
      {"meaningless type", 2, 36, E_INVALIDARG},
      {"type beyond the table", 84, 36, E_INVALIDARG},
      {"meaningless type whose failure is ignored", 2 | kRecordIgnoreFailure, 36, S_OK},
      {"page setup not taken", 39, 180, S_FALSE},
      {"short rectangle", 50, 80, E_INVALIDARG},
      {"metafile by handle", 57, 88, E_ACCESSDENIED},
      {"preview image by handle", 30, 44, E_ACCESSDENIED},
  };
  for (const Case& c : cases) {
    std::vector<uint64_t> words(c.size / 8 + 1, 0);
    auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
    *record = {c.size, c.type, 0, 0, 0, 0, kNoRecordId};
    // The first word behind the header is set to 144, the number of bytes that follow the header:
    // 180 - 36. RecordType is used because a type word may also carry flag bits such as
    // kRecordIgnoreFailure.
    if (RecordType(c.type) == 39) RecordPut<uint32_t>(record, 36, 144);
    EXPECT_EQ(core_->SendRecord(record, 0, channel_), c.answer) << c.name;
    // The sender's record keeps its type word, flag bits included, whatever the answer was.
    EXPECT_EQ(record->type, c.type) << c.name;
  }
  // Not even the rows answered with S_OK place an object.
  EXPECT_TRUE(Objects(document_).empty());
}

// With the default options the objects of the wanted page (the first in the stream) are taken
// and those after its end are skipped.
TEST_F(ExportSideTest, OnlyTheWantedPagesObjectsAreTaken) {
  EXPECT_EQ(Rectangle(), S_OK);
  EXPECT_EQ(Send(35), S_OK);
  // S_FALSE is a success code, so a sender that tests only for failure carries on past skipped
  // records.
  EXPECT_EQ(Rectangle(), S_FALSE);
  EXPECT_EQ(objTransportBeginGroup(document_, channel_, 0), S_FALSE);
  // The option works on a channel already in use: the next rectangle is taken although the page
  // end has passed.
  EXPECT_EQ(core_->SetChannelOption(channel_, kSideOptionAllPages, 1), S_OK);
  EXPECT_EQ(Rectangle(), S_OK);
  // Three rectangles and a group begin were offered; only the first and the last rectangle were
  // placed.
  EXPECT_EQ(Objects(document_).size(), 2u);
}

// A bitmap object's record becomes a bitmap object on the page, which packs its record back.
TEST_F(ExportSideTest, ABitmapRecordBecomesABitmapObject) {
  // Corners run clockwise from the top left. The frame is 9000 - 1000 = 8000 wide and 6000 - 2000
  // = 4000 high, the same as the nominal size given to the record.
  const POINT frame[4] = {{1000, 2000}, {9000, 2000}, {9000, 6000}, {1000, 6000}};
  std::vector<uint8_t> bytes = ObjectRecordBytes(55, 8000, 4000, frame).Version(1).Put<uint32_t>(2).Finish();
  std::vector<uint64_t> words(bytes.size() / 8 + 1, 0);
  // Copied into 64-bit words because the record is read through a struct pointer, and a byte
  // vector's type promises no such alignment.
  std::memcpy(words.data(), bytes.data(), bytes.size());
  EXPECT_EQ(core_->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0, channel_), S_OK);
  const std::vector<Bytes> packed = PackedObjects(document_);
  ASSERT_EQ(packed.size(), 1u);
  EXPECT_EQ(WordAt(packed[0], 4), 55u);
  EXPECT_EQ(WordAt(packed[0], 8), 1u);
  // The body starts at offset 76, behind the 36-byte header, 8 bytes of nominal size and four
  // corners of 8 bytes each.
  EXPECT_EQ(WordAt(packed[0], 76), 2u);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// Holds a reference to the document's selection, released before the base fixture closes the
// channel.
class ExportSideSelectionTest : public ExportSideTest {
 protected:
  void SetUp() override {
    ExportSideTest::SetUp();
    ASSERT_EQ(document_->GetSelection(&selection_), S_OK);
  }
  void TearDown() override {
    if (selection_) selection_->Release();
    ExportSideTest::TearDown();
  }
  HRESULT RectangleWith(uint32_t flags, int x) {
    return objTransportRectangleSimple(document_, channel_, flags, 1, 2, kNoStyle, kNoStyle, x, 0, x + 100, 100, 0, 0.0f);
  }
  // The selected top-level items and all the entries.
  std::pair<int32_t, uint32_t> Selected() {
    const tagSELECTIONINFO* info = nullptr;
    // Any answer other than S_OK counts as an empty selection.
    if (selection_->GetInfo(&info) != S_OK) return {0, 0};
    return {info->top_level, info->count};
  }
  // Compared with S_OK and not tested by SUCCEEDED, which would also accept S_FALSE.
  bool IsSelected(const tagOBJECTDATA& object) { return selection_->IsSelected(&object) == S_OK; }

  IOrvSelection* selection_ = nullptr;
};

// Which received objects end up selected, by the receive flags and the select option.
TEST_F(ExportSideSelectionTest, ReceivedObjectsAreSelectedAsTheFlagsAsk) {
  struct Case {
    const char* name;
    uint32_t flags;
    intptr_t select_option;
    bool first_selected, second_selected;
  };
  // The clear flag acts for each record, not once per transfer: the second rectangle clears the
  // first and then selects itself, hence false and true.
  const Case cases[] = {
      {"no flags", 0, 0, false, false},
      {"select", kReceiveSelect, 0, true, true},
      {"clear, then select", kReceiveSelect | kReceiveClearSelection, 0, false, true},
      {"the select option", 0, 1, true, true},
  };
  for (const Case& c : cases) {
    selection_->DeselectAll();
    // Set in every case, to 0 as well, because the option stays on the channel that all the cases
    // share.
    ASSERT_EQ(core_->SetChannelOption(channel_, kSideOptionSelectReceived, c.select_option), S_OK);
    ASSERT_EQ(RectangleWith(c.flags, 0), S_OK) << c.name;
    ASSERT_EQ(RectangleWith(c.flags, 200), S_OK) << c.name;
    const std::vector<tagOBJECTDATA> objects = Objects(document_);
    ASSERT_GE(objects.size(), 2u);
    // Rectangles of earlier cases remain in the document, so only the last two belong to this
    // case.
    EXPECT_EQ(IsSelected(objects[objects.size() - 2]), c.first_selected) << c.name;
    EXPECT_EQ(IsSelected(objects.back()), c.second_selected) << c.name;
  }
}

// A finished group is selected as one item beside what was selected; a group of one member is
// no group: its markers go and the member stands for it.
TEST_F(ExportSideSelectionTest, AFinishedGroupIsSelectedAsOneAndAOneMemberGroupIsDissolved) {
  ASSERT_EQ(RectangleWith(kReceiveSelect, 0), S_OK);
  ASSERT_EQ(objTransportBeginGroup(document_, channel_, kReceiveSelect), S_OK);
  ASSERT_EQ(RectangleWith(kReceiveSelect, 200), S_OK);
  ASSERT_EQ(RectangleWith(kReceiveSelect, 400), S_OK);
  ASSERT_EQ(objTransportEndGroup(document_, channel_, kReceiveSelect), S_OK);
  // Two top-level items, the lone rectangle and the group. The entries also count the group's
  // parts: 1 + begin marker + 2 members + end marker = 5.
  EXPECT_EQ(Selected(), (std::pair<int32_t, uint32_t>{2, 5}));
  const size_t before = Objects(document_).size();
  const size_t steps = undo_->StepCount();
  ASSERT_EQ(objTransportBeginGroup(document_, channel_, kReceiveSelect), S_OK);
  ASSERT_EQ(RectangleWith(kReceiveSelect, 600), S_OK);
  ASSERT_EQ(objTransportEndGroup(document_, channel_, kReceiveSelect), S_OK);
  const std::vector<tagOBJECTDATA> objects = Objects(document_);
  ASSERT_EQ(objects.size(), before + 1);
  EXPECT_EQ(objects.back().holder->GetType(), kObjectRectangle);
  // The member must not keep a link to the begin marker that was removed.
  EXPECT_EQ(objects.back().holder->group_link, nullptr);
  EXPECT_TRUE(IsSelected(objects.back()));
  // The dissolved group adds one item and one entry to the earlier {2, 5}.
  EXPECT_EQ(Selected(), (std::pair<int32_t, uint32_t>{3, 6}));
  // The member, which came while recording was suspended, is recorded as one step.
  EXPECT_EQ(undo_->StepCount(), steps + 1);
}

// A record given with the apply flag reaches every selected object and creates nothing.
TEST_F(ExportSideSelectionTest, ARecordAppliedToTheSelectionReachesEverySelectedObject) {
  // Sent without flags, so nothing is selected on arrival. Only the first and third are selected
  // below, and the middle one shows that the others are left alone.
  for (int x : {0, 200, 400}) ASSERT_EQ(RectangleWith(0, x), S_OK);
  std::vector<tagOBJECTDATA> objects = Objects(document_);
  ASSERT_EQ(selection_->Select(&objects[0]), S_OK);
  ASSERT_EQ(selection_->Select(&objects[2]), S_OK);
  uint32_t pen_style = 0;
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen_style, document_, 300, RGB(1, 2, 3), 0), S_OK);
  const uint32_t ids[] = {pen_style};
  const uint32_t roles[] = {kStyleKindPen};
  alignas(8) uint8_t buffer[64];
  // ids and roles are parallel arrays of one entry each, binding the new style to the pen role.
  const uint32_t size = stylePackApplyStyles(buffer, sizeof buffer, ids, roles, 1);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(core_->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(buffer), kReceiveApplyToSelection, channel_),
            S_OK);
  const std::vector<Bytes> packed = PackedObjects(document_);
  ASSERT_EQ(packed.size(), 3u);
  const auto names = [&](const Bytes& record) {
    const std::vector<uint32_t> styles = StyleIds(record);
    return std::find(styles.begin(), styles.end(), pen_style) != styles.end();
  };
  EXPECT_TRUE(names(packed[0]));
  EXPECT_FALSE(names(packed[1]));
  EXPECT_TRUE(names(packed[2]));
  EXPECT_EQ(Objects(document_).size(), 3u);
}

}  // namespace
}  // namespace kelvo::test

namespace kelvo::test {
namespace {

// The style of a record's header array that has the role.
uint32_t StyleOfRole(const Bytes& record, uint32_t role) {
  const std::vector<uint32_t> ids = StyleIds(record);
  // The slots field holds the offset of the role array from the start of the record. Roles are 4
  // bytes each and parallel to the ids: with the array at 100, the role of ids[1] is at 104. The
  // first match wins, and a record without the role gives kNoStyle.
  uint64_t roles = 0;
  std::memcpy(&roles, record.data() + offsetof(tagORVTRANSPORTHEADER_RT, slots), 8);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (WordAt(record, roles + 4 * i) == role) return ids[i];
  }
  return kNoStyle;
}

// A colour dropped on an object becomes its fill inside it and its pen on its outline; dropped
// where no object is, or with no drop position, it changes nothing.
TEST_F(ExportSideTest, ADroppedColourBecomesTheFillOrThePenWhereItLands) {
  uint32_t pen = 0, fill = 0;
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen, document_, 200, RGB(0, 0, 0), 0), S_OK);
  ASSERT_EQ(styleCreateSolidFill(&fill, document_, RGB(0, 0, 255), kRecordFill, 0), S_OK);
  ASSERT_EQ(objTransportRectangleSimple(document_, channel_, 0, pen, fill, kNoStyle, kNoStyle, 0, 0, 10000, 10000, 0,
                                        0.0f),
            S_OK);
  const tagCOLORDATALITE red{0, RGB(255, 0, 0), 0};
  const auto drop = [&](POINT* at) {
    // The option carries the address of the point, not its value, so the point has to live until
    // SendRecord below has returned.
    if (at) EXPECT_EQ(core_->SetChannelOption(channel_, kSideOptionDropPosition, reinterpret_cast<intptr_t>(at)), S_OK);
    EXPECT_EQ(core_->SetChannelOption(channel_, kSideOptionHitTolerance, 100), S_OK);
    alignas(8) uint8_t buffer[64];
    const uint32_t size = stylePackApplyColor(buffer, sizeof buffer, 0, &red);
    EXPECT_GT(size, 0u);
    return core_->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(buffer), 0, channel_);
  };
  struct Case {
    const char* name;
    bool positioned;
    POINT at;
    HRESULT answer;
    bool pen_changes, fill_changes;
  };
  // The square spans 0 to 10000, so (5000, 5000) is far further from every edge than the tolerance
  // of 100, while (0, 5000) lies on the left edge. The row without a position comes first, before
  // any position has been set on the channel.
  const Case cases[] = {
      {"no drop position", false, {}, S_FALSE, false, false},
      {"off every object", true, {50000, 50000}, S_FALSE, false, false},
      {"inside", true, {5000, 5000}, S_OK, false, true},
      {"on the outline", true, {0, 5000}, S_OK, true, false},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, because the style changes of earlier cases stay on the rectangle.
    const Bytes before = PackedObjects(document_)[0];
    POINT at = c.at;
    EXPECT_EQ(drop(c.positioned ? &at : nullptr), c.answer) << c.name;
    const Bytes after = PackedObjects(document_)[0];
    // A change shows as a different style id in the role, so the ids are compared and not the
    // colours.
    EXPECT_EQ(StyleOfRole(after, kStyleKindPen) != StyleOfRole(before, kStyleKindPen), c.pen_changes) << c.name;
    EXPECT_EQ(StyleOfRole(after, kStyleKindFill) != StyleOfRole(before, kStyleKindFill), c.fill_changes) << c.name;
  }
}

}  // namespace
}  // namespace kelvo::test
