// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing object base: its stored form in each version the loader reads, style edits that
// undo and redo to the same stored bytes, the pen colour's switch to no line and back, type
// counts, bounds grown by shadow and pen, who exports alone, caller data, key state, the bounds
// of a compound object's group invalidated through its member, colours of deleted palette
// entries, and the images an object takes along into another document.
#include "vexport/objects/kw_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "tests/support/test_support.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/palette.h"
#include "vexport/model/tests/bitmap_store_fixture.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/style_undo.h"
#include "vexport/objects/tests/edited_object.h"

namespace {

using namespace vexport;
using test::MemStream;
using test::SavedBytes;

// Loads `bytes` as the given version into a fresh object; answers the result.
int32_t LoadInto(CKWObject* object, const std::vector<uint8_t>& bytes, uint32_t version) {
  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the position after the last byte, so the load would find nothing to read
  // without the rewind.
  s.stream->Rewind();
  // The version reaches the loader through the context and not through the bytes, which lets a
  // test cut a version 3 form short and load it as version 2.
  LoadContext context{version};
  return object->Load(s.stream, &context);
}

// The width goes into parameter A. Parameter C, the line end, is not set here; the bounds test
// sets it on the returned pen.
CPenStyle Pen(int32_t kind, int32_t width, COLORREF rgb) {
  CPenStyle pen;
  pen.SetKind(kind);
  pen.SetParamA(width);
  pen.SetColor(CColor(rgb));
  return pen;
}

// Colours are COLORREFs with red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. The
// fill takes its colour through a pointer, hence the named local.
CFillStyle SolidFill(COLORREF rgb) {
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  CColor color(rgb);
  fill.SetColor(&color);
  return fill;
}

// An object with every stored part set.
void Dress(CKWObject* object) {
  const CPenStyle pen = Pen(CPenStyle::kSolid, 300, 0x123456);
  const CFillStyle fill = SolidFill(0x00FF00);
  CShadowStyle shadow;
  shadow.SetShadowKind(1);
  shadow.SetXOffset(-250);
  shadow.SetYOffset(400);
  CFillStyle ramp = SolidFill(0x808080);
  ramp.SetType(CFillStyle::kLinear);
  ramp.AddColorStop(CColor(0xFFFFFF), 0, 1);
  ramp.AddColorStop(CColor(0), 100, 1);
  // The second argument is the undo location. With null an edit leaves no undo record, so dressing
  // an object inside a recording document adds nothing to its undo list.
  object->SetPenStyle(&pen, nullptr);
  object->SetFillStyle(&fill, nullptr);
  object->SetShadowStyle(&shadow, nullptr);
  object->SetTransparencyStyle(&ramp, nullptr);
  const char data[] = "caller's own";
  // The size counts the terminating zero: 12 characters and 1 make 13 bytes.
  // DamagedStoredFormsAreRefused counts on these 13 bytes to find the length field. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_TRUE(object->SetUserData(data, sizeof data));
  // 33.5 has an exact float form, so the tests can compare it with plain equality after a round
  // trip.
  object->SetAngle(33.5f);
}

// One saved version 3 form serves all three loads: it is read back whole, then without its last
// four bytes as version 2, and version 1 is put together from the three styles. The objects that
// take the older forms hold other values beforehand, so anything the load fails to reset shows up.
TEST(KWObjectTest, StoredFormReadsBackInEachVersion) {
  CKWObject original;
  Dress(&original);
  const std::vector<uint8_t> v3 = SavedBytes(&original);

  CKWObject loaded;
  ASSERT_EQ(LoadInto(&loaded, v3, 3), 0);
  EXPECT_TRUE(loaded.IsValid());
  EXPECT_EQ(SavedBytes(&loaded), v3) << "loaded and saved again, the same bytes";
  EXPECT_EQ(loaded.GetAngle(), 33.5f);
  EXPECT_EQ(loaded.GetPenStyle()->GetParamA(), 300);
  EXPECT_EQ(loaded.GetShadowStyle()->GetYOffset(), 400);
  ASSERT_NE(loaded.GetTransparencyStyle(), nullptr);
  EXPECT_EQ(loaded.GetTransparencyStyle()->GetColorStopCount(), 2u);

  // Version 2 ends before the angle.
  CKWObject second;
  // The angle is set first so that the zero after the load comes from the loader and not from a
  // new object's default. The four bytes cut off below are the stored float.
  second.SetAngle(12.0f);
  ASSERT_EQ(LoadInto(&second, std::vector<uint8_t>(v3.begin(), v3.end() - 4), 2), 0);
  EXPECT_EQ(second.GetAngle(), 0.0f);
  EXPECT_EQ(second.GetUserData().size(), sizeof "caller's own");
  EXPECT_NE(second.GetTransparencyStyle(), nullptr);

  // Version 1 holds the three styles alone: what the object held besides goes.
  MemStream styles;
  // The order pen, fill, shadow is the stored order, and a fill in the pen's place is refused. The
  // casts give the three pointers one common type, which the braced list needs.
  for (CObjBase* style : {static_cast<CObjBase*>(original.GetPenStyle()), static_cast<CObjBase*>(original.GetFillStyle()),
                          static_cast<CObjBase*>(original.GetShadowStyle())})
    StreamSaveObject(styles.stream, style, 0, 0);
  // The position after the last save is the length of the form, so it has to be taken before the
  // rewind.
  std::vector<uint8_t> v1(static_cast<size_t>(styles.stream->GetPos()));
  styles.stream->Rewind();
  styles.stream->Read(v1.data(), static_cast<uint32_t>(v1.size()));
  CKWObject first;
  // Dressing gives the object a transparency, caller data and an angle to lose; on a new object
  // the checks below would prove nothing.
  Dress(&first);
  ASSERT_EQ(LoadInto(&first, v1, 1), 0);
  EXPECT_EQ(first.GetTransparencyStyle(), nullptr);
  EXPECT_TRUE(first.GetUserData().empty());
  EXPECT_EQ(first.GetAngle(), 0.0f);
  EXPECT_EQ(first.GetPenStyle()->GetColor().GetRGB(1), 0x123456u);
}

// Lengths that cannot be true give kErrLoadFailed, and a style of the wrong kind gives
// kErrWrongKind. The same object takes all three loads, so a refused load must leave it able to
// take another.
TEST(KWObjectTest, DamagedStoredFormsAreRefused) {
  CKWObject original;
  Dress(&original);
  const std::vector<uint8_t> v3 = SavedBytes(&original);
  // The stored form ends with the caller data's length, its block (length and 13 bytes) and
  // the angle.
  std::vector<uint8_t> long_data = v3;
  // Counted back from the end: 4 bytes of angle, 17 of the block (its own length and 13 bytes) and
  // 4 of the length itself, so the field starts 25 bytes before the end.
  const size_t length_at = v3.size() - 4 - (4 + 13) - 4;
  // The length is little-endian, so the third byte turns 13 into 0x007F000D, about 8.3 million:
  // still positive, but far beyond the bytes that follow.
  long_data[length_at + 2] = 0x7F;
  CKWObject loaded;
  EXPECT_EQ(LoadInto(&loaded, long_data, 3), kErrLoadFailed) << "a caller-data length past the stream";
  // The top byte carries the sign, so the length is now 0xFF7F000D, which is negative as a signed
  // 32-bit number. A check against the upper limit alone would let it through.
  long_data[length_at + 3] = 0xFF;
  EXPECT_EQ(LoadInto(&loaded, long_data, 3), kErrLoadFailed) << "a negative caller-data length";

  // A fill block where the pen belongs.
  MemStream swapped;
  // A version 1 form starts directly with the pen, so a single fill block is enough to reach the
  // check of the kind.
  StreamSaveObject(swapped.stream, original.GetFillStyle(), 0, 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(swapped.stream->GetPos()));
  swapped.stream->Rewind();
  swapped.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(LoadInto(&loaded, bytes, 1), kErrWrongKind);
}

// An object in a layer of a document that records undo, with its undo location.
using Edited = test::EditedObject<CKWObject>;

// Saved bytes stand for the object's whole stored state: the edit must change them, the undo must
// bring the old ones back and the redo the new ones. This also catches an undo that restores the
// edited style but disturbs another.
TEST_F(Edited, EveryStyleEditUndoesAndRedoesToTheSameBytes) {
  Dress(object);
  const CFillStyle red = SolidFill(0x0000FF);
  const CPenStyle wide = Pen(CPenStyle::kSolid, 900, 0xABCDEF);
  const CColor blue(0xFF0000);
  CShadowStyle tinted;
  tinted.SetShadowKind(2);
  tinted.SetTint(40);
  const CFillStyle grey_ramp = SolidFill(0x404040);
  struct Case {
    const char* what;
    std::function<void(CKWObject*, const UndoLocation*)> edit;
  };
  // The order matters, as each case starts from the redone state of the one before. The pen colour
  // is set on the pen that has just lost its line, a ramp is added where one was just removed, and
  // the last case changes that ramp.
  const Case cases[] = {
      {"fill", [&](CKWObject* o, const UndoLocation* w) { o->SetFillStyle(&red, w); }},
      {"pen", [&](CKWObject* o, const UndoLocation* w) { o->SetPenStyle(&wide, w); }},
      {"no pen", [&](CKWObject* o, const UndoLocation* w) { o->SetPenColor(nullptr, w); }},
      {"pen colour", [&](CKWObject* o, const UndoLocation* w) { o->SetPenColor(&blue, w); }},
      {"shadow", [&](CKWObject* o, const UndoLocation* w) { o->SetShadowStyle(&tinted, w); }},
      {"ramp removed", [&](CKWObject* o, const UndoLocation* w) { o->SetTransparencyStyle(nullptr, w); }},
      {"ramp added", [&](CKWObject* o, const UndoLocation* w) { o->SetTransparencyStyle(&grey_ramp, w); }},
      {"ramp changed", [&](CKWObject* o, const UndoLocation* w) { o->SetTransparencyStyle(&red, w); }},
  };
  const UndoLocation where = Where();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> before = SavedBytes(object);
    // Edits are recorded only between the begin and the end of a step, and only with a whole undo
    // location.
    document->BeginUndoStep();
    c.edit(object, &where);
    document->EndUndoStep();
    const std::vector<uint8_t> after = SavedBytes(object);
    // Without a real change the comparison after the undo would hold even if the undo did nothing.
    ASSERT_NE(after, before);
    // The record leaves the document's list and belongs to the test, which releases it at the end
    // of the round. The count of zero after the loop depends on this.
    CUndoBase* undo = TakeLastRecord();
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->GetType(), kTypeUndoStyle);

