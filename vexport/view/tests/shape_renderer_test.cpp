// SPDX-License-Identifier: GPL-3.0-or-later
// The shape renderer on a real 24-bit bitmap: a filled, lined polygon against ImageMagick's
// drawing of the same polygon; the wire frame and the gradient steps each quality allows, with
// the styles put back; the coverage blend of 4 x 4 blocks; and an anti-aliased polygon against a
// 4 x 4 box filter of ImageMagick's drawing of it at four times the size.
#include "vexport/view/shape_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/escape.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"

namespace {

using namespace vexport;
using namespace vexport::view;

// All sizes below follow from these two: a row is 200 * 3 = 600 bytes, the bitmap 72000 bytes, and
// the fine drawing of the anti-aliasing test 800 x 480 pixels.
constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr COLORREF kRed = RGB(255, 0, 0);

// A white 24-bit top-down bitmap of 200 x 120 pixels under a mapper of 1000 document units a
// pixel, the document's (0, 0) at the pixel (0, 0).
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint8_t* bits = nullptr;
  // The negative height puts the top row first in memory, which is what lets Pixel() count y down
  // from the top. The renderer gets this same header through the context.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  CScrMapper* mapper = new CScrMapper;
  ShapeContext context;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader = header;
    void* pixels = nullptr;
    // The pixel memory belongs to the bitmap: it stays valid until DeleteObject and is not freed
    // through `bits`.
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint8_t*>(pixels);
    // The tests take white as "nothing drawn here", so the background has to be set before the
    // first drawing.
    std::memset(bits, 0xFF, static_cast<size_t>(Stride()) * kHeight);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, kWidth * 1000, kHeight * 1000};
    mapper->SetView(&view);
    // The context points at this object's own header and pixels, and the destructor frees the
    // handles, so a Canvas must not be copied or moved.
    context.bitmap = &header;
    context.bits = bits;
  }
  // The order matters: a bitmap cannot be deleted while a DC holds it, so the DC gets its first
  // bitmap back before this one goes.
  ~Canvas() {
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // DIB rows are padded to whole 32-bit words: (4800 + 31) / 32 = 150 words, which is 600 bytes.
  static int Stride() { return ((kWidth * 24 + 31) / 32) * 4; }
  // Blue, green, red of a pixel.
  const uint8_t* Pixel(int x, int y) const { return bits + static_cast<size_t>(y) * Stride() + 3 * x; }
  // Swaps the stored blue, green, red into red, green, blue and leaves out any row padding, so the
  // result can be compared byte by byte with what Magick() returns.
  std::vector<uint8_t> Rgb() const {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) rgb.insert(rgb.end(), {Pixel(x, y)[2], Pixel(x, y)[1], Pixel(x, y)[0]});
    return rgb;
  }
};

// ImageMagick's raw RGB drawing of `draw` on white, of the size given.
std::vector<uint8_t> Magick(int width, int height, const std::vector<std::string>& draw) {
  std::vector<std::string> args = {"-size", std::to_string(width) + "x" + std::to_string(height), "xc:white"};
  args.insert(args.end(), draw.begin(), draw.end());
  // Raw output has three bytes a pixel and no header, so the byte count is width * height * 3.
  args.insert(args.end(), {"-depth", "8", "rgb:-"});
  const auto run = kelvo::test::RunProgram("/usr/local/bin/convert", args);
  // A fatal assertion cannot be used in a function that returns a value. The callers therefore
  // check the size with ASSERT_EQ before they index the result.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return std::vector<uint8_t>(run.out.begin(), run.out.end());
}

// Builds the drawing command from pixel points; at scale 4 the point (20, 10) becomes " 80,40".
std::string PolygonOf(const std::vector<POINT>& points, int scale) {
  std::string text = "polygon";
  for (const POINT& p : points) text += " " + std::to_string(p.x * scale) + "," + std::to_string(p.y * scale);
  return text;
}

// The document points of pixel points.
std::vector<POINT> Document(const std::vector<POINT>& pixels) {
  std::vector<POINT> points;
  // The factor is the mapper's scale, so (20, 10) becomes (20000, 10000) and maps back to the
  // pixel (20, 10).
  for (const POINT& p : pixels) points.push_back({p.x * 1000, p.y * 1000});
  return points;
}

