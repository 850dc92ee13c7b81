// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangles, ellipses, polygons and stars: their defaults and stored parameters, their
// transport records, their outlines, their parameter setters undone and redone, the ellipse's
// arc turning with it, and each turned into a path whose outline is the shape's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/curve_conversion.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/ring_shapes.h"
#include "vexport/objects/tests/edited_object.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;
using test::ExportCore;
using test::MemStream;
using test::SavedBytes;

// The box is 400 wide and 200 high with its centre at (300, 300), so an ellipse in it has half
// axes of 200 and 100. The corners run from the top left by way of the top right.
const POINT kBox[4] = {{100, 200}, {500, 200}, {500, 400}, {100, 400}};

// Copies the four bytes as they stand; reading the word as an integer and converting it would give
// the value of the bit pattern instead of the ratio or angle stored there.
float F32(const std::vector<uint8_t>& record, size_t at) {
  float value = 0;
  std::memcpy(&value, record.data() + at, 4);
  return value;
}
int32_t I32(const std::vector<uint8_t>& record, size_t at) { return static_cast<int32_t>(ExportCore::Word(record, at)); }

// The record of a shape moved by an origin of (100, 100).
std::vector<uint8_t> Exported(CKWObject* shape) {
  ExportCore core;
  const POINT origin{100, 100};
  // EXPECT lets the function go on after a failed export, so the return below gives an empty
  // vector instead of indexing a record that was never sent.
  EXPECT_EQ(shape->Export(&core, nullptr, &origin), 0);
  EXPECT_EQ(core.records.size(), 1u);
  return core.records.empty() ? std::vector<uint8_t>{} : core.records[0];
}

// A template because the copy must be built as the shape's concrete class: its own Load reads the
// parameters that follow the corners.
template <typename Shape>
std::vector<uint8_t> RoundTrip(Shape* shape) {
  const std::vector<uint8_t> bytes = SavedBytes(shape);
  MemStream s;
  s.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  s.stream->Rewind();
  LoadContext context{3};
  Shape loaded;
  EXPECT_EQ(loaded.Load(s.stream, &context), 0);
  // Comparing a second save covers every stored field at once, the base's included, without a
  // getter for each.
  EXPECT_EQ(SavedBytes(&loaded), bytes);
  MemStream cut;
  // Two bytes less cuts the last parameter word in half, so a Load that ignored a short read at
  // its very end would be caught here.
  cut.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size() - 2));
  cut.stream->Rewind();
  Shape short_one;
  EXPECT_EQ(short_one.Load(cut.stream, &context), kErrLoadFailed);
  return bytes;
}

TEST(ShapesTest, NewShapesHaveTheirDefaults) {
  CRectangle rect;
  EXPECT_EQ(rect.CornerKind(), 1);
  EXPECT_EQ(rect.CornerRadius(), 0);
  CCircle ellipse;
  EXPECT_EQ((std::vector<int32_t>{ellipse.StartAngle(), ellipse.EndAngle(), ellipse.ClosedKind()}),
            (std::vector<int32_t>{0, 0, 1}));
  CNPolygon polygon;
  EXPECT_EQ(polygon.Corners(), 6);
  CStar star;
  EXPECT_EQ(star.Points(), 5);
  EXPECT_EQ(star.InnerPercent(), 30);
  // Each pair is the code asked for and the type the made object reports. The objects come back
  // owned by the caller, hence the Release.
  for (const auto& [code, type] : std::vector<std::pair<uint32_t, uint32_t>>{{8, 8}, {16, 16}, {17, 17}, {18, 18}, {14, 14}}) {
    CObjBase* made = CreateObjectByType(nullptr, code);
    ASSERT_NE(made, nullptr) << code;
    EXPECT_EQ(made->GetType(), type);
    made->Release();
  }
}

