// SPDX-License-Identifier: GPL-3.0-or-later
// The exported fill renderers: the gradients painted into a real PDF file and rendered back by
// Poppler against the same gradients on a device context, held inside a clip outline, over the
// box of their polygons; the contour gradient and its fall-back to the square one; bitmap fills
// stretched and tiled on a device context and into a PDF file; the PDF writer's paths filled
// through the renderers; the fill preview and dotted lines.
#include "kba/fill_renderers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_transparency.h"
#include "kba/vector/fill/bitmap_fill.h"
#include "kba/vector/fill/piece_painters.h"
#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/pdf/export_pdf.h"
#include "kba/vector/styles/style_records_layout.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/fill_record.h"
#include "platform/gdi/blit.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kWidth = 200, kHeight = 100;
constexpr RECT kPage{0, 0, kWidth, kHeight};
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
// Channels of different slopes, none steeper than 255 over the ramp.
const std::vector<GradientStop> kRamp = {{kBlack, 0}, {0xFF8040, 1}};

using Renderer = GradientRenderer*;
struct Gradient {
  const char* name;
  Renderer renderer;
  int32_t kind;
};
const Gradient kGradients[] = {{"linear", LinearFill, 2}, {"radial", RadialFill, 3}, {"conic", ConicFill, 4},
                               {"cross", CrossFill, 5},   {"square", SquareFill, 6}, {"contour", ZozuvoFill, 7}};

// A star-shaped outline of the page: a hexagon around the page's middle, as the polygons and
// as the float outline.
const POINT kHexagon[6] = {{20, 50}, {60, 8}, {140, 8}, {180, 50}, {140, 92}, {60, 92}};
struct Shape {
  Shape(const POINT* points, int count) : points(points, points + count), counts{count} {
    polygons = MSPPOLY{this->points.data(), counts.data(), 1};
    outline = CreateFMegaPPLineFromPoints(points, count);
  }
  ~Shape() { Delete(outline); }
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;
  std::vector<POINT> points;
  std::vector<int32_t> counts;
  MSPPOLY polygons;
  tagFMEGAPPLINE_RT* outline;
};

// 0x00BBGGRR pixels of a canvas.
std::vector<uint32_t> Pixels(const DibCanvas& canvas, int width, int height) {
  std::vector<uint32_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(canvas.At(x, y));
  return out;
}

void PaintWhite(const DibCanvas& canvas) { PatBlt(canvas.dc(), 0, 0, kWidth, kHeight, WHITENESS); }

struct WriterDeleter {
  void operator()(CExportPDF* writer) const { CExportPDFDeleter(writer); }
};

// A one-page PDF of the page's size drawn by `draw`, its path.
template <typename Draw>
std::filesystem::path DrawnPdf(Draw draw) {
  const auto path = kelvo::test::MakeTempDir("fills") / "page.pdf";
  const std::wstring name = kp::Utf8ToWide(path.string());
  CompressionTypes types;
  types.true_colour = 0;
  types.other_images = 0;
  types.resolution_limit = 0;
  std::unique_ptr<CExportPDF, WriterDeleter> writer(
      CExportPDFExporter(name.c_str(), 0, 0, nullptr, 0, &types, L"", L"", L"", L"", L""));
  writer->BeginPage(kPage, kPage);
  draw(*writer);
  writer->EndPage();
  EXPECT_EQ(writer->Finish(), EXPORT_OK);
  return path;
}

// Poppler's rendering of page 1 at one pixel a unit, without smoothing, as 0x00BBGGRR pixels.
std::vector<uint32_t> PopplerPixels(const std::filesystem::path& pdf) {
  const auto prefix = pdf.parent_path() / "render";
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/pdftoppm", {"-r", "72", "-aa", "no", "-aaVector", "no", "-singlefile", pdf.string(), prefix.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string ppm = kelvo::test::ReadFileBytes(prefix.string() + ".ppm");
  const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  EXPECT_EQ(ppm.rfind(header, 0), 0u) << ppm.substr(0, 20);
  std::vector<uint32_t> out;
  for (size_t at = header.size(); at + 2 < ppm.size(); at += 3) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(ppm[at + i])); };
    out.push_back(byte(0) | byte(1) << 8 | byte(2) << 16);
  }
  return out;
}

int ChannelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return worst;
}

// How many pixels differ by more than `allowed` in a channel.
int Mismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int allowed) {
  EXPECT_EQ(a.size(), b.size());
  int count = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += ChannelDifference(a[i], b[i]) > allowed;
  return count;
}