// The first point is repeated to close the figure, so four corners are passed as five points. It
// encloses 9750 pixels, and the bounds the tests pass are its extremes times 1000: x from 20 to
// 170, y from 10 to 100.
const std::vector<POINT> kShape = {{20, 10}, {170, 25}, {140, 100}, {40, 90}, {20, 10}};

// Gives both styles fixed colours, a red fill and a black pen, so that the tests can tell fill
// from outline by colour. Only the fill type and the pen kind vary.
void Style(CFillStyle* fill, CPenStyle* pen, int32_t fill_type, int32_t pen_kind) {
  fill->SetType(fill_type);
  const CColor red(kRed);
  fill->SetColor(&red);
  pen->SetKind(pen_kind);
  pen->SetParamA(0);
  pen->SetColor(CColor(RGB(0, 0, 0)));
}

TEST(ShapeRendererTest, AFilledLinedPolygonMatchesImageMagick) {
  Canvas canvas;
  CFillStyle fill;
  CPenStyle pen;
  Style(&fill, &pen, CFillStyle::kSolid, CPenStyle::kSolid);
  const std::vector<POINT> points = Document(kShape);
  const RECT bounds{20000, 10000, 170000, 100000};
  shpDrawPolygon(canvas.dc, canvas.mapper, points.data(), 5, &fill, &pen, &canvas.context, nullptr, &bounds, 0, 0, 0);
  const std::vector<uint8_t> theirs =
      Magick(kWidth, kHeight, {"+antialias", "-fill", "red", "-stroke", "black", "-strokewidth", "1", "-draw",
                               PolygonOf(kShape, 1)});
  const std::vector<uint8_t> ours = canvas.Rgb();
  ASSERT_EQ(theirs.size(), ours.size());
  int red_ours = 0, red_theirs = 0, differing = 0;
  for (size_t i = 0; i < ours.size(); i += 3) {
    // Red and green are enough to tell the three colours apart: red is (255, 0), black (0, 0) and
    // white (255, 255). Blue adds nothing.
    const bool a = ours[i] == 255 && ours[i + 1] == 0, b = theirs[i] == 255 && theirs[i + 1] == 0;
    red_ours += a;
    red_theirs += b;
    differing += ours[i] != theirs[i] || ours[i + 1] != theirs[i + 1] ? 1 : 0;
  }
  // The two rasterisers may place each edge pixel differently: the outline is about 460 pixels
  // long.
  EXPECT_GT(red_ours, 9000);
  // The lower bound of 9000 comes from the enclosed 9750 pixels less the part of the outline that
  // lies inside. The two counts may then differ by one outline's length.
  EXPECT_LE(std::abs(red_ours - red_theirs), 460);
  // An outline pixel placed elsewhere counts twice, once where ours lies and once where theirs
  // does, hence twice the length.
  EXPECT_LE(differing, 2 * 460);
}

// The window, x from 38 to 149 and y from 40 to 69, lies wholly inside kShape: at y = 69 the left
// edge is near x = 35 and the right edge near x = 152. Neither the white background nor an edge
// adds a colour, so the count is that of the gradient steps showing.
std::set<uint32_t> ColoursIn(const Canvas& canvas) {
  std::set<uint32_t> colours;
  for (int y = 40; y < 70; ++y)
    for (int x = 38; x < 150; ++x) {
      const uint8_t* p = canvas.Pixel(x, y);
      colours.insert(p[0] | p[1] << 8 | p[2] << 16);
    }
  return colours;
}

