// SPDX-License-Identifier: GPL-3.0-or-later
// Gradient stops and the gradients' pieces: colours between stops and at hard edges as a table,
// stops inserted and read from a fill record (and a record whose stops lie outside it); linear
// band colours at band centres for the four main directions and against cairo's continuous
// gradient within one band's step; radial rings and discs, conic wedges, square frames, the cross
// gradient's cross, chevrons and corners, and the contour gradient's shrinking copies.
#include "kba/vector/fill/conic_fill.h"
#include "kba/vector/fill/contour_fill.h"
#include "kba/vector/fill/cross_fill.h"
#include "kba/vector/fill/linear_fill.h"
#include "kba/vector/fill/radial_fill.h"
#include "kba/vector/fill/square_fill.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/fill_record.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

GradientStopList Stops(std::initializer_list<GradientStop> stops) {
  GradientStopList list;
  list.Init();
  for (const GradientStop& s : stops) list.InsertStop(s.position, s.color);
  return list;
}

TEST(GradientStops, ColoursBetweenStopsAndAtHardEdges) {
  GradientStopList edge = Stops({{kBlack, 0}, {kRed, 0.5f}, {kBlue, 0.5f}, {kWhite, 1}});
  GradientStopList ramp = Stops({{kBlack, 0}, {kRed, 1}});
  struct Case {
    const char* name;
    const GradientStopList* list;
    float t;
    int reverse;
    uint32_t want;
  };
  const Case cases[] = {
      {"just below a hard edge: toward its first stop", &edge, 0.49f, 0, 0x0000F9},
      {"at a hard edge: its last stop", &edge, 0.5f, 0, kBlue},
      {"just above: from its last stop", &edge, 0.51f, 0, 0xFF0505},
      {"below 0", &edge, -0.2f, 0, kBlack},
      {"above 1", &edge, 1.3f, 0, kWhite},
      {"exactly on the first stop", &edge, 0, 0, kBlack},
      {"reversed: 0.25 looked up as 0.75", &edge, 0.25f, 1, 0xFF7F7F},
      {"127.5 truncates to 127", &ramp, 0.5f, 0, 0x00007F},
  };
  for (const Case& c : cases) EXPECT_EQ(c.list->ColorAt(c.t, c.reverse, nullptr), c.want) << c.name;

  IOrvColorTransform* negative = nullptr;
  ASSERT_EQ(colCreateColorTransform(&negative), S_OK);
  negative->SetNegative(1);
  const tagCOLORDATALITE white{0, kWhite, 0};
  COLORREF transformed = 0;
  negative->TransformColor(&white, &transformed);
  EXPECT_NE(transformed, kWhite);
  EXPECT_EQ(edge.ColorAt(1, 0, negative), transformed);
  negative->Release();
  edge.Free();
  ramp.Free();
  EXPECT_EQ(edge.stops, nullptr);
  EXPECT_EQ(edge.count, 0);
}

TEST(GradientStops, InsertedStopsFollowThoseOfTheirPosition) {
  GradientStopList list;
  list.Init();
  list.InsertStop(0.5f, 1);
  ASSERT_EQ(list.count, 1);
  list.InsertStop(1, 2);
  list.InsertStop(0, 3);
  list.InsertStop(0.5f, 4);
  list.InsertStop(0.5f, 5);
  std::vector<uint32_t> colors;
  for (int i = 0; i < list.count; ++i) colors.push_back(list.stops[i].color);
  EXPECT_EQ(colors, (std::vector<uint32_t>{3, 1, 4, 5, 2}));
  list.Free();
}

TEST(GradientStops, ReadFromAFillRecordOnlyWithinIt) {
  const std::vector<GradientStop> stops = {{kRed, 0}, {kGreen, 0.3f}, {kBlue, 1}};
  struct Case {
    const char* name;
    int64_t offset;
    uint32_t size_cut;
    int want_count;
  };
  const Case cases[] = {
      {"stops behind the fields", 40, 0, 3},
      {"stops further on", 64, 0, 3},
      {"the last stop beyond the record's size", 40, 1, 0},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> record = GradientRecord(stops, {2, 0.25f, 0.75f, 1.5f, 8}, c.offset, c.size_cut);
    const auto* fill = reinterpret_cast<const tagORVFILLSTYLEDATA_RT*>(record.data());
    GradientStopList list;
    list.InitFromFillData(fill);
    ASSERT_EQ(list.count, c.want_count) << c.name;
    for (int j = 0; j < list.count; ++j) {
      EXPECT_EQ(list.stops[j].color, stops[j].color) << c.name;
      EXPECT_EQ(list.stops[j].position, stops[j].position) << c.name;
    }
    list.Free();
    const GradientFields fields = ReadGradientFields(fill);
    EXPECT_EQ(fields.kind, 2);
    EXPECT_EQ(fields.centre_x, 0.25f);
    EXPECT_EQ(fields.centre_y, 0.75f);
    EXPECT_EQ(fields.angle, 1.5f);
    EXPECT_EQ(fields.bands, 8);
  }
}

