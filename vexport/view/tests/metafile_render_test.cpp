// SPDX-License-Identifier: GPL-3.0-or-later
// Pages recorded into a Windows metafile and an enhanced metafile: the window extent and frame
// the area gives, and the recorded shapes drawn by a renderer of its own (libwmf's wmf2svg,
// and emf2svg, rastered by rsvg-convert) like the page rendered into a bitmap; an enhanced
// metafile's bounds are those of its drawing on the reference device.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "vexport/view/page_render.h"
#include "vexport/view/tests/page_fixture.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using namespace vexport::view::test;

const tagFCRECT kWholePage{0, 100, 0, 80};

// The shapes of the page: a master rectangle under two layers with a rectangle and an ellipse.
void Dress(PageDocument& doc) {
  doc.Add("A", {0, 60, 30, 80}, RGB(0, 160, 0), true);
  doc.Add("A", {10, 10, 50, 40}, RGB(255, 0, 0));
  doc.Add<CCircle>("B", {40, 30, 90, 70}, RGB(0, 0, 255));
}

std::string Bitmap(PageDocument& doc) {
  Canvas canvas(400, 320);
  CScrMapper* mapper = doc.Mapper();
  const RECT pixels{0, 0, 400, 320};
  DeviceType type{2, 1, 1, 1, 4};
  EXPECT_EQ(RenderPageToBitmaps(doc.document, nullptr, canvas.bitmap, nullptr, &pixels, 1, mapper, &kWholePage,
                                nullptr, nullptr, &type, 0, 0, nullptr, nullptr),
            0);
  mapper->Release();
  return canvas.Rgb();
}

// The SVG seen from a point `shift` of its width right of and below its corner.
std::string Shifted(std::string svg, double shift) {
  const size_t at = svg.find("<svg width=\"");
  if (at == std::string::npos) return svg;
  const double width = std::stod(svg.substr(at + 12));
  const size_t h = svg.find("height=\"", at);
  const double height = std::stod(svg.substr(h + 8));
  const std::string s = std::to_string(shift * width);
  svg.insert(at + 4, " viewBox='" + s + " " + s + " " + std::to_string(width) + " " + std::to_string(height) + "'");
  return svg;
}

// What a converter makes of the metafile file, rastered at 400 x 320 over the SVG's rectangle
// `view` (x, y, width, height), or over its whole picture seen as the bitmap's fitted view sees
// the page (a pixel in 400 further right and down, as a plain drawing covers its pixels).
std::string Converted(const std::string& program, std::vector<std::string> arguments, const std::string& bytes,
                      const char* name, const std::string& view = {}) {
  const auto dir = kelvo::test::MakeTempDir("metafile");
  kelvo::test::WriteFileBytes(dir / name, bytes);
  for (std::string& a : arguments) {
    if (a == "IN") a = (dir / name).string();
    if (a == "OUT") a = (dir / "page.svg").string();
  }
  const auto run = kelvo::test::RunProgram(program, arguments);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string svg = kelvo::test::ReadFileBytes(dir / "page.svg");
  if (view.empty()) return RenderSvg(Shifted(svg, 1.0 / 400), 400, 320);
  const size_t at = svg.find("<svg ");
  if (at != std::string::npos) svg.insert(at + 4, " viewBox='" + view + "' preserveAspectRatio='none'");
  return RenderSvg(svg, 400, 320);
}

// The window extent a metafile's records set (META_SETWINDOWEXT: y, then x).
SIZE WindowExtent(const std::vector<uint8_t>& bits) {
  size_t at = 18;
  while (at + 6 <= bits.size()) {
    uint32_t size;
    uint16_t function;
    std::memcpy(&size, &bits[at], 4);
    std::memcpy(&function, &bits[at + 4], 2);
    if (size < 3) break;
    if (function == 0x020C) {
      int16_t y, x;
      std::memcpy(&y, &bits[at + 6], 2);
      std::memcpy(&x, &bits[at + 8], 2);
      return {x, y};
    }
    at += size * 2;
  }
  return {0, 0};
}

TEST(MetafileRenderTest, AWindowsMetafileDrawsInLibwmfLikeTheBitmap) {
  PageDocument doc({"A", "B"});
  Dress(doc);
  // libwmf takes a file's bounds from what it draws: grey squares in two corners span the page.
  doc.Add("B", {0, 0, 1, 1}, RGB(128, 128, 128));
  doc.Add("B", {99, 79, 100, 80}, RGB(128, 128, 128));
  CScrMapper* mapper = doc.Mapper();
  HMETAFILE metafile = nullptr;
  DeviceType type{4, 1, 1, 1, 4};
  ASSERT_EQ(RenderPageToMetafile(doc.document, nullptr, &metafile, nullptr, 1, mapper, &kWholePage, nullptr, nullptr,
                                 &type, 0, 0, 0, nullptr, nullptr),
            0);
  mapper->Release();
  ASSERT_NE(metafile, nullptr);
  std::vector<uint8_t> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
  DeleteMetaFile(metafile);
  const SIZE extent = WindowExtent(bits);
  EXPECT_EQ(extent.cx, 25000) << "100 mm in thousandths, halved twice";
  EXPECT_EQ(extent.cy, 20000);

  // A file names its bounds in a placeable header: the extent at 6350 units an inch (100 mm).
  const uint16_t header[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 25000, 20000, 6350, 0, 0, 0};
  std::string file(reinterpret_cast<const char*>(header), sizeof header);
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i) sum ^= header[i];
  std::memcpy(&file[20], &sum, 2);
  file.append(bits.begin(), bits.end());
  const std::string theirs = Converted("/usr/bin/wmf2svg", {"-o", "OUT", "IN"}, file, "page.wmf");
  ASSERT_EQ(theirs.size(), 3u * 400 * 320);
  // libwmf names each colour by the nearest SVG name; the device ellipse leaves out its box's
  // right and bottom edge: edges within two pixels.
  std::string where;
  EXPECT_TRUE(MatchesWithin(Bitmap(doc), theirs, 400, 320, 2, 64, &where)) << "first mismatch at " << where;
}