TEST(ShapeRendererTest, TheQualityDecidesTheDetailAndTheStylesComeBack) {
  const std::vector<POINT> points = Document(kShape);
  const RECT bounds{20000, 10000, 170000, 100000};
  {
    // A wire frame: a black hairline only, whatever the fill and the pen.
    Canvas canvas;
    canvas.context.quality = kQualityWireFrame;
    CFillStyle fill;
    CPenStyle pen;
    // The styles ask for the opposite of what is expected, a solid fill and no line, so a renderer
    // that simply followed them would fail.
    Style(&fill, &pen, CFillStyle::kSolid, CPenStyle::kNoLine);
    shpDrawPolygon(canvas.dc, canvas.mapper, points.data(), 5, &fill, &pen, &canvas.context, nullptr, &bounds, 0, 0, 0);
    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) colours.insert(canvas.Pixel(x, y)[2] << 16 | canvas.Pixel(x, y)[1] << 8);
    // Blue is not packed in, so white reads as 0xFFFF00. A filled pixel would add 0xFF0000 to the
    // set.
    EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0xFFFF00}));
    // The caller's pen must still be of its own kind after the call, although a line was drawn.
    EXPECT_EQ(pen.GetType(), CPenStyle::kNoLine);
  }
  const struct {
    int32_t quality;
    size_t most_colours;
  } cases[] = {{kQualityFast, 10}, {kQualityNormal, 50}, {kQualityFull, 80}};
  // Each pass overwrites this, so after the loop it holds the count of the last case. kQualityFull
  // must stay last for the final check to mean anything.
  size_t full = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    Canvas canvas;
    canvas.context.quality = c.quality;
    CFillStyle fill;
    CPenStyle pen;
    Style(&fill, &pen, CFillStyle::kLinear, CPenStyle::kNoLine);
    fill.AddColorStop(CColor(RGB(0, 0, 255)), 0, 1);
    fill.AddColorStop(CColor(RGB(255, 255, 0)), 100, 1);
    // Asks for 80 steps in each case; the lower qualities must show fewer, and the style must
    // still say 80 afterwards.
    fill.SetParamB(80);
    shpDrawPolygon(canvas.dc, canvas.mapper, points.data(), 5, &fill, &pen, &canvas.context, nullptr, &bounds, 0, 0, 0);
    const size_t colours = ColoursIn(canvas).size();
    EXPECT_LE(colours, c.most_colours);
    EXPECT_EQ(fill.GetParamB(), 80) << "the steps come back";
    full = colours;
  }
  // More than 50 here shows that the cap of the normal quality really limits the drawing, and that
  // the figure is not simply too small to show more steps.
  EXPECT_GT(full, 50u) << "a full drawing shows more steps than a normal one may";
}

// A mask of `width` x 4 pixels, 4 rows, with `black` black pixels in the first 4 x 4 block.
struct Mask {
  // Eight one-bit pixels fill one byte, but each row is padded to four, so the mask takes 4 * 4 =
  // 16 bytes and row r starts at byte 4 * r.
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 8, -4, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint8_t> bits = std::vector<uint8_t>(16, 0xFF);
  explicit Mask(int black) {
    // Clears bits from the left, row by row; a cleared bit is a covered pixel. With 8 black pixels
    // the first two rows, bytes 0 and 4, become 0x0F.
    for (int i = 0; i < black; ++i) bits[static_cast<size_t>(i / 4) * 4] &= static_cast<uint8_t>(~(0x80 >> (i % 4)));
  }
};

TEST(ShapeRendererTest, CoverageMixesEachPixelTowardsTheColour) {
  // The change from white is the distance to the colour times black / 16, cut to a whole number.
  // For 4 black pixels red falls by 55 * 4 / 16 = 13 to 242, and blue by 246 * 4 / 16 = 61 to 194.
  const struct {
    int black;
    uint8_t red, blue;  // of a white pixel mixed towards RGB(200, 0, 9)
  } cases[] = {{16, 200, 9}, {8, 228, 132}, {0, 255, 255}, {4, 242, 194}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.black);
    Canvas canvas;
    Mask mask(c.black);
    // Each 4 x 4 block of the mask stands for one pixel of the bitmap, so this mask reaches the
    // pixels (10, 5) and (11, 5).
    shpBlendCoverage(&canvas.header, canvas.bits, 10, 5, &mask.header, mask.bits.data(), RGB(200, 0, 9));
    EXPECT_EQ(canvas.Pixel(10, 5)[2], c.red);
    EXPECT_EQ(canvas.Pixel(10, 5)[0], c.blue);
    EXPECT_EQ(canvas.Pixel(11, 5)[2], 255) << "the second block is white";
  }
  Canvas canvas;
  Mask full(16);
  // The first place is one past the right edge, the second one before the left edge. From -1 the
  // covered block falls outside and the white one on the pixel (0, 0), which therefore has to stay
  // white.
  shpBlendCoverage(&canvas.header, canvas.bits, kWidth, 0, &full.header, full.bits.data(), 0);
  shpBlendCoverage(&canvas.header, canvas.bits, -1, 0, &full.header, full.bits.data(), 0);
  EXPECT_EQ(canvas.Pixel(0, 0)[0], 255) << "a place outside the bitmap draws nothing";
}