constexpr int kWidth = 100, kHeight = 60;
constexpr RECT kBounds{0, 0, kWidth - 1, kHeight - 1};

GradientStopList ThreeStops() { return Stops({{kBlack, 0}, {kGreen, 0.4f}, {0xFF00FF, 1}}); }

// From the first stop's side to the last stop's, band j of N shows the colour at j / (N - 1) at its
// centre (each band's second half lies under the next band).
TEST(LinearFill, BandCentresTakeTheirStopColours) {
  struct Case {
    double degrees;
    float from_x, from_y, to_x, to_y;  // across the grown bounds, first stop to last
  };
  const Case cases[] = {
      {0, -1, 30, 100, 30},  {90, 50, 60, 50, -1}, {180, 100, 30, -1, 30},
      {270, 50, -1, 50, 60}, {0.8, -1, 30, 100, 30},  // 0.8 degrees counts as 0
  };
  const int bands = 8;
  GradientStopList stops = ThreeStops();
  for (const Case& c : cases) {
    DibCanvas canvas(kWidth, kHeight);
    DevicePiecePainter painter(canvas.dc());
    LinearFillPieces(kBounds, static_cast<float>(c.degrees * M_PI / 180), bands, stops, nullptr, painter);
    for (int j = 0; j < bands; ++j) {
      const float f = (j + 0.5f) / bands;
      const int x = static_cast<int>(c.from_x + f * (c.to_x - c.from_x));
      const int y = static_cast<int>(c.from_y + f * (c.to_y - c.from_y));
      EXPECT_EQ(canvas.At(x, y), stops.ColorAt(static_cast<float>(j) / (bands - 1), 0, nullptr))
          << c.degrees << " degrees, band " << j;
    }
  }
  stops.Free();
}

TEST(LinearFill, OneBandTakesTheLastStop) {
  GradientStopList stops = ThreeStops();
  DibCanvas canvas(kWidth, kHeight);
  DevicePiecePainter painter(canvas.dc());
  LinearFillPieces(kBounds, 0.3f, 1, stops, nullptr, painter);
  for (const POINT p : {POINT{0, 0}, POINT{kWidth - 1, kHeight - 1}, POINT{50, 30}})
    EXPECT_EQ(canvas.At(p.x, p.y), 0xFF00FFu);
  stops.Free();
}

void AddCairoStop(cairo_pattern_t* pattern, double offset, uint32_t c) {
  cairo_pattern_add_color_stop_rgb(pattern, offset, (c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0,
                                   (c >> 16 & 0xFF) / 255.0);
}

// The pattern painted over the canvas, as 0x00BBGGRR per pixel.
std::vector<uint32_t> CairoPaint(cairo_pattern_t* pattern) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_surface_flush(surface);
  std::vector<uint32_t> out;
  const uint8_t* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t p;
      std::memcpy(&p, data + y * cairo_image_surface_get_stride(surface) + 4 * x, 4);
      out.push_back((p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16);
    }
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return out;
}

// cairo's continuous gradient over the grown bounds, from the side the first stop lies on.
std::vector<uint32_t> CairoLinear(double degrees, const GradientStopList& stops) {
  const double a = degrees * M_PI / 180, dx = std::cos(a), dy = -std::sin(a);
  const double l = -1, t = -1, r = kWidth + 1, b = kHeight + 1;
  const double extent = (r - l) * std::abs(dx) + (b - t) * std::abs(dy);
  const double cx = (l + r) / 2, cy = (t + b) / 2;
  const double half_x = dx * extent / 2, half_y = dy * extent / 2;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(cx - half_x, cy - half_y, cx + half_x, cy + half_y);
  for (int i = 0; i < stops.count; ++i) AddCairoStop(pattern, stops.stops[i].position, stops.stops[i].color);
  return CairoPaint(pattern);
}