// Every gradient written into the sink comes back from Poppler as it paints on a device context:
// pieces of the same colours in the same places, but for pixels on piece edges, which the two
// rasterisers may give to either neighbour (at most two bands' steps of colour apart: the
// innermost piece takes the last stop after the piece at (N - 2) / N).
TEST(FillRenderers, GradientsIntoAPdfFileRenderAsOnADeviceContext) {
  const int bands = 12;
  const int step = 2 * 255 / bands + 2;
  const Shape hexagon(kHexagon, 6);
  for (const Gradient& g : kGradients) {
    std::vector<uint8_t> record = GradientRecord(kRamp, {g.kind, 0.4f, 0.6f, 0.5f, bands});
    RECT bounds{0, 0, kWidth - 1, kHeight - 1};
    MSPPOLY polygons = hexagon.polygons;
    DibCanvas canvas(kWidth, kHeight);
    PaintWhite(canvas);
    g.renderer(canvas.dc(), hexagon.outline, &polygons, AsFill(record), &bounds, nullptr, 0, nullptr, nullptr);
    const auto pdf = DrawnPdf([&](CExportPDF& writer) {
      g.renderer(nullptr, hexagon.outline, &polygons, AsFill(record), &bounds, nullptr, 7, nullptr, &writer);
    });
    const std::vector<uint32_t> ours = Pixels(canvas, kWidth, kHeight), poppler = PopplerPixels(pdf);
    // Pixels where many pieces meet in one point (the conic's centre, the frames' corners) may
    // go to any of them; the contour gradient's outer piece has a two-unit edge on the device.
    const int edge = g.kind == 7 ? 2 * 400 : 16;
    EXPECT_LE(Mismatches(ours, poppler, step), edge) << g.name;
    EXPECT_LE(Mismatches(ours, poppler, 2), kWidth * kHeight / 4) << g.name;
    EXPECT_EQ(Mismatches(ours, std::vector<uint32_t>(ours.size(), kWhite), 0) > kWidth * kHeight / 3, true) << g.name;
  }
}


// A triangle across the page, as the clip outline and as a mask painted white.
const POINT kTriangle[3] = {{10, 90}, {100, 5}, {190, 70}};

TEST(FillRenderers, ClippedPiecesStayInsideTheClipOutline) {
  tagFMEGAPPLINE_RT* flat = CreateFMegaPPLineFromPoints(kTriangle, 3);
  tagMEGAPPLINE_RT* clip = FMegaPPLineToMegaPPLine(flat);
  DibCanvas mask(kWidth, kHeight, kWhite);
  Polygon(mask.dc(), kTriangle, 3);
  const std::vector<uint32_t> inside = Pixels(mask, kWidth, kHeight);
  const Shape hexagon(kHexagon, 6);
  for (const Gradient& g : kGradients) {
    std::vector<uint8_t> record = GradientRecord(kRamp, {g.kind, 0.4f, 0.6f, 0.5f, 12});
    RECT bounds{0, 0, kWidth - 1, kHeight - 1};
    MSPPOLY polygons = hexagon.polygons;
    DibCanvas whole(kWidth, kHeight), clipped(kWidth, kHeight);
    g.renderer(whole.dc(), hexagon.outline, &polygons, AsFill(record), &bounds, nullptr, 4, nullptr, nullptr);
    g.renderer(clipped.dc(), hexagon.outline, &polygons, AsFill(record), &bounds, nullptr, 4, clip, nullptr);
    const std::vector<uint32_t> ours = Pixels(clipped, kWidth, kHeight), all = Pixels(whole, kWidth, kHeight);
    if (g.kind == 7) {  // the contour gradient keeps inside its own outline and needs no clip
      EXPECT_EQ(ours, all);
      continue;
    }
    // The pieces are cut to the outline in integer coordinates, where the device has no clip
    // path: along the outline's edge a pixel may fall either way, and a seam between two bands
    // moves by a pixel (two where curved bands are flattened anew); inside, every pixel has the
    // colour of a band there, outside none.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool near_edge = false, near_colour = false;
        const size_t i = static_cast<size_t>(y) * kWidth + x;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
            const bool adjacent = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
            near_edge |= adjacent && mask.At(nx, ny) != mask.At(x, y);
            near_colour |= ours[i] == all[static_cast<size_t>(ny) * kWidth + nx];
          }
        if (!near_edge) wrong += inside[i] ? !near_colour : ours[i] != kBlack;
      }
    EXPECT_EQ(wrong, 0) << g.name;
    // The clip is gone afterwards.
    const POINT corner[4] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    Polygon(clipped.dc(), corner, 4);
    EXPECT_NE(clipped.At(1, 1), kBlack) << g.name;
  }
  Delete(clip);
  Delete(flat);
}

