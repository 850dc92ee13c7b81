// SPDX-License-Identifier: GPL-3.0-or-later
// Objects placed by two points: their stored form, bounds from the outline a shape builds, each
// transformation against arithmetic done by hand and undone and redone to the same stored bytes,
// and the transformations that two points cannot follow handed to the curve the object becomes.
#include "vexport/objects/kw_object_2p.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/tests/edited_object.h"

namespace {

using namespace vexport;
using test::MemStream;
using test::SavedBytes;

// What a curve was asked to do, and whether it was to record undo.
struct Curve : CKWObject {
  // None of the three overrides changes any geometry, so a test sees only which call reached the
  // curve and in what order.
  void Scale(const RECT&, const RECT&, const UndoLocation* where) override { calls.push_back(Call("scale", where)); }
  void Skew(int32_t, const RECT&, const POINT[4], const UndoLocation* where) override {
    calls.push_back(Call("skew", where));
  }
  void Distort(const POINT[4], const POINT[4], const UndoLocation* where) override {
    calls.push_back(Call("distort", where));
  }
  // The suffix appears only for a non-null location, so a bare "scale" in the list proves that the
  // curve was given no undo location.
  static std::string Call(const char* what, const UndoLocation* where) {
    return std::string(what) + (where != nullptr ? " with undo" : "");
  }
  std::vector<std::string> calls;
};

// A two-point shape whose outline is its two points and the anchor mirrored through the second,
// and which becomes a curve when asked.
struct Shape : CKWObject2P {
  // The third point lies outside the two stored ones, so bounds taken from the points alone would
  // differ from bounds taken from the outline. With the anchor at (10, 20) and the second point at
  // (110, 20) it falls at (210, 20).
  void ComputeOutline() override {
    FreeOutline();
    const POINT far{2 * Second().x - Anchor().x, 2 * Second().y - Anchor().y};
    SetOutline({Anchor(), Second(), far});
  }
  // Returns the address of a member, so the shape keeps ownership and repeated conversions hand
  // out the same curve, whose calls add up. The undo location is ignored, so converting records
  // nothing here.
  CKWObject* ConvertToCurve(const UndoLocation*) override {
    ++conversions;
    return &curve;
  }
  Curve curve;
  int conversions = 0;
};

void Place(CKWObject2P* object) {
  // The second point is passed before the anchor: this puts the anchor at (10, 20) and the second
  // point at (110, 20).
  object->SetPoints({110, 20}, {10, 20}, nullptr);
  CPenStyle pen;
  pen.SetKind(CPenStyle::kSolid);
  pen.SetParamA(4);
  object->SetPenStyle(&pen, nullptr);
}

void ExpectPoints(const CKWObject2P& object, POINT anchor, POINT second, int32_t tolerance) {
  EXPECT_LE(std::abs(object.Anchor().x - anchor.x), tolerance) << object.Anchor().x;
  EXPECT_LE(std::abs(object.Anchor().y - anchor.y), tolerance) << object.Anchor().y;
  EXPECT_LE(std::abs(object.Second().x - second.x), tolerance) << object.Second().x;
  EXPECT_LE(std::abs(object.Second().y - second.y), tolerance) << object.Second().y;
}

TEST(KWObject2PTest, ThePointsFollowTheBaseInTheStoredForm) {
  Shape object;
  Place(&object);
  const std::vector<uint8_t> bytes = SavedBytes(&object);
  ASSERT_GE(bytes.size(), 16u);
  int32_t tail[4];
  // The points are the last four 32-bit values written, so they are read back from the end,
  // whatever length the base's part has.
  std::memcpy(tail, bytes.data() + bytes.size() - 16, 16);
  EXPECT_EQ(std::vector<int32_t>(tail, tail + 4), (std::vector<int32_t>{10, 20, 110, 20})) << "anchor first";

  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Writing leaves the position at the end of the data, and loading has to start from the
  // beginning.
  s.stream->Rewind();
  LoadContext context{3};
  Shape loaded;
  ASSERT_EQ(loaded.Load(s.stream, &context), 0);
  EXPECT_EQ(SavedBytes(&loaded), bytes);

  MemStream cut;
  // Two bytes short, the last coordinate is only half there, and the load must report failure.
  cut.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size() - 2));
  cut.stream->Rewind();
  Shape short_one;
  EXPECT_EQ(short_one.Load(cut.stream, &context), kErrLoadFailed);
}