// The largest difference of any channel of any pixel.
int WorstDifference(const DibCanvas& canvas, const std::vector<uint32_t>& theirs) {
  int worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int shift : {0, 8, 16}) {
        const int ours = canvas.At(x, y) >> shift & 0xFF, cairo = theirs[y * kWidth + x] >> shift & 0xFF;
        worst = std::max(worst, std::abs(ours - cairo));
      }
  return worst;
}

TEST(LinearFill, BandsFollowCairosGradientWithinABandsStep) {
  const int bands = 16;
  GradientStopList stops = Stops({{kBlack, 0}, {kWhite, 1}});
  // One band's step of colour, and a little for the bands' integer corners.
  const int allowed = 255 / (bands - 1) + 3;
  for (const double degrees : {0.0, 30.0, 90.0, 135.0, 200.0, 300.0}) {
    DibCanvas canvas(kWidth, kHeight);
    DevicePiecePainter painter(canvas.dc());
    LinearFillPieces(kBounds, static_cast<float>(degrees * M_PI / 180), bands, stops, nullptr, painter);
    EXPECT_LE(WorstDifference(canvas, CairoLinear(degrees, stops)), allowed) << degrees << " degrees";
  }
  stops.Free();
}

// Each piece as its points and colour; a rectangle as its two corners and no count.
class PieceRecorder : public GradientPiecePainter {
 public:
  void Piece(const POINT* points, int count, uint32_t color) override {
    pieces.push_back({count, color});
    for (int i = 0; i < count; ++i) points_.push_back({points[i].x, points[i].y});
  }
  void Rectangle(const RECT& rect, uint32_t color) override {
    pieces.push_back({0, color});
    points_.insert(points_.end(), {{rect.left, rect.top}, {rect.right, rect.bottom}});
  }
  struct Recorded {
    int count;
    uint32_t color;
    bool operator==(const Recorded&) const = default;
  };
  std::vector<Recorded> pieces;
  std::vector<std::pair<LONG, LONG>> points_;
};

// Bounds 0 to 9 about their middle: the centre (5, 5), the rings' radius the square root of 50
// plus 5, about 12.07, which holds 6 rings of at least two units where the style asks for 20.
TEST(RadialFill, RingsOfTwoUnitsAtTheLeastFromTheOutsideIn) {
  GradientStopList stops = ThreeStops();
  std::vector<PieceRecorder::Recorded> rings, discs;
  for (int i = 0; i < 5; ++i) {
    rings.push_back({242, stops.ColorAt(i / 6.0f, 0, nullptr)});
    discs.push_back({0, stops.ColorAt(i / 6.0f, 0, nullptr)});
  }
  rings.push_back({121, stops.ColorAt(1, 0, nullptr)});
  discs.push_back({0, stops.ColorAt(1, 0, nullptr)});
  PieceRecorder ring_pieces, disc_pieces;
  RadialFillPieces(RECT{0, 0, 9, 9}, 0.5f, 0.5f, 20, RadialPieces::kRings, stops, nullptr, ring_pieces);
  RadialFillPieces(RECT{0, 0, 9, 9}, 0.5f, 0.5f, 20, RadialPieces::kDiscs, stops, nullptr, disc_pieces);
  EXPECT_EQ(ring_pieces.pieces, rings);
  ASSERT_EQ(disc_pieces.pieces.size(), discs.size());
  for (size_t i = 0; i < discs.size(); ++i) {
    EXPECT_EQ(disc_pieces.pieces[i].color, discs[i].color) << i;
    EXPECT_GT(disc_pieces.pieces[i].count, 8) << i;  // a flattened ellipse
  }
  stops.Free();
}

TEST(RadialFill, RingsFollowCairosGradientWithinARingsStep) {
  const int bands = 24;
  GradientStopList stops = Stops({{kBlack, 0}, {kWhite, 1}});
  // Centre (30, 36); the farthest corner 70 across and 36 down, plus 5.
  const double cx = 30, cy = 36, radius = std::sqrt(70.0 * 70 + 36 * 36) + 5;
  cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  for (int i = stops.count - 1; i >= 0; --i) AddCairoStop(pattern, 1 - stops.stops[i].position, stops.stops[i].color);
  const std::vector<uint32_t> theirs = CairoPaint(pattern);
  // One ring's step of colour, and two units of radius where the rings' boxes are truncated.
  const int allowed = static_cast<int>(0xFF / bands + 2 * 0xFF / radius) + 2;
  for (const RadialPieces pieces : {RadialPieces::kRings, RadialPieces::kDiscs}) {
    DibCanvas canvas(kWidth, kHeight);
    DevicePiecePainter painter(canvas.dc());
    RadialFillPieces(kBounds, 0.3f, 0.6f, bands, pieces, stops, nullptr, painter);
    EXPECT_LE(WorstDifference(canvas, theirs), allowed) << (pieces == RadialPieces::kRings ? "rings" : "discs");
  }
  stops.Free();
}