// A C-shaped outline: seen from the middle of its box it turns back along its inner side.
std::vector<POINT> CShape() {
  std::vector<POINT> points;
  for (int i = 0; i <= 8; ++i) {
    const double a = (40 + i * 35) * M_PI / 180;
    points.push_back({static_cast<LONG>(100 + 90 * std::cos(a)), static_cast<LONG>(50 - 45 * std::sin(a))});
  }
  for (int i = 8; i >= 0; --i) {
    const double a = (40 + i * 35) * M_PI / 180;
    points.push_back({static_cast<LONG>(100 + 50 * std::cos(a)), static_cast<LONG>(50 - 25 * std::sin(a))});
  }
  return points;
}

TEST(FillRenderers, ContourGradientFollowsAStarShapedOutlineElseIsTheSquareOne) {
  std::vector<uint8_t> record = GradientRecord(kRamp, {7, 0.5f, 0.5f, 0.3f, 10});
  RECT bounds{0, 0, kWidth - 1, kHeight - 1};
  const auto painted = [&](Renderer renderer, const Shape& shape, tagFMEGAPPLINE_RT* outline) {
    DibCanvas canvas(kWidth, kHeight);
    MSPPOLY polygons = shape.polygons;
    renderer(canvas.dc(), outline, &polygons, AsFill(record), &bounds, nullptr, 1, nullptr, nullptr);
    return Pixels(canvas, kWidth, kHeight);
  };
  const std::vector<POINT> c_shape = CShape();
  const Shape hexagon(kHexagon, 6), c(c_shape.data(), static_cast<int>(c_shape.size()));
  const int32_t two_counts[2] = {3, 3};
  const POINT two_points[6] = {{20, 50}, {60, 8}, {140, 8}, {180, 50}, {140, 92}, {60, 92}};
  tagFMEGAPPLINE_RT* two = CreateFMegaPPLineFromPointCounts(two_points, two_counts, 2);
  struct Case {
    const char* name;
    const Shape& shape;
    tagFMEGAPPLINE_RT* outline;
  };
  const Case fall_backs[] = {{"an outline of two contours", hexagon, two}, {"a C shape", c, c.outline}};
  for (const Case& f : fall_backs)
    EXPECT_EQ(painted(ZozuvoFill, f.shape, f.outline), painted(SquareFill, f.shape, f.outline)) << f.name;

  const std::vector<uint32_t> contour = painted(ZozuvoFill, hexagon, hexagon.outline);
  EXPECT_NE(contour, painted(SquareFill, hexagon, hexagon.outline));
  DibCanvas mask(kWidth, kHeight, kWhite);
  Polygon(mask.dc(), kHexagon, 6);
  int outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The outer piece's two-unit edge reaches beyond the outline.
      bool near = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          near |= x + dx >= 0 && y + dy >= 0 && x + dx < kWidth && y + dy < kHeight && mask.At(x + dx, y + dy);
      outside += !near && contour[y * kWidth + x] != kBlack;
    }
  EXPECT_EQ(outside, 0);
  GradientStopList stops;
  stops.Init();
  for (const GradientStop& stop : kRamp) stops.InsertStop(stop.position, stop.color);
  EXPECT_EQ(contour[50 * kWidth + 100], stops.ColorAt(1, 0, nullptr));  // the centre
  EXPECT_EQ(contour[50 * kWidth + 22], stops.ColorAt(0, 0, nullptr));   // just inside the left tip
  stops.Free();
  Delete(two);
}