    // Undo inside a step: the inverse is recorded, and applying it redoes the edit.
    int32_t changed = 0;
    document->BeginUndoStep();
    undo->Apply(nullptr, &changed);
    document->EndUndoStep();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(SavedBytes(object), before);
    CUndoBase* redo = TakeLastRecord();
    ASSERT_NE(redo, nullptr);
    // This runs outside a step on purpose, so applying the redo record must not leave a further
    // record behind.
    redo->Apply(nullptr, &changed);
    EXPECT_EQ(SavedBytes(object), after);
    undo->Release();
    redo->Release();
  }
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u) << "nothing recorded outside a step";
}

// Both edits run inside an open step, so the empty list can only be due to the location: one lacks
// its middle part, the other is missing altogether.
TEST_F(Edited, EditsRecordNothingWithoutAWholeLocation) {
  const CFillStyle red = SolidFill(0x0000FF);
  document->BeginUndoStep();
  const UndoLocation partial{page_node, nullptr, node};
  object->SetFillStyle(&red, &partial);
  object->SetFillStyle(&red, nullptr);
  document->EndUndoStep();
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u);
}

// A null colour means no line. The switch does not remember the former kind: the pen of kind 3
// loses its line and comes back as solid with the new colour. Only a pen that still has a line
// keeps its kind when its colour is set.
TEST(KWObjectTest, APenColourSwitchesToNoLineAndBack) {
  CKWObject object;
  const CPenStyle dashed = Pen(3, 100, 0);
  object.SetPenStyle(&dashed, nullptr);
  object.SetPenColor(nullptr, nullptr);
  EXPECT_EQ(object.GetPenStyle()->GetType(), CPenStyle::kNoLine);
  const CColor green(0x00FF00);
  object.SetPenColor(&green, nullptr);
  EXPECT_EQ(object.GetPenStyle()->GetType(), CPenStyle::kSolid);
  EXPECT_EQ(object.GetPenStyle()->GetColor().GetRGB(1), 0x00FF00u);
  // Setting the whole pen again restores kind 3, so the next colour meets a pen with a line.
  object.SetPenStyle(&dashed, nullptr);
  object.SetPenColor(&green, nullptr);
  EXPECT_EQ(object.GetPenStyle()->GetType(), 3) << "a pen with a line keeps its kind";
}