TEST(ShapesTest, TheParametersFollowTheCornersInTheStoredForm) {
  CRectangle rect;
  rect.SetCorners(kBox, nullptr);
  rect.SetCornerStyle(3, 40, nullptr);
  std::vector<uint8_t> bytes = RoundTrip(&rect);
  EXPECT_EQ(I32(bytes, bytes.size() - 8), 3);
  EXPECT_EQ(I32(bytes, bytes.size() - 4), 40);

  CCircle ellipse;
  ellipse.SetCorners(kBox, nullptr);
  ellipse.SetArc(30, 120, 0, nullptr);
  bytes = RoundTrip(&ellipse);
  // The ellipse ends in three words, start angle, end angle and closed kind, so they lie 12, 8 and
  // 4 bytes from the end.
  EXPECT_EQ(I32(bytes, bytes.size() - 12), 30);
  EXPECT_EQ(I32(bytes, bytes.size() - 4), 0);

  CNPolygon polygon;
  polygon.SetPoints({200, 100}, {100, 100}, nullptr);
  polygon.SetCorners(8, nullptr);
  bytes = RoundTrip(&polygon);
  EXPECT_EQ(I32(bytes, bytes.size() - 4), 8);

  CStar star;
  star.SetPoints({200, 100}, {100, 100}, nullptr);
  // Overloaded: with two points SetPoints places the first vertex and the centre, with two numbers
  // it sets the number of points and the inner radius in percent.
  star.SetPoints(7, 45, nullptr);
  bytes = RoundTrip(&star);
  EXPECT_EQ(I32(bytes, bytes.size() - 8), 7);
  EXPECT_EQ(I32(bytes, bytes.size() - 4), 45);
}

TEST(ShapesTest, RectangleRecordsCarryTheCornerKindAndRatio) {
  // The ratio is twice the radius over the shorter side. A radius of 20 gives 40 / 200 = 0.2, and
  // 500 would give 5, so it is held at 1. The unknown kind 7 still keeps its ratio.
  const struct {
    int32_t kind, radius;
    uint32_t exported_kind;
    float ratio;
  } cases[] = {
      {2, 0, 2, 0.0f},   // a radius of 0 keeps the kind
      {2, 50, 2, 0.5f},  // 2 x 50 over the shortest side of 200
      {4, 500, 4, 1.0f}, // clamped
      {7, 20, 1, 0.2f},  // an unknown kind is plain
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CRectangle rect;
    rect.SetCorners(kBox, nullptr);
    rect.SetCornerStyle(c.kind, c.radius, nullptr);
    const std::vector<uint8_t> r = Exported(&rect);
    ASSERT_EQ(r.size(), 116u);
    EXPECT_EQ(I32(r, 4), 50);
    EXPECT_EQ(I32(r, 16), 84);
    EXPECT_EQ(I32(r, 24), 100);
    // The width and height come first, then the corners less the origin: the first is (100 - 100,
    // 200 - 100) = (0, 100) and the fourth is (0, 300).
    EXPECT_EQ((std::vector<int32_t>{I32(r, 36), I32(r, 40), I32(r, 44), I32(r, 48), I32(r, 68), I32(r, 72)}),
              (std::vector<int32_t>{400, 200, 0, 100, 0, 300}));
    EXPECT_EQ(ExportCore::Word(r, 76), c.exported_kind);
    EXPECT_FLOAT_EQ(F32(r, 80), c.ratio);
    EXPECT_EQ((std::vector<int32_t>{I32(r, 100), I32(r, 104), I32(r, 108), I32(r, 112)}),
              (std::vector<int32_t>{1, 4, 2, 3}));
  }
}

