// SPDX-License-Identifier: GPL-3.0-or-later
// The pen stroker's entry: the thin or wide choice by device width and mapper, what each output
// mode is handed and in which state, hairline pens, closed sub-paths all round, bounds against
// the pixels painted, and arrow heads: where they are placed, which parts are filled and which
// stroked, and the coverage of arrowed pens against cairo's strokes and fills of the same
// outlines.
#include "kba/vector/pen/para_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/pen/arrow_heads.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "kba/vector/tests/recording_export_sink.h"
#include "kba/vector/tests/stroke_outline.h"
#include "kba/vector/tests/stroke_raster.h"

namespace {

using Points = std::vector<tagFPOINT>;

using Outline = StrokeOutline;

using Mapper = ScaledMapper;

class BuiltInArrow {
 public:
  explicit BuiltInArrow(int index) : shape(CreateDefaultArrows(&index, &inset)) {}
  ~BuiltInArrow() { Delete(shape); }
  BuiltInArrow(const BuiltInArrow&) = delete;
  BuiltInArrow& operator=(const BuiltInArrow&) = delete;
  tagFMEGAPPLINE_RT* shape;
  int inset = 0;
};

tagORVPENSTYLEDATA PenOf(int32_t width, uint32_t colour = 0x3080F0) {
  tagORVPENSTYLEDATA pen;
  pen.nWidth = width;
  pen.color.value = colour;
  pen.nMiterLimit = 4;
  return pen;
}

TEST(ParaLine, ThinPensGoOutAsLinesAndWidePensAsFilledPieces) {
  struct Case {
    const char* name;
    double scale;  // of the mapper; 0 for none
    int32_t width;
    bool thin;
    bool negative = false;  // through a colour transform that inverts colours
  };
  const Case cases[] = {
      {"without a mapper a width of 1 is thin", 0, 1, true},
      {"without a mapper a width of 2 is wide", 0, 2, false},
      {"with a mapper a device width of 1.0 is thin", 0.001, 1000, true},
      {"with a mapper a device width of 1.01 is wide", 0.00101, 1000, false},
      {"with a mapper a hairline is thin", 0.25, 0, true},
      {"a thin pen's colour goes through the transform", 0, 1, true, true},
      {"a wide pen's colour goes through the transform", 0, 2, false, true},
  };
  IOrvColorTransform* negative = nullptr;
  ASSERT_EQ(colCreateColorTransform(&negative), S_OK);
  negative->SetNegative(1);
  for (const Case& c : cases) {
    const Mapper mapper(c.scale ? c.scale : 1);
    const tagORVPENSTYLEDATA data = PenOf(c.width);
    const tagPenStylePack pen{&data};
    Outline outline({{{10, 10}, {60, 10}, {60, 50}}}, {false});
    RecordingExportSink sink;
    ParaLine(nullptr, &pen, c.negative ? negative : nullptr, outline.flat, outline.path,
             c.scale ? mapper.get() : nullptr, &sink);
    const int colour = c.negative ? 0xFFFFFF - 0x3080F0 : 0x3080F0;
    ASSERT_GE(sink.calls.size(), 3u) << c.name;
    // The state set before the first piece: a thin pen strokes in its colour with a fill of 0,
    // a wide pen fills in its colour without a pen.
    const RecordingExportSink::Call& state = sink.calls[0];
    EXPECT_EQ(state.what, "fill colour") << c.name;
    EXPECT_EQ(sink.calls[1].what, "stroke state") << c.name;
    EXPECT_EQ(state.pen_colour, c.thin ? colour : -1) << c.name;
    EXPECT_EQ(state.fill_colour, c.thin ? 0 : colour) << c.name;
    EXPECT_EQ(sink.Count("polyline"), c.thin ? 1 : 0) << c.name;
    EXPECT_EQ(sink.Count("polygon") > 0, !c.thin) << c.name;
  }
  negative->Release();
}

// A thin dashed pen draws solid where its longest gap maps to at most one device pixel, which
// only a mapper can tell; a first dash word of all ones always dashes.
TEST(ParaLine, ThinDashesGoSolidWhereTheirGapsWouldNotShow) {
  struct Case {
    const char* name;
    double scale;  // of the mapper; 0 for none
    uint32_t dash0;
    bool solid;
  };
  const Case cases[] = {
      {"gaps of 1 pixel", 0.5 / 254, 0b0011, true},
      {"gaps of 2 pixels", 1.0 / 254, 0b0011, false},
      {"no mapper", 0, 0b0011, false},
      {"first word all ones", 0.5 / 254, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA data = PenOf(0);
    data.dwDash0 = c.dash0, data.dwDash1 = 4u << 26;  // two on, two off; or all on
    const tagPenStylePack pen{&data};
    const Mapper mapper(c.scale ? c.scale : 1);
    Outline outline({{{10, 10}, {60, 10}}}, {false});
    RecordingExportSink sink;
    ParaLine(nullptr, &pen, nullptr, outline.flat, outline.path, c.scale ? mapper.get() : nullptr, &sink);
    EXPECT_EQ(sink.Count("polyline"), c.solid ? 1 : 0) << c.name;
    EXPECT_EQ(sink.Count("line") > 0, !c.solid) << c.name;
  }
}

// The thickness of a horizontal hairline painted on a device, and the margin a thin line's
// bounds grow by.
TEST(ParaLine, HairlinePensDrawAndMeasureWithTheHairlineWidth) {
  struct Case {
    uint32_t hairline_width;
    int rows;
    int margin;
  };
  for (const Case c : {Case{1, 1, 0}, Case{5, 5, 2}, Case{8, 8, 4}}) {
    const tagORVPENSTYLEDATA data = PenOf(0, 0xFFFFFF);
    tagPenStylePack pen{&data};
    pen.width = c.hairline_width;
    {
      Outline outline({{{10, 30}, {90, 30}}}, {false});
      DibCanvas canvas(100, 60);
      ParaLine(canvas.dc(), &pen, nullptr, outline.flat, outline.path, nullptr, nullptr);
      int rows = 0;
      for (int y = 0; y < 60; ++y) rows += canvas.At(50, y) != 0;
      EXPECT_EQ(rows, c.rows) << c.hairline_width;
    }
    Outline outline({{{10, 30}, {90, 30}}}, {false});
    RECT bounds{};
    ParaLine(&pen, outline.flat, outline.path, &bounds);
    EXPECT_EQ(bounds.left, 10 - c.margin) << c.hairline_width;
    EXPECT_EQ(bounds.top, 30 - c.margin) << c.hairline_width;
    EXPECT_EQ(bounds.right, 90 + c.margin) << c.hairline_width;
    EXPECT_EQ(bounds.bottom, 30 + c.margin) << c.hairline_width;
  }
}

// A closed sub-path whose points do not come back to the first one is still stroked along its
// closing side, by thin and by wide pens.
TEST(ParaLine, ClosedSubPathsAreStrokedAllRound) {
  for (const int32_t width : {1, 9}) {
    const tagORVPENSTYLEDATA data = PenOf(width, 0xFFFFFF);
    const tagPenStylePack pen{&data};
    Outline outline({{{40, 40}, {120, 40}, {120, 120}, {40, 120}}}, {true});
    DibCanvas canvas(160, 160);
    ParaLine(canvas.dc(), &pen, nullptr, outline.flat, outline.path, nullptr, nullptr);
    EXPECT_NE(canvas.At(40, 80), 0u) << "width " << width << ": the closing side";
    EXPECT_NE(canvas.At(80, 120), 0u) << "width " << width << ": the last side";
    // The closing joint at the first point is mitred like the others.
    if (width > 1) {
      EXPECT_NE(canvas.At(37, 37), 0u) << "the closing joint";
    }
  }
}

// The bounds of an arrowed, dashed and a solid pen hold the box the same stroke paints on a
// device: the right and bottom one more (a fill leaves them out), the left and top within one.
TEST(ParaLine, BoundsAreTheBoxADevicePaints) {
  BuiltInArrow start(1), end(12);
  const Points zigzag = {{30.3f, 40.6f}, {70, 150}, {110, 50.2f}, {160.7f, 140}};
  struct Case {
    const char* name;
    int32_t cap;
    uint32_t dash1;
    bool arrows;
  };
  const Case cases[] = {{"square caps", kCapSquare, 0xFFFFFFFF, false},
                        {"arrows", kCapFlat, 0xFFFFFFFF, true},
                        {"dashed, round caps", kCapRound, 4u << 26, false}};
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA data = PenOf(12, 0xFFFFFF);
    data.nCap = c.cap;
    data.dwDash0 = c.dash1 == 0xFFFFFFFF ? 0xFFFFFFFF : 0b0011;
    data.dwDash1 = c.dash1;
    tagPenStylePack pen{&data};
    if (c.arrows) pen = {&data, start.shape, 2, end.shape, 0, 1};
    DibCanvas canvas(220, 220);
    {
      Outline outline({zigzag}, {false});
      ParaLine(canvas.dc(), &pen, nullptr, outline.flat, outline.path, nullptr, nullptr);
    }
    Outline outline({zigzag}, {false});
    RECT bounds{};
    ParaLine(&pen, outline.flat, outline.path, &bounds);
    const RECT painted = canvas.Painted();
    EXPECT_NEAR(bounds.left, painted.left, 1) << c.name;
    EXPECT_NEAR(bounds.top, painted.top, 1) << c.name;
    EXPECT_NEAR(bounds.right, painted.right + 1, 1) << c.name;
    EXPECT_NEAR(bounds.bottom, painted.bottom + 1, 1) << c.name;
  }
}

TEST(ParaLine, ArrowHeadsAreTurnedToTheLineAndScaled) {
  struct Case {
    const char* name;
    tagFPOINT end, inner;
    bool at_start;
    tagFPOINT x_axis, y_axis;  // where the head's points (1, 0) and (0, 1) land
  };
  const Case cases[] = {
      {"start, line going down", {10, 10}, {10, 20}, true, {10, 12}, {8, 10}},
      {"end, line going down", {10, 20}, {10, 10}, false, {10, 18}, {8, 20}},
      {"start, line going left", {50, 5}, {20, 5}, true, {48, 5}, {50, 3}},
      {"end, line going right", {50, 5}, {20, 5}, false, {48, 5}, {50, 7}},
      {"coinciding points run along x", {7, 7}, {7, 7}, true, {9, 7}, {7, 9}},
  };
  const tagFPOINT axes[2] = {{1, 0}, {0, 1}};
  tagFMEGAPPLINE_RT* arrow = CreateFMegaPPLineFromFPoints(axes, 2);
  for (const Case& c : cases) {
    tagFMEGAPPLINE_RT* head = PlaceArrowHead(arrow, c.end, c.inner, 2, c.at_start);
    ASSERT_TRUE(head);
    EXPECT_NEAR(head->lines[0].points[0].x, c.x_axis.x, 1e-5) << c.name;
    EXPECT_NEAR(head->lines[0].points[0].y, c.x_axis.y, 1e-5) << c.name;
    EXPECT_NEAR(head->lines[0].points[1].x, c.y_axis.x, 1e-5) << c.name;
    EXPECT_NEAR(head->lines[0].points[1].y, c.y_axis.y, 1e-5) << c.name;
    Delete(head);
  }
  Delete(arrow);
}

// Two open strokes, as an arrow made of lines only.
tagFMEGAPPLINE_RT* TwoStrokeArrow() {
  const tagFPOINT points[] = {{4, -3}, {0, 0}, {0, 0}, {4, 3}};
  const int32_t counts[] = {2, 2};
  tagFMEGAPPLINE_RT* arrow = CreateFMegaPPLineFromFPointCounts(points, counts, 2);
  for (int32_t i = 0; i < arrow->count; ++i) arrow->lines[i].flags = 0;
  return arrow;
}

// What an arrowed hairline pen hands the sink: the line's pieces, each head's closed part filled in
// the pen's colour, its open part stroked solid.
TEST(ParaLine, ArrowHeadsFillTheirClosedPartsAndStrokeTheirOpenOnes) {
  BuiltInArrow triangle(1);
  tagFMEGAPPLINE_RT* strokes = TwoStrokeArrow();
  struct Case {
    const char* name;
    const tagFMEGAPPLINE_RT *start, *end;
    float start_inset, end_inset;
    bool dashed;
    std::vector<Points> lines;
    int polylines, line_pieces, fills;
  };
  const Points line = {{10, 50}, {110, 50}};
  const Points short_line = {{10, 50}, {89.375f, 50}};  // 20 hairline units
  const Case cases[] = {
      {"a closed triangle is filled, not outlined", nullptr, triangle.shape, 0, 0, false, {line}, 1, 0, 1},
      {"two open strokes are two stroked lines", strokes, nullptr, 0, 0, false, {line}, 3, 0, 0},
      {"a dashed pen's heads are solid", strokes, nullptr, 0, 0, true, {line}, 2, 7, 0},
      {"insets as long as the line: only the heads", triangle.shape, triangle.shape, 10, 10, false, {short_line}, 0,
       0, 2},
      {"two sub-paths get a head each", triangle.shape, nullptr, 0, 0, false, {line, {{10, 90}, {110, 90}}}, 2, 0, 2},
      {"an open start head and a closed end head", strokes, triangle.shape, 0, 0, false, {line}, 3, 0, 1},
  };
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA data = PenOf(0, 0x102030);
    if (c.dashed) data.dwDash0 = 0b0011, data.dwDash1 = 4u << 26;  // two on, two off
    const tagPenStylePack pen{&data, c.start, c.start_inset, c.end, c.end_inset, 1};
    Outline outline(c.lines, std::vector<bool>(c.lines.size(), false));
    RecordingExportSink sink;
    // A hairline unit of 3.96875 pixels (exact in binary): dashes of 7.9375 every 15.875.
    const Mapper mapper(1.0 / 64);
    ParaLine(nullptr, &pen, nullptr, outline.flat, outline.path, mapper.get(), &sink);
    EXPECT_EQ(sink.Count("polyline"), c.polylines) << c.name;
    EXPECT_EQ(sink.Count("line"), c.line_pieces) << c.name;
    EXPECT_EQ(sink.Count("fill"), c.fills) << c.name;
    EXPECT_EQ(sink.Count("polygon"), 0) << c.name;
    for (const RecordingExportSink::Call& call : sink.calls) {
      if (call.what == "fill") {
        EXPECT_EQ(call.fill_colour, 0x102030) << c.name << ": heads in the pen's colour";
      }
      if (call.what == "polyline") {
        EXPECT_EQ(call.pen_colour, 0x102030) << c.name;
      }
    }
  }
  Delete(strokes);
}