TEST(FillRenderers, BoundsComeFromThePolygonsWhenNoneAreGiven) {
  // The first point at the origin counts like any other.
  const POINT triangle[3] = {{0, 0}, {120, 40}, {60, 80}};
  const Shape shape(triangle, 3);
  for (const Gradient& g : kGradients) {
    std::vector<uint8_t> record = GradientRecord(kRamp, {g.kind, 0.3f, 0.4f, 0.2f, 9});
    RECT bounds{0, 0, 120, 80};
    MSPPOLY polygons = shape.polygons;
    DibCanvas given(kWidth, kHeight), derived(kWidth, kHeight);
    g.renderer(given.dc(), shape.outline, &polygons, AsFill(record), &bounds, nullptr, 1, nullptr, nullptr);
    g.renderer(derived.dc(), shape.outline, &polygons, AsFill(record), nullptr, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(Pixels(derived, kWidth, kHeight), Pixels(given, kWidth, kHeight)) << g.name;
  }
}

// Printers and metafiles (device words 3 and 5) get the radial discs through the device
// context's path, which paints them as the plain discs do.
TEST(FillRenderers, RadialDiscsGoThroughThePathOfPrintersAndMetafiles) {
  std::vector<uint8_t> record = GradientRecord(kRamp, {3, 0.4f, 0.6f, 0, 12});
  RECT bounds{0, 0, kWidth - 1, kHeight - 1};
  const auto painted = [&](unsigned long word) {
    DibCanvas canvas(kWidth, kHeight);
    RadialFill(canvas.dc(), nullptr, nullptr, AsFill(record), &bounds, nullptr, word, nullptr, nullptr);
    return Pixels(canvas, kWidth, kHeight);
  };
  const std::vector<uint32_t> discs = painted(1);
  for (const unsigned long word : {3ul, 5ul}) {
    EXPECT_LE(Mismatches(painted(word), discs, 2 * 255 / 12 + 2), 0) << word;
    EXPECT_LE(Mismatches(painted(word), discs, 0), kWidth * kHeight / 20) << word;
  }
}


// Pixel (x, y) of an image's rows counted from the top.
BYTE* PixelOf(HIMAGE image, int x, int y, int bytes) {
  const bool bottom_up = KIMGetBitmapInfoHeader(image)->biHeight > 0;
  return KIMGetBits(image) + (bottom_up ? KIMHeight(image) - 1 - y : y) * KIMGetScanBytes(image) + x * bytes;
}

// A 2 x 2 image: red and green over blue and white.
HIMAGE Quadrants() {
  const HIMAGE image = KIMCreateImage(2, 2, 24);
  const uint32_t colours[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      BYTE* p = PixelOf(image, x, y, 3);
      p[0] = colours[y][x] >> 16 & 0xFF, p[1] = colours[y][x] >> 8 & 0xFF, p[2] = colours[y][x] & 0xFF;
    }
  return image;
}

// A mapper of `scale` device units per document unit, with one reference for the holder.
struct ScaleMapper {
  explicit ScaleMapper(double scale) {
    mapper->AddRef();
    mapper->Apply(scale, POINT{0, 0}, POINT{0, 0}, 0);
  }
  ~ScaleMapper() { mapper->Release(); }
  COrvMapper* mapper = new COrvMapper;
};

struct Dot {
  int x, y;
  uint32_t colour;
};

TEST(BmpFill, StretchedOverTheBoundsOrRepeatedAsTiles) {
  const std::vector<Dot> stretched = {{10, 10, kRed}, {90, 10, kGreen}, {10, 40, kBlue}, {90, 40, kWhite},
                                      {110, 10, kBlack}};
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t tile_width, tile_height;  // document units
    double scale;                     // 0: no mapper
    std::vector<Dot> dots;
  };
  const Case cases[] = {
      {"the tile flag clear: stretched once", 0, 80, 60, 0.5, stretched},
      {"tiles of 40 by 30 device units: 3 columns and 2 rows, to x = 120 and y = 60", 1, 80, 60, 0.5,
       {{5, 5, kRed}, {25, 5, kGreen}, {45, 5, kRed}, {85, 35, kRed}, {119, 59, kWhite}, {121, 61, kBlack}}},
      {"the tile flag set, neither mapper nor sink: stretched once", 1, 80, 60, 0, stretched},
      {"tiles mapped to one device unit are drawn 4 units square", 1, 2, 2, 0.5,
       {{0, 0, kRed}, {2, 0, kGreen}, {4, 0, kRed}, {6, 2, kWhite}, {97, 50, kBlue}}},
  };
  const HIMAGE image = Quadrants();
  for (const Case& c : cases) {
    BitmapFillRecord fill(c.flags, c.tile_width, c.tile_height);
    tagFillStylePack pack{fill.data(), image};
    RECT bounds{0, 0, 99, 49};
    DibCanvas canvas(130, 70);
    ScaleMapper mapper(c.scale);
    BmpFill(c.scale ? mapper.mapper : nullptr, canvas.dc(), nullptr, nullptr, &pack, &bounds, nullptr, 0, nullptr);
    for (const Dot& d : c.dots) EXPECT_EQ(canvas.At(d.x, d.y), d.colour) << c.name << " at " << d.x << "," << d.y;
  }
  // No pack or no bitmap: nothing.
  BitmapFillRecord fill(0, 1, 1);
  tagFillStylePack empty{fill.data(), 0};
  RECT bounds{0, 0, 99, 49};
  DibCanvas canvas(130, 70);
  BmpFill(nullptr, canvas.dc(), nullptr, nullptr, &empty, &bounds, nullptr, 0, nullptr);
  BmpFill(nullptr, canvas.dc(), nullptr, nullptr, nullptr, &bounds, nullptr, 0, nullptr);
  EXPECT_EQ(canvas.Painted().right, -1);
  KIMDeleteImage(image);
}

