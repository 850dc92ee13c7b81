// SPDX-License-Identifier: GPL-3.0-or-later
// The outline output drawing through the real renderers: per device word the fill and pen seen in
// the pixels of a diamond and an open line, with the calls the stroker and GDI pens were handed
// counted on the way; the PostScript clip taken by a recording device context; the bounds of
// stroked outlines and the arrow previews against the stroker's own drawing.
#include "kba/vector/pen/device_outline_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/pen/para_line.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/fill_record.h"
#include "kba/vector/tests/stroke_outline.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/escape.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPenBlue = 0xFF0000;  // RGB(0, 0, 255) as 0x00BBGGRR
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kCyan = 0xFFFF00;
constexpr int kSide = 72;
constexpr int kLineY = 66;

// Counts what the output hands on and passes it to the real renderers.
class CountingRenderer : public DeviceOutlineRenderer {
 public:
  int strokes = 0, gdi_pens = 0, bitmap_fills = 0;
  std::vector<int32_t> fills;
  void Stroke(HDC dc, const tagPenStylePack* pen, IOrvColorTransform* transform, FPPOLY& flat,
              tagFMEGAPPLINE_RT* outline, IOrvMapper* mapper) override {
    ++strokes;
    DeviceOutlineRenderer::Stroke(dc, pen, transform, flat, outline, mapper);
  }
  HPEN PenFromPack(const tagPenStylePack* pen, IOrvColorTransform* transform, IOrvMapper* mapper) override {
    const HPEN made = DeviceOutlineRenderer::PenFromPack(pen, transform, mapper);
    gdi_pens += made != nullptr;
    return made;
  }
  void Fill(int32_t kind, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat, tagORVFILLSTYLEDATA_RT* data,
            RECT* bounds, IOrvColorTransform* transform, uint32_t mode, tagMEGAPPLINE_RT* clip) override {
    fills.push_back(kind);
    DeviceOutlineRenderer::Fill(kind, dc, outline, flat, data, bounds, transform, mode, clip);
  }
  void BitmapFill(IOrvMapper* mapper, HDC dc, tagFMEGAPPLINE_RT* outline, MSPPOLY* flat, tagFillStylePack* fill,
                  RECT* bounds, IOrvColorTransform* transform) override {
    ++bitmap_fills;
    DeviceOutlineRenderer::BitmapFill(mapper, dc, outline, flat, fill, bounds, transform);
  }
};

// A white canvas with a black brush selected, which a shape drawn without its own brush shows.
struct WhiteCanvas : DibCanvas {
  WhiteCanvas() : DibCanvas(kSide, kSide, kWhite) {
    PatBlt(dc(), 0, 0, kSide, kSide, PATCOPY);
    SelectObject(dc(), GetStockObject(BLACK_BRUSH));
  }
  ~WhiteCanvas() { SelectObject(dc(), GetStockObject(WHITE_BRUSH)); }
  int CountOnRow(int y, uint32_t colour) const {
    int n = 0;
    for (int x = 0; x < kSide; ++x) n += At(x, y) == colour;
    return n;
  }
};

// A diamond around (32, 32) with corners 24 away, then an open line along y = 66.
StrokeOutline DiamondAndLine() {
  return StrokeOutline({{{32, 8}, {56, 32}, {32, 56}, {8, 32}, {32, 8}}, {{8, kLineY}, {56, kLineY}}}, {true, false});
}

struct Pen {
  tagORVPENSTYLEDATA data;
  tagPenStylePack pack;
  Pen(int32_t width, bool dashed) {
    data.nWidth = width;
    data.nJoin = 1;
    data.nCap = 2;
    data.nMiterLimit = 4;
    data.color.value = RGB(0, 0, 255);
    if (dashed) data.dwDash0 = 0x0F, data.dwDash1 = 8u << 26;
    pack.data = &data;
  }
};

