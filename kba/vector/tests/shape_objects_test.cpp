// SPDX-License-Identifier: GPL-3.0-or-later
// The standard shapes as the document reaches them: made by class identifier, loaded from records
// written byte by byte from their layout and packed back byte for byte, their style references
// counted in a real style manager (apply-styles and apply-colour records, merging), the style
// transformation of turning gradients and scaling pens, frame normalisation, the curve's own
// commands, the undo records and tool events they ask for, and malformed records refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/style_records.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/render/style_lookup.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_records.h"

// Drives rectangles, ellipses, stars and curves through their object interface: tests build record
// bytes, apply them to objects and check what these pack, count, report or refuse. The record
// helpers share one frame, and the fixture's Loaded and Packed carry records in and out of an
// object. A style must exist before a record names it, and objects must be released before
// TearDown drops the document that holds their styles. Several tests write or read bytes at fixed
// offsets, so they depend on the exact record layout.
static bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

namespace {

using kelvo::test::AsRecord;
using kelvo::test::BlockLine;
using kelvo::test::NewObject;
using kelvo::test::ObjectRecordBytes;
using kelvo::test::PackedBlock;
using kelvo::test::ShapeDocument;
using kelvo::test::UndoLog;

// An upright frame whose edges, 9000 - 1000 = 8000 and 6000 - 2000 = 4000, equal the nominal size
// the record helpers write, so a shape loaded from them starts undistorted.
constexpr POINT kFrame[4] = {{1000, 2000}, {9000, 2000}, {9000, 6000}, {1000, 6000}};

// Corner kind 1 is plain, 2 rounded, 3 rounded inwards and 4 bevelled. The radius is a factor of
// half the shorter edge, so 0.5 means 0.5 × 2000 = 1000 units here.
std::vector<uint8_t> RectRecord(uint32_t corner, float radius, const std::vector<std::pair<uint32_t, uint32_t>>& s = {}) {
  return ObjectRecordBytes(50, 8000, 4000, kFrame).Put(corner).Put(radius).Finish(s);
}
// Angles are in radians, and both 0 mean the full ellipse. Mode 0 closes a part of the ellipse as
// a pie and mode 1 leaves the arc open.
std::vector<uint8_t> EllipseRecord(float start, float end, int32_t mode,
                                   const std::vector<std::pair<uint32_t, uint32_t>>& s = {}) {
  return ObjectRecordBytes(51, 8000, 4000, kFrame).Put(start).Put(end).Put(mode).Finish(s);
}
// A five-armed star of the arm (0, 1), (0.5, 0.4), (1, 1).
std::vector<uint8_t> StarRecord(const std::vector<std::pair<uint32_t, uint32_t>>& s = {}) {
  return kelvo::test::StarRecordBytes(8000, 4000, kFrame, 5, 0.4f, s);
}
// The older star record, type 53, gives a form, a vertex count and a sharpness instead of the
// points of an arm. The star class still loads it.
std::vector<uint8_t> OldStarRecord(uint32_t form, uint32_t vertices, float sharpness) {
  return ObjectRecordBytes(53, 8000, 4000, kFrame).Put(form).Put(vertices).Put(sharpness).Finish();
}
// The outline travels as one packed block after the common part of the record. A line's points are
// document coordinates, and the kind beside a point tells which segment leaves it: 1 a straight
// one, 2 a cubic whose control points carry 3 and 4, and 100 ends the line.
std::vector<uint8_t> CurveRecord(const std::vector<BlockLine>& lines,
                                 const std::vector<std::pair<uint32_t, uint32_t>>& s = {}) {
  const std::vector<uint8_t> block = PackedBlock(lines);
  return ObjectRecordBytes(54, 8000, 4000, kFrame).PutBytes(block.data(), block.size()).Finish(s);
}
const BlockLine kOpenLine{{{1000, 2000}, {9000, 6000}}, {1, 100}, false};
// A closed line repeats its first point at the end, so three corners take four points.
const BlockLine kTriangle{{{1000, 6000}, {5000, 2000}, {9000, 6000}, {1000, 6000}}, {1, 1, 1, 100}, true};
// Points 0 to 3 form the cubic and the straight segment runs from point 3 to point 4; the cubic's
// end point carries the kind of the segment that follows it.
const BlockLine kWave{{{1000, 4000}, {3000, 1000}, {5000, 7000}, {7000, 4000}, {9000, 4000}}, {2, 3, 4, 1, 100}, false};

// Adds to the base fixture the steps the tests share. They check with EXPECT, not ASSERT, because
// ASSERT cannot be used in a function that returns a value, so after a failure a test goes on with
// what it got.
class ShapeObjects : public kelvo::test::ShapeDocumentTest {
 protected:
  // A new style starts with one use, its maker's. Uses therefore gives 1 while no object holds the
  // style, and 2 once one object does.
  uint32_t SolidFill(COLORREF color) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateSolidFill(&id, Styles(), color, kRecordFill, 0), S_OK);
    return id;
  }
  // The gradient test passes flag 1 for the pen whose width has to follow its object's scale.
  uint32_t Pen(uint32_t width, uint32_t flags = 0) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreatePen(&id, Styles(), kNoStyle, kNoStyle, width, RGB(0, 0, 255), 2, 0, 2, 0, 0, 1, kNoStyle,
                             kNoStyle, flags),
              S_OK);
    return id;
  }
  // The caller owns the returned reference even when the record was refused, and has to release
  // it.
  IOrvObject* Loaded(REFCLSID clsid, const std::vector<uint8_t>& record) {
    IOrvObject* object = NewObject(clsid, document_);
    EXPECT_NE(object, nullptr);
    if (object) EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    return object;
  }
  // Asks for the size first and packs into a buffer of exactly that size. Type 0 gives the
  // object's own kind of record and 54 its outline as a curve record; a no_styles other than 0
  // leaves the style arrays out.
  std::vector<uint8_t> Packed(IOrvObject* object, uint32_t type, int no_styles = 0) {
    uint32_t size = 0;
    EXPECT_EQ(object->GetRecordSize(type, &size, no_styles), S_OK);
    std::vector<uint8_t> bytes(size);
    EXPECT_EQ(object->PackRecord(type, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data()), no_styles),
              S_OK);
    return bytes;
  }
  static std::vector<POINT> Frame(IOrvObject* object) {
    POINT* frame = nullptr;
    EXPECT_EQ(object->GetFramePoints(&frame), S_OK);
    // Copied out, so that a frame read before a change can be compared with one read after it.
    return {frame, frame + 4};
  }

};