// On a device context the tiles come out as the bitmap stretched into each tile rectangle one by
// one would paint them, wherever the bounds start, through a moved viewport, in XOR mode, and
// for tiles above the pattern brush's size.
TEST(BmpFill, TilesOnADeviceContextAsEachTileStretchedInTurn) {
  const HIMAGE image = Quadrants();
  struct Case {
    const char* name;
    RECT bounds;
    int tile;  // device units
    POINT viewport;
    bool xor_mode;
  };
  const Case cases[] = {
      {"tiles of 7 from (13, 5)", {13, 5, 120, 66}, 7, {0, 0}, false},
      {"a viewport moved by (9, 4)", {3, 2, 100, 60}, 6, {9, 4}, false},
      {"XOR mode over white", {0, 0, 110, 60}, 10, {0, 0}, true},
      {"tiles of 40 units", {-15, -20, 120, 60}, 40, {0, 0}, false},
  };
  constexpr int kSide = 130;
  for (const Case& c : cases) {
    BitmapFillRecord fill(1, c.tile, c.tile);
    tagFillStylePack pack{fill.data(), image};
    ScaleMapper mapper(1);
    DibCanvas ours(kSide, kSide), theirs(kSide, kSide);
    for (const DibCanvas* canvas : {&ours, &theirs}) {
      SetViewportOrgEx(canvas->dc(), c.viewport.x, c.viewport.y, nullptr);
      if (c.xor_mode) {
        PatBlt(canvas->dc(), -c.viewport.x, -c.viewport.y, kSide, kSide, WHITENESS);
        SetROP2(canvas->dc(), R2_XORPEN);
      }
    }
    RECT bounds = c.bounds;
    BmpFill(mapper.mapper, ours.dc(), nullptr, nullptr, &pack, &bounds, nullptr, 0, nullptr);
    for (LONG x = c.bounds.left; x <= c.bounds.right; x += c.tile)
      for (LONG y = c.bounds.top; y <= c.bounds.bottom; y += c.tile) {
        RECT tile{x, y, x + c.tile, y + c.tile};
        KIMStretchBlt(theirs.dc(), &tile, image, &tile, KIM_DRAW_WHOLE, c.xor_mode ? SRCINVERT : SRCCOPY, 0);
      }
    EXPECT_EQ(Pixels(ours, kSide, kSide), Pixels(theirs, kSide, kSide)) << c.name;
    EXPECT_NE(ours.Painted().right, -1) << c.name;
  }
  KIMDeleteImage(image);
}

// Each image the page's content places, as its rectangle in page units.
std::vector<RECT> PlacedImages(const std::filesystem::path& pdf) {
  const auto content = kelvo::test::RunProgram("/usr/bin/qpdf", {"--show-object=2", "--filtered-stream-data",
                                                                 pdf.string()});
  std::vector<RECT> rects;
  const std::string& text = content.out;
  for (size_t at = text.find(" cm\n/IMG"); at != std::string::npos; at = text.find(" cm\n/IMG", at + 1)) {
    const size_t start = text.rfind("q\n", at) + 2;
    double w = 0, zero = 0, h = 0, x = 0, y = 0;
    std::istringstream(text.substr(start, at - start)) >> w >> zero >> zero >> h >> x >> y;
    rects.push_back({static_cast<LONG>(x), static_cast<LONG>(y + h), static_cast<LONG>(x + w), static_cast<LONG>(y)});
  }
  return rects;
}

TEST(BmpFill, TilesGoIntoAPdfFileAsPlacedImages) {
  const HIMAGE image = Quadrants();
  struct Case {
    const char* name;
    uint32_t flags;
    double scale;  // 0: no mapper
    size_t count;
    RECT first, last;
  };
  const Case cases[] = {
      {"stretched once", 0, 0.5, 1, {0, 0, 99, 49}, {0, 0, 99, 49}},
      {"tiles of 40 by 30 units", 1, 0.5, 6, {0, 0, 40, 30}, {80, 30, 120, 60}},
      // Without a mapper a tile is one unit, raised to the least tile of 4: 25 columns, 13 rows.
      {"no mapper: tiles of the least size", 1, 0, 25 * 13, {0, 0, 4, 4}, {96, 48, 100, 52}},
  };
  for (const Case& c : cases) {
    BitmapFillRecord fill(c.flags, 80, 60);
    tagFillStylePack pack{fill.data(), image};
    RECT bounds{0, 0, 99, 49};
    ScaleMapper mapper(c.scale);
    const auto pdf = DrawnPdf([&](CExportPDF& writer) {
      BmpFill(c.scale ? mapper.mapper : nullptr, nullptr, nullptr, nullptr, &pack, &bounds, nullptr, 0, &writer);
    });
    const std::vector<RECT> placed = PlacedImages(pdf);
    ASSERT_EQ(placed.size(), c.count) << c.name;
    const auto same = [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(placed.front(), c.first)) << c.name;
    EXPECT_TRUE(same(placed.back(), c.last)) << c.name;
  }
  KIMDeleteImage(image);
}

