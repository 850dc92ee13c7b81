// SPDX-License-Identifier: GPL-3.0-or-later
// One page of shapes, gradient and bitmap fills with wide dashed and arrowed pens, drawn on a
// device context through the outline output and written into a PDF file by the writer: the file
// passes qpdf, and ImageMagick finds pdftoppm's aliased render of it differing from our raster
// only in pixels along the shapes' and bands' edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/pdf/tests/pdf_test_support.h"
#include "kba/vector/pen/device_outline_renderer.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/fill_record.h"
#include "kba/vector/tests/stroke_outline.h"
#include "platform/gdi/blit.h"

namespace {

constexpr int kWidth = 240, kHeight = 160;
const RECT kPage{0, 0, kWidth, kHeight};

// A 2 x 2 image: red and green over blue and white.
HIMAGE Quadrants() {
  const HIMAGE image = KIMCreateImage(2, 2, 24);
  const uint8_t bgr[2][2][3] = {{{0, 0, 255}, {0, 255, 0}}, {{255, 0, 0}, {255, 255, 255}}};
  const bool bottom_up = KIMGetBitmapInfoHeader(image)->biHeight > 0;
  for (int y = 0; y < 2; ++y) {
    BYTE* row = KIMGetBits(image) + (bottom_up ? 1 - y : y) * KIMGetScanBytes(image);
    for (int x = 0; x < 2; ++x) std::memcpy(row + 3 * x, bgr[y][x], 3);
  }
  return image;
}

struct PenData {
  tagORVPENSTYLEDATA data;
  tagPenStylePack pack;
  PenData(int32_t width, int32_t join, int32_t cap, COLORREF colour) {
    data.nWidth = width, data.nJoin = join, data.nCap = cap, data.nMiterLimit = 3;
    data.color.value = colour;
    pack.data = &data;
  }
};

struct Shape {
  std::vector<tagFPOINT> points;
  bool closed;
  tagFillStylePack* fill;
  tagPenStylePack* pen;
};

// Our pixels as a binary PPM.
void WritePpm(const DibCanvas& canvas, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = canvas.At(x, y);
      const char rgb[3] = {static_cast<char>(p & 0xFF), static_cast<char>(p >> 8 & 0xFF),
                           static_cast<char>(p >> 16 & 0xFF)};
      out.write(rgb, 3);
    }
}

// An image's pixels as 0x00RRGGBB, row by row.
using Pixels = std::vector<uint32_t>;

Pixels PixelsOf(const DibCanvas& canvas) {
  Pixels pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = canvas.At(x, y);
      pixels.push_back((p & 0xFF) << 16 | (p & 0xFF00) | p >> 16);
    }
  return pixels;
}

// A binary PPM of the page's size, empty when it is not one.
Pixels PixelsOf(const std::string& ppm) {
  const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  if (ppm.rfind(header, 0) != 0 || ppm.size() != header.size() + 3u * kWidth * kHeight) return {};
  Pixels pixels;
  for (size_t at = header.size(); at < ppm.size(); at += 3) {
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(ppm[at + i])); };
    pixels.push_back(byte(0) << 16 | byte(1) << 8 | byte(2));
  }
  return pixels;
}

void WritePpm(const Pixels& pixels, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  for (const uint32_t p : pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8 & 0xFF), static_cast<char>(p & 0xFF)};
    out.write(rgb, 3);
  }
}

// Whether a pixel has a neighbour of another colour: where rounding may give either side.
bool OnEdge(const Pixels& pixels, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && pixels[ny * kWidth + nx] != pixels[y * kWidth + x])
        return true;
    }
  return false;
}