enum FillKind : int32_t { kNoFill = 0, kSolid = 1, kLinear = 2, kRadial = 3, kSquare = 6, kBitmap = 8 };

// A 4 x 4 image all of one colour (0x00BBGGRR).
HIMAGE OneColour(uint32_t colour) {
  const HIMAGE image = KIMCreateImage(4, 4, 24);
  for (int y = 0; y < 4; ++y) {
    BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int x = 0; x < 4; ++x) {
      row[3 * x] = colour >> 16 & 0xFF, row[3 * x + 1] = colour >> 8 & 0xFF, row[3 * x + 2] = colour & 0xFF;
    }
  }
  return image;
}

// The fill of a kind: a solid yellow, a gradient from red to green in 8 bands, or a bitmap all of
// one cyan stretched over the bounds.
struct Fill {
  std::vector<uint8_t> record;
  BitmapFillRecord bitmap_record{0, 1, 1};
  tagFillStylePack pack;
  explicit Fill(FillKind kind) {
    if (kind == kBitmap) {
      pack = {bitmap_record.data(), OneColour(kCyan)};
      return;
    }
    if (kind >= kLinear) {
      record = GradientRecord({{RGB(255, 0, 0), 0}, {RGB(0, 255, 0), 1}}, {kind, 0.5f, 0.5f, 0, 8});
    } else {
      record.assign(sizeof(tagORVFILLSTYLEDATA_RT), 0);
      tagORVFILLSTYLEDATA_RT* data = AsFill(record);
      data->size = sizeof(tagORVFILLSTYLEDATA_RT);
      data->kind = kind;
      data->color.value = RGB(255, 255, 0);
    }
    pack.pFillData = AsFill(record);
  }
  ~Fill() {
    if (pack.bitmap) KIMDeleteImage(pack.bitmap);
  }
};

struct Transform {
  IOrvColorTransform* transform = nullptr;
  Transform() { EXPECT_EQ(colCreateColorTransform(&transform), S_OK); }
  ~Transform() { transform->Release(); }
};