TEST(BmpFill, XorModeInvertsAndColourTransformsPaintAConvertedCopy) {
  const HIMAGE image = Quadrants();
  BitmapFillRecord fill(0, 1, 1);
  RECT bounds{0, 0, 99, 49};
  IOrvColorTransform *plain = nullptr, *negative = nullptr;
  ASSERT_EQ(colCreateColorTransform(&plain), S_OK);
  ASSERT_EQ(colCreateColorTransform(&negative), S_OK);
  negative->SetNegative(1);
  const auto paint = [&](HIMAGE bitmap, IOrvColorTransform* transform, bool xor_mode) {
    tagFillStylePack pack{fill.data(), bitmap};
    DibCanvas canvas(100, 50);
    if (xor_mode) {
      PatBlt(canvas.dc(), 0, 0, 100, 50, WHITENESS);
      SetROP2(canvas.dc(), R2_XORPEN);
    }
    BmpFill(nullptr, canvas.dc(), nullptr, nullptr, &pack, &bounds, transform, 0, nullptr);
    return std::vector<uint32_t>{canvas.At(10, 10), canvas.At(90, 10), canvas.At(10, 40), canvas.At(90, 40)};
  };
  const auto negated = [&](uint32_t c) {
    const tagCOLORDATALITE colour{0, c, 0};
    COLORREF out = 0;
    negative->TransformColor(&colour, &out);
    return static_cast<uint32_t>(out);
  };
  EXPECT_EQ(paint(image, nullptr, true), (std::vector<uint32_t>{0xFFFF00, 0xFF00FF, 0x00FFFF, kBlack}));
  EXPECT_EQ(paint(image, plain, false), paint(image, nullptr, false));
  EXPECT_EQ(paint(image, negative, false), (std::vector<uint32_t>{negated(kRed), negated(kGreen), negated(kBlue),
                                                                   negated(kWhite)}));
  plain->Release();
  negative->Release();
  KIMDeleteImage(image);
}

constexpr int kPreviewCanvas = 24;
constexpr RECT kPreview{0, 0, 15, 15};

// The empty-fill sign in the 16-pixel square: white, its two diagonals black, nothing outside.
std::vector<uint32_t> EmptyFillSign() {
  std::vector<uint32_t> want;
  for (int y = 0; y < kPreviewCanvas; ++y)
    for (int x = 0; x < kPreviewCanvas; ++x) {
      const bool inside = x < 16 && y < 16, diagonal = x == y || x + y == 15;
      want.push_back(inside && !diagonal ? kWhite : kBlack);
    }
  return want;
}

std::vector<uint32_t> Flat(uint32_t colour) {
  std::vector<uint32_t> want;
  for (int y = 0; y < kPreviewCanvas; ++y)
    for (int x = 0; x < kPreviewCanvas; ++x) want.push_back(x < 16 && y < 16 ? colour : kBlack);
  return want;
}

std::vector<uint32_t> Preview(tagORVFILLSTYLEDATA_RT* fill, HIMAGE bitmap, IOrvColorTransform* transform) {
  DibCanvas canvas(kPreviewCanvas, kPreviewCanvas, kGreen);
  DrawFillPreview(nullptr, canvas.dc(), kPreview, fill, bitmap, transform);
  // The device context is as it was: no clip, the null pen and the canvas's brush.
  const POINT corner[4] = {{20, 20}, {24, 20}, {24, 24}, {20, 24}};
  Polygon(canvas.dc(), corner, 4);
  EXPECT_EQ(canvas.At(21, 21), kGreen);
  EXPECT_EQ(canvas.At(20, 20), kGreen);  // no pen's outline in another colour
  PatBlt(canvas.dc(), 20, 20, 4, 4, BLACKNESS);
  return Pixels(canvas, kPreviewCanvas, kPreviewCanvas);
}