// The bytes of the page recorded into an enhanced metafile (flag set: the window extent halved
// as a Windows metafile's).
std::vector<uint8_t> EnhancedBits(PageDocument& doc) {
  CScrMapper* mapper = doc.Mapper();
  HENHMETAFILE metafile = nullptr;
  DeviceType type{5, 1, 1, 1, 4};
  EXPECT_EQ(RenderPageToEnhMetafile(doc.document, nullptr, &metafile, nullptr, 1, mapper, &kWholePage, nullptr,
                                    nullptr, &type, 0, 0, 1, nullptr, nullptr),
            0);
  mapper->Release();
  if (metafile == nullptr) return {};
  std::vector<uint8_t> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bits.size()), bits.data());
  DeleteEnhMetaFile(metafile);
  return bits;
}

std::array<int32_t, 4> HeaderRect(const std::vector<uint8_t>& bits, size_t at) {
  std::array<int32_t, 4> r{};
  std::memcpy(r.data(), &bits[at], sizeof r);
  return r;
}

// The frame in hundredths of a millimetre and the window extent in thousandths of a user unit.
TEST(MetafileRenderTest, AnEnhancedMetafileIsFramedAsThePagesArea) {
  PageDocument doc({"A", "B"});
  Dress(doc);
  const std::vector<uint8_t> bits = EnhancedBits(doc);
  ASSERT_GT(bits.size(), 40u);
  const auto frame = HeaderRect(bits, 24);
  EXPECT_EQ(frame[2], 10000) << "100 mm";
  EXPECT_EQ(frame[3], 8000) << "80 mm";
  uint32_t header_size;
  std::memcpy(&header_size, &bits[4], 4);
  SIZE extent{0, 0};
  for (size_t at = header_size; at + 16 <= bits.size();) {
    uint32_t record[4];
    std::memcpy(record, &bits[at], sizeof record);
    if (record[1] < 8) break;
    if (record[0] == 9) extent = {static_cast<LONG>(record[2]), static_cast<LONG>(record[3])};  // EMR_SETWINDOWEXTEX
    at += record[1];
  }
  EXPECT_EQ(extent.cx, 25000);
  EXPECT_EQ(extent.cy, 20000);
}

// The header's bounds are the device pixels of what was drawn: squares in two corners of the
// page span the frame on the reference device (its size in pixels and millimetres in the header).
TEST(MetafileRenderTest, AnEnhancedMetafilesBoundsSpanTheDrawingOnItsReferenceDevice) {
  PageDocument doc({"A"});
  doc.Add("A", {0, 0, 1, 1}, RGB(128, 128, 128));
  doc.Add("A", {99, 79, 100, 80}, RGB(128, 128, 128));
  const std::vector<uint8_t> bits = EnhancedBits(doc);
  ASSERT_GT(bits.size(), 88u);
  const auto bounds = HeaderRect(bits, 8);
  const auto device = HeaderRect(bits, 72);  // pixels, then millimetres
  const double x = 100.0 * device[0] / device[2], y = 80.0 * device[1] / device[3];
  EXPECT_EQ(bounds[0], 0);
  EXPECT_EQ(bounds[1], 0);
  EXPECT_NEAR(bounds[2], x, 2) << "100 mm of " << device[0] << " px over " << device[2] << " mm";
  EXPECT_NEAR(bounds[3], y, 2);
}

TEST(MetafileRenderTest, AnEnhancedMetafileDrawsInEmf2svgLikeTheBitmap) {
  PageDocument doc({"A", "B"});
  Dress(doc);
  const std::vector<uint8_t> bits = EnhancedBits(doc);
  ASSERT_GT(bits.size(), 88u);
  // The converter places the drawing's bounds at the SVG's corner; the view is the frame on the
  // reference device, a pixel in 400 further right and down.
  const auto bounds = HeaderRect(bits, 8);
  const auto device = HeaderRect(bits, 72);
  const double width = 100.0 * device[0] / device[2], height = 80.0 * device[1] / device[3];
  const std::string view = std::to_string(width / 400 - bounds[0]) + " " + std::to_string(width / 400 - bounds[1]) +
                           " " + std::to_string(width) + " " + std::to_string(height);
  const std::string theirs = Converted("/usr/bin/emf2svg-conv", {"-i", "IN", "-o", "OUT"},
                                       std::string(bits.begin(), bits.end()), "page.emf", view);
  ASSERT_EQ(theirs.size(), 3u * 400 * 320);
  // The converter strokes each shape's outline a pixel wide and the bitmap's ellipse lies up to
  // two pixels inside its box: edges within three pixels.
  std::string where;
  EXPECT_TRUE(MatchesWithin(Bitmap(doc), theirs, 400, 320, 3, 64, &where)) << "first mismatch at " << where;
}

}  // namespace