// Each wedge as the direction of its centroid from the fan's centre, in radians counter-clockwise
// on screen, and its colour.
class WedgeRecorder : public GradientPiecePainter {
 public:
  void Piece(const POINT* points, int count, uint32_t color) override {
    ASSERT_EQ(count, 3);
    const double x = (points[1].x + points[2].x) / 2.0 - points[0].x;
    const double y = (points[1].y + points[2].y) / 2.0 - points[0].y;
    wedges.push_back({std::atan2(-y, x), color});
  }
  void Rectangle(const RECT&, uint32_t) override { ADD_FAILURE() << "a conic gradient paints no rectangle"; }
  struct Wedge {
    double direction;
    uint32_t color;
  };
  std::vector<Wedge> wedges;
};

double AngleBetween(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 2 * M_PI);
  return d > M_PI ? 2 * M_PI - d : d;
}

// Three bands: four wedges of a quarter turn at 0.5, 0, 0.5 and 1, the first stop opposite the
// angle's direction and the last on it.
TEST(ConicFill, ThreeBandsGiveFourQuarterWedges) {
  GradientStopList stops = ThreeStops();
  for (const float angle : {0.0f, 1.2f}) {
    WedgeRecorder recorder;
    ConicFillPieces(RECT{0, 0, 99, 99}, 0.5f, 0.5f, angle, 3, stops, nullptr, recorder);
    ASSERT_EQ(recorder.wedges.size(), 4u);
    const float positions[] = {0.5f, 0, 0.5f, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(recorder.wedges[i].color, stops.ColorAt(positions[i], 0, nullptr)) << i;
    EXPECT_LT(AngleBetween(recorder.wedges[3].direction, angle), 0.1) << angle;  // the last wedge lies on the angle
    EXPECT_LT(AngleBetween(recorder.wedges[1].direction, angle + M_PI), 0.1) << angle;
  }
  WedgeRecorder narrow;
  ConicFillPieces(RECT{0, 0, 1, 50}, 0.5f, 0.5f, 0, 3, stops, nullptr, narrow);
  EXPECT_TRUE(narrow.wedges.empty());
  stops.Free();
}

// Every wedge's position is its turn away from the opposite of the angle, over half a turn.
TEST(ConicFill, WedgesRunSymmetricallyFromOppositeTheAngleToIt) {
  GradientStopList stops = Stops({{kBlack, 0}, {kWhite, 1}});
  const int bands = 12, k = bands - 1;
  for (const float angle : {0.0f, 1.0f, 2.5f, 4.0f}) {
    WedgeRecorder recorder;
    ConicFillPieces(RECT{10, 20, 109, 99}, 0.4f, 0.55f, angle, bands, stops, nullptr, recorder);
    ASSERT_EQ(static_cast<int>(recorder.wedges.size()), 2 * k) << angle;
    for (const WedgeRecorder::Wedge& w : recorder.wedges) {
      const double want = 1 - AngleBetween(w.direction, angle) / M_PI;
      EXPECT_NEAR((w.color & 0xFF) / 255.0, want, 0.5 / k + 0.03) << angle << " at " << w.direction;
    }
  }
  stops.Free();
}

TEST(SquareFill, FramesFromTheOutsideInThenTheCentre) {
  GradientStopList stops = ThreeStops();
  PieceRecorder three;
  SquareFillPieces(kBounds, 0.5f, 0.5f, 0, 3, stops, nullptr, three);
  std::vector<PieceRecorder::Recorded> want(4, {4, stops.ColorAt(0, 0, nullptr)});
  want.insert(want.end(), 4, {4, stops.ColorAt(1 / 3.0f, 0, nullptr)});
  want.push_back({4, stops.ColorAt(1, 0, nullptr)});
  EXPECT_EQ(three.pieces, want);
  // The centre piece lies 2 of 2.5 levels in from the corners (0, 0), (100, 0), (100, 60) and (0, 60)
  // toward (50, 30); steps toward smaller values round up, as adding a half and truncating does.
  const std::vector<std::pair<LONG, LONG>> centre(three.points_.end() - 4, three.points_.end());
  EXPECT_EQ(centre, (std::vector<std::pair<LONG, LONG>>{{40, 24}, {61, 24}, {61, 37}, {40, 37}}));

  // Angles repeat every quarter turn.
  PieceRecorder at10, at100;
  SquareFillPieces(kBounds, 0.3f, 0.6f, static_cast<float>(10 * M_PI / 180), 9, stops, nullptr, at10);
  SquareFillPieces(kBounds, 0.3f, 0.6f, static_cast<float>(100 * M_PI / 180), 9, stops, nullptr, at100);
  EXPECT_EQ(at10.pieces, at100.pieces);
  EXPECT_EQ(at10.points_, at100.points_);

  // Bounds 3 units high: one rectangle in the first stop's colour; empty bounds: nothing.
  PieceRecorder low, empty;
  SquareFillPieces(RECT{0, 0, 99, 2}, 0.5f, 0.5f, 0, 8, stops, nullptr, low);
  EXPECT_EQ(low.pieces, (std::vector<PieceRecorder::Recorded>{{0, stops.ColorAt(0, 0, nullptr)}}));
  EXPECT_EQ(low.points_, (std::vector<std::pair<LONG, LONG>>{{0, 0}, {100, 3}}));
  SquareFillPieces(RECT{5, 5, 4, 20}, 0.5f, 0.5f, 0, 8, stops, nullptr, empty);
  EXPECT_TRUE(empty.pieces.empty());
  stops.Free();
}

// On a device context the corners take the first stop and the centre the last; bounds given
// bottom-right first paint the same.
TEST(SquareFill, CornersTakeTheFirstStopAndTheCentreTheLast) {
  GradientStopList stops = ThreeStops();
  for (const RECT bounds : {kBounds, RECT{kWidth - 1, kHeight - 1, 0, 0}}) {
    DibCanvas canvas(kWidth, kHeight);
    DevicePiecePainter painter(canvas.dc());
    SquareFillPieces(bounds, 0.25f, 0.5f, 0, 10, stops, nullptr, painter);
    const POINT corners[] = {{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}};
    for (const POINT corner : corners)
      EXPECT_EQ(canvas.At(corner.x, corner.y), kBlack) << corner.x << "," << corner.y;
    EXPECT_EQ(canvas.At(25, 30), 0xFF00FFu);
  }
  DibCanvas small(kWidth, kHeight);
  DevicePiecePainter painter(small.dc());
  GradientStopList green = Stops({{kGreen, 0}, {kWhite, 1}});
  SquareFillPieces(RECT{10, 10, 40, 12}, 0.5f, 0.5f, 0, 10, green, nullptr, painter);
  EXPECT_EQ(small.At(10, 10), kGreen);
  EXPECT_EQ(small.At(39, 11), kGreen);
  EXPECT_EQ(small.At(45, 11), kBlack);
  green.Free();
  stops.Free();
}

// The central cross at 1, the rings of four chevrons from the inside out at k / N, the four
// corners at 0; a band count limited by the smaller side.
TEST(CrossFill, CrossThenChevronsThenCornersWithinTheSmallerSide) {
  GradientStopList stops = ThreeStops();
  const auto want = [&](int n) {
    std::vector<PieceRecorder::Recorded> pieces = {{12, stops.ColorAt(1, 0, nullptr)}};
    for (int k = n - 2; k > 0; --k) pieces.insert(pieces.end(), 4, {6, stops.ColorAt(k / float(n), 0, nullptr)});
    pieces.insert(pieces.end(), 4, {4, stops.ColorAt(0, 0, nullptr)});
    return pieces;
  };
  struct Case {
    const char* name;
    RECT bounds;
    int bands, n;
  };
  const Case cases[] = {
      {"the style's count", kBounds, 9, 9},
      {"100 by 6: at most 6", RECT{0, 0, 99, 5}, 20, 6},
      {"a count below 2 paints the cross and the corners", kBounds, 1, 2},
  };
  for (const Case& c : cases) {
    PieceRecorder recorder;
    CrossFillPieces(c.bounds, 0.5f, 0.5f, 0.2f, c.bands, stops, nullptr, recorder);
    EXPECT_EQ(recorder.pieces, want(c.n)) << c.name;
  }
  // Centre fractions are held within 0.03 and 0.97; angles repeat every quarter turn.
  struct Same {
    const char* name;
    float fx, fy, angle, other_fx, other_fy, other_angle;
  };
  const Same same[] = {{"fractions 0 and 1", 0, 1, 0.3f, 0.03f, 0.97f, 0.3f},
                       {"100 degrees as 10", 0.4f, 0.6f, float(100 * M_PI / 180), 0.4f, 0.6f, float(10 * M_PI / 180)}};
  for (const Same& c : same) {
    PieceRecorder a, b;
    CrossFillPieces(kBounds, c.fx, c.fy, c.angle, 8, stops, nullptr, a);
    CrossFillPieces(kBounds, c.other_fx, c.other_fy, c.other_angle, 8, stops, nullptr, b);
    EXPECT_EQ(a.points_, b.points_) << c.name;
  }
  PieceRecorder low;
  CrossFillPieces(RECT{0, 0, 99, 2}, 0.5f, 0.5f, 0, 8, stops, nullptr, low);
  EXPECT_EQ(low.pieces, (std::vector<PieceRecorder::Recorded>{{0, stops.ColorAt(0, 0, nullptr)}}));
  stops.Free();
}

// On a device context the two lines through the centre take the last stop from side to side and
// the corners the first.
TEST(CrossFill, ArmsRunAlongTheLinesThroughTheCentreToTheSides) {
  GradientStopList stops = ThreeStops();
  DibCanvas canvas(kWidth, kHeight);
  DevicePiecePainter painter(canvas.dc());
  CrossFillPieces(kBounds, 0.3f, 0.6f, 0, 10, stops, nullptr, painter);
  const uint32_t last = stops.ColorAt(1, 0, nullptr);
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(canvas.At(x, 36), last) << "row of the centre at " << x;
  for (int y = 0; y < kHeight; ++y) EXPECT_EQ(canvas.At(30, y), last) << "column of the centre at " << y;
  for (const POINT corner : {POINT{0, 0}, POINT{kWidth - 1, 0}, POINT{0, kHeight - 1}, POINT{kWidth - 1, kHeight - 1}})
    EXPECT_EQ(canvas.At(corner.x, corner.y), kBlack) << corner.x << "," << corner.y;
  stops.Free();
}

// The outline without its repeated points, the bands between shrinking copies at (i - 1) / N, the
// innermost copy at 1, each copy 1 / (N - 0.5) of the way further toward the centre.
TEST(ContourFill, BandsBetweenShrinkingCopiesOfTheOutline) {
  GradientStopList stops = ThreeStops();
  const POINT repeated[] = {{0, 0}, {0, 0}, {40, 0}, {40, 40}, {40, 40}, {0, 40}};
  PieceRecorder recorder;
  ContourFillPieces(RECT{0, 0, 39, 39}, repeated, 6, nullptr, 0.5f, 0.5f, 3, stops, nullptr, recorder);
  // Each band is both copies, each closed by its first point.
  EXPECT_EQ(recorder.pieces, (std::vector<PieceRecorder::Recorded>{{4, stops.ColorAt(0, 0, nullptr)},
                                                                     {10, stops.ColorAt(0, 0, nullptr)},
                                                                     {10, stops.ColorAt(1 / 3.0f, 0, nullptr)},
                                                                     {4, stops.ColorAt(1, 0, nullptr)}}));
  const std::vector<std::pair<LONG, LONG>> innermost(recorder.points_.end() - 4, recorder.points_.end());
  EXPECT_EQ(innermost, (std::vector<std::pair<LONG, LONG>>{{16, 16}, {24, 16}, {24, 24}, {16, 24}}));
  const std::vector<std::pair<LONG, LONG>> outline(recorder.points_.begin(), recorder.points_.begin() + 4);
  EXPECT_EQ(outline, (std::vector<std::pair<LONG, LONG>>{{0, 0}, {40, 0}, {40, 40}, {0, 40}}));

  PieceRecorder low;
  ContourFillPieces(RECT{0, 0, 39, 2}, repeated, 6, nullptr, 0.5f, 0.5f, 3, stops, nullptr, low);
  EXPECT_EQ(low.pieces, (std::vector<PieceRecorder::Recorded>{{4, stops.ColorAt(0, 0, nullptr)}}));
  stops.Free();
}

}  // namespace