// Asks each class for its identity while it is still empty, so none of these answers may depend on
// a loaded record.
TEST_F(ShapeObjects, ClassesAnswerTheirIdentityTypeAndTool) {
  struct Row {
    const CLSID* clsid;
    int type;
    const CLSID* tool;
    uint32_t own_record;
  } const rows[] = {{&CLSID_RectObj, 1, &CLSID_RectShapeTool, 50},
                    {&CLSID_EllipseObj, 2, &CLSID_EllipseShapeTool, 51},
                    {&CLSID_CurveObj, 3, &CLSID_CurveShapeTool, 54},
                    {&CLSID_StarObj, 4, &CLSID_StarShapeTool, 52}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    IOrvObject* object = NewObject(*row.clsid, document_);
    ASSERT_NE(object, nullptr);
    GUID id{};
    EXPECT_EQ(object->GetClassID(&id), S_OK);
    EXPECT_TRUE(IsEqualGUID(id, *row.clsid));
    EXPECT_EQ(object->GetToolClassID(&id), S_OK);
    EXPECT_TRUE(IsEqualGUID(id, *row.tool));
    EXPECT_EQ(object->GetType(), row.type);
    void* other = nullptr;
    // An interface the object lacks must also clear the output, since callers may test the pointer
    // alone.
    EXPECT_EQ(object->QueryInterface(IID_IOrvDocument, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, &other), S_OK);
    static_cast<IUnknown*>(other)->Release();
    // Its own record with options in 16 bits, the curve record with options 1 and 4 only.
    EXPECT_EQ(object->CanApplyRecord(row.own_record, 0xFFFF), row.own_record == 54 ? S_OK : S_OK);
    EXPECT_EQ(object->CanApplyRecord(54, 0x5), S_OK);
    EXPECT_EQ(object->CanApplyRecord(54, 0x2), row.own_record == 54 ? S_OK : S_FALSE);
    // A record of another shape is refused: the rectangle is offered the ellipse's type 51, the
    // other three the rectangle's type 50.
    EXPECT_EQ(object->CanApplyRecord(row.own_record == 50 ? 51 : 50, 0), S_FALSE);
    // The data argument is a plain number cast to a pointer, so the object must read its value and
    // not follow it.
    EXPECT_EQ(object->Command(kCommandQuery, reinterpret_cast<void*>(1)), S_OK);
    EXPECT_EQ(object->Command(kCommandQuery, reinterpret_cast<void*>(2)), S_FALSE);
    EXPECT_EQ(object->Command(77, nullptr), E_NOTIMPL);
    // A count of 0 shows that the calls above left no reference behind, including the one
    // QueryInterface gave and the line after it returned.
    EXPECT_EQ(object->Release(), 0u);
  }
}

