// SPDX-License-Identifier: GPL-3.0-or-later
// Outlines on device contexts: paths and polygons painted on a real DIB (both point forms, a
// closed and an open polyline, curves through GDI's path against our flattening), the PostScript
// clip text byte for byte, and the styled output's choices per device word as a table, with a
// renderer that records what it is handed and the GDI drawing seen in the pixels.
#include "kba/vector/geometry/outline_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/vector/geometry/outline_edits.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/objects/style_packs.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/recording_renderer.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"

namespace {

// White and the grey used below read the same in either channel order; for other colours the
// canvas gives red in the low byte, as COLORREF does.
constexpr uint32_t kWhite = 0xFFFFFF;

// A float outline owned by the test.
struct Outline {
  // The record points to lines, and lines point into the inner vectors. Moving an Outline keeps
  // those buffers and so the pointers. A copy's record still refers to the lines of its original,
  // which has to live as long as the copy is used.
  std::vector<std::vector<tagFPOINT>> points;
  std::vector<std::vector<int32_t>> kinds;
  std::vector<tagFMEGAPLINE_RT> lines;
  tagFMEGAPPLINE_RT record{};
  void Add(std::vector<tagFPOINT> p, std::vector<int32_t> k, uint32_t closed) {
    points.push_back(std::move(p));
    kinds.push_back(std::move(k));
    // Rebuilt from the start on each call, which puts the lines back in the order they were added,
    // even if a drawing call has sorted them since.
    lines.clear();
    for (size_t i = 0; i < points.size(); ++i) {
      lines.push_back({points[i].data(), kinds[i].data(), static_cast<int32_t>(points[i].size()), 0});
    }
    flags.push_back(closed);
    for (size_t i = 0; i < lines.size(); ++i) lines[i].flags = flags[i];
    // Set last, because filling lines again may have moved its buffer.
    record = {lines.data(), static_cast<int32_t>(lines.size())};
  }
  std::vector<uint32_t> flags;
};

// n has to be at least 1, since the last kind is overwritten with kKindEnd.
std::vector<int32_t> LineKinds(size_t n) {
  std::vector<int32_t> kinds(n, kKindLine);
  kinds.back() = kKindEnd;
  return kinds;
}

// An open line from (5, 40) to (35, 40) first, then the closed square 10..30 x 5..25.
Outline OpenThenSquare() {
  Outline o;
  // With the open line added first, the closed-first sort has to move something, and the checks on
  // lines[0].flags mean something.
  o.Add({{5, 40}, {35, 40}}, LineKinds(2), 0);
  o.Add({{10, 5}, {30, 5}, {30, 25}, {10, 25}, {10, 5}}, LineKinds(5), 1);
  return o;
}

int Count(const DibCanvas& canvas, int width, int height, uint32_t colour) {
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) n += canvas.At(x, y) == colour;
  return n;
}

TEST(OutlineOutput, ClosedPolylinesAreFilledAndOpenOnesOnlyStroked) {
  for (const bool integer : {false, true}) {
    SCOPED_TRACE(integer ? "integer" : "float");
    // White is what areas get filled with, not the starting colour of the canvas: untouched pixels
    // read 0. That is how a filled area is told from one never drawn on.
    DibCanvas canvas(48, 48, kWhite);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ previous = SelectObject(canvas.dc(), pen);
    Outline o = OpenThenSquare();
    // Made before drawing, so the integer copy has its lines in the unsorted order as well.
    tagMEGAPPLINE_RT* whole = FMegaPPLineToMegaPPLine(&o.record);
    if (integer)
      MegaPPLineToHDC(canvas.dc(), whole, 0, 0);
    else
      FMegaPPLineToHDC(canvas.dc(), &o.record, 0, 0);
    // Read before the delete below. Drawing sorts the lines of the outline it is given, so the
    // caller sees the new order in its own record.
    const uint32_t first_flags = integer ? whole->lines[0].flags : o.record.lines[0].flags;
    EXPECT_EQ(first_flags, 1u) << "the closed polyline comes first";
    Delete(whole);
    // The pen is taken out of the device context first, because GDI must not delete a pen that is
    // still selected.
    SelectObject(canvas.dc(), previous);
    DeleteObject(pen);
    EXPECT_EQ(canvas.At(20, 15), kWhite) << "inside the square";
    EXPECT_EQ(canvas.At(10, 15), 0x0000FFu) << "its outline in the pen's red";
    EXPECT_EQ(canvas.At(20, 40), 0x0000FFu) << "the open line";
    EXPECT_EQ(canvas.At(20, 41), 0u) << "below the open line nothing is filled";
    // The red outline takes columns 10 and 30 and rows 5 and 25, which leaves 19 by 19 white
    // pixels inside. An exact count also rules out a fill that leaks elsewhere.
    EXPECT_EQ(Count(canvas, 48, 48, kWhite), 19 * 19);
  }
  // With neither a device nor an outline the call simply has to return.
  FMegaPPLineToHDC(nullptr, nullptr, 0, 0);
}