TEST(KWObject2PTest, BoundsComeFromTheOutlineAndThePen) {
  Shape object;
  tagBOUNDRECT bounds;
  object.GetBoundsCopy(&bounds);
  EXPECT_FALSE(bounds.valid) << "an object not yet valid has no bounds";
  Place(&object);
  tagBOUNDRECT geometry;
  object.GetGeometryCopy(&geometry);
  object.GetBoundsCopy(&bounds);
  // The right edge of 210 comes from the mirrored point, not from a stored one.
  EXPECT_EQ((std::vector<int32_t>{geometry.left, geometry.top, geometry.right, geometry.bottom}),
            (std::vector<int32_t>{10, 20, 210, 20}));
  // The pen's 4 widens the geometry on every side: 10 - 4 = 6, 20 - 4 = 16, 210 + 4 = 214 and 20 +
  // 4 = 24.
  EXPECT_EQ((std::vector<int32_t>{bounds.left, bounds.top, bounds.right, bounds.bottom}),
            (std::vector<int32_t>{6, 16, 214, 24}));
}

struct EditedPoints : test::EditedObject<Shape> {
  void SetUp() override {
    EditedObject::SetUp();
    Place(object);
  }
};

TEST_F(EditedPoints, EveryTransformationMovesThePointsAndUndoes) {
  struct Case {
    const char* what;
    std::function<void(const UndoLocation*)> edit;
    POINT anchor, second;  // worked out by hand
    // Largest difference allowed in each coordinate; only the rotation needs one, of a single
    // unit.
    int32_t tolerance;
  };
  const Case cases[] = {
      {"move", [&](const UndoLocation* w) { object->Move({-10, 5}, w); }, {0, 25}, {100, 25}, 0},
      {"scale", [&](const UndoLocation* w) { object->Scale({0, 0, 100, 100}, {0, 0, 200, 200}, w); },
       {20, 40}, {220, 40}, 0},
      {"mirror", [&](const UndoLocation* w) { object->Mirror({0, 0}, {0, 100}, w); }, {-10, 20}, {-110, 20}, 0},
      {"rotate", [&](const UndoLocation* w) { object->Rotate({0, 0}, 90.0f, w); }, {20, -10}, {20, -110}, 1},
      {"set points", [&](const UndoLocation* w) { object->SetPoints({7, 8}, {1, 2}, w); }, {1, 2}, {7, 8}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> start = SavedBytes(object);
    EditUndoRedo(c.edit, kDataUndoPoints);
    ExpectPoints(*object, c.anchor, c.second, c.tolerance);
    // Puts points and angles back without undo, because the hand-worked results hold only from
    // (10, 20) and (110, 20). The check that follows ends the test if a case left anything else
    // changed in the stored form.
    object->SetPointsAndAngles({110, 20}, {10, 20}, nullptr, 0.0f, 0, 0);
    ASSERT_EQ(SavedBytes(object), start);
  }
  EXPECT_EQ(object->conversions, 0);
}

TEST_F(EditedPoints, WhatTwoPointsCannotFollowIsDoneOnTheCurve) {
  const UndoLocation where = Where();
  const POINT quad[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  document->BeginUndoStep();
  // The width grows by 1.04, so the second point goes from 110 to 114.4, kept as 114.
  object->Scale({0, 0, 100, 100}, {0, 0, 104, 100}, &where);
  EXPECT_EQ(object->conversions, 0) << "an aspect changed by 4 per cent is followed";
  EXPECT_EQ(object->Second().x, 114);
  // A factor of 1.2 in width alone is too uneven to follow, so this call goes to the curve.
  object->Scale({0, 0, 100, 100}, {0, 0, 120, 100}, &where);
  object->Skew(6, {0, 0, 100, 100}, quad, &where);
  // Source and target corners are the same, yet the distortion is still handed over.
  object->Distort(quad, quad, &where);
  document->EndUndoStep();
  EXPECT_EQ(object->conversions, 3);
  EXPECT_EQ(object->curve.calls, (std::vector<std::string>{"scale", "skew", "distort"}))
      << "the curve is changed without undo of its own";
  EXPECT_EQ(object->Second().x, 114) << "the points stay as they were";
  EXPECT_EQ(srvGetCount(document->UndoList()), 1u) << "only the followed scale recorded the points";
}

}  // namespace