TEST(ShapesTest, EllipseRecordsCarryTheArcInRadians) {
  CCircle ellipse;
  ellipse.SetCorners(kBox, nullptr);
  ellipse.SetArc(0, 90, 0, nullptr);
  std::vector<uint8_t> r = Exported(&ellipse);
  ASSERT_EQ(r.size(), 120u);
  EXPECT_EQ(I32(r, 4), 51);
  EXPECT_EQ(I32(r, 16), 88);
  // The end angle is stored before the start angle: 90 degrees stands at 76 and 0 at 80.
  EXPECT_FLOAT_EQ(F32(r, 76), static_cast<float>(M_PI / 2));
  EXPECT_FLOAT_EQ(F32(r, 80), 0.0f);
  EXPECT_EQ(I32(r, 84), 1) << "an open arc";
  ellipse.SetArc(0, 90, 1, nullptr);
  r = Exported(&ellipse);
  // The exported word is the reverse of the closed kind given to SetArc: 0 there is sent as 1, and
  // 1 as 0.
  EXPECT_EQ(I32(r, 84), 0);
}

TEST(ShapesTest, PolygonAndStarRecordsCarryATurnedSquareFrame) {
  CNPolygon polygon;
  // The distance from centre to first vertex, 100, is half the side of the frame, hence 200 by
  // 200. Less the origin the centre is (900, 900), so the corners lie at 800 and 1000.
  polygon.SetPoints({1100, 1000}, {1000, 1000}, nullptr);
  std::vector<uint8_t> r = Exported(&polygon);
  ASSERT_EQ(r.size(), 120u);
  EXPECT_EQ(I32(r, 4), 53);
  EXPECT_EQ((std::vector<int32_t>{I32(r, 36), I32(r, 40)}), (std::vector<int32_t>{200, 200}));
  std::vector<int32_t> corners;
  for (size_t at = 44; at < 76; at += 4) corners.push_back(I32(r, at));
  EXPECT_EQ(corners, (std::vector<int32_t>{800, 1000, 1000, 1000, 1000, 800, 800, 800}));
  EXPECT_EQ((std::vector<int32_t>{I32(r, 76), I32(r, 80)}), (std::vector<int32_t>{1, 6}));
  EXPECT_FLOAT_EQ(F32(r, 84), 0.0f);

  // A first vertex straight below the centre turns the square a quarter.
  CStar star;
  star.SetPoints({1000, 1100}, {1000, 1000}, nullptr);
  r = Exported(&star);
  // The vector still holds the polygon's corners and must be emptied before the star's are added.
  corners.clear();
  for (size_t at = 44; at < 76; at += 4) corners.push_back(I32(r, at));
  EXPECT_EQ(corners, (std::vector<int32_t>{800, 800, 800, 1000, 1000, 1000, 1000, 800}));
  EXPECT_EQ((std::vector<int32_t>{I32(r, 76), I32(r, 80)}), (std::vector<int32_t>{0, 5}));
  // The star's 30 percent is sent as the fraction 0.3; the polygon has no inner radius and sends
  // 0.
  EXPECT_FLOAT_EQ(F32(r, 84), 0.3f);

  // A shape that belongs to a blend returns 1 and sends no record of its own.
  star.SetBlendMember(1);
  ExportCore core;
  const POINT origin{0, 0};
  EXPECT_EQ(star.Export(&core, nullptr, &origin), 1);
  EXPECT_TRUE(core.records.empty());
}

int32_t OutlineCount(CKWObject* shape) {
  int32_t count = 0;
  shape->GetOutline(&count);
  return count;
}

