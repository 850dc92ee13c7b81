// SPDX-License-Identifier: GPL-3.0-or-later
// Pens that PDF's own line model cannot draw (pointed caps, calligraphic nibs, arrow heads, with
// and without dashes) are stroked by the pen stroker into the writer: the file passes qpdf, and
// pdftoppm's aliased render of it matches the stroker's own painting of the same stroke on a
// device, but for pixels on the pieces' edges.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "kba/vector/geometry/arrow_shapes.h"
#include "kba/vector/pdf/tests/pdf_test_support.h"
#include "kba/vector/pen/para_line.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/stroke_outline.h"

namespace {

// Draws the same stroke twice, through the PDF writer and with ParaLine on a canvas, and compares
// which pixels are covered. Both results become a Coverage of the page's size, one from the canvas
// and one from pdftoppm's grey picture at one pixel per unit. FarFrom then finds pixels without a
// counterpart close by, and Count guards against empty or generally thicker strokes.
constexpr int kWidth = 200, kHeight = 100;
const RECT kPage{0, 0, kWidth, kHeight};

// Which pixels are drawn, row by row.
using Coverage = std::vector<std::vector<bool>>;

Coverage CoverageOf(const DibCanvas& canvas) {
  Coverage drawn(kHeight, std::vector<bool>(kWidth));
  // Any value but 0 counts as drawn, so the pen used on the canvas must not be black.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) drawn[y][x] = canvas.At(x, y) != 0;
  return drawn;
}

// pdftoppm's grey image: the dark pixels.
Coverage CoverageOf(const std::string& pgm) {
  std::istringstream header(pgm);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  header >> magic >> width >> height >> maximum;
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  Coverage drawn(kHeight, std::vector<bool>(kWidth));
  // A picture of another format or size, or one cut short, counts as nothing drawn, which the test
  // then reports as a difference in pixel count.
  if (magic != "P5" || width != kWidth || height != kHeight || pgm.size() < start + kWidth * kHeight) return drawn;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) drawn[y][x] = static_cast<uint8_t>(pgm[start + y * kWidth + x]) < 128;
  return drawn;
}

// The pixels drawn in `a` with nothing drawn in `b` within one pixel of them.
int FarFrom(const Coverage& a, const Coverage& b) {
  int far = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!a[y][x]) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int yy = y + dy, xx = x + dx;
          // Places outside the page count as not drawn. A pixel at (10, 10) is matched by one at
          // (11, 9) but not by one at (12, 10).
          near = yy >= 0 && yy < kHeight && xx >= 0 && xx < kWidth && b[yy][xx];
        }
      far += !near;
    }
  return far;
}

int Count(const Coverage& drawn) {
  int n = 0;
  for (const std::vector<bool>& row : drawn) n += static_cast<int>(std::count(row.begin(), row.end(), true));
  return n;
}

TEST(PdfStroker, PensBeyondPdfsLinesRenderAsTheStrokerPaintsThem) {
  int start_index = 1, end_index = 12, inset = 0;
  // The test owns both arrow shapes. The inset returned for the start arrow goes into the pen as
  // that arrow's size.
  tagFMEGAPPLINE_RT* start = CreateDefaultArrows(&start_index, &inset);
  tagFMEGAPPLINE_RT* end = CreateDefaultArrows(&end_index, nullptr);
  struct Case {
    const char* name;
    int32_t cap, join;
    float nib_angle, nib_stretch;
    uint32_t dash0, dash1;
    bool arrows, closed;
  };
  // The top six bits of the second dash word hold the pattern's length and the first word its
  // bits: 0b0111 with length 6 is three drawn, three apart. All ones in both words stands for an
  // undashed line.
  const Case cases[] = {
      {"pointed caps", 3, 0, 0, 1, 0xFFFFFFFF, 0xFFFFFFFF, false, false},
      {"pointed caps, dashed", 3, 1, 0, 1, 0b0111, 6u << 26, false, false},
      {"arrow heads", 0, 0, 0, 1, 0xFFFFFFFF, 0xFFFFFFFF, true, false},
      {"a calligraphic nib round a closed outline", 0, 2, 0.6f, 0.3f, 0xFFFFFFFF, 0xFFFFFFFF, false, true},
  };
  const std::vector<tagFPOINT> zigzag = {{20, 20}, {70, 80}, {120, 25}, {180, 70}};
  const auto dir = kelvo::test::MakeTempDir("pdf-stroker");
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA data;
    data.nWidth = 7, data.nCap = c.cap, data.nJoin = c.join, data.nMiterLimit = 3;
    data.fNibAngle = c.nib_angle, data.fNibStretch = c.nib_stretch;
    data.dwDash0 = c.dash0, data.dwDash1 = c.dash1;
    data.color.value = 0;
    // The pen points at data, so the colour changed further down reaches it without building the
    // pen again.
    tagPenStylePack pen{&data};
    if (c.arrows) pen = {&data, start, static_cast<float>(inset), end, 0, 1};

    const auto pdf = dir / "stroke.pdf";
    {
      auto writer = pdf_test::MakeWriter(pdf);
      writer->BeginPage(kPage, kPage);
      writer->SetPenStyle(&pen);
      if (c.closed)
        writer->Polygon(zigzag.data(), static_cast<int>(zigzag.size()));
      else
        writer->Polyline(zigzag.data(), static_cast<int>(zigzag.size()));
      writer->EndPage();
      ASSERT_EQ(writer->Finish(), EXPORT_OK) << c.name;
    }
    EXPECT_EQ(pdf_test::QpdfProblems(pdf), "") << c.name;
    // At 72 dpi a page unit is one pixel, giving the 200 x 100 picture that CoverageOf insists on;
    // -gray makes it a .pgm.
    pdf_test::Tool("pdftoppm", {"-r", "72", "-aa", "no", "-aaVector", "no", "-gray", "-singlefile", pdf.string(),
                                (dir / "render").string()});

    // White for the canvas, where black would read as not drawn; the PDF was written in black on a
    // white page.
    data.color.value = 0xFFFFFF;
    DibCanvas canvas(kWidth, kHeight);
    StrokeOutline outline({zigzag}, {c.closed});
    ParaLine(canvas.dc(), &pen, nullptr, outline.flat, outline.path, nullptr, nullptr);
    const Coverage ours = CoverageOf(canvas);
    const Coverage theirs = CoverageOf(kelvo::test::ReadFileBytes(dir / "render.pgm"));
    // Two empty pictures would agree in everything below, so the stroke has to be there first.
    ASSERT_GT(Count(ours), 500) << c.name;
    // FarFrom forgives one pixel on either side, so a stroke 9 wide instead of 7 would pass it;
    // that is about 29 percent more pixels and fails here.
    EXPECT_NEAR(Count(theirs), Count(ours), Count(ours) * 0.15) << c.name;
    // The first direction finds pieces missing from the PDF, the second finds pieces it has too
    // many.
    EXPECT_EQ(FarFrom(ours, theirs), 0) << c.name;
    EXPECT_EQ(FarFrom(theirs, ours), 0) << c.name;
  }
  // Deleted after the loop, since the pens of the arrow case point at them.
  Delete(start);
  Delete(end);
}

}  // namespace