// An object answering a given type code, with its own bounds, and counting what it is told.
struct Typed : CKWObject {
  explicit Typed(uint32_t type) : type(type) {}
  uint32_t GetType() override { return type; }
  void ComputeBounds() override {
    // Bounds already computed are kept until they are invalidated, so the fixed rectangles are
    // written once for each invalidation.
    if (BoundsComputed()) return;
    // The base runs first so that the fixed rectangles written after it are the ones that stay.
    CKWObject::ComputeBounds();
    Geometry() = {0, 0, 1000, 2000, 1};
    Bounds() = Geometry();
  }
  void InvalidateBounds() override {
    // The count goes up even if the bounds were already invalid, so it tells how often the object
    // was told and not how often something changed.
    ++invalidated;
    CKWObject::InvalidateBounds();
  }
  // The four handlers only note their call, in order, for the key state test.
  void OnShiftDown(int32_t) override { calls.push_back("shift down"); }
  void OnShiftUp(int32_t) override { calls.push_back("shift up"); }
  void OnCtrlDown(int32_t) override { calls.push_back("ctrl down"); }
  void OnCtrlUp(int32_t) override { calls.push_back("ctrl up"); }
  uint32_t type;
  int invalidated = 0;
  std::vector<std::string> calls;
};

// Each type code is paired with a pointer to the member that should count it, so one loop covers
// them all. Every object is counted twice into the same struct: a counter of 2 shows that
// CountTypes adds and does not just set 1.
TEST(KWObjectTest, TypesAreCountedInTheirOwnCounters) {
  struct Case {
    uint32_t type;
    uint32_t tagTYPECOUNTS::*counter;
  };
  const Case cases[] = {
      {14, &tagTYPECOUNTS::polylines},    {8, &tagTYPECOUNTS::rectangles},   {16, &tagTYPECOUNTS::ellipses},
      {17, &tagTYPECOUNTS::stars},        {18, &tagTYPECOUNTS::polygons},    {9, &tagTYPECOUNTS::bitmaps},
      {29, &tagTYPECOUNTS::metafiles},    {21, &tagTYPECOUNTS::ole_objects}, {20, &tagTYPECOUNTS::tables},
      {19, &tagTYPECOUNTS::paragraph_texts}, {27, &tagTYPECOUNTS::artistic_texts}, {30, &tagTYPECOUNTS::groups},
      {31, &tagTYPECOUNTS::path_groups},  {32, &tagTYPECOUNTS::blend_groups},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tagTYPECOUNTS counts{};
    Typed object(c.type);
    EXPECT_EQ(object.CountTypes(&counts), c.type);
    object.CountTypes(&counts);
    EXPECT_EQ(counts.*c.counter, 2u);
    tagTYPECOUNTS expected{};
    expected.*c.counter = 2;
    EXPECT_EQ(std::memcmp(&counts, &expected, sizeof counts), 0) << "no other counter moves";
  }
  const tagTYPECOUNTS none{};
  // These base types have no counter of their own and must leave the struct at zero.
  for (uint32_t type : {kTypeKWObject, kTypeKWObject4P, kTypeKWObject2P}) {
    tagTYPECOUNTS counts{};
    Typed object(type);
    object.CountTypes(&counts);
    EXPECT_EQ(std::memcmp(&counts, &none, sizeof counts), 0) << type;
  }
}