TEST(ShapesTest, OutlinesHaveTheirShapesPointCounts) {
  // An outline repeats its first point at the end, so a plain rectangle has 5. The plain kind
  // ignores its radius, and a rounded one with radius 0 has no arcs. Rounded corners give 4 * 31 +
  // 1 = 125 points, cut corners 4 * 2 + 1 = 9.
  const struct {
    int32_t kind, radius, count;
  } rects[] = {{1, 50, 5}, {2, 0, 5}, {2, 50, 125}, {4, 50, 9}};
  for (const auto& c : rects) {
    CRectangle rect;
    rect.SetCorners(kBox, nullptr);
    rect.SetCornerStyle(c.kind, c.radius, nullptr);
    EXPECT_EQ(OutlineCount(&rect), c.count) << c.kind << " " << c.radius;
  }
  CCircle ellipse;
  ellipse.SetCorners(kBox, nullptr);
  ellipse.SetArc(90, 90, 1, nullptr);
  // Four quarter curves of 30 points and the starting point make 121. Start and end both at 90
  // mean the full ellipse, not an empty arc.
  EXPECT_EQ(OutlineCount(&ellipse), 121) << "equal angles: whole";
  ellipse.SetArc(0, 90, 1, nullptr);
  const int32_t pie = OutlineCount(&ellipse);
  ellipse.SetArc(0, 90, 0, nullptr);
  // The two extra points of the pie are the centre and the return to the arc's start.
  EXPECT_EQ(OutlineCount(&ellipse), pie - 2) << "a pie returns through the centre";
  CNPolygon hexagon;
  hexagon.SetPoints({200, 100}, {100, 100}, nullptr);
  EXPECT_EQ(OutlineCount(&hexagon), 7);
  CStar star;
  star.SetPoints({200, 100}, {100, 100}, nullptr);
  // A star has an outer and an inner vertex for each of its 5 points, and the closing point makes
  // 11.
  EXPECT_EQ(OutlineCount(&star), 11);
}

template <typename Shape>
struct EditedShape : test::EditedObject<Shape> {};

using EditedRectangle = EditedShape<CRectangle>;
using EditedEllipse = EditedShape<CCircle>;
using EditedPolygon = EditedShape<CNPolygon>;
using EditedStar = EditedShape<CStar>;

TEST_F(EditedRectangle, TheCornerStyleIsUndone) {
  object->SetCorners(kBox, nullptr);
  // Set-up calls pass nullptr for the location; the edit under test gets the fixture's location,
  // so it is the one expected to leave a parameter record.
  EditUndoRedoOfType([&](const UndoLocation* w) { object->SetCornerStyle(2, 30, w); }, kTypeUndoParameters);
}

TEST_F(EditedEllipse, TheArcIsUndone) {
  object->SetCorners(kBox, nullptr);
  EditUndoRedoOfType([&](const UndoLocation* w) { object->SetArc(10, 200, 0, w); }, kTypeUndoParameters);
}

TEST_F(EditedPolygon, TheCornerCountIsUndone) {
  object->SetPoints({200, 100}, {100, 100}, nullptr);
  EditUndoRedoOfType([&](const UndoLocation* w) { object->SetCorners(9, w); }, kTypeUndoParameters);
}

TEST_F(EditedStar, ThePointsAreUndone) {
  object->SetPoints({200, 100}, {100, 100}, nullptr);
  EditUndoRedoOfType([&](const UndoLocation* w) { object->SetPoints(8, 50, w); }, kTypeUndoParameters);
}

TEST_F(EditedEllipse, RotationTurnsTheArcAndIsUndone) {
  object->SetCorners(kBox, nullptr);
  object->SetArc(350, 100, 1, nullptr);
  object->Rotate({300, 300}, 20.0f, nullptr);
  // The arc's angles turn with the object and wrap at 360: 350 + 20 becomes 10, and 100 + 20
  // becomes 120.
  EXPECT_EQ(object->StartAngle(), 10);
  EXPECT_EQ(object->EndAngle(), 120);
  EXPECT_FLOAT_EQ(object->GetAngle(), 20.0f);
  // Turning back by 30 takes the start angle from 10 to below zero, so undo and redo also cross
  // the wrap in the other direction.
  EditUndoRedo([&](const UndoLocation* w) { object->Rotate({300, 300}, -30.0f, w); }, kDataUndoCorners);
}