TEST(DeviceOutlineRenderer, EachDeviceWordDrawsWhatItsDeviceCanShow) {
  enum PenKind { kNone, kThin, kThinDashed, kThick, kThickDashed };
  enum Centre { kBlank, kFillYellow, kGradient, kCyanBitmap };
  struct Case {
    const char* name;
    uint32_t mode, kind;
    FillKind fill;
    PenKind pen;
    int strokes, gdi_pens;
    Centre centre;
    bool corner_painted;  // the bounds' corner outside the diamond
    bool thick_seen;      // pen pixels 2 beyond the top corner and below the open line
    bool postscript;
  };
  const Case cases[] = {
      {"ordinary: solid fill and a thin pen by GDI", 0, 0, kSolid, kThin, 0, 0, kFillYellow, false, false, false},
      {"ordinary: a thick pen by the stroker", 0, 0, kSolid, kThick, 1, 0, kFillYellow, false, true, false},
      {"ordinary: a dashed pen by the stroker", 0, 0, kSolid, kThinDashed, 1, 0, kFillYellow, false, false, false},
      {"ordinary: a gradient held inside by the clip path", 0, 0, kLinear, kNone, 0, 0, kGradient, false, false,
       false},
      {"ordinary: a bitmap held inside by the clip path", 0, 0, kBitmap, kThin, 0, 0, kCyanBitmap, false, false, false},
      {"fills that need no clip paint their whole bounds", 0, 6, kSquare, kNone, 0, 0, kGradient, true, false,
       false},
      {"outline only: a thin black outline", 0, 1, kLinear, kThinDashed, 0, 0, kBlank, false, false, false},
      {"no paths: the renderer keeps the bands inside", 4, 0, kRadial, kNone, 0, 0, kGradient, false, false, false},
      {"no paths, geometric pens allowed: a wide GDI pen", 4 | 0x100, 0, kSolid, kThick, 0, 0, kFillYellow, false,
       true, false},
      {"no paths without them: the stroker", 4, 0, kSolid, kThick, 1, 0, kFillYellow, false, true, false},
      {"PostScript: the style's GDI pen", 3, 0, kSolid, kThick, 0, 1, kFillYellow, false, true, false},
      {"PostScript: a gradient clipped by the printer, not here", 3, 0, kLinear, kNone, 0, 0, kGradient, true, false,
       true},
      {"PostScript: a thin dashed pen is the style's GDI pen, dashed by its user style", 3, 0, kSolid, kThinDashed, 0,
       1, kFillYellow, false, false, false},
      {"PostScript: a thick dashed pen stays the stroker's", 3, 0, kSolid, kThickDashed, 1, 0, kFillYellow, false,
       true, false},
      {"point by point with geometric pens: the style's GDI pen", 5 | 0x100, 0, kSolid, kThick, 0, 1, kFillYellow,
       false, true, false},
      {"point by point without them: the stroker", 5, 0, kSolid, kThick, 1, 0, kFillYellow, false, true, false},
  };
  Transform t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WhiteCanvas canvas;
    kp::gdi::PassThroughRecorder recorder(canvas.dc());
    StrokeOutline o = DiamondAndLine();
    Fill fill(c.fill);
    const bool dashed = c.pen == kThinDashed || c.pen == kThickDashed;
    Pen pen(c.pen == kThick || c.pen == kThickDashed ? 6 : 1, dashed);
    const tagDEVICETYPE device{c.mode, 0, c.kind, 0};
    CountingRenderer renderer;
    DrawFMegaPPLine(nullptr, canvas.dc(), o.path, t.transform, &fill.pack, c.pen == kNone ? nullptr : &pen.pack,
                    nullptr, &device, renderer);
    EXPECT_EQ(renderer.strokes, c.strokes);
    EXPECT_EQ(renderer.gdi_pens, c.gdi_pens);
    const uint32_t centre = canvas.At(32, 32);
    switch (c.centre) {
      case kBlank: EXPECT_EQ(centre, kWhite); break;
      case kFillYellow: EXPECT_EQ(centre, kYellow); break;
      case kCyanBitmap: EXPECT_EQ(centre, kCyan); break;
      case kGradient:
        EXPECT_NE(centre, kWhite);
        EXPECT_NE(centre, canvas.At(46, 32)) << "bands of different colours";
        break;
    }
    EXPECT_EQ(canvas.At(14, 14) != kWhite, c.corner_painted);
    const uint32_t outline_colour = c.kind == 1 ? 0u : kPenBlue;
    if (c.pen != kNone) EXPECT_EQ(canvas.At(32, 8), outline_colour) << "the diamond's top corner";
    EXPECT_EQ(canvas.At(32, 6) == kPenBlue, c.thick_seen);
    EXPECT_EQ(canvas.At(32, kLineY + 2) == kPenBlue, c.thick_seen);
    const int on_line = canvas.CountOnRow(kLineY, outline_colour);
    if (dashed && c.kind != 1) {
      EXPECT_GT(on_line, 10) << "dashes";
      EXPECT_LT(on_line, 40) << "and gaps";
    } else if (c.pen != kNone) {
      EXPECT_GE(on_line, 48) << "the open line drawn all along";
    } else {
      EXPECT_EQ(canvas.CountOnRow(kLineY, kWhite), kSide) << "an open line is not filled";
    }
    const std::string text = recorder.Text();
    EXPECT_EQ(!text.empty(), c.postscript);
    if (c.postscript) {
      EXPECT_EQ(text, "gsave newpath\n 32 8 moveto 56 32 lineto 32 56 lineto 8 32 lineto 32 8 lineto\nclosepath\n"
                      "eoclip\ngrestore\n");
    }
    float limit = 0;
    ASSERT_TRUE(GetMiterLimit(canvas.dc(), &limit));
    EXPECT_EQ(limit, c.gdi_pens ? 8.0f : 10.0f) << "twice the pen's miter limit where its GDI pen drew";
  }
}