TEST(OutlineOutput, GdiPathsTakeCurvesAndLinesEitherWay) {
  // A closed outline of a cubic and two lines: the path filled by GDI against our own
  // flattening drawn as a polygon.
  Outline o;
  o.Add({{4, 40}, {4, 0}, {60, 0}, {60, 40}, {30, 60}, {4, 40}},
        {kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindLine, kKindLine, kKindEnd}, 1);
  DibCanvas flattened(64, 64, kWhite);
  FMegaPPLineToHDC(flattened.dc(), &o.record, 0, 0);
  const int want = Count(flattened, 64, 64, kWhite);
  // Makes sure there is a real shape to compare with; two nearly empty pictures would agree as
  // well.
  ASSERT_GT(want, 1000);
  // The flag changes how straight pieces are put into the path, and the filled picture must come
  // out the same with both values.
  for (const int line_to_each : {0, 1}) {
    DibCanvas path(64, 64, kWhite);
    FMegaPPLineToGdiPath(path.dc(), &o.record, line_to_each);
    // FillPath works on a finished path, so the call before it has to leave one selected in the
    // device context. It fills with the current brush, and the path is gone afterwards.
    FillPath(path.dc());
    int same = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) same += path.At(x, y) == flattened.At(x, y);
    // Fewer than 80 of the 4096 pixels may differ, room for the edges, where GDI's curve and the
    // flattened one need not cover the same pixels.
    EXPECT_GT(same, 64 * 64 - 80) << line_to_each;
    tagMEGAPPLINE_RT* whole = FMegaPPLineToMegaPPLine(&o.record);
    DibCanvas integer(64, 64, kWhite);
    MegaPPLineToGdiPath(integer.dc(), whole, line_to_each);
    FillPath(integer.dc());
    Delete(whole);
    // The coordinates are whole numbers, so the integer form loses nothing and must fill just as
    // many pixels as the float form.
    EXPECT_EQ(Count(integer, 64, 64, kWhite), Count(path, 64, 64, kWhite));
  }
}

