// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF writer's drawing operators as the page's decoded content stream holds them: paths,
// fills and strokes, pen states with caps, joins, miters and dashes, and clips; and which pens
// the writer strokes itself.
#include <array>

#include "kba/vector/pdf/tests/pdf_test_support.h"

namespace {

const RECT kPage{0, 0, 200, 100};
constexpr char kTransform[] = "1.00 0 0 -1.00 0 100.00 cm\n";

// The content of a one-page document drawn by `draw`, without the page's transform.
template <typename Draw>
std::string Drawn(Draw draw) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "drawing.pdf";
  {
    auto writer = pdf_test::MakeWriter(path);
    writer->BeginPage(kPage, kPage);
    draw(*writer);
    writer->EndPage();
    EXPECT_EQ(writer->Finish(), EXPORT_OK);
  }
  EXPECT_EQ(pdf_test::QpdfProblems(path), "");
  std::string content = pdf_test::PageContent(path);
  // MuPDF reads the same operators out of the page.
  const auto shown = pdf_test::Tool("mutool", {"show", "-b", path.string(), "2"});
  EXPECT_EQ(shown.out, content) << shown.err;
  EXPECT_EQ(content.rfind(kTransform, 0), 0u) << content;
  return content.substr(sizeof kTransform - 1);
}

tagORVPENSTYLEDATA Pen(int32_t width, int32_t cap, int32_t join, uint32_t miter) {
  tagORVPENSTYLEDATA pen;
  pen.nWidth = width;
  pen.nCap = cap;
  pen.nJoin = join;
  pen.nMiterLimit = miter;
  pen.color.value = 0x00FF00;
  return pen;
}

const POINT kTriangle[3] = {{10, 10}, {50, 10}, {30, 40}};
const POINT kRing[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 0}};