TEST(DrawFillPreview, SamplesOfEveryKindOfFill) {
  std::vector<uint8_t> none = GradientRecord({}, {0}), solid = GradientRecord({}, {1});
  const tagCOLORDATALITE blue{0, kBlue, 0};
  std::memcpy(solid.data() + 12, &blue, sizeof blue);
  std::vector<uint8_t> contour = GradientRecord(kRamp, {7, 0.3f, 0.6f, 0.9f, 6});
  std::vector<uint8_t> square = GradientRecord(kRamp, {6, 0.3f, 0.6f, 0, 6});
  BitmapFillRecord bitmap_fill(0, 1, 1);
  const HIMAGE image = Quadrants();

  EXPECT_EQ(Preview(AsFill(none), 0, nullptr), EmptyFillSign());
  EXPECT_EQ(Preview(AsFill(solid), 0, nullptr), Flat(kBlue));
  EXPECT_EQ(Preview(bitmap_fill.data(), 0, nullptr), EmptyFillSign()) << "a bitmap fill without its bitmap";
  const std::vector<uint32_t> quadrants = Preview(bitmap_fill.data(), image, nullptr);
  EXPECT_EQ(quadrants[2 * kPreviewCanvas + 2], kRed);
  EXPECT_EQ(quadrants[13 * kPreviewCanvas + 13], kWhite);
  EXPECT_EQ(Preview(AsFill(contour), 0, nullptr), Preview(AsFill(square), 0, nullptr))
      << "the contour gradient as a square one at angle 0";

  // Every gradient paints the square, with the bounds one past it, and nothing outside.
  for (const Gradient& g : kGradients) {
    std::vector<uint8_t> record = GradientRecord(kRamp, {g.kind, 0.5f, 0.5f, 0.4f, 5});
    const std::vector<uint32_t> sample = Preview(AsFill(record), 0, nullptr);
    int outside = 0;
    for (int y = 0; y < kPreviewCanvas; ++y)
      for (int x = 0; x < kPreviewCanvas; ++x) outside += (x >= 16 || y >= 16) && sample[y * kPreviewCanvas + x];
    EXPECT_EQ(outside, 0) << g.name;
    EXPECT_NE(sample, Flat(kBlack)) << g.name;
  }

  // A fixed colour shows every fill but the empty one as that colour.
  IOrvColorTransform* fixed = nullptr;
  ASSERT_EQ(colCreateColorTransform(&fixed), S_OK);
  const tagCOLORDATALITE orange{0, 0x0080FF, 0};
  fixed->SetFixedColor(1, &orange);
  COLORREF shown = 0;
  fixed->TransformColor(&orange, &shown);
  for (tagORVFILLSTYLEDATA_RT* fill : {AsFill(solid), AsFill(contour), AsFill(square), bitmap_fill.data()})
    EXPECT_EQ(Preview(fill, image, fixed), Flat(shown)) << "kind " << RecordGet<int32_t>(fill, 4);
  EXPECT_EQ(Preview(AsFill(none), 0, fixed), EmptyFillSign());
  fixed->Release();
  KIMDeleteImage(image);
}

TEST(DottedLines, EveryStepFromTheSmallerEndMovedOnByItsRemainder) {
  struct Case {
    int from, to, step;
    std::vector<int> dots;
  };
  const Case cases[] = {
      {7, 1, 2, {2, 4, 6}}, {-3, 3, 2, {-4, -2, 0, 2}}, {5, 12, 3, {7, 10}}, {4, 4, 2, {4}}, {0, 9, 0, {}},
  };
  constexpr int kOrigin = 10, kLength = 30;  // the run's coordinate 0 lies at pixel 10
  for (const Case& c : cases)
    for (const bool horizontal : {true, false}) {
      DibCanvas canvas(kLength, kLength);
      SetViewportOrgEx(canvas.dc(), kOrigin, kOrigin, nullptr);
      if (horizontal) {
        HorizontalDottedLine(canvas.dc(), c.from, c.to, 2, c.step, kRed);
      } else {
        VerticalDottedLine(canvas.dc(), c.from, c.to, 2, c.step, kRed);
      }
      std::vector<int> dots;
      for (int i = 0; i < kLength; ++i) {
        const uint32_t at = horizontal ? canvas.At(i, kOrigin + 2) : canvas.At(kOrigin + 2, i);
        if (at == kRed) dots.push_back(i - kOrigin);
      }
      EXPECT_EQ(dots, c.dots) << c.from << " to " << c.to << " by " << c.step << (horizontal ? " across" : " down");
      int painted = 0;
      for (int y = 0; y < kLength; ++y)
        for (int x = 0; x < kLength; ++x) painted += canvas.At(x, y) != kBlack;
      EXPECT_EQ(painted, static_cast<int>(c.dots.size()));
    }
}