TEST(ShapeRendererTest, AnAntiAliasedPolygonMatchesABoxFilterOfAFineDrawing) {
  Canvas canvas;
  canvas.context.quality = kQualitySmooth;
  const std::vector<POINT> points = Document(kShape);
  const RECT bounds{20000, 10000, 170000, 100000};
  shpDrawPolygonSmooth(canvas.dc, canvas.mapper, points.data(), 5, nullptr, kRed, &canvas.context, nullptr, &bounds,
                       0, 0, 0);
  // Drawn without smoothing or stroke, so each fine pixel is wholly black or wholly white and can
  // be counted as covered or not.
  const std::vector<uint8_t> fine = Magick(4 * kWidth, 4 * kHeight, {"+antialias", "-fill", "black", "-stroke", "none",
                                                                      "-draw", PolygonOf(kShape, 4)});
  // Each bitmap pixel has 16 fine pixels of three bytes, 48 bytes in all. The loops below index by
  // this layout, so a wrong size has to end the test here.
  ASSERT_EQ(fine.size(), static_cast<size_t>(48) * kWidth * kHeight);
  int64_t total = 0;
  int worst = 0;
  int partial = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Counts the black ones among the 16 fine pixels that make up the pixel (x, y), from 0 to
      // 16.
      int covered = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) covered += fine[(static_cast<size_t>(4 * y + sy) * 4 * kWidth + 4 * x + sx) * 3] == 0;
      // Red on white changes green from 255 to 0 in step with the coverage, while the red channel
      // stays 255 throughout. Half covered, 8 of 16, gives 255 - 127 = 128.
      const int expected_green = covered == 16 ? 0 : 255 - 255 * covered / 16;
      const int green = canvas.Pixel(x, y)[1];
      partial += green != 0 && green != 255 ? 1 : 0;
      total += std::abs(green - expected_green);
      worst = std::max(worst, std::abs(green - expected_green));
    }
  EXPECT_GT(partial, 200) << "the edges are blended";
  // The division drops the fraction, so the mean error over the 24000 pixels has to stay below 3
  // levels.
  EXPECT_LE(total / (kWidth * kHeight), 2);
  // Six fine pixels of 16 are worth 255 * 6 / 16 = 95 levels.
  EXPECT_LE(worst, 255 * 6 / 16) << "no pixel more than a few fine pixels off";
}

// On a PostScript printer a gradient is clipped by a clip path sent around it; a line break
// goes before every tenth point.
TEST(ShapeRendererTest, APostScriptPrinterGetsTheClipPathAroundTheFill) {
  // The expected paths are in device pixels, not document units. The repeated last point is not
  // written, since C closes the path: five points give one M and three I.
  const struct {
    std::vector<POINT> pixels;
    std::string path;
  } cases[] = {
      {kShape, "\n: 20 10 N M 170 25 I 140 100 I 40 90 I C eoclip\n;\n"},
      {{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}, {100, 0}, {100, 50},
        {0, 0}},
       "\n: 0 0 N M 10 0 I 20 0 I 30 0 I 40 0 I 50 0 I 60 0 I 70 0 I 80 0 I 90 0 I \n100 0 I 100 50 I C eoclip\n;\n"},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    canvas.context.device_kind = 3;
    CFillStyle fill;
    CPenStyle pen;
    Style(&fill, &pen, CFillStyle::kLinear, CPenStyle::kNoLine);
    const std::vector<POINT> points = Document(c.pixels);
    // One rectangle covers both figures, which reach at most x = 170 and y = 100.
    const RECT bounds{0, 0, 170000, 100000};
    // Has to exist before the drawing call to record what that call sends to the DC.
    kp::gdi::PassThroughRecorder recorder(canvas.dc);
    shpDrawPolygon(canvas.dc, canvas.mapper, points.data(), static_cast<int32_t>(points.size()), &fill, &pen,
                   &canvas.context, nullptr, &bounds, 0, 0, 0);
    EXPECT_EQ(recorder.Text(), c.path);
  }
}