// Loads each record and expects the same bytes back, which holds only if the object keeps every
// field as given and writes the styles in its own order. The corner value 0x7003 shows that bits
// above the corner kind survive the round trip.
TEST_F(ShapeObjects, RecordsLoadAndPackBackByteForByte) {
  const uint32_t fill = SolidFill(RGB(200, 10, 10)), pen = Pen(40);
  // Written in the class's order: fill 1, pen 2, transparency 4, shadow 3.
  const std::vector<std::pair<uint32_t, uint32_t>> styles{{fill, 1}, {pen, 2}, {kNoStyle, 4}, {kNoStyle, 3}};
  struct Row {
    const char* name;
    const CLSID* clsid;
    std::vector<uint8_t> record;
  } const rows[] = {
      {"plain corners", &CLSID_RectObj, RectRecord(1, 0.5f, styles)},
      {"rounded corners", &CLSID_RectObj, RectRecord(2, 0.5f, styles)},
      {"inward corners, passed-through bits", &CLSID_RectObj, RectRecord(0x7003, 0.25f, styles)},
      {"bevelled corners", &CLSID_RectObj, RectRecord(4, 1.0f, styles)},
      {"full ellipse", &CLSID_EllipseObj, EllipseRecord(0, 0, 0, styles)},
      {"open arc", &CLSID_EllipseObj, EllipseRecord(0.5f, 2.5f, 1, styles)},
      {"pie", &CLSID_EllipseObj, EllipseRecord(1.0f, 4.0f, 0, styles)},
      {"star", &CLSID_StarObj, StarRecord(styles)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IOrvObject* object = Loaded(*row.clsid, row.record);
    EXPECT_EQ(Packed(object, 0), row.record);
    EXPECT_EQ(object->Command(kCommandHasOutline, nullptr), S_OK);
    // Without styles: count and both offsets 0, the size without the arrays.
    const std::vector<uint8_t> bare = Packed(object, 0, 1);
    const auto* header = AsRecord(bare);
    // Four styles take a 4-byte id and a 4-byte slot each, 4 × 8 = 32 bytes, and slots without a
    // style count as well.
    EXPECT_EQ(header->size, row.record.size() - 32);
    EXPECT_EQ(header->count, 0u);
    EXPECT_EQ(header->ids, 0u);
    EXPECT_EQ(header->slots, 0u);
    // The comparison starts after the 36 bytes of header, whose size, count and offsets differ,
    // and ends with the shorter record. It passes only if the style arrays come last, behind the
    // shape's own data.
    EXPECT_TRUE(std::equal(bare.begin() + 36, bare.end(), row.record.begin() + 36));
    object->Release();
  }
  EXPECT_EQ(Uses(fill), 1u);  // every object gave its use back
  EXPECT_EQ(Uses(pen), 1u);
}

// A packed curve contains addresses that depend on its buffer, so two packings can be compared
// byte for byte only when both were written to the same place.
TEST_F(ShapeObjects, CurvesTravelAsPackedOutlinesAndEveryShapeGivesItsCurveRecord) {
  const std::vector<uint8_t> record = CurveRecord({kWave, kTriangle});
  IOrvObject* curve = Loaded(CLSID_CurveObj, record);
  // The stored addresses belong to where a record lies: packed twice at one place, the bytes agree.
  std::vector<uint8_t> first = Packed(curve, 0);
  // Loading the packed bytes shows that the object accepts its own output, addresses included.
  IOrvObject* again = Loaded(CLSID_CurveObj, first);
  uint32_t size = 0;
  ASSERT_EQ(again->GetRecordSize(0, &size, 0), S_OK);
  ASSERT_EQ(size, first.size());
  std::vector<uint8_t> second(first.size());
  ASSERT_EQ(curve->PackRecord(54, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(second.data()), 0), S_OK);
  std::vector<uint8_t> third(second.size());
  // The same place for both: `second`'s buffer packed by the reloaded curve.
  third = second;
  // Packing into the buffer that the first curve used gives both records the same addresses; the
  // copy in third keeps the earlier bytes for the comparison.
  ASSERT_EQ(again->PackRecord(54, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(second.data()), 0), S_OK);
  EXPECT_EQ(second, third);
  // Everything but the addresses equals the record written by hand.
  const auto* header = AsRecord(first);
  // The record written by hand names no styles, while the packed one has room for four pairs of id
  // and slot: 4 × 8 = 32 bytes more.
  EXPECT_EQ(header->size, record.size() + 32);
  EXPECT_EQ(header->type, 54u);
  // Bytes 80 to 95 are left out, as the addresses lie there.
  EXPECT_TRUE(std::equal(first.begin() + 36, first.begin() + 80, record.begin() + 36));
  EXPECT_TRUE(std::equal(first.begin() + 96, first.begin() + 100, record.begin() + 96));
  // An ellipse's curve record carries its frame and nominal size into a curve.
  IOrvObject* ellipse = Loaded(CLSID_EllipseObj, EllipseRecord(0, 0, 0));
  IOrvObject* copy = Loaded(CLSID_CurveObj, Packed(ellipse, 54));
  // The vectors compare through the POINT operator at the top. It stands outside the unnamed
  // namespace because std::vector's comparison finds it by argument-dependent lookup, in the
  // namespace of POINT.
  EXPECT_EQ(Frame(copy), Frame(ellipse));
  RECT a{}, b{};
  ellipse->GetBounds(&a, kBoundsGeometry);
  copy->GetBounds(&b, kBoundsGeometry);
  // RECT has no comparison here, so the four sides are compared as vectors, which also lets gtest
  // print them.
  EXPECT_EQ(std::vector<LONG>({a.left, a.top, a.right, a.bottom}), std::vector<LONG>({b.left, b.top, b.right, b.bottom}));
  for (IOrvObject* o : {curve, again, ellipse, copy}) o->Release();
}

// Spoils one field of a good record at a time, so that a refusal can be laid to that field. The
// shape's own data begins at byte 76, after the header and the frame.
TEST_F(ShapeObjects, MalformedRecordsAreRefusedAndChangeNothing) {
  std::vector<uint8_t> short_rect = RectRecord(2, 0.5f);
  short_rect.resize(80);
  // The header's size is set to 0x50 = 80 to match the cut buffer. The corner kind at byte 76
  // still fits, but the radius at byte 80 is gone.
  std::memcpy(short_rect.data(), "\x50\0\0\0", 4);
  std::vector<uint8_t> styles_outside = RectRecord(2, 0.5f, {{0, 1}});
  uint64_t far = 4000;
  // Byte 16 holds one of the two 8-byte offsets to the style arrays; 4000 lies far past the end of
  // this small record.
  std::memcpy(styles_outside.data() + 16, &far, 8);
  std::vector<uint8_t> star_points_outside = StarRecord();
  uint64_t beyond = 200;
  // The star's points normally begin at byte 100, and with three of them the record is 136 bytes
  // long, so 200 lies outside it.
  std::memcpy(star_points_outside.data() + 84, &beyond, 8);
  std::vector<uint8_t> star_count_huge = StarRecord();
  // In little-endian order this is a count of 0x0FFFFFFF = 268,435,455. At 12 bytes a point it
  // would need 3,221,225,460 bytes, so the check has to survive a large product.
  std::memcpy(star_count_huge.data() + 80, "\xFF\xFF\xFF\x0F", 4);
  std::vector<uint8_t> star_arms_without_end = StarRecord();
  std::memcpy(star_arms_without_end.data() + 76, "\x00\x00\x00\x80", 4);
  std::vector<uint8_t> star_cubic_cut = StarRecord();
  // The arm's three points take 3 × 8 bytes from byte 100, so their kinds begin at byte 124. Kind
  // 2 on the first point needs three more points, and only two follow.
  std::memcpy(star_cubic_cut.data() + 124, "\x02\0\0\0", 4);  // a cubic without its control points
  std::vector<uint8_t> star_not_a_number = StarRecord();
  // The bytes spell 0x7FC00000, a float NaN, written over the middle point's second coordinate at
  // byte 100 + 8 + 4 = 112. A plain range comparison with NaN is false, so it has to be caught on
  // its own account.
  std::memcpy(star_not_a_number.data() + 112, "\0\0\xC0\x7F", 4);
  std::vector<uint8_t> block_too_long = CurveRecord({kTriangle});
  const uint32_t longer = static_cast<uint32_t>(block_too_long.size());
  // The block's length at byte 76 becomes that of the whole record. As the block starts well after
  // the record does, it would run past the end.
  std::memcpy(block_too_long.data() + 76, &longer, 4);
  // The first point opens a cubic, but the next carries kind 1 where a control point's 3 belongs.
  std::vector<uint8_t> bad_kinds = CurveRecord({{{{0, 0}, {5, 5}, {9, 9}}, {2, 1, 100}, false}});
  struct Row {
    const char* name;
    const CLSID* clsid;
    std::vector<uint8_t> record;
  } const rows[] = {{"rectangle cut short", &CLSID_RectObj, short_rect},
                    {"style arrays past the end", &CLSID_RectObj, styles_outside},
                    {"star points past the end", &CLSID_StarObj, star_points_outside},
                    {"star count beyond the record", &CLSID_StarObj, star_count_huge},
                    {"star of 2^31 arms", &CLSID_StarObj, star_arms_without_end},
                    {"older star of 2^31 arms", &CLSID_StarObj, OldStarRecord(0, 0x80000000u, 0.5f)},
                    {"star arm with a cut cubic", &CLSID_StarObj, star_cubic_cut},
                    {"star arm not a number", &CLSID_StarObj, star_not_a_number},
                    {"block longer than the record", &CLSID_CurveObj, block_too_long},
                    {"cubic without its control points", &CLSID_CurveObj, bad_kinds}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made with NewObject because Loaded expects the record to be accepted.
    IOrvObject* object = NewObject(*row.clsid, document_);
    EXPECT_EQ(object->ApplyRecord(AsRecord(row.record)), E_INVALIDARG);
    // Neither an outline nor a fill may remain from a refused record, so the checks must come
    // before the first change to the object.
    EXPECT_EQ(object->Command(kCommandHasOutline, nullptr), S_FALSE);
    uint32_t id = 0;
    EXPECT_EQ(object->GetStyle(kStyleKindFill, &id), S_FALSE);
    object->Release();
  }
}

// Follows the use counts through loading, applying, recolouring and release. A style given to an
// object gains a use and a replaced one loses it, so a missed step shows as a count one too high
// or too low.
TEST_F(ShapeObjects, StyleRecordsCountTheirUsesInTheStyleManager) {
  const uint32_t red = SolidFill(RGB(255, 0, 0)), pen = Pen(30);
  IOrvObject* rect = Loaded(CLSID_RectObj, RectRecord(1, 0, {{red, 1}, {pen, 2}}));
  EXPECT_EQ(Uses(red), 2u);
  // A pair of id -1 takes the pen away; kinds the object does not know are passed over.
  std::vector<uint8_t> apply(64);
  const uint32_t ids[] = {kNoStyle, red}, kinds[] = {2, 9};
  // The packed size is 36 bytes of header and 2 × 8 bytes for the pairs, 52 in all; the buffer may
  // be longer.
  ASSERT_EQ(stylePackApplyStyles(apply.data(), 64, ids, kinds, 2), 52u);
  EXPECT_EQ(rect->ApplyRecord(AsRecord(apply)), S_OK);
  uint32_t id = 0;
  EXPECT_EQ(rect->GetStyle(kStyleKindPen, &id), S_FALSE);
  EXPECT_EQ(Uses(pen), 1u);
  // Still 2: the pair that named red under the unknown kind 9 added no use.
  EXPECT_EQ(Uses(red), 2u);
  // A kind the object does not have is an error, whereas a known kind without a style gives
  // S_FALSE.
  EXPECT_EQ(rect->GetStyle(7, &id), E_INVALIDARG);
  // A fill named as the pen, a pen as the fill: ids of another class of style are passed over.
  const uint32_t crossed_ids[] = {red, pen}, crossed_kinds[] = {2, 1};
  ASSERT_EQ(stylePackApplyStyles(apply.data(), 64, crossed_ids, crossed_kinds, 2), 52u);
  EXPECT_EQ(rect->ApplyRecord(AsRecord(apply)), S_OK);
  EXPECT_EQ(rect->GetStyle(kStyleKindPen, &id), S_FALSE);
  EXPECT_EQ(rect->GetStyle(kStyleKindFill, &id), S_OK);
  EXPECT_EQ(id, red);

  // The same colour twice merges into one fill; the remove option leaves no fill.
  const tagCOLORDATALITE green{0, RGB(0, 255, 0), 0};
  std::vector<uint8_t> color(52);
  // Target 1 means the pen and 2 the fill, and adding 0x100 asks for the style's removal.
  ASSERT_EQ(stylePackApplyColor(color.data(), 52, 2, &green), 52u);
  EXPECT_EQ(rect->ApplyRecord(AsRecord(color)), S_OK);
  uint32_t first = 0, second = 0;
  EXPECT_EQ(rect->GetStyle(kStyleKindFill, &first), S_OK);
  EXPECT_NE(first, red);
  // Only the maker's use of red is left, as the rectangle let go of it when it took the green
  // fill.
  EXPECT_EQ(Uses(red), 1u);
  IOrvObject* other = Loaded(CLSID_EllipseObj, EllipseRecord(0, 0, 0));
  EXPECT_EQ(other->ApplyRecord(AsRecord(color)), S_OK);
  EXPECT_EQ(other->GetStyle(kStyleKindFill, &second), S_OK);
  // Object fills are not merged by the style manager: two equal fills, one use each.
  EXPECT_NE(first, second);
  const auto* a = static_cast<const tagORVFILLSTYLEDATA_RT*>(StyleData(Styles(), first));
  const auto* b = static_cast<const tagORVFILLSTYLEDATA_RT*>(StyleData(Styles(), second));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->kind, 1);
  EXPECT_EQ(a->color.value, RGB(0, 255, 0));
  EXPECT_EQ(b->color.value, a->color.value);
  // A fill made by a colour record has no use but its object's, unlike one from SolidFill.
  // Removing it from the object therefore brings the count straight to 0.
  EXPECT_EQ(Uses(first), 1u);
  EXPECT_EQ(Uses(second), 1u);
  ASSERT_EQ(stylePackApplyColor(color.data(), 52, 2 | 0x100, &green), 52u);
  EXPECT_EQ(other->ApplyRecord(AsRecord(color)), S_OK);
  EXPECT_EQ(other->GetStyle(kStyleKindFill, &id), S_FALSE);
  EXPECT_EQ(Uses(second), 0u);

  // A pen colour makes a pen where there is none and recolours a copy where there is one.
  ASSERT_EQ(stylePackApplyColor(color.data(), 52, 1, &green), 52u);
  EXPECT_EQ(rect->ApplyRecord(AsRecord(color)), S_OK);
  EXPECT_EQ(rect->GetStyle(kStyleKindPen, &id), S_OK);
  IOrvObject* penned = Loaded(CLSID_RectObj, RectRecord(1, 0, {{pen, 2}}));
  EXPECT_EQ(penned->ApplyRecord(AsRecord(color)), S_OK);
  uint32_t recoloured = 0;
  EXPECT_EQ(penned->GetStyle(kStyleKindPen, &recoloured), S_OK);
  EXPECT_NE(recoloured, pen);
  const auto* data = static_cast<const tagORVPENSTYLEDATA*>(StyleData(Styles(), recoloured));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->color.value, RGB(0, 255, 0));
  // The width comes from the pen that was copied, so only the colour changed, and the original
  // falls back to its maker's use.
  EXPECT_EQ(data->nWidth, 30);
  EXPECT_EQ(Uses(pen), 1u);
  // A target other than pen or fill.
  ASSERT_EQ(stylePackApplyColor(color.data(), 52, 3, &green), 52u);
  EXPECT_EQ(penned->ApplyRecord(AsRecord(color)), E_UNEXPECTED);
  // The rectangle still holds its fill: the refused colour record went to another object and
  // disturbed nothing.
  EXPECT_EQ(Uses(first), 1u);
  for (IOrvObject* o : {rect, other, penned}) o->Release();
  EXPECT_EQ(Uses(first), 0u);
  EXPECT_EQ(Uses(recoloured), 0u);  // a private copy goes with its last user
}

