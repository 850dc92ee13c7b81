// SPDX-License-Identifier: GPL-3.0-or-later
// Objects placed by four corners: their stored form, outline and bounds, each transformation
// against arithmetic done by hand and undone and redone to the same stored bytes, the angles a
// rotation turns, and the data record of an object without corners.
#include "vexport/objects/kw_object_4p.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/tests/edited_object.h"

namespace {

using namespace vexport;
using test::MemStream;
using test::SavedBytes;

// Most tests here start from the box that Place builds, so the expected numbers begin at corners
// (10, 20) to (110, 70) with a fill angle of 300 and a ramp angle of 45. Results are read back
// through the getters or as the bytes SavedBytes writes, which also show changes the getters would
// miss. The EditedCorners tests pass their edits to EditUndoRedo as functions taking the undo
// location, so one helper can run them all. Direct edits pass null for that location and leave no
// undo record.
int32_t FillAngle(const CFillStyle* fill) {
  int32_t type, x, y, angle, steps;
  fill->GetParams(&type, &x, &y, &angle, &steps);
  return angle;
}

// A box 100 wide and 50 high from (10, 20), a pen 4 units wide, a gradient fill and a ramp.
void Place(CKWObject4P* object) {
  // The order is top left, top right, bottom right, bottom left, with y growing downwards; the
  // expected corner lists below keep the same order.
  const POINT box[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
  object->SetCorners(box, nullptr);
  CPenStyle pen;
  pen.SetKind(CPenStyle::kSolid);
  pen.SetParamA(4);
  object->SetPenStyle(&pen, nullptr);
  CFillStyle fill;
  fill.SetType(CFillStyle::kLinear);
  fill.SetParamA(300);
  object->SetFillStyle(&fill, nullptr);
  // The same local style goes on to the ramp with its angle alone changed, so a mix-up of fill and
  // ramp shows as 300 against 45.
  fill.SetParamA(45);
  object->SetTransparencyStyle(&fill, nullptr);
}

// Compares x and y apart, so a tolerance of 1 lets both be off by one unit. The expected list must
// hold at least four points, as it is indexed without a check.
void ExpectCorners(const CKWObject4P& object, const std::vector<POINT>& expected, int32_t tolerance) {
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(std::abs(object.Corners()[i].x - expected[i].x), tolerance) << object.Corners()[i].x;
    EXPECT_LE(std::abs(object.Corners()[i].y - expected[i].y), tolerance) << object.Corners()[i].y;
  }
}

TEST(KWObject4PTest, TheCornersFollowTheBaseInTheStoredForm) {
  CKWObject4P object;
  Place(&object);
  const std::vector<uint8_t> bytes = SavedBytes(&object);
  // Keeps the subtraction of 32 below from reaching in front of the buffer.
  ASSERT_GE(bytes.size(), 32u);
  // Four corners of two 32-bit values take the last 32 bytes, x before y. They are copied out
  // because the byte buffer promises no alignment for int32_t.
  int32_t tail[8];
  std::memcpy(tail, bytes.data() + bytes.size() - 32, 32);
  EXPECT_EQ(std::vector<int32_t>(tail, tail + 8), (std::vector<int32_t>{10, 20, 110, 20, 110, 70, 10, 70}));

  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the stream at its end, so it has to go back to the start before Load can read.
  s.stream->Rewind();
  LoadContext context{3};
  CKWObject4P loaded;
  ASSERT_EQ(loaded.Load(s.stream, &context), 0);
  // Saving the loaded object again compares the base part too, which the tail above does not
  // cover.
  EXPECT_EQ(SavedBytes(&loaded), bytes);
  ExpectCorners(loaded, {{10, 20}, {110, 20}, {110, 70}, {10, 70}}, 0);

  // Cut inside the corners.
  MemStream cut;
  // Six bytes less leave 26 of the 32: six whole values and half of the seventh, so the x of the
  // fourth corner breaks off in the middle.
  cut.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size() - 6));
  cut.stream->Rewind();
  CKWObject4P short_one;
  EXPECT_EQ(short_one.Load(cut.stream, &context), kErrLoadFailed);
}