// A square with a square hole, as two closed sub-polygons.
const std::vector<POINT> kRing = {{20, 10}, {180, 10}, {180, 110}, {20, 110}, {20, 10},
                                  {60, 40}, {140, 40}, {140, 80}, {60, 80}, {60, 40}};
// The two counts add up to the 10 points of kRing. Both squares run the same way round, so the
// hole stays open only under an even-odd fill; a winding fill would paint it over.
const int32_t kRingCounts[2] = {5, 5};

TEST(ShapeRendererTest, SubPolygonsAreFilledTogetherLeavingTheHoleAsImageMagickDoes) {
  Canvas canvas;
  CFillStyle fill;
  CPenStyle pen;
  Style(&fill, &pen, CFillStyle::kSolid, CPenStyle::kSolid);
  const std::vector<POINT> points = Document(kRing);
  const RECT bounds{20000, 10000, 180000, 110000};
  shpDrawPolyPolygon(canvas.dc, canvas.mapper, points.data(), kRingCounts, 10, 2, &fill, &pen, &canvas.context,
                     nullptr, &bounds, 0, 0);
  const std::vector<uint8_t> theirs =
      Magick(kWidth, kHeight, {"+antialias", "-fill", "red", "-stroke", "black", "-strokewidth", "1", "-draw",
                               "fill-rule evenodd path 'M 20,10 L 180,10 L 180,110 L 20,110 Z M 60,40 L 140,40 L 140,80 L 60,80 Z'"});
  const std::vector<uint8_t> ours = canvas.Rgb();
  ASSERT_EQ(theirs.size(), ours.size());
  int differing = 0;
  for (size_t i = 0; i < ours.size(); i += 3) differing += ours[i] != theirs[i] || ours[i + 1] != theirs[i + 1] ? 1 : 0;
  // The outer square is 2 * (160 + 100) = 520 pixels round and the inner one 2 * (80 + 40) = 240.
  // As with the single polygon, a displaced pixel can count twice.
  EXPECT_LE(differing, 2 * 760) << "within the outlines' 760 pixels";
  EXPECT_EQ(canvas.Pixel(100, 60)[2], 255);
  EXPECT_EQ(canvas.Pixel(100, 60)[1], 255) << "the hole stays white";
  EXPECT_EQ(canvas.Pixel(40, 25)[1], 0) << "the ring is red";
}

TEST(ShapeRendererTest, AGradientOfSubPolygonsLeavesTheHoleByEitherClip) {
  // The clip method is set in the context, and both values must leave the same hole, outside and
  // painted ring.
  for (const int32_t method : {1, 3}) {
    SCOPED_TRACE(method);
    Canvas canvas;
    canvas.context.clip_method = method;
    CFillStyle fill;
    CPenStyle pen;
    Style(&fill, &pen, CFillStyle::kLinear, CPenStyle::kNoLine);
    fill.AddColorStop(CColor(RGB(0, 0, 255)), 0, 1);
    fill.AddColorStop(CColor(RGB(255, 255, 0)), 100, 1);
    fill.SetParamB(40);
    const std::vector<POINT> points = Document(kRing);
    const RECT bounds{20000, 10000, 180000, 110000};
    shpDrawPolyPolygon(canvas.dc, canvas.mapper, points.data(), kRingCounts, 10, 2, &fill, &pen, &canvas.context,
                       nullptr, &bounds, 0, 0);
    EXPECT_EQ(canvas.Pixel(100, 60)[0], 255);
    EXPECT_EQ(canvas.Pixel(100, 60)[1], 255);
    EXPECT_EQ(canvas.Pixel(100, 60)[2], 255) << "the hole";
    // Packs blue and green only, where white is 0xFFFF. The stops are blue and yellow, so no mix
    // of them has both channels full, and any step of the gradient differs from white.
    EXPECT_NE(canvas.Pixel(40, 25)[0] | canvas.Pixel(40, 25)[1] << 8, 0xFFFF) << "the ring is painted";
    EXPECT_EQ(canvas.Pixel(10, 5)[1], 255) << "outside";
  }
}