TEST(PdfPageScene, APageOfFillsAndPensRendersAsOurRaster) {
  std::vector<uint8_t> linear = GradientRecord({{RGB(255, 0, 0), 0}, {RGB(0, 0, 255), 1}}, {2, 0.5f, 0.5f, 0, 12});
  std::vector<uint8_t> radial = GradientRecord({{RGB(0, 160, 0), 0}, {RGB(255, 255, 0), 1}}, {3, 0.4f, 0.5f, 0, 10});
  tagFillStylePack linear_fill{AsFill(linear)}, radial_fill{AsFill(radial)};
  BitmapFillRecord bitmap_record(0, 1, 1);
  tagFillStylePack bitmap_fill{bitmap_record.data(), Quadrants()};
  PenData dashed(6, 0, 0, RGB(0, 0, 0));
  dashed.data.dwDash0 = 0b0000111111, dashed.data.dwDash1 = 10u << 26;  // 6 drawn, 4 apart
  PenData arrowed(5, 1, 0, RGB(0, 0, 128));
  int start_index = 1, end_index = 12, inset = 0;
  tagFMEGAPPLINE_RT* start = CreateDefaultArrows(&start_index, &inset);
  tagFMEGAPPLINE_RT* end = CreateDefaultArrows(&end_index, nullptr);
  arrowed.pack.start_arrow = start, arrowed.pack.start_size = static_cast<float>(inset);
  arrowed.pack.end_arrow = end;
  const std::vector<Shape> scene = {
      {{{60, 10}, {100, 50}, {60, 90}, {20, 50}, {60, 10}}, true, &linear_fill, nullptr},
      // 288 units round, so that the last dash ends before the first point: PDF caps dashes that
      // meet there, the stroker joins them.
      {{{120, 14}, {220, 14}, {220, 58}, {120, 58}, {120, 14}}, true, &radial_fill, &dashed.pack},
      {{{20, 100}, {100, 100}, {100, 150}, {20, 150}, {20, 100}}, true, &bitmap_fill, nullptr},
      {{{125, 140}, {160, 98}, {195, 140}, {225, 102}}, false, nullptr, &arrowed.pack},
  };

  const auto dir = kelvo::test::MakeTempDir("pdf-page-scene");
  const auto pdf = dir / "scene.pdf";
  {
    const CompressionTypes plain = pdf_test::Plain();  // photographs' JPEG would blur the bitmap's colours
    auto writer = pdf_test::MakeWriter(pdf, &plain);
    writer->BeginPage(kPage, kPage);
    for (const Shape& s : scene) {
      writer->SetFillStyle(s.fill);
      writer->SetPenStyle(s.pen);
      const int n = static_cast<int>(s.points.size());
      ASSERT_EQ(s.closed ? writer->Polygon(s.points.data(), n) : writer->Polyline(s.points.data(), n), EXPORT_OK);
    }
    writer->EndPage();
    ASSERT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(pdf), "");
  const auto render = pdf_test::Tool("pdftoppm", {"-r", "72", "-aa", "no", "-aaVector", "no", "-singlefile",
                                                  pdf.string(), (dir / "render").string()});
  ASSERT_EQ(render.exit_code, 0) << render.err;

  DibCanvas canvas(kWidth, kHeight, RGB(255, 255, 255));
  PatBlt(canvas.dc(), 0, 0, kWidth, kHeight, PATCOPY);
  IOrvColorTransform* transform = nullptr;
  ASSERT_EQ(colCreateColorTransform(&transform), S_OK);
  const tagDEVICETYPE device{0, 0, 0, 0};
  DeviceOutlineRenderer renderer;
  for (const Shape& s : scene) {
    StrokeOutline outline({s.points}, {s.closed});
    DrawFMegaPPLine(nullptr, canvas.dc(), outline.path, transform, s.fill, s.pen, nullptr, &device, renderer);
  }
  transform->Release();
  const Pixels ours = PixelsOf(canvas);
  WritePpm(ours, dir / "ours.ppm");

  // compare writes the number of pixels apart by more than the fuzz to its error output.
  const auto compared = kelvo::test::RunProgram(
      "/usr/bin/compare", {"-metric", "AE", "-fuzz", "2%", (dir / "ours.ppm").string(), (dir / "render.ppm").string(),
                           (dir / "difference.png").string()});
  ASSERT_TRUE(compared.exit_code == 0 || compared.exit_code == 1) << compared.err;
  const long apart = std::strtol(compared.err.c_str(), nullptr, 10);
  const Pixels theirs = PixelsOf(kelvo::test::ReadFileBytes(dir / "render.ppm"));
  ASSERT_EQ(theirs.size(), ours.size());
  int edges = 0, apart_inside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool edge = OnEdge(ours, x, y) || OnEdge(theirs, x, y);
      edges += edge;
      apart_inside += !edge && ours[y * kWidth + x] != theirs[y * kWidth + x];
    }
  EXPECT_GT(edges, 4000) << "the scene is drawn";
  EXPECT_GT(apart, 0) << "an aliased edge of another rasteriser";
  EXPECT_LE(apart, edges / 4) << "a pixel apart in four along the edges at most";
  EXPECT_EQ(apart_inside, 0) << "the same colours away from the edges";

  KIMDeleteImage(bitmap_fill.bitmap);
  Delete(start);
  Delete(end);
}

}  // namespace