TEST(KWObject4PTest, OutlineAndBoundsComeFromTheCornersOfAValidObject) {
  CKWObject4P object;
  // Starts at -1 so that the 0 expected below must have been written by GetOutline.
  int32_t count = -1;
  EXPECT_EQ(object.GetOutline(&count), nullptr) << "an object not yet valid has no outline";
  EXPECT_EQ(count, 0);
  Place(&object);
  const POINT* outline = object.GetOutline(&count);
  // Four corners and the first one again to close the outline. The assertion stops the test before
  // outline[4] is read from a shorter one.
  ASSERT_EQ(count, 5);
  EXPECT_EQ(outline[0].x, outline[4].x);
  EXPECT_EQ(outline[0].y, outline[4].y);
  tagBOUNDRECT geometry, bounds;
  object.GetGeometryCopy(&geometry);
  object.GetBoundsCopy(&bounds);
  EXPECT_EQ((std::vector<int32_t>{geometry.left, geometry.top, geometry.right, geometry.bottom, geometry.valid}),
            (std::vector<int32_t>{10, 20, 110, 70, 1}));
  // The bounds grow by the full pen width of 4 on all four sides, not by half of it: 10 - 4 = 6
  // and 110 + 4 = 114.
  EXPECT_EQ((std::vector<int32_t>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::vector<int32_t>{6, 16, 114, 74}))
      << "grown by the pen";

  tagBOUNDRECT ramp_rect;
  EXPECT_EQ(object.GetTransparencyRect(&ramp_rect), 1);
  EXPECT_EQ((std::vector<int32_t>{ramp_rect.left, ramp_rect.top, ramp_rect.right, ramp_rect.bottom}),
            (std::vector<int32_t>{6, 16, 114, 74}))
      << "a ramp covers the bounds";
  object.SetTransparencyStyle(nullptr, nullptr);
  EXPECT_EQ(object.GetTransparencyRect(&ramp_rect), 0);

  // The left edge stays at 10 and the two right corners go from 110 to 300, so the width grows
  // from 100 to 290.
  object.SetRightEdge(300);
  object.GetGeometryCopy(&geometry);
  EXPECT_EQ(geometry.right, 300);
  ExpectCorners(object, {{10, 20}, {300, 20}, {300, 70}, {10, 70}}, 0);
}

// A placed object in a layer of a document, with its undo location.
struct EditedCorners : test::EditedObject<CKWObject4P> {
  void SetUp() override {
    EditedObject::SetUp();
    Place(object);
  }
};