// Kinds gathers one letter for each request in order and is not reset between steps, so each
// expected string extends the one before.
TEST_F(ShapeObjects, PlacedObjectsAskForUndoRecordsAndTellTheToolHost) {
  // Installs the recording makers until the end of the scope, so it has to be made before the
  // objects act and outlive them.
  UndoLog log;
  IOrvObject* rect = Loaded(CLSID_RectObj, RectRecord(1, 0));
  EXPECT_EQ(log.Kinds(), "");  // not placed: no data record, no event
  EXPECT_TRUE(document_->host.events.empty());
  CAbsObject* holder = reinterpret_cast<CAbsObject*>(&log);  // never followed by the object
  // Once these data are set with a holder, the object counts as placed and begins to report its
  // changes.
  const tagOBJECTDATA place{nullptr, nullptr, nullptr, holder};
  rect->SetObjectData(&place);
  EXPECT_EQ(rect->ApplyRecord(AsRecord(RectRecord(2, 0.5f))), S_OK);
  ASSERT_EQ(log.Kinds(), "d");
  // The data record asked for before a shape change leaves the styles out.
  EXPECT_EQ(log.entries[0].no_styles, 1);
  ASSERT_EQ(document_->host.events.size(), 1u);
  EXPECT_EQ(document_->host.events[0].code, 425u);
  EXPECT_EQ(document_->host.events[0].size, 20u);
  EXPECT_EQ(document_->host.events[0].kind, 1u);
  EXPECT_EQ(document_->host.events[0].object->holder, holder);
  // A frame change keeps the old frame; a curve's envelope mapping makes one data record.
  const POINT moved[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  EXPECT_EQ(rect->SetFramePoints(moved), S_OK);
  ASSERT_EQ(log.Kinds(), "d4");
  // The recorded frame must be the one before the change, as undoing puts it back; a copy taken
  // after the change would hold the new points.
  EXPECT_EQ(std::vector<POINT>(log.entries[1].frame, log.entries[1].frame + 4),
            std::vector<POINT>(kFrame, kFrame + 4));
  IOrvObject* curve = Loaded(CLSID_CurveObj, CurveRecord({kOpenLine}));
  curve->SetObjectData(&place);
  const POINT d[4] = {{0, 0}, {20000, 0}, {20000, 10000}, {0, 10000}};
  EXPECT_EQ(curve->MapPoints(&kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], &d[0], &d[1], &d[2], &d[3]), S_OK);
  // The mapping asks for one data record, suspends recording, changes the frame and resumes. The
  // log still shows the inner 4 because it notes requests even while recording is suspended.
  EXPECT_EQ(log.Kinds(), "d4d-4+");
  POINT ends[2]{};
  EXPECT_EQ(curve->Command(kCommandGetLineEnds, ends), S_OK);
  EXPECT_EQ(ends[0].x, 0);
  // The mapping scales by 20000 / 8000 = 2.5 from (1000, 2000), so the line's end (9000, 6000)
  // goes to (8000 × 2.5, 4000 × 2.5) = (20000, 10000).
  EXPECT_EQ(ends[1].x, 20000);
  EXPECT_EQ(ends[1].y, 10000);
  // The objects are taken out of their place first, so they hold no data of this scope and report
  // nothing while they are released.
  rect->SetObjectData(nullptr);
  curve->SetObjectData(nullptr);
  rect->Release();
  curve->Release();
}