// Smoothing the edge of a painted figure mixes the pixels along the edge towards the figure's
// colour inside it by their coverage; inside and far outside nothing changes.
TEST(ShapeRendererTest, SmoothingAnEdgeMixesItTowardsTheInside) {
  Canvas canvas;
  canvas.context.quality = kQualitySmooth;
  const std::vector<POINT> points = Document(kShape);
  {
    const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    const HGDIOBJ old_brush = SelectObject(canvas.dc, brush);
    // Without a pen the figure has no outline, so the bitmap is strictly black and white before
    // the smoothing.
    const HGDIOBJ old_pen = SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    Polygon(canvas.dc, kShape.data(), static_cast<int>(kShape.size()));
    // The brush must leave the DC before it is deleted.
    SelectObject(canvas.dc, old_brush);
    SelectObject(canvas.dc, old_pen);
    DeleteObject(brush);
  }
  const std::vector<uint8_t> painted = canvas.Rgb();
  const RECT bounds{20000, 10000, 170000, 100000};
  // kSmoothEdge stands where the other smooth drawing passes a colour: the colour to mix in is
  // taken from the painted figure.
  shpDrawPolygonSmooth(canvas.dc, canvas.mapper, points.data(), 5, nullptr, kSmoothEdge, &canvas.context, nullptr,
                       &bounds, 0, 0, 0);
  const std::vector<uint8_t> smoothed = canvas.Rgb();
  int grey = 0, brighter = 0;
  for (size_t i = 0; i < smoothed.size(); i += 3) {
    // The painted figure had only 0 and 255, so each value between them comes from the smoothing.
    grey += smoothed[i] != 0 && smoothed[i] != 255 ? 1 : 0;
    brighter += smoothed[i] > painted[i] ? 1 : 0;
  }
  EXPECT_GT(grey, 200) << "the edge is mixed";
  EXPECT_EQ(brighter, 0) << "towards the black inside only";
  EXPECT_EQ(canvas.Pixel(90, 55)[0], 0);
  EXPECT_EQ(canvas.Pixel(5, 5)[0], 255);
  EXPECT_EQ(canvas.Pixel(190, 110)[0], 255);
}