TEST_F(EditedCorners, EveryTransformationMovesTheCornersAndUndoes) {
  const POINT square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const POINT doubled[4] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
  // The lower edge is shifted by 50 over a height of 100, so a point moves right by half its y:
  // (110, 70) goes to (145, 70).
  const POINT sheared[4] = {{0, 0}, {100, 0}, {150, 100}, {50, 100}};
  const POINT moved_box[4] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  struct Case {
    const char* what;
    std::function<void(const UndoLocation*)> edit;
    std::vector<POINT> corners;  // worked out by hand
    int32_t tolerance;
  };
  // Worked from the corner (10, 20): the scale doubles x and halves y to (20, 10), the mirror line
  // is the y axis and negates x, and 90 degrees about the origin takes (x, y) to (y, -x), so (20,
  // -10). The tolerance of 1 is for the cases whose results may be rounded to whole units.
  const Case cases[] = {
      {"move", [&](const UndoLocation* w) { object->Move({-10, 5}, w); }, {{0, 25}, {100, 25}, {100, 75}, {0, 75}}, 0},
      {"scale", [&](const UndoLocation* w) { object->Scale({0, 0, 100, 100}, {0, 0, 200, 50}, w); },
       {{20, 10}, {220, 10}, {220, 35}, {20, 35}}, 0},
      {"mirror", [&](const UndoLocation* w) { object->Mirror({0, 0}, {0, 100}, w); },
       {{-10, 20}, {-110, 20}, {-110, 70}, {-10, 70}}, 0},
      {"rotate", [&](const UndoLocation* w) { object->Rotate({0, 0}, 90.0f, w); },
       {{20, -10}, {20, -110}, {70, -110}, {70, -10}}, 1},
      {"distort", [&](const UndoLocation* w) { object->Distort(square, doubled, w); },
       {{20, 40}, {220, 40}, {220, 140}, {20, 140}}, 1},
      {"skew", [&](const UndoLocation* w) { object->Skew(6, {0, 0, 100, 100}, sheared, w); },
       {{20, 20}, {120, 20}, {145, 70}, {45, 70}}, 1},
      {"set corners", [&](const UndoLocation* w) { object->SetCorners(moved_box, w); },
       {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> start = SavedBytes(object);
    // The helper must leave the edit in force, because the edited corners are checked straight
    // after it.
    EditUndoRedo(c.edit, kDataUndoCorners);
    ExpectCorners(*object, c.corners, c.tolerance);
    // Back to the start for the next case, outside any step.
    CKWObject4P fresh;
    Place(&fresh);
    // The angles are put back with the corners, since a rotation turns them as well: after 90
    // degrees the fill stands at 30 and the ramp at 135.
    object->SetCornersAndAngles(fresh.Corners(), nullptr, 0.0f, 300, 45);
    // Stops the test here, as the numbers of the later cases hold only from this start.
    ASSERT_EQ(SavedBytes(object), start);
  }
  EXPECT_EQ(srvGetCount(document->UndoList()), 0u) << "nothing recorded outside a step";
}

TEST_F(EditedCorners, RotationTurnsTheAnglesWithinAFullTurn) {
  struct Case {
    float angle, by;
    int32_t fill, ramp;
    float object_angle;
    int32_t fill_after, ramp_after;
  };
  // Sums are brought back into one turn: 350 + 20 gives 10, 300 + 90 gives 30, and 10 - 30 gives
  // 340.
  const Case cases[] = {
      {350.0f, 20.0f, 300, 45, 10.0f, 320, 65},
      {10.0f, 90.0f, 300, 45, 100.0f, 30, 135},
      {10.0f, -30.0f, 10, 0, 340.0f, 340, 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    // The corners carry over from the turn before, which does no harm because this loop checks
    // angles alone.
    object->SetCornersAndAngles(object->Corners(), nullptr, c.angle, c.fill, c.ramp);
    object->Rotate({0, 0}, c.by, nullptr);
    EXPECT_FLOAT_EQ(object->GetAngle(), c.object_angle);
    EXPECT_EQ(FillAngle(object->GetFillStyle()), c.fill_after);
    EXPECT_EQ(FillAngle(object->GetTransparencyStyle()), c.ramp_after);
  }
  // The last case leaves 340, 340 and 330, so 45 degrees more takes all three past a full turn, to
  // 25, 25 and 15.
  EditUndoRedo([&](const UndoLocation* w) { object->Rotate({60, 45}, 45.0f, w); }, kDataUndoCorners);
}

TEST_F(EditedCorners, ResetRotationTurnsTheObjectBackAboutItsCentre) {
  // (60, 45) is the middle of the box: (10 + 110) / 2 and (20 + 70) / 2.
  object->Rotate({60, 45}, 30.0f, nullptr);
  object->ResetRotation();
  EXPECT_FLOAT_EQ(object->GetAngle(), 0.0f);
  // Corners are whole units and have been turned twice, so rounding can add up; hence 2 and not 1.
  ExpectCorners(*object, {{10, 20}, {110, 20}, {110, 70}, {10, 70}}, 2);
}

// An object without corners records its data alone; applying that record moves it by nothing,
// which records it again.
TEST(DataUndoTest, AnObjectWithoutCornersRecordsItselfAgain) {
  CKWDoc* document = new CKWDoc;
  CStdServer* layer = srvCreate(0);
  auto* object = new CKWObject;
  // The layer is not added to the document, so this parent is what ties the object to the document
  // whose undo list is checked.
  object->SetParent(document);
  CNode* node = srvAddToEnd(layer, nodeCreate(object, 0));
  const UndoLocation where{node, node, node};
  document->BeginUndoStep();
  object->Move({5, 5}, &where);
  document->EndUndoStep();
  // Must hold before GetFirst is followed to the record.
  ASSERT_EQ(srvGetCount(document->UndoList()), 1u);
  auto* record = static_cast<CUndoData*>(document->UndoList()->GetFirst()->Object());
  EXPECT_EQ(record->Kind(), kDataUndoObject);
  int32_t changed = 0;
  // Applying the record runs in a step of its own, and the record it makes joins the same list,
  // which goes from one to two.
  document->BeginUndoStep();
  record->Apply(nullptr, &changed);
  document->EndUndoStep();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(srvGetCount(document->UndoList()), 2u);
  EXPECT_EQ(static_cast<CUndoData*>(document->UndoList()->GetLast()->Object())->Kind(), kDataUndoObject);
  layer->Release();
  document->Release();
}

}  // namespace