// The fill's angle and the pen's width after the object is transformed by the matrix.
struct Turned {
  float angle;
  int32_t width;
};

TEST_F(ShapeObjects, GradientsTurnAndPensScaleWithTheirObject) {
  constexpr double kPi = std::numbers::pi;
  const tagORVGRADIENTSTOP stops[2] = {{0, RGB(255, 0, 0), 0, 0}, {0, RGB(0, 0, 255), 0, 1}};
  // Makes fresh styles for each case, gives them to an object, transforms it and reads the angle
  // and width back from whatever styles it then has.
  const auto transformed = [&](const std::vector<uint8_t>& record, const tagTRANSFORMMATRIX2D& m, uint32_t fill_flags,
                               float old_angle) {
    uint32_t fill = 0;
    EXPECT_EQ(styleCreateGradientFill(&fill, Styles(), 2, 0.5f, 0.5f, old_angle, 16, 2, stops, kRecordFill, fill_flags),
              S_OK);
    uint32_t pen = Pen(100, 1);
    std::vector<uint8_t> with = record;
    // Byte 4 is the low byte of the record's type: 54 makes a curve, and another value a
    // rectangle.
    IOrvObject* object = NewObject(record[4] == 54 ? CLSID_CurveObj : CLSID_RectObj, document_);
    std::vector<uint8_t> apply(64);
    const uint32_t ids[] = {fill, pen}, kinds[] = {1, 2};
    stylePackApplyStyles(apply.data(), 64, ids, kinds, 2);
    EXPECT_EQ(object->ApplyRecord(AsRecord(with)), S_OK);
    EXPECT_EQ(object->ApplyRecord(AsRecord(apply)), S_OK);
    // Gives up the maker's uses, so that the object is the only holder of both styles when it is
    // transformed. This must follow the apply record, which gives the object its own uses.
    styleDelete(Styles(), fill), styleDelete(Styles(), pen);
    object->Transform(&m);
    // The ids are read again, since a transformation may leave the object with other styles than
    // it was given.
    object->GetStyle(kStyleKindFill, &fill);
    object->GetStyle(kStyleKindPen, &pen);
    // Index 8 reads the float at byte 32 of the fill's data, where the gradient's angle lies.
    const Turned turned{static_cast<const float*>(StyleData(Styles(), fill))[8],
                        static_cast<const tagORVPENSTYLEDATA*>(StyleData(Styles(), pen))->nWidth};
    object->Release();
    return turned;
  };
  tagTRANSFORMMATRIX2D rotate30{}, scale2{}, both{}, rotate120{}, shear{}, mirror{};
  // This angle is in degrees, whereas gradient angles are in radians. The centre (5000, 4000) is
  // the middle of kFrame.
  mtMakeRotationMatrix(&rotate30, nullptr, 5000, 4000, 30);
  mtMakeScaleMatrix(&scale2, nullptr, 5000, 4000, 2, 2);
  mtCombineTransformMatrix2D(&both, &rotate30, &scale2);
  mtMakeRotationMatrix(&rotate120, nullptr, 5000, 4000, 120);
  mtMakeSkewMatrix(&shear, nullptr, 0.5, 0, 5000, 4000);
  mtMakeScaleMatrix(&mirror, nullptr, 5000, 4000, -1, 1);
  const std::vector<uint8_t> rect = RectRecord(1, 0);
  // Both points have x 5000, so the outline's box has width 0 and the turn cannot be measured from
  // its horizontal edge.
  const std::vector<uint8_t> vertical = CurveRecord({{{{5000, 1000}, {5000, 7000}}, {1, 100}, false}});
  // A turn adds to the angle, π / 6 + 0.25 ≈ 0.774, and a mirrored x turns an angle a into π - a,
  // here 2.892. A shear leaves both values alone, as does a fill whose flag is 0. Only scaling
  // touches the pen: 100 × 2 = 200.
  struct Row {
    const char* name;
    const std::vector<uint8_t>* record;
    const tagTRANSFORMMATRIX2D* matrix;
    uint32_t fill_flags;
    float old_angle;
    double angle;
    int32_t width;
  } const rows[] = {
      {"turned by 30 and scaled by 2", &rect, &both, 1, 0.25f, kPi / 6 + 0.25, 200},
      {"turned past a right angle", &rect, &rotate120, 1, 0, 2 * kPi / 3, 100},
      {"sheared", &rect, &shear, 1, 0.25f, 0.25, 100},
      {"mirrored", &rect, &mirror, 1, 0.25f, kPi - 0.25, 100},
      {"fill that does not turn", &rect, &rotate30, 0, 0.25f, 0.25, 100},
      {"line without width, turned", &vertical, &rotate30, 1, 0, kPi / 6, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Turned turned = transformed(*row.record, *row.matrix, row.fill_flags, row.old_angle);
    EXPECT_NEAR(turned.angle, row.angle, 1e-4);
    EXPECT_EQ(turned.width, row.width);
  }
}

// The sheared edges are 8000 and √(2000² + 4000²) ≈ 4472 long. Their mean, 6236, becomes the
// width, and the nominal ratio of 2 to 1 gives the height 3118; point 0 stays, so the far corner
// is (7236, 5118). A frame with right angles, or without a full nominal size to take the ratio
// from, is left as it is and answered with S_FALSE.
TEST_F(ShapeObjects, DistortedFramesAreNormalisedUpright) {
  const POINT turned[4] = {{1000, 2000}, {1000, -6000}, {5000, -6000}, {5000, 2000}};  // 8000 x 4000 turned 90°
  const POINT sheared[4] = {{1000, 2000}, {9000, 2000}, {11000, 6000}, {3000, 6000}};
  struct Row {
    const char* name;
    const POINT* frame;
    int32_t width, height;
    HRESULT result;
    std::vector<POINT> after;
  } const rows[] = {
      {"turned by a right angle", turned, 8000, 4000, S_FALSE, {turned, turned + 4}},
      {"sheared", sheared, 8000, 4000, S_OK, {{1000, 2000}, {7236, 2000}, {7236, 5118}, {1000, 5118}}},
      {"no nominal size", sheared, 0, 0, S_FALSE, {sheared, sheared + 4}},
      {"one nominal size 0", sheared, 8000, 0, S_FALSE, {sheared, sheared + 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    POINT frame[4];
    std::memcpy(frame, row.frame, sizeof frame);
    IOrvObject* rect = Loaded(CLSID_RectObj, ObjectRecordBytes(50, row.width, row.height, frame).Put(1).Put(0.f).Finish());
    EXPECT_EQ(rect->NormalizeFrame(), row.result);
    EXPECT_EQ(Frame(rect), row.after);
    rect->Release();
  }
}

TEST_F(ShapeObjects, OlderStarsAndCurveCommands) {
  // The older star form: a star's sharpness held below 0.95, a polygon of two points, another
  // form no outline at all.
  IOrvObject* star = Loaded(CLSID_StarObj, OldStarRecord(0, 6, 1.2f));
  const std::vector<uint8_t> packed = Packed(star, 0);
  // A star read from the older type 53 is written back as type 52, with its arm spelled out as
  // points.
  EXPECT_EQ(AsRecord(packed)->type, 52u);
  float sharpness = 0;
  // Points take 8 bytes each from byte 100, so the second value of the middle one lies at 100 + 8
  // + 4 = 112.
  std::memcpy(&sharpness, packed.data() + 100 + 12, 4);  // the arm's middle point's factor
  EXPECT_FLOAT_EQ(sharpness, 0.95f);
  IOrvObject* polygon = Loaded(CLSID_StarObj, OldStarRecord(1, 6, 0.5f));
  // Two points of 8 bytes and their two 4-byte kinds make 2 × 8 + 2 × 4 = 24 bytes after the first
  // 100.
  EXPECT_EQ(Packed(polygon, 0, 1).size(), 100u + 24);
  IOrvObject* formless = NewObject(CLSID_StarObj, document_);
  EXPECT_EQ(formless->ApplyRecord(AsRecord(OldStarRecord(2, 6, 0.5f))), S_FALSE);
  uint32_t size = 0;
  // Without an outline there is nothing to pack, so the size is refused for its own type as well
  // as for the curve record.
  EXPECT_EQ(formless->GetRecordSize(0, &size, 0), E_FAIL);
  EXPECT_EQ(formless->GetRecordSize(54, &size, 0), E_FAIL);

  IOrvObject* line = Loaded(CLSID_CurveObj, CurveRecord({kOpenLine}));
  IOrvObject* closed = Loaded(CLSID_CurveObj, CurveRecord({kTriangle}));
  POINT ends[2]{};
  EXPECT_EQ(line->Command(kCommandGetLineEnds, ends), S_OK);
  EXPECT_EQ(ends[1].x, 9000);
  EXPECT_EQ(closed->Command(kCommandGetLineEnds, ends), S_FALSE);
  // The probe is 4 units from the end (9000, 6000) on each axis. Tolerance 5 accepts it although
  // the straight distance is about 5.66, so the axes are compared one by one; tolerance 3 is too
  // small for either.
  tagOBJECTENDPOINTTEST near_end{{9004, 5996}, 5};
  EXPECT_EQ(line->Command(kCommandIsOnEndPoint, &near_end), S_OK);
  near_end.tolerance = 3;
  EXPECT_EQ(line->Command(kCommandIsOnEndPoint, &near_end), S_FALSE);
  tagOBJECTENDPOINTTEST corner{{1000, 6000}, 5};
  EXPECT_EQ(closed->Command(kCommandIsOnEndPoint, &corner), S_FALSE);  // closed lines have no ends
  // Unlike the rectangle, this curve takes no frame from outside: its outline is given by its
  // points, which MapPoints moves.
  EXPECT_EQ(closed->SetFramePoints(kFrame), E_UNEXPECTED);
  EXPECT_EQ(closed->NormalizeFrame(), S_FALSE);
  for (IOrvObject* o : {star, polygon, formless, line, closed}) o->Release();
}

}  // namespace