// A path of the PDF writer with a gradient or bitmap fill style is filled through the renderers
// inside it, as they paint on a device context clipped to it, and the style stays for the next
// path.
TEST(FillRenderers, APdfPathWithAGradientOrBitmapStyleIsFilledInsideIt) {
  const Shape hexagon(kHexagon, 6);
  tagMEGAPPLINE_RT* clip = FMegaPPLineToMegaPPLine(hexagon.outline);
  const HIMAGE image = Quadrants();
  BitmapFillRecord bitmap(0, 1, 1);
  DibCanvas mask(kWidth, kHeight, kWhite);
  Polygon(mask.dc(), kHexagon, 6);
  const POINT corner[4] = {{0, 0}, {11, 0}, {11, 11}, {0, 11}};
  for (int kind = 2; kind <= 8; ++kind) {
    std::vector<uint8_t> record = GradientRecord(kRamp, {kind, 0.4f, 0.6f, 0.5f, 12});
    tagFillStylePack pack{kind == 8 ? bitmap.data() : AsFill(record), kind == 8 ? image : 0};
    EXPORT_ERROR drawn = EXPORT_ERR_GENERAL, again = EXPORT_ERR_GENERAL;
    const auto pdf = DrawnPdf([&](CExportPDF& writer) {
      writer.SetFillStyle(&pack);
      drawn = writer.Polygon(kHexagon, 6);
      again = writer.Polygon(corner, 4);
    });
    EXPECT_EQ(drawn, EXPORT_OK) << kind;
    EXPECT_EQ(again, EXPORT_OK) << kind;
    DibCanvas canvas(kWidth, kHeight);
    PaintWhite(canvas);
    {
      const ScopedClipOutline held(canvas.dc(), clip);
      MSPPOLY polygons = hexagon.polygons;
      if (kind == 8) {
        BmpFill(nullptr, canvas.dc(), hexagon.outline, &polygons, &pack, nullptr, nullptr, 0, nullptr);
      } else {
        kGradients[kind - 2].renderer(canvas.dc(), hexagon.outline, &polygons, pack.pFillData, nullptr, nullptr, 1,
                                      nullptr, nullptr);
      }
    }
    const std::vector<uint32_t> poppler = PopplerPixels(pdf);
    int outside = 0, apart = 0;
    std::vector<uint32_t> corner_colours;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t theirs = poppler[y * kWidth + x];
        if (x < 11 && y < 11) {
          if (std::find(corner_colours.begin(), corner_colours.end(), theirs) == corner_colours.end())
            corner_colours.push_back(theirs);
          continue;
        }
        bool near_edge = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
            near_edge |= mask.At(nx, ny) != mask.At(x, y);
          }
        if (near_edge) continue;
        outside += !mask.At(x, y) && theirs != kWhite;
        apart += ChannelDifference(theirs, canvas.At(x, y)) > 2 * 255 / 12 + 2;
      }
    EXPECT_EQ(outside, 0) << kind;
    EXPECT_LE(apart, 16) << kind;
    EXPECT_GT(corner_colours.size(), 2u) << kind << ": the second path is filled by the style too";
  }
  KIMDeleteImage(image);
  Delete(clip);
}

TEST(BmpFill, AColourChangingTransformGivesAConvertedCopyThatKeepsTheTransparency) {
  IOrvColorTransform *plain = nullptr, *negative = nullptr;
  ASSERT_EQ(colCreateColorTransform(&plain), S_OK);
  ASSERT_EQ(colCreateColorTransform(&negative), S_OK);
  negative->SetNegative(1);
  const HIMAGE colour = Quadrants();
  const HIMAGE opacity = KIMCreateImage(2, 2, 8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) *PixelOf(opacity, x, y, 1) = x == 0 && y == 0 ? 0 : 255;
  ASSERT_NE(KIMSetImageTransparentEx(colour, opacity), 0);
  const KimImageRef source(Quadrants());
  const HIMAGE grey = KIMColorConvert(source.Get(), 8, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 1, nullptr, nullptr);
  ASSERT_NE(grey, 0);
  ASSERT_EQ(KIMbpp(grey), 8);

  for (const HIMAGE bitmap : {colour, grey}) {
    KimImageRef none;
    EXPECT_EQ(BitmapThroughTransform(bitmap, plain, none), bitmap);
    EXPECT_EQ(BitmapThroughTransform(bitmap, nullptr, none), bitmap);
    EXPECT_FALSE(none);
    KimImageRef owned;
    const HIMAGE copy = BitmapThroughTransform(bitmap, negative, owned);
    ASSERT_EQ(copy, owned.Get());
    ASSERT_EQ(KIMbpp(copy), 24);
    ASSERT_EQ(KIMWidth(copy), 2);
    ASSERT_EQ(KIMHeight(copy), 2);
    const KimImageRef as_24(KIMbpp(bitmap) == 24 ? KIMCreateImageFrom(bitmap, 1)
                                                 : KIMColorConvert(bitmap, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0,
                                                                   nullptr, nullptr));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(PixelOf(copy, x, y, 3)[c], 255 - PixelOf(as_24.Get(), x, y, 3)[c]) << x << "," << y;
  }
  KimImageRef owned;
  const HIMAGE copy = BitmapThroughTransform(colour, negative, owned);
  const HIMAGE kept = KIMGetImageTransparentImageEx(copy);
  ASSERT_NE(kept, 0);
  EXPECT_NE(kept, opacity);  // its own copy
  EXPECT_EQ(*PixelOf(kept, 0, 0, 1), 0);
  EXPECT_EQ(*PixelOf(kept, 1, 1, 1), 255);
  plain->Release();
  negative->Release();
  KIMDeleteImage(colour);
  KIMDeleteImage(grey);
}

}  // namespace