// The caller's outline comes back shortened under a head; without the path nothing is shortened
// and no head is drawn, whatever the pen names.
TEST(ParaLine, OnlyAPathShortensTheOutlineAndGetsHeads) {
  BuiltInArrow triangle(1);
  const tagORVPENSTYLEDATA data = PenOf(0);
  const tagPenStylePack pen{&data, triangle.shape, 2, nullptr, 0, 1};
  const Mapper mapper(1.0 / 64);  // two hairline units of 3.96875 pixels
  for (const bool with_path : {true, false}) {
    Outline outline({{{10, 50}, {110, 50}}}, {false});
    RecordingExportSink sink;
    ParaLine(nullptr, &pen, nullptr, outline.flat, with_path ? outline.path : nullptr, mapper.get(), &sink);
    ASSERT_EQ(outline.flat.counts[0], 2);
    EXPECT_FLOAT_EQ(outline.flat.contours[0][0].x, with_path ? 17.9375f : 10) << with_path;
    EXPECT_EQ(sink.Count("fill"), with_path ? 1 : 0) << with_path;
  }
}

// Each start head of a triangle sits on the first point of its own sub-path, its tip there and
// its base six widths back along the line; a hairline's heads count in hairline units.
TEST(ParaLine, HeadsSitOnTheirSubPathsAndHairlinesScaleThem) {
  BuiltInArrow triangle(1);
  struct Case {
    int32_t width;
    double scale;
    float unit;  // device length of one arrow unit
  };
  for (const Case c : {Case{2000, 0.01, 20}, Case{0, 0.01, 2.54f}}) {
    const tagORVPENSTYLEDATA data = PenOf(c.width);
    const tagPenStylePack pen{&data, triangle.shape, 0, nullptr, 0, 1};
    const std::vector<Points> lines = {{{10, 50}, {200, 50}}, {{300, 10}, {300, 200}}};
    Outline outline(lines, {false, false});
    RecordingExportSink sink;
    const Mapper mapper(c.scale);
    ParaLine(nullptr, &pen, nullptr, outline.flat, outline.path, mapper.get(), &sink);
    std::vector<Points> heads;
    for (const RecordingExportSink::Call& call : sink.calls)
      if (call.what == "fill") heads.push_back(call.contours.at(0));
    ASSERT_EQ(heads.size(), 2u) << c.width;
    for (size_t i = 0; i < 2; ++i) {
      const tagFPOINT tip = lines[i][0], along = i == 0 ? tagFPOINT{1, 0} : tagFPOINT{0, 1};
      float reach = 0;
      bool has_tip = false;
      for (const tagFPOINT& p : heads[i]) {
        reach = std::max(reach, (p.x - tip.x) * along.x + (p.y - tip.y) * along.y);
        has_tip |= std::hypot(p.x - tip.x, p.y - tip.y) < 1e-3;
      }
      EXPECT_TRUE(has_tip) << c.width << ", head " << i;
      EXPECT_NEAR(reach, 6 * c.unit, 1e-3) << c.width << ", head " << i;
    }
  }
}