TEST(OutlineOutput, PostScriptClipTextAsTheDeviceGetsIt) {
  struct Case {
    const char* name;
    Outline outline;
    std::string text;
  };
  // These outlines stay in scope for the whole test because the copies in the table below keep
  // records that point back to them.
  Outline square;
  square.Add({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, LineKinds(5), 1);
  Outline curve;
  curve.Add({{-0.5f, 2.4f}, {-1.6f, 100}, {100, 100}, {100, 0}, {-0.5f, 2.4f}},
            {kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindLine, kKindEnd}, 1);
  Outline long_line;
  std::vector<tagFPOINT> many;
  // Each point adds 17 characters, such as \" 1001 2000 lineto\". Four make 68, still under 71,
  // and the fifth makes 85, after which the text breaks. The limit is therefore checked after a
  // piece is written, and a line can run past it.
  for (int i = 0; i < 7; ++i) many.push_back({static_cast<float>(1000 + i), 2000});
  long_line.Add(many, LineKinds(many.size()), 1);
  Outline exactly;
  // The moveto takes 11 characters and each of the five linetos 12, together exactly 71. The break
  // follows at once, so reaching the limit is enough.
  exactly.Add({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {0, 0}}, LineKinds(7), 1);
  const Case cases[] = {
      {"a break at exactly 71 characters", exactly,
       "gsave newpath\n 0 0 moveto 10 0 lineto 20 0 lineto 30 0 lineto 40 0 lineto 50 0 lineto\n 0 0 lineto\n"
       "closepath\neoclip\n"},
      {"a square on one text line of 59 characters", square,
       "gsave newpath\n 0 0 moveto 10 0 lineto 10 10 lineto 0 10 lineto 0 0 lineto\nclosepath\neoclip\n"},
      {"a curve, coordinates rounded half away from zero", curve,
       "gsave newpath\n -1 2 moveto -2 100 100 100 100 0 curveto -1 2 lineto\nclosepath\neoclip\n"},
      {"a new text line once 71 characters are reached", long_line,
       "gsave newpath\n 1000 2000 moveto 1001 2000 lineto 1002 2000 lineto 1003 2000 lineto 1004 2000 lineto\n"
       " 1005 2000 lineto 1006 2000 lineto\nclosepath\neoclip\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(OutlineClipPostScript(&c.outline.record), c.text) << c.name;
  // Confirms the length named in the square's case: 59 characters stay under the limit, so that
  // outline keeps to one text line.
  EXPECT_EQ(std::string(" 0 0 moveto 10 0 lineto 10 10 lineto 0 10 lineto 0 0 lineto").size(), 59u);
}

// A fill record of a kind with 200 steps and two stops behind its fixed fields.
struct FillRecord {
  // Nine 8-byte words give the 72 bytes stored as the record's size, aligned for the struct the
  // pack casts them to. What is not written below stays zero.
  std::vector<uint64_t> words = std::vector<uint64_t>(9);
  tagFillStylePack pack;
  FillRecord(int32_t kind, COLORREF solid) {
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());
    const uint32_t size = 72;
    const int32_t steps = 200;
    // The fields are placed by byte offset: size at 0, kind at 4, colour at 16 and steps at 36. A
    // change to the record's layout has to be followed here and in Steps().
    std::memcpy(bytes, &size, 4);
    std::memcpy(bytes + 4, &kind, 4);
    std::memcpy(bytes + 16, &solid, 4);  // the solid colour's value
    std::memcpy(bytes + 36, &steps, 4);
    pack.pFillData = reinterpret_cast<tagORVFILLSTYLEDATA_RT*>(bytes);
  }
  // Reads the steps back from the same offset, to see whether a drawing call changed the caller's
  // data.
  int32_t Steps() const {
    int32_t steps = 0;
    std::memcpy(&steps, reinterpret_cast<const uint8_t*>(words.data()) + 36, 4);
    return steps;
  }
};

// The pack and the arrow point at members of this same object, so it has to stay where it was
// built: a copy would still point into the first one.
struct PenRecord {
  tagORVPENSTYLEDATA data;
  tagPenStylePack pack;
  tagFPOINT arrow_points[2] = {{0, 0}, {1, 1}};
  int32_t arrow_kinds[2] = {kKindLine, kKindEnd};
  tagFMEGAPLINE_RT arrow_line{arrow_points, arrow_kinds, 2, 0};
  tagFMEGAPPLINE_RT arrow{&arrow_line, 1};
  PenRecord(int32_t width, bool dashed, bool arrows, int32_t cap = 0) {
    data.nWidth = width;
    data.nCap = cap;
    data.color.value = RGB(0, 0, 255);
    // The comma keeps both dash assignments under the one if; a semicolon between them would dash
    // each pen. The arrow line below is built the same way.
    if (dashed) data.dwDash1 = 8u << 26 | 0, data.dwDash0 = 0x0F;
    pack.data = &data;
    if (arrows) pack.end_arrow = &arrow, pack.end_size = 1;
  }
};

TEST(OutlineOutput, EachDeviceGetsTheDrawingItCanDo) {
  IOrvColorTransform* transform = nullptr;
  ASSERT_EQ(colCreateColorTransform(&transform), S_OK);
  // Names the pens of the table. They become width, dashes, arrows and cap where the PenRecord is
  // built, and kNoPen becomes a null pack.
  enum Pen { kNoPen, kThin, kThinDashed, kThick, kThickPointed, kThinArrowed, kInvisible };
  struct Case {
    const char* name;
    uint32_t mode, kind;
    int32_t fill;
    Pen pen;
    int strokes, pens;
    std::vector<int32_t> fills;
    std::vector<int32_t> steps;
    bool clip_outline;
    bool postscript;
  };
  // strokes and pens count calls on the recording renderer, and fills lists the fill kinds it was
  // asked for. A solid fill of kind 1 never appears there, because GDI draws it, so those rows
  // have an empty list. For gradients the steps show the cap: 200 in the record becomes 10 on
  // device kind 2 and 50 on kind 3, and stays 200 elsewhere.
  const Case cases[] = {
      {"ordinary: solid fill and a thin solid pen, all GDI", 0, 0, 1, kThin, 0, 0, {}, {}, false, false},
      {"ordinary: a dashed pen goes to the stroker", 0, 0, 1, kThinDashed, 1, 0, {}, {}, false, false},
      {"ordinary: a thick pen without wide device lines to the stroker", 0, 0, 1, kThick, 1, 0, {}, {}, false, false},
      {"ordinary: arrows on the open line", 0, 0, 1, kThinArrowed, 1, 0, {}, {}, false, false},
      {"ordinary: a gradient through the renderer, clipped by the device",
       0,
       0,
       2,
       kNoPen,
       0,
       0,
       {2},
       {200},
       false,
       false},
      {"simplified: at most 10 steps, hairline pens", 0, 2, 3, kThick, 0, 0, {3}, {10}, false, false},
      {"fifty steps", 0, 3, 4, kNoPen, 0, 0, {4}, {50}, false, false},
      {"outline only: no fill and no pen styles", 0, 1, 2, kThinDashed, 0, 0, {}, {}, false, false},
      {"an invisible pen draws nothing", 0, 0, 1, kInvisible, 0, 0, {}, {}, false, false},
      {"an invisible pen draws nothing with the fill either", 3, 0, 1, kInvisible, 0, 0, {}, {}, false, false},
      {"PostScript: the GDI pen of the style on a path", 3, 0, 1, kThick, 0, 1, {}, {}, false, false},
      {"PostScript: pointed caps to the stroker", 3, 0, 1, kThickPointed, 1, 0, {}, {}, false, false},
      {"PostScript: a gradient clipped by PostScript text", 3, 0, 2, kNoPen, 0, 0, {2}, {200}, false, true},
      {"no paths: the renderer clips to the outline itself", 4, 0, 6, kNoPen, 0, 0, {6}, {200}, true, false},
      {"no paths: a solid pen with geometric pens allowed is GDI's",
       4 | 0x100,
       0,
       1,
       kThick,
       0,
       0,
       {},
       {},
       false,
       false},
      {"no paths: without them a thick pen goes to the stroker", 4, 0, 1, kThick, 1, 0, {}, {}, false, false},
      {"point by point: a thin pen with the style's GDI pen", 5, 0, 1, kThinDashed, 0, 1, {}, {}, false, false},
      {"point by point without a fill: the pen alone", 5, 0, 0, kThinDashed, 0, 1, {}, {}, false, false},
      {"point by point: a thick pen without geometric pens to the stroker",
       5,
       0,
       1,
       kThick,
       1,
       0,
       {},
       {},
       false,
       false},
      {"point by point: with them the style's GDI pen", 5 | 0x100, 0, 1, kThick, 0, 1, {}, {}, false, false},
      {"fills need no clip", 0, 6, 2, kNoPen, 0, 0, {2}, {200}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DibCanvas canvas(48, 48);
    // Built anew for each case, because drawing leaves the lines sorted and the next case should
    // start from the unsorted order.
    Outline o = OpenThenSquare();
    FillRecord fill(c.fill, RGB(255, 255, 0));
    // Both thick pens are 6 wide and the others 1. The pointed one differs from the plain thick
    // one in its cap alone, which is enough to change who draws it on a PostScript device.
    PenRecord pen(c.pen == kThick || c.pen == kThickPointed ? 6 : 1, c.pen == kThinDashed, c.pen == kThinArrowed,
                  c.pen == kThickPointed ? 3 : 0);
    if (c.pen == kInvisible) pen.data.dwDash0 = 0;
    const tagDEVICETYPE device{c.mode, 0, c.kind, 0};
    RecordingRenderer renderer;
    DrawFMegaPPLine(nullptr, canvas.dc(), &o.record, transform, &fill.pack, c.pen == kNoPen ? nullptr : &pen.pack,
                    nullptr, &device, renderer);
    EXPECT_EQ(renderer.strokes, c.strokes);
    EXPECT_EQ(renderer.pens, c.pens);
    EXPECT_EQ(renderer.fills, c.fills);
    EXPECT_EQ(renderer.fill_steps, c.steps);
    // The lower step counts must reach the renderer without being written into the record that the
    // caller passed in.
    EXPECT_EQ(fill.Steps(), 200) << "the caller's fill data keeps its steps";
    // Checks each fill that was recorded, so it has nothing to say in cases where the renderer
    // filled nothing.
    for (const bool clip : renderer.fill_clips) EXPECT_EQ(clip, c.clip_outline);
    EXPECT_EQ(!renderer.postscript.empty(), c.postscript);
    if (c.postscript) {
      // The clip text starts at (10, 5), the square's first corner, although the open line was
      // added first. The last 16 characters, \"eoclip\" and \"grestore\" with their line ends,
      // show that the saved state is restored after the fill.
      EXPECT_EQ(renderer.postscript.rfind("gsave newpath\n 10 5 moveto", 0), 0u) << renderer.postscript;
      EXPECT_EQ(renderer.postscript.substr(renderer.postscript.size() - 16), "eoclip\ngrestore\n");
    }
    EXPECT_EQ(o.record.lines[0].flags, 1u) << "sorted closed first";
    // Red and green together read as 0x00FFFF. The pixel is well inside the square, away from
    // whatever the pen draws.
    if (c.fill == 1 && c.kind == 0 && c.mode == 0) EXPECT_EQ(canvas.At(20, 15), 0x00FFFFu) << "the solid fill";
    if (c.kind == 1) {
      EXPECT_EQ(canvas.At(20, 15), 0u) << "nothing filled";
    }
  }
  transform->Release();
}

TEST(OutlineOutput, SimplifiedDevicesHatchBitmapFillsAndOutlineOnlyOnesDrawBlack) {
  IOrvColorTransform* transform = nullptr;
  ASSERT_EQ(colCreateColorTransform(&transform), S_OK);
  for (const uint32_t kind : {2u, 1u}) {
    DibCanvas canvas(48, 48, kWhite);
    // The canvas starts out at 0, the same as the black outline looked for below, so it is painted
    // white first.
    PatBlt(canvas.dc(), 0, 0, 48, 48, PATCOPY);
    Outline o = OpenThenSquare();
    // Kind 8 is the bitmap fill. No pen is passed, so the black outline checked below comes from
    // the device kind and not from a pen style.
    FillRecord fill(8, 0);
    const tagDEVICETYPE device{0, 0, kind, 0};
    RecordingRenderer renderer;
    DrawFMegaPPLine(nullptr, canvas.dc(), &o.record, transform, &fill.pack, nullptr, nullptr, &device, renderer);
    EXPECT_EQ(renderer.bitmap_fills, 0);
    EXPECT_EQ(canvas.At(10, 15), 0u) << "the black outline, device kind " << kind;
    // Counts the hatch by its exact grey, 200 in each channel. The number of hatch pixels is left
    // open above 40, while outline drawing must have none.
    const int grey = Count(canvas, 48, 48, 0xC8C8C8);
    if (kind == 2)
      EXPECT_GT(grey, 40) << "the diagonal cross-hatch";
    else
      EXPECT_EQ(grey, 0);
    // With device kind 2 the open line stays undrawn, as it encloses nothing to hatch; with kind 1
    // it is drawn in black like the square.
    EXPECT_EQ(canvas.At(20, 40), kind == 1 ? 0u : kWhite) << "the open line only in outline drawing";
  }
  // Without a hatch the bitmap fill goes to its renderer.
  DibCanvas canvas(48, 48);
  Outline o = OpenThenSquare();
  FillRecord fill(8, 0);
  // The same fill with device kind 0 reaches the renderer exactly once, which shows that the zero
  // counts above come from the device kind.
  const tagDEVICETYPE device{0, 0, 0, 0};
  RecordingRenderer renderer;
  DrawFMegaPPLine(nullptr, canvas.dc(), &o.record, transform, &fill.pack, nullptr, nullptr, &device, renderer);
  EXPECT_EQ(renderer.bitmap_fills, 1);
  // The transform is shared by the drawings of this test, so its reference is given back after the
  // last one.
  transform->Release();
}

}  // namespace