// Converts the edited shape into a path in a step, compares the path's outline with the shape's
// own, and undoes the conversion to the shape's stored bytes.
template <typename Fixture>
void ConvertAndUndo(Fixture* f, int32_t tolerance) {
  int32_t shape_count = 0;
  const POINT* shape_outline = f->object->GetOutline(&shape_count);
  // A copy is taken because the outline belongs to the shape and is needed after the path has
  // replaced it in the node.
  const std::vector<POINT> expected(shape_outline, shape_outline + shape_count);
  const std::vector<uint8_t> before = SavedBytes(f->object);
  f->object->AddRef();  // kept past its node's hand-over
  const UndoLocation where = f->Where();
  f->document->BeginUndoStep();
  CKWObject* curve = f->object->ConvertToCurve(&where);
  f->document->EndUndoStep();
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(nodeGetObject(f->node), curve);
  auto* line = static_cast<CPLine*>(curve);
  // A negative tolerance would accept an open path and skip the comparison of points; the callers
  // here pass 0 and so require a closed path with the very same points.
  EXPECT_TRUE(line->IsClosedPath() || tolerance < 0);
  int32_t count = 0;
  const POINT* outline = line->GetOutline(&count);
  std::vector<POINT> got(outline, outline + count);
  // Runs of one point that the shape's outline drops are dropped here too.
  got.erase(std::unique(got.begin(), got.end(), [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }), got.end());
  if (tolerance >= 0) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(std::abs(got[i].x - expected[i].x), tolerance) << i;
      EXPECT_LE(std::abs(got[i].y - expected[i].y), tolerance) << i;
    }
  }
  CUndoBase* undo = f->TakeLastRecord();
  ASSERT_NE(undo, nullptr);
  ASSERT_EQ(undo->GetType(), kTypeUndoBreak);
  // Undoing inside a step of its own makes the undo leave a record, which is taken below as the
  // redo.
  f->document->BeginUndoStep();
  undo->Apply(nullptr, nullptr);
  f->document->EndUndoStep();
  // The pointer is compared, not only the contents: undo must put the original object back in the
  // node, not an equal copy.
  EXPECT_EQ(nodeGetObject(f->node), f->object);
  EXPECT_EQ(SavedBytes(f->object), before);
  CUndoBase* redo = f->TakeLastRecord();
  ASSERT_NE(redo, nullptr);
  redo->Apply(nullptr, nullptr);
  EXPECT_EQ(nodeGetObject(f->node)->GetType(), kTypePLine);
  undo->Release();
  redo->Release();
  // Gives back the reference taken at the start. It must come last, since the shape's pointer and
  // bytes are read after the conversion.
  f->object->Release();
}

TEST_F(EditedRectangle, EachCornerKindTurnsIntoTheSamePath) {
  for (const int32_t kind : {1, 2, 3, 4}) {
    SCOPED_TRACE(kind);
    // Each pass ends with the redone path in the node, so the next kind needs a new rectangle. The
    // old object is taken out of the node first and then released here.
    auto* fresh = new CRectangle;
    fresh->SetParent(document);
    CObjBase* old = static_cast<CObjBase*>(node->RealNode()->TakeData());
    node->RealNode()->SetData(fresh);
    if (old != nullptr) old->Release();
    // ConvertAndUndo works through the fixture's pointer, which must name the object now in the
    // node.
    object = fresh;
    object->SetCorners(kBox, nullptr);
    object->SetCornerStyle(kind, 60, nullptr);
    ConvertAndUndo(this, 0);
  }
}

TEST_F(EditedEllipse, AWholeEllipseTurnsIntoTheSamePath) {
  object->SetCorners(kBox, nullptr);
  ConvertAndUndo(this, 0);
}

TEST_F(EditedPolygon, APolygonTurnsIntoTheSamePath) {
  // The first vertex lies off both axes, at a radius of about 153, so the vertices fall between
  // whole units. A tolerance of 0 then requires path and shape to round alike.
  object->SetPoints({250, 130}, {100, 100}, nullptr);
  ConvertAndUndo(this, 0);
}

TEST_F(EditedStar, AStarTurnsIntoTheSamePath) {
  object->SetPoints({250, 130}, {100, 100}, nullptr);
  ConvertAndUndo(this, 0);
}