// The box of what a pen paints, measured through the renderer, is the box the stroker paints on a
// device within a pixel: caps, joins, miters, dashes and heads.
TEST(DeviceOutlineRenderer, PaintedBoundsAreWhatTheStrokerPaints) {
  int triangle = 1;
  tagFMEGAPPLINE_RT* head = CreateDefaultArrows(&triangle, nullptr);
  struct Case {
    const char* name;
    int32_t width, join, cap;
    bool dashed, arrow;
  };
  const Case cases[] = {
      {"round joins and caps", 9, 1, 2, false, false},
      {"miter joins and square caps", 9, 0, 1, false, false},
      {"dashed with flat caps", 5, 2, 0, true, false},
      {"a triangle head at the end", 4, 1, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StrokeOutline o({{{60, 150}, {100, 40}, {150, 130}}, {{40, 60}, {80, 60}, {60, 100}, {40, 60}}}, {false, true});
    Pen pen(c.width, c.dashed);
    pen.data.nJoin = c.join, pen.data.nCap = c.cap, pen.data.color.value = RGB(255, 255, 255);
    if (c.arrow) pen.pack.end_arrow = head, pen.pack.end_size = 1;
    tagMEGAPPLINE_RT* integer = FMegaPPLineToMegaPPLine(o.path);
    DeviceOutlineRenderer renderer;
    RECT measured{};
    GetMPPLineBoundsPerfect(integer, &pen.pack, &measured, renderer);
    Delete(integer);
    DibCanvas canvas(200, 200);
    ParaLine(canvas.dc(), &pen.pack, nullptr, o.flat, o.path, nullptr, nullptr);
    const RECT painted = canvas.Painted();
    EXPECT_NEAR(measured.left, painted.left, 1);
    EXPECT_NEAR(measured.top, painted.top, 1);
    EXPECT_NEAR(measured.right, painted.right + 1, 1);
    EXPECT_NEAR(measured.bottom, painted.bottom + 1, 1);
  }
  Delete(head);
}

// An open arrow preview is stroked by the stroker with the pen, and its mirror is the same
// picture turned about the rectangle's upright centre line.
TEST(DeviceOutlineRenderer, ArrowPreviewsAreStrokedAndMirrored) {
  int chevron = 3;
  tagFMEGAPPLINE_RT* shape = CreateDefaultArrows(&chevron, nullptr);
  Pen pen(3, false);
  pen.data.color.value = RGB(255, 0, 0);
  DeviceOutlineRenderer renderer;
  DibCanvas plain(100, 60), mirrored(100, 60);
  DrawArrow(plain.dc(), RECT{0, 0, 100, 60}, shape, &pen.pack, 0, renderer);
  DrawArrow(mirrored.dc(), RECT{0, 0, 100, 60}, shape, &pen.pack, 1, renderer);
  Delete(shape);
  // The chevron (4,-4) (0,0) (4,4) maps to (42,18) (30,30) (42,42).
  EXPECT_EQ(plain.At(30, 30), 0x0000FFu) << "the tip";
  EXPECT_EQ(plain.At(36, 24), 0x0000FFu) << "along the upper arm";
  EXPECT_EQ(plain.At(40, 30), 0u) << "nothing between the arms";
  // Points map to 100 - x, so pixel column x of one is column 100 - x of the other.
  int red = 0, differing = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 1; x < 100; ++x) {
      red += plain.At(x, y) == 0x0000FFu;
      differing += plain.At(x, y) != mirrored.At(100 - x, y);
    }
  EXPECT_GT(red, 2 * 17 * 3) << "both arms three pixels wide";
  EXPECT_EQ(differing, 0) << "the mirror is the same picture turned";
}

}  // namespace