// The sink strokes a pen its format cannot draw through the stroker into itself, and keeps its
// pen, its fill and its path for what is drawn next.
TEST(ParaLine, TheSinksStrokeByTheStrokerKeepsItsPenFillAndPath) {
  BuiltInArrow triangle(1);
  tagORVPENSTYLEDATA data = PenOf(6);
  data.nCap = kCapPointed;
  tagPenStylePack pen{&data, triangle.shape, 2, triangle.shape, 2, 1};
  tagORVFILLSTYLEDATA_RT fill_data{sizeof(tagORVFILLSTYLEDATA_RT), 1, 0, {0, 0x00FF00, 0}};
  tagFillStylePack fill{&fill_data};
  Outline outline({{{10, 10}, {100, 10}, {100, 80}}, {{20, 20}, {60, 20}, {60, 60}, {20, 20}}}, {false, true});
  RecordingExportSink sink;
  EXPECT_EQ(sink.StrokeByRenderer(), EXPORT_ERR_NOSTYLE);
  sink.SetPenStyle(&pen);
  EXPECT_EQ(sink.StrokeByRenderer(), EXPORT_ERR_NOSTYLE) << "no current path";
  EXPECT_TRUE(sink.calls.empty());
  sink.SetFillStyle(&fill);
  sink.CurrentPath = DuplicateFMEGAPPLINE(outline.path);
  EXPECT_EQ(sink.StrokeByRenderer(), EXPORT_OK);
  EXPECT_GT(sink.Count("polygon"), 8);
  EXPECT_EQ(sink.Count("fill"), 2) << "a head at each end of the open line";
  EXPECT_EQ(sink.PenStyle(), &pen);
  EXPECT_EQ(sink.FillStyle(), &fill);
  EXPECT_EQ(ComparePPLines(sink.CurrentPath, outline.path, 0.0f), 1);
}