// In shadow mode 0 the offsets are distances, and each moves only the side it points to: -100
// takes left from 0 to -100 and leaves right at 1000. In mode 1 they are percentages of the size:
// 10 of 1000 gives right 1100, 25 of 2000 gives bottom 2500. The pen adds its full width on every
// side, so 50 gives -50 to 1050 across.
TEST(KWObjectTest, BoundsGrowByShadowAndPen) {
  struct Case {
    const char* what;
    int32_t shadow_mode, shadow_kind, dx, dy;
    // A line end other than 0 makes the arrows count. With a pen of width 50 each side then moves
    // by 3425, here even with the pen itself left out.
    int32_t pen_kind, pen_width, line_end;
    bool include_pen, arrows;
    tagBOUNDRECT grown;
  };
  // The geometry is 0, 0, 1000, 2000.
  const Case cases[] = {
      {"shadow up and left", 0, 1, -100, -200, CPenStyle::kNoLine, 0, 0, true, false, {-100, -200, 1000, 2000, 1}},
      {"shadow down and right", 0, 2, 100, 200, CPenStyle::kNoLine, 0, 0, true, false, {0, 0, 1100, 2200, 1}},
      {"shadow in per cent", 1, 1, 10, 25, CPenStyle::kNoLine, 0, 0, true, false, {0, 0, 1100, 2500, 1}},
      {"shadow of another mode", 2, 1, 10, 25, CPenStyle::kNoLine, 0, 0, true, false, {0, 0, 1000, 2000, 1}},
      {"no shadow", 0, 0, 100, 200, CPenStyle::kNoLine, 0, 0, true, false, {0, 0, 1000, 2000, 1}},
      {"pen", 0, 0, 0, 0, CPenStyle::kSolid, 50, 0, true, false, {-50, -50, 1050, 2050, 1}},
      {"pen left out", 0, 0, 0, 0, CPenStyle::kSolid, 50, 0, false, false, {0, 0, 1000, 2000, 1}},
      {"no line", 0, 0, 0, 0, CPenStyle::kNoLine, 50, 0, true, false, {0, 0, 1000, 2000, 1}},
      {"arrows", 0, 0, 0, 0, CPenStyle::kSolid, 50, 1, false, true, {-3425, -3425, 4425, 5425, 1}},
      {"arrows asked, none there", 0, 0, 0, 0, CPenStyle::kSolid, 50, 0, true, true, {-50, -50, 1050, 2050, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Typed object(8);
    // A shadow and a pen are set in every case. Shadow kind 0 and the no-line pen stand for their
    // absence, and the offsets or width they still carry must be ignored.
    CShadowStyle shadow;
    shadow.SetOffsetMode(c.shadow_mode);
    shadow.SetShadowKind(c.shadow_kind);
    shadow.SetXOffset(c.dx);
    shadow.SetYOffset(c.dy);
    object.SetShadowStyle(&shadow, nullptr);
    CPenStyle pen = Pen(c.pen_kind, c.pen_width, 0);
    pen.SetParamC(c.line_end);
    object.SetPenStyle(&pen, nullptr);
    tagBOUNDRECT rect;
    // The growth works in place on this copy of the geometry, the fixed 0, 0, 1000, 2000 that
    // Typed supplies.
    object.GetGeometryCopy(&rect);
    object.ExtendBoundsByStyles(&rect, c.include_pen, c.arrows);
    EXPECT_EQ(rect.left, c.grown.left);
    EXPECT_EQ(rect.top, c.grown.top);
    EXPECT_EQ(rect.right, c.grown.right);
    EXPECT_EQ(rect.bottom, c.grown.bottom);
  }
}

// The rules apply in order of strength. An object marked to export alone always does; otherwise a
// path or blend member never does; otherwise a grouped object does only if the caller asks for
// grouped ones; a free object does.
TEST(KWObjectTest, WhoExportsAlone) {
  CNode* group = nodeCreate(new CObjBase, 0);
  struct Case {
    bool alone, path, blend, grouped, export_grouped, exportable;
  };
  const Case cases[] = {
      {false, false, false, false, false, true}, {false, true, false, false, true, false},
      {false, false, true, false, true, false},  {false, false, false, true, false, false},
      {false, false, false, true, true, true},   {true, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    CKWObject object;
    object.SetExportAlone(c.alone);
    object.SetPathMember(c.path);
    object.SetBlendMember(c.blend);
    object.SetGroupLink(c.grouped ? group : nullptr, nullptr, nullptr);
    EXPECT_EQ(object.IsExportable(c.export_grouped), c.exportable)
        << c.alone << c.path << c.blend << c.grouped << c.export_grouped;
  }
  // The group is released after the loop, when every object that was linked to it is gone.
  nodeRelease(group);
}

// Pointer and size have to agree: a null pointer with a size and a pointer with size 0 are both
// refused, while null with 0 clears the data.
TEST(KWObjectTest, CallerDataIsCopiedAndChecked) {
  CKWObject object;
  char data[] = "abc";
  EXPECT_FALSE(object.SetUserData(nullptr, 4));
  EXPECT_FALSE(object.SetUserData(data, 0));
  ASSERT_TRUE(object.SetUserData(data, 3));
  // Changing the source afterwards shows that the object holds its own copy.
  data[0] = 'x';
  EXPECT_EQ(object.GetUserData(), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(object.SetUserData(nullptr, 0));
  EXPECT_TRUE(object.GetUserData().empty());
}

// UpdateKeys compares the flags of a mouse message with the state it keeps and calls a handler
// only for a key that changed. The repeated message therefore adds no call, and the final 0 lets
// go of both keys, Shift before Ctrl.
TEST(KWObjectTest, KeyStateFollowsTheMouseMessagesAndKeys) {
  Typed object(14);
  object.UpdateKeys(MK_SHIFT);
  object.UpdateKeys(MK_SHIFT | MK_CONTROL);
  object.UpdateKeys(MK_SHIFT | MK_CONTROL);
  object.UpdateKeys(0);
  EXPECT_EQ(object.calls, (std::vector<std::string>{"shift down", "ctrl down", "shift up", "ctrl up"}));
  object.KeyDown(VK_SHIFT);
  EXPECT_TRUE(object.ShiftDown());
  object.KeyDown(VK_CONTROL);
  EXPECT_FALSE(object.CtrlDown()) << "the Ctrl key is not really down";
  object.KeyUp(VK_SHIFT);
  EXPECT_FALSE(object.ShiftDown());
  // Alt follows the KF_ALTDOWN bit of the flags: a message without the bit means that the key is
  // up.
  object.SysKey(0, 1, KF_ALTDOWN);
  EXPECT_TRUE(object.AltDown());
  object.SysKey(0, 1, 0);
  EXPECT_FALSE(object.AltDown());
}

TEST(KWObjectTest, AMemberOfACompoundObjectInvalidatesItsGroup) {
  CStdServer* layer = srvCreate(0);
  auto* group = new Typed(kTypePathGroup);
  // The group's node sits in a layer because invalidating it takes the layer's lock, which is
  // checked at the end.
  CNode* group_node = srvAddToEnd(layer, nodeCreate(group, 0));
  for (bool member : {false, true}) {
    SCOPED_TRACE(member);
    CKWObject object;
    object.SetGroupLink(group_node, nullptr, nullptr);
    object.SetPathMember(member);
    // Only the difference counts, since the group is shared by both rounds. A group link alone
    // gives 0, a link together with path membership gives 1.
    const int before = group->invalidated;
    object.InvalidateBounds();
    EXPECT_EQ(group->invalidated - before, member ? 1 : 0);
  }
  EXPECT_EQ(layer->IsReadLocked(), false) << "the lock is given back";
  layer->Release();
}

TEST(KWObjectTest, SelectionLearnsTheAngleAndBlendMembers) {
  CKWObject object;
  object.SetAngle(45.0f);
  object.SetBlendMember(1);
  tagSELECTINFO selection{};
  object.Select(1, &selection);
  EXPECT_TRUE(object.IsSelected());
  EXPECT_EQ(selection.angle, 45.0f);
  EXPECT_EQ(selection.blend_members, 1u);
  // Deselecting clears the object's own flag but does not count the blend member again or take it
  // off.
  object.Select(0, &selection);
  EXPECT_FALSE(object.IsSelected());
  EXPECT_EQ(selection.blend_members, 1u);
}

// A colour of kind "deleted" with the value 7, as a stored record gives it.
CColor DeletedColor() {
  // The record is of variable length and ends with a name. The buffer reaches one byte into the
  // name, and the vector fills it with zeros, so the name is empty.
  std::vector<char> bytes(kColorDataNameAt + 1);
  auto* record = reinterpret_cast<tagCOLORDATA*>(bytes.data());
  record->kind = kColorDeleted;
  record->value = 7;
  return CColor(record, bytes.size());
}

TEST(KWObjectTest, ColoursOfDeletedPaletteEntriesTakeTheEntriesValues) {
  CKWPalette palette;
  palette.AddColor(CColor(RGB(0, 200, 0)));
  palette.AddColor(CColor(RGB(0, 0, 200)));
  CColor gone, kept;
  // Both colours refer to entries of the palette. The first entry is replaced only after the
  // styles have been set, so the object holds links made while it was still live.
  gone.SetPaletteEntry(&palette, 0);
  kept.SetPaletteEntry(&palette, 1);
  CKWObject object;
  object.SetPenColor(&gone, nullptr);
  CFillStyle fill;
  fill.SetType(CFillStyle::kLinear);
  fill.SetColor(&gone);
  fill.AddColorStop(gone, 0, 1);
  fill.AddColorStop(kept, 100, 1);
  object.SetFillStyle(&fill, nullptr);
  *palette.GetColor(0) = DeletedColor();

  // Each linked colour is looked up in the palette, and one whose entry is now deleted takes over
  // that entry's kind and value. The 7 checked below can only have come from there.
  object.ResolveDeletedColors();
  EXPECT_EQ(object.GetPenStyle()->GetColor().Kind(), kColorDeleted);
  EXPECT_EQ(object.GetPenStyle()->GetColor().Value(), 7u);
  EXPECT_EQ(object.GetFillStyle()->GetColor().Kind(), kColorDeleted);
  ASSERT_EQ(object.GetFillStyle()->GetColorStopCount(), 2u);
  EXPECT_EQ(object.GetFillStyle()->GetColorStops()[0].color.Kind(), kColorDeleted);
  EXPECT_EQ(object.GetFillStyle()->GetColorStops()[1].color.Kind(), kColorPalette) << "a live entry stays linked";
}

// A stored bitmap fill reads back with its entry and the uses the store counts, as a copy of
// it keeps them; a ramp whose entry is gone reads back without a bitmap.
TEST(KWObjectTest, LoadedBitmapFillsKeepTheirEntryOrNoneWhenItIsGone) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir("kw_object_bitmap_load");
  test::StoredDocument document((dir / "doc.kvd").string());
  CKWObject object;
  object.SetParent(&document.doc);
  CFillStyle fill;
  // The fixture stores a bitmap of shade 5 as entry 1 and gives it to the fill. The checks after
  // the load look for both numbers.
  document.Bind(fill, 5);
  object.SetFillStyle(&fill, nullptr);
  CFillStyle ramp;
  ramp.SetParent(&document.doc);
  ramp.SetType(CFillStyle::kBitmap);
  object.SetTransparencyStyle(&ramp, nullptr);
  object.GetTransparencyStyle()->SetBitmapNumber(4);  // no such entry
  // Taken before the save, this is the count that saving and loading must leave unchanged.
  const uint32_t uses = document.store.UseCount(1);
  MemStream s;
  ASSERT_EQ(StreamSaveObject(s.stream, &object, 0, 0), 0);
  // The stored form already holds the 4. The original goes back to 0 so that it does not keep a
  // number without an entry.
  object.GetTransparencyStyle()->SetBitmapNumber(0);
  s.stream->Rewind();
  CObjBase* loaded = nullptr;
  ASSERT_EQ(StreamLoadObject(s.stream, &loaded, &document.doc), 0);
  auto* back = static_cast<CKWObject*>(loaded);
  EXPECT_EQ(back->GetFillStyle()->GetBitmapNumber(), 1);
  EXPECT_EQ(test::ShadeOf(reinterpret_cast<void*>(back->GetFillStyle()->GetBitmap())), 5);
  EXPECT_EQ(document.store.UseCount(1), uses);
  ASSERT_NE(back->GetTransparencyStyle(), nullptr);
  // The style itself survives; only its number falls from 4 to 0, which stands for no bitmap.
  EXPECT_EQ(back->GetTransparencyStyle()->GetBitmapNumber(), 0);
  back->GetFillStyle()->SetBitmapNumber(0);  // the stored use is not the loaded object's here
  loaded->Release();
}

TEST(KWObjectTest, AMovedObjectTakesItsImagesIntoTheNewDocument) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir("kw_object_move");
  test::StoredDocument from((dir / "from.kvd").string());
  test::StoredDocument to((dir / "to.kvd").string());
  CKWObject object;
  object.SetParent(&from.doc);
  CFillStyle fill;
  from.Bind(fill, 5);
  object.SetFillStyle(&fill, nullptr);
  CFillStyle ramp;
  from.Bind(ramp, 9);
  object.SetTransparencyStyle(&ramp, nullptr);
  // The local styles hold uses of the entries as well. Changing their type gives these back, so
  // the counts below are those of the object alone.
  fill.SetType(CFillStyle::kNone);
  ramp.SetType(CFillStyle::kNone);
  ASSERT_EQ(from.store.UseCount(1), 1u);

  object.OnDocumentChange(0, &from.doc, &from.doc);
  EXPECT_EQ(from.store.UseCount(1), 2u) << "a copy in the same document takes a further use";
  EXPECT_EQ(from.store.UseCount(2), 2u);
  // The uses of the copy, which is not made here, given back.
  from.store.manager->ReleaseItem(1);
  from.store.manager->ReleaseItem(2);

  // A first argument of 1 moves the object where 0 copied it. The images go into the new
  // document's store, where numbering starts at 1 again, the styles get the new parent, and the
  // old store loses its uses.
  object.OnDocumentChange(1, &from.doc, &to.doc);
  EXPECT_EQ(object.Parent(), &to.doc);
  EXPECT_EQ(object.GetPenStyle()->Parent(), &to.doc);
  EXPECT_EQ(test::ShadeOf(reinterpret_cast<void*>(object.GetFillStyle()->GetBitmap())), 5);
  EXPECT_EQ(test::ShadeOf(reinterpret_cast<void*>(object.GetTransparencyStyle()->GetBitmap())), 9);
  EXPECT_EQ(to.Streams(), (std::set<std::string>{"Bitmap1.BMI", "Bitmap2.BMI"}));
  EXPECT_EQ(from.store.UseCount(1), 0u) << "the old store's use given back";
  EXPECT_EQ(from.store.UseCount(2), 0u);
}

}  // namespace