TEST(PdfDrawing, ShapesBecomePathsWithTheirFillAndPenOperators) {
  struct Case {
    const char* name;
    void (*draw)(CExportPDF&);
    const char* content;
  };
  static tagORVPENSTYLEDATA wide = Pen(4, 2, 1, 5);
  static tagPenStylePack wide_pack{&wide};
  const Case cases[] = {
      {"a polygon is closed whatever its last point",
       [](CExportPDF& w) {
         w.SetFillColor(0);
         w.Polygon(kTriangle, 3);
       },
       "0.0000 0.0000 0.0000 rg\n10.00 10.00 m\n50.00 10.00 l\n30.00 40.00 l\nh\nf*\n"},
      {"a polyline that returns to its start stays open",
       [](CExportPDF& w) {
         w.SetPenColor(0xFF0000);
         w.Polyline(kRing, 4);
       },
       "0 w\n[ ] 0 d\n0.0000 0.0000 1.0000 RG\n0.00 0.00 m\n20.00 0.00 l\n20.00 20.00 l\n0.00 0.00 l\nS\n"},
      {"one colour set twice is written once",
       [](CExportPDF& w) {
         w.SetFillColor(0x0000FF);
         w.SetFillColor(0x0000FF);
         w.Rectangle(1, 2, 3, 4);
         w.FillPath();
       },
       "1.0000 0.0000 0.0000 rg\n1.00 2.00 m\n3.00 2.00 l\n3.00 4.00 l\n1.00 4.00 l\nh\nf*\n"
       "1.00 2.00 m\n3.00 2.00 l\n3.00 4.00 l\n1.00 4.00 l\nh\nf*\n"},
      {"a fill and a pen: B* for the closed contours, S for the open ones",
       [](CExportPDF& w) {
         w.SetPenStyle(&wide_pack);
         w.SetFillColor(0x808080);
         const POINT points[5] = {{0, 0}, {10, 0}, {10, 10}, {50, 50}, {60, 50}};
         const int counts[2] = {3, 2};
         tagFMEGAPPLINE_RT* path = CreateFMegaPPLineFromPointCounts(points, counts, 2);
         path->lines[0].flags = 1;
         path->lines[1].flags = 0;
         Delete(w.CurrentPath);
         w.CurrentPath = path;
         w.DrawPath();
       },
       "4.00 w\n0.0000 1.0000 0.0000 RG\n1 J\n10 M\n1 j\n[ ] 0 d\n0.5020 0.5020 0.5020 rg\n"
       "0.00 0.00 m\n10.00 0.00 l\n10.00 10.00 l\nh\nB*\n50.00 50.00 m\n60.00 50.00 l\nS\n"},
      {"open contours with a fill and a pen are only stroked",
       [](CExportPDF& w) {
         w.SetPenStyle(&wide_pack);
         w.SetFillColor(0x808080);
         const POINT points[2] = {{5, 5}, {25, 5}};
         w.PolyPolyline(points, std::array<int, 1>{2}.data(), 1);
       },
       "4.00 w\n0.0000 1.0000 0.0000 RG\n1 J\n10 M\n1 j\n[ ] 0 d\n5.00 5.00 m\n25.00 5.00 l\nS\n"},
      {"a clip and its end",
       [](CExportPDF& w) {
         tagFMEGAPPLINE_RT* clip = CreateFMegaPPLineFromPoints(kTriangle, 3);
         clip->lines[0].flags = 1;
         w.ClipPath(clip, 0, nullptr);
         w.ClipPath(nullptr, 0, nullptr);
         Delete(clip);
       },
       "q\n10.00 10.00 m\n50.00 10.00 l\n30.00 40.00 l\nh\nW* n\nQ\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Drawn(c.draw), c.content) << c.name;
}

TEST(PdfDrawing, PensWriteTheirCapsJoinsAndDashes) {
  struct Case {
    tagORVPENSTYLEDATA pen;
    const char* state;
  };
  tagORVPENSTYLEDATA dashed = Pen(2, 0, 2, 3);
  // positions 0-2 drawn, 3-5 gap, then single positions in turn: 12 runs in 16 positions
  dashed.dwDash0 = 0b0101010101000111;
  dashed.dwDash1 = 16u << 26;
  tagORVPENSTYLEDATA square = Pen(3, 1, 0, 2);
  // 63 positions: 0 to 56 drawn, and 57 on, which the two words cannot hold, gaps as the stroker
  // draws them
  tagORVPENSTYLEDATA longest = Pen(2, 0, 2, 3);
  longest.dwDash0 = 0x7FFFFFFF;
  longest.dwDash1 = 63u << 26 | 0x3FFFFFF;
  const Case cases[] = {
      {square, "3.00 w\n0.0000 1.0000 0.0000 RG\n2 J\n4 M\n0 j\n[ ] 0 d\n"},
      // a dash of more than 11 runs keeps its first 11, each a run of positions times the width
      {dashed, "2.00 w\n0.0000 1.0000 0.0000 RG\n0 J\n6 M\n2 j\n[6.00 6.00 2.00 2.00 2.00 2.00 2.00 2.00 2.00 2.00 "
               "2.00] 0 d\n"},
      {longest, "2.00 w\n0.0000 1.0000 0.0000 RG\n0 J\n6 M\n2 j\n[114.00 12.00] 0 d\n"},
  };
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA pen = c.pen;
    tagPenStylePack pack{&pen};
    const std::string content = Drawn([&](CExportPDF& w) {
      w.SetPenStyle(&pack);
      const POINT line[2] = {{0, 0}, {9, 9}};
      w.Polyline(line, 2);
    });
    EXPECT_EQ(content, std::string(c.state) + "0.00 0.00 m\n9.00 9.00 l\nS\n");
  }
}

TEST(PdfDrawing, OnlyPensThatPdfDrawsAsTheyAreAreSimple) {
  const auto path = kelvo::test::MakeTempDir("pdf") / "simple.pdf";
  auto writer = pdf_test::MakeWriter(path);
  tagFMEGAPPLINE_RT* open = CreateFMegaPPLineFromPoints(kTriangle, 3);
  open->lines[0].flags = 0;
  tagFMEGAPPLINE_RT* closed = DuplicateFMEGAPPLINE(open);
  closed->lines[0].flags = 1;
  tagFMEGAPPLINE_RT arrow{};
  struct Case {
    int32_t width;
    float stretch;
    int32_t cap;
    bool arrow;
    tagFMEGAPPLINE_RT* path;
    int simple;
  };
  const Case cases[] = {
      {1, 1.0f, 0, true, closed, 1},   // thin, with arrows, but nothing open to put them on
      {1, 1.0f, 0, true, open, 0},     // an arrow on an open contour
      {50, 1.0f, 3, false, open, 0},   // the pointed cap
      {50, 1.5f, 0, false, open, 0},   // a calligraphic nib
      {50, 1.5f, 3, false, closed, 0},
      {1, 1.5f, 3, false, open, 1},    // nib and cap do not matter on a thin pen
      {50, 1.0f, 2, false, open, 1},
  };
  for (const Case& c : cases) {
    tagORVPENSTYLEDATA pen = Pen(c.width, c.cap, 0, 2);
    pen.fNibStretch = c.stretch;
    tagPenStylePack pack{&pen, c.arrow ? &arrow : nullptr};
    EXPECT_EQ(writer->IsSimplePen(c.path, &pack), c.simple) << c.width << " " << c.stretch << " " << c.cap;
  }
  EXPECT_EQ(writer->BeginPage(kPage, kPage), EXPORT_OK);
  EXPECT_EQ(writer->WritePath(nullptr), EXPORT_ERR_NOSTYLE);
  writer->EndPage();
  Delete(open);
  Delete(closed);
}

}  // namespace