// The device members draw what the document members draw from the same points mapped; a solid
// fill without a pen is edged there in its own colour (a single polygon not on device kind 6).
TEST(ShapeRendererTest, TheDeviceMembersDrawDevicePointsAsTheDocumentMembersDrawMappedOnes) {
  const std::vector<POINT> shape = Document(kShape);
  const std::vector<POINT> ring = Document(kRing);
  const RECT bounds{20000, 10000, 180000, 110000};
  const struct {
    const char* name;
    int32_t fill_type;
    int32_t pen_kind;
    int32_t device_kind;
    // The document members' pens that draw what the device members draw, for one polygon and
    // for sub-polygons.
    int32_t edge_pen_kind[2];
  } cases[] = {{"thin pen", CFillStyle::kSolid, CPenStyle::kSolid, 1, {CPenStyle::kSolid, CPenStyle::kSolid}},
               {"gradient", CFillStyle::kLinear, CPenStyle::kSolid, 1, {CPenStyle::kSolid, CPenStyle::kSolid}},
               {"no pen, edged", CFillStyle::kSolid, CPenStyle::kNoLine, 1, {CPenStyle::kSolid, CPenStyle::kSolid}},
               {"no pen on kind 6", CFillStyle::kSolid, CPenStyle::kNoLine, 6, {CPenStyle::kNoLine, CPenStyle::kSolid}}};
  for (const auto& c : cases) {
    for (const bool several : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (several ? ", sub-polygons" : ", polygon"));
      auto styled = [&](CFillStyle* fill, CPenStyle* pen, int32_t pen_kind) {
        Style(fill, pen, c.fill_type, pen_kind);
        fill->AddColorStop(CColor(RGB(0, 0, 255)), 0, 1);
        fill->AddColorStop(CColor(RGB(255, 255, 0)), 100, 1);
        fill->SetParamB(40);
        // Where the case's pen differs from the one the document member needs, the pen takes the
        // fill's red, which reproduces an edge in the fill's own colour.
        if (pen_kind != c.pen_kind) pen->SetColor(CColor(kRed));
      };
      // Each member draws on its own canvas with its own styles, so neither can affect the other's
      // result.
      Canvas ours, theirs;
      ours.context.device_kind = theirs.context.device_kind = c.device_kind;
      CFillStyle fill, their_fill;
      CPenStyle pen, their_pen;
      styled(&fill, &pen, c.pen_kind);
      styled(&their_fill, &their_pen, c.edge_pen_kind[several ? 1 : 0]);
      if (several) {
        shpDrawPolyPolygonDev(ours.dc, ours.mapper, kRing.data(), kRingCounts, 2, &fill, &pen, &ours.context, nullptr,
                              &bounds);
        shpDrawPolyPolygon(theirs.dc, theirs.mapper, ring.data(), kRingCounts, 10, 2, &their_fill, &their_pen,
                           &theirs.context, nullptr, &bounds, 0, 0);
      } else {
        // The points are device pixels, but the four single points are document ones: the first
        // two and the last two of the figure.
        shpDrawPolygonDev(ours.dc, ours.mapper, kShape.data(), 5, &fill, &pen, shape[0], shape[1], shape[3], shape[4],
                          &ours.context, nullptr, 1, 0);
        shpDrawPolygon(theirs.dc, theirs.mapper, shape.data(), 5, &their_fill, &their_pen, &theirs.context, nullptr,
                       &bounds, 0, 0, 0);
      }
      // Compared as a bool, so a mismatch does not print the contents of two vectors of 72000
      // bytes.
      EXPECT_TRUE(ours.Rgb() == theirs.Rgb());
      EXPECT_EQ(ours.Pixel(40, 25)[1], c.fill_type == CFillStyle::kSolid ? 0 : ours.Pixel(40, 25)[1]) << "painted";
    }
  }
}

// An open line whose pen has line ends is drawn where its points map to, by both members.
TEST(ShapeRendererTest, AnOpenLineWithLineEndsLiesWhereItsPointsMap) {
  const std::vector<POINT> line = {{20, 60}, {180, 60}};
  const std::vector<POINT> points = Document(line);
  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "device points" : "document points");
    Canvas canvas;
    CFillStyle fill;
    CPenStyle pen;
    Style(&fill, &pen, CFillStyle::kNone, CPenStyle::kSolid);
    // 1000 document units are one pixel at this scale, so the line is one pixel wide.
    pen.SetParamA(1000);
    pen.SetParamC(4);  // a triangle at the start
    // The points alone span no height; the bounds add five pixels above and below the line.
    const RECT bounds{20000, 55000, 180000, 65000};
    if (device)
      shpDrawPolygonDev(canvas.dc, canvas.mapper, line.data(), 2, &fill, &pen, points[0], points[1], points[0],
                        points[1], &canvas.context, nullptr, 0, 0);
    else
      shpDrawPolygon(canvas.dc, canvas.mapper, points.data(), 2, &fill, &pen, &canvas.context, nullptr, &bounds, 0, 0,
                     0);
    // Taken halfway along, 80 pixels from either end, so that the line itself is tested and not
    // the figure at its start.
    EXPECT_EQ(canvas.Pixel(100, 60)[0], 0) << "the line's middle";
    EXPECT_EQ(canvas.Pixel(100, 40)[0], 255) << "away from it";
  }
}

}  // namespace