// ---- Coverage against cairo ----

using stroke_raster::Surface;

void AddLine(cairo_t* cr, const tagFMEGAPLINE_RT& line) {
  cairo_move_to(cr, line.points[0].x, line.points[0].y);
  for (int32_t k = 1; k < line.count; ++k) {
    if (line.kinds[k - 1] == kKindCubic && k + 2 < line.count) {
      cairo_curve_to(cr, line.points[k].x, line.points[k].y, line.points[k + 1].x, line.points[k + 1].y,
                     line.points[k + 2].x, line.points[k + 2].y);
      k += 2;
    } else {
      cairo_line_to(cr, line.points[k].x, line.points[k].y);
    }
  }
  if (line.flags) cairo_close_path(cr);
}

void SetPen(cairo_t* cr, const tagORVPENSTYLEDATA& data) {
  const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
  const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_SQUARE, CAIRO_LINE_CAP_ROUND};
  cairo_set_line_width(cr, data.nWidth);
  cairo_set_line_join(cr, joins[data.nJoin]);
  cairo_set_line_cap(cr, caps[data.nCap]);
  cairo_set_miter_limit(cr, 2.0 * data.nMiterLimit);
}

// A head drawn by cairo from the arrow's own outline: placed by cairo's matrix at `end` with the
// axes given, closed lines filled even-odd, open ones stroked with the pen.
void CairoHead(cairo_t* cr, const tagFMEGAPPLINE_RT* arrow, tagFPOINT end, tagFPOINT x_axis, tagFPOINT y_axis,
               float unit, const tagORVPENSTYLEDATA& data) {
  for (const bool closed : {true, false}) {
    cairo_save(cr);
    cairo_matrix_t placed;
    cairo_matrix_init(&placed, unit * x_axis.x, unit * x_axis.y, unit * y_axis.x, unit * y_axis.y, end.x, end.y);
    cairo_transform(cr, &placed);
    cairo_new_path(cr);
    for (int32_t i = 0; i < arrow->count; ++i)
      if ((arrow->lines[i].flags != 0) == closed) AddLine(cr, arrow->lines[i]);
    cairo_restore(cr);
    if (closed) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    } else {
      SetPen(cr, data);
      cairo_stroke(cr);
    }
  }
}