TEST(ShapesTest, ArcsAndPiesTurnIntoPathsOfTheirCurves) {
  // A path has 1 node and 3 more for each curve: two curves give 7, one gives 4. A pie adds 2 for
  // the lines to the centre and back, so 13 becomes 15 and 4 becomes 6.
  const struct {
    int32_t start, end, pie;
    size_t nodes;
    bool closed;
  } cases[] = {
      // From the ray at 0 degrees round the outline's way to the ray at 90: the rest of the start
      // quarter, two whole quarters and the part of the last one, 3 nodes each after the first.
      {0, 90, 0, 13, false},
      {0, 90, 1, 15, true},
      {45, 300, 0, 7, false},
      // Both rays in one quarter, the end after the start: one curve between them.
      {80, 10, 1, 6, true},
      {80, 10, 0, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.pie);
    CPLine line;
    line.BuildEllipse(kBox, static_cast<uint32_t>(c.start), static_cast<uint32_t>(c.end), c.pie);
    EXPECT_EQ(line.GetNodeCount(), c.nodes);
    EXPECT_EQ(line.IsClosedPath(), c.closed);
    // The path starts and ends on the rays: its outline lies on the ellipse of the box.
    int32_t count = 0;
    const POINT* outline = line.GetOutline(&count);
    ASSERT_GT(count, 1);
    const double a = 200, b = 100;
    // A pie's outline ends with the centre and the return to the start, so its arc ends three
    // points from the back; an open arc ends at the last point.
    const POINT end = outline[c.pie != 0 ? count - 3 : count - 1];
    for (const POINT p : {outline[0], end}) {
      // Moves the point to the centre (300, 300) and divides by the half axes, so a point on the
      // ellipse gives 1. The tolerance leaves room for whole-number coordinates.
      const double u = (p.x - 300) / a, v = (p.y - 300) / b;
      EXPECT_NEAR(u * u + v * v, 1.0, 0.05) << p.x << "," << p.y;
    }
  }
}

// Hit tests follow each shape's own outline: a rounded corner's cut-off, a pie's missing part, a
// star's notch between two points.
TEST(ShapesTest, HitTestsFollowTheShapesOutlines) {
  CSheetUnit sheet;
  sheet.page = {0, 0, 210000, 297000};
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  auto* mapper = new view::CScrMapper;
  const RECT client{0, 0, 1000, 800};
  mapper->OInit(&sheet, &unit, &client);
  mapper->ZoomSet(254, 10, 0);  // 1000 units a pixel: a hit reaches 3000 units
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  const POINT box[4] = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
  CRectangle rect;
  rect.SetCorners(box, nullptr);
  rect.SetFillStyle(&fill, nullptr);
  // The corner's arc is centred on (40000, 40000). The tested point (5000, 5000) is about 49500
  // away, some 9500 beyond the arc and so well outside the reach of 3000.
  rect.SetCornerStyle(2, 40000, nullptr);
  CCircle pie;
  pie.SetCorners(box, nullptr);
  pie.SetFillStyle(&fill, nullptr);
  pie.SetArc(0, 90, 1, nullptr);
  CStar star;
  // The top point is at (50000, 0) and the inner radius is 30 percent of 50000, or 15000. The
  // point (70000, 25000) lies about 32000 from the centre and close to the direction of the first
  // notch, so it falls outside the outline though inside the star's circle.
  star.SetPoints({50000, 0}, {50000, 50000}, nullptr);
  star.SetFillStyle(&fill, nullptr);
  const struct {
    const char* what;
    CKWObject* shape;
    POINT point;
    int32_t hit;
  } cases[] = {
      {"the rectangle's middle", &rect, {50000, 50000}, 1},
      {"outside its rounded corner", &rect, {5000, 5000}, 0},
      {"inside the pie", &pie, {70000, 70000}, 1},
      {"in the pie's missing quarter", &pie, {70000, 30000}, 0},
      {"the star's centre", &star, {50000, 50000}, 1},
      {"between two of its points", &star, {70000, 25000}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shape->HitTest(c.point, mapper, 0), c.hit) << c.what;
  mapper->Release();
}

}  // namespace