tagFPOINT Toward(tagFPOINT from, tagFPOINT to, float distance) {
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  return {from.x + (to.x - from.x) * distance / length, from.y + (to.y - from.y) * distance / length};
}

void FillOurs(const RecordingExportSink& sink, Surface& s) {
  for (const RecordingExportSink::Call& call : sink.calls) {
    if (call.what != "polygon" && call.what != "fill") continue;
    cairo_new_path(s.cr);
    for (const Points& contour : call.contours) {
      for (const tagFPOINT& p : contour) cairo_line_to(s.cr, p.x, p.y);
      cairo_close_path(s.cr);
    }
    cairo_set_fill_rule(s.cr, call.what == "fill" ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(s.cr);
  }
  cairo_surface_flush(s.surface);
}

// Every built-in arrow at both ends of a bent line, with its own inset, on two wide pens: what
// the stroker hands the sink covers what cairo paints for the shortened line and the placed
// outlines.
TEST(ParaLine, ArrowedPensCoverWhatCairoDraws) {
  const Points bent = {{30, 40}, {120, 60}, {100, 130}};
  struct PenCase {
    int32_t join, cap;
  };
  for (const PenCase pc : {PenCase{kJoinMiter, kCapFlat}, PenCase{kJoinRound, kCapRound}}) {
    for (int index = 0; index < kBuiltInArrowCount; ++index) {
      BuiltInArrow arrow(index);
      tagORVPENSTYLEDATA data = PenOf(5);
      data.nJoin = pc.join, data.nCap = pc.cap;
      const float inset = static_cast<float>(arrow.inset);
      const tagPenStylePack pen{&data, arrow.shape, inset, arrow.shape, inset, 1};
      Outline outline({bent}, {false});
      RecordingExportSink sink;
      ParaLine(nullptr, &pen, nullptr, outline.flat, outline.path, nullptr, &sink);
      Surface ours, theirs;
      FillOurs(sink, ours);

      const float width = static_cast<float>(data.nWidth);
      SetPen(theirs.cr, data);
      cairo_new_path(theirs.cr);
      const tagFPOINT from = Toward(bent[0], bent[1], inset * width), to = Toward(bent[2], bent[1], inset * width);
      cairo_move_to(theirs.cr, from.x, from.y);
      cairo_line_to(theirs.cr, bent[1].x, bent[1].y);
      cairo_line_to(theirs.cr, to.x, to.y);
      cairo_stroke(theirs.cr);
      const auto unit_of = [](tagFPOINT a, tagFPOINT b) {
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        return tagFPOINT{(b.x - a.x) / length, (b.y - a.y) / length};
      };
      // Both heads' x axes point back into the line; their y axes lie on the same side of the
      // direction of travel.
      const tagFPOINT start_travel = unit_of(bent[0], bent[1]), end_travel = unit_of(bent[1], bent[2]);
      const tagFPOINT start_side = {-start_travel.y, start_travel.x}, end_side = {-end_travel.y, end_travel.x};
      CairoHead(theirs.cr, arrow.shape, bent[0], start_travel, start_side, width, data);
      CairoHead(theirs.cr, arrow.shape, bent[2], {-end_travel.x, -end_travel.y}, end_side, width, data);
      cairo_surface_flush(theirs.surface);
      EXPECT_GE(stroke_raster::CoverageIoU(ours, theirs), 0.98) << "arrow " << index << ", cap " << pc.cap;
    }
  }
}

}  // namespace
