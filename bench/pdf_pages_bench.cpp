// SPDX-License-Identifier: GPL-3.0-or-later
// Vector pages into PDF by the suite's PDF writer against cairo's PDF surface in the same run:
// a page of 5,000 filled and outlined shapes, and a page of text in three fonts. Time (best of
// three) and file size of each. Ours embeds each font whole where cairo embeds only the glyphs
// used, which the text page's sizes show. Run from the optimised build:
// build-release/bench/pdf_pages_bench.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/vector/pdf/export_pdf.h"
#include "platform/win/text.h"

namespace {

// Times two ways of drawing the same single page to a PDF file, then compares the milliseconds and
// the bytes. The shape list is built once in main and passed read-only to both shape writers, so
// its generation stays outside the timings. Each writer opens, fills and closes its own file in
// one call, which lets Compare repeat it as a self-contained round. Compare reads the file sizes
// only after the rounds, so each callback must write to the very path passed beside it.
const int kShapes = BenchWork(5000, 50);
const int kLines = BenchWork(60, 3);
const int kRounds = BenchWork(3, 1);
const char* const kFaces[3] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
constexpr int kTextSize = 10;
constexpr char kText[] = "The quick brown fox jumps over the lazy dog, 0123456789 times a day.";

struct Shape {
  POINT corners[4];
  uint32_t fill;
  uint32_t pen;
};

// The fixed seed gives the same list on each run of the same build. The draws are separate
// declarators, so they happen in the order left, top, w, h; reordering them changes the picture.
// With left 100, top 200, w 30 and h 40 the corners are (100,200), (130,213), (115,240) and
// (90,220). A corner can pass the page's side edges: x runs from -13 to 600.
std::vector<Shape> Shapes() {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, 560), y(0, 800), size(5, 40), colour(0, 0xFFFFFF);
  std::vector<Shape> shapes(kShapes);
  for (Shape& shape : shapes) {
    const int left = x(random), top = y(random), w = size(random), h = size(random);
    shape.corners[0] = {left, top};
    shape.corners[1] = {left + w, top + h / 3};
    shape.corners[2] = {left + w / 2, top + h};
    shape.corners[3] = {left - w / 3, top + h / 2};
    shape.fill = static_cast<uint32_t>(colour(random));
    shape.pen = static_cast<uint32_t>(colour(random));
  }
  return shapes;
}

// A4 in points, the unit of cairo's PDF surfaces, which are created with the same 595 x 842.
const RECT kA4{0, 0, 595, 842};

void OursShapes(const std::filesystem::path& path, const std::vector<Shape>& shapes) {
  CompressionTypes types;
  types.content = 1;
  CExportPDF* writer = CExportPDFExporter(kp::Utf8ToWide(path.string()).c_str(), 0, 0, nullptr, 0, &types, L"", L"",
                                          L"", L"", L"");
  tagORVPENSTYLEDATA pen;
  pen.nWidth = 2;
  pen.nJoin = 1;
  // The pack points at pen, so the loop only changes the colour in pen before handing the same
  // pack over again.
  tagPenStylePack pack{&pen};
  writer->BeginPage(kA4, kA4);
  writer->SetPenStyle(&pack);
  for (const Shape& shape : shapes) {
    pen.color.value = shape.pen;
    writer->SetPenStyle(&pack);
    writer->SetFillColor(static_cast<int>(shape.fill));
    writer->Polygon(shape.corners, 4);
  }
  writer->EndPage();
  writer->Finish();
  CExportPDFDeleter(writer);
}

// Red sits in the low byte, as in a COLORREF, and cairo wants fractions: 0x804020 gives red
// 32/255, green 64/255, blue 128/255.
void CairoColour(cairo_t* cr, uint32_t colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
}

void CairoShapes(const std::filesystem::path& path, const std::vector<Shape>& shapes) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (const Shape& shape : shapes) {
    cairo_move_to(cr, shape.corners[0].x, shape.corners[0].y);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, shape.corners[i].x, shape.corners[i].y);
    cairo_close_path(cr);
    CairoColour(cr, shape.fill);
    // Keeps the path so that the stroke below can outline it; the stroke then clears it for the
    // next shape.
    cairo_fill_preserve(cr);
    CairoColour(cr, shape.pen);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  // Finishing completes the file, so this cost falls inside the timed call and the size is final
  // when Compare reads it.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

void OursText(const std::filesystem::path& path) {
  CompressionTypes types;
  types.content = 1;
  types.fonts = 1;
  CExportPDF* writer = CExportPDFExporter(kp::Utf8ToWide(path.string()).c_str(), 0, 0, nullptr, 0, &types, L"", L"",
                                          L"", L"", L"");
  writer->BeginPage(kA4, kA4);
  // The end is moved back by one to leave out the terminating zero, which would otherwise count as
  // a character.
  const std::wstring text(std::begin(kText), std::end(kText) - 1);
  std::vector<POINT> positions(text.size());
  const std::vector<float> angles(text.size(), 0.0f);
  for (int line = 0; line < kLines; ++line) {
    LOGFONTA font{};
    // A negative height asks for the em size rather than the cell height, matching what
    // cairo_set_font_size takes.
    font.lfHeight = -kTextSize;
    font.lfWeight = 400;
    std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", kFaces[line % 3]);
    for (size_t i = 0; i < text.size(); ++i) positions[i] = {20 + static_cast<LONG>(i) * 6, 30 + line * 13};
    writer->DrawText(positions.data(), angles.data(), text.c_str(), static_cast<unsigned>(text.size()), &font, 0);
  }
  writer->EndPage();
  writer->Finish();
  CExportPDFDeleter(writer);
}

void CairoText(const std::filesystem::path& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_size(cr, kTextSize);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (int line = 0; line < kLines; ++line) {
    // Changing the face keeps the size set before the loop. The index cycles as in OursText, so
    // line n uses the same face in both files.
    cairo_select_font_face(cr, kFaces[line % 3], CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_move_to(cr, 20, 30 + line * 13);
    cairo_show_text(cr, kText);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

// Ratios are ours over cairo's, so below 1 means faster or smaller: 5 ms against 10 ms prints
// 0.50. A missing file makes file_size throw.
void Compare(const char* name, const std::filesystem::path& ours_file, const std::function<void()>& ours,
             const std::filesystem::path& cairo_file, const std::function<void()>& cairo) {
  const double ours_ms = BestOfMs(kRounds, ours);
  const double cairo_ms = BestOfMs(kRounds, cairo);
  const auto ours_size = std::filesystem::file_size(ours_file);
  const auto cairo_size = std::filesystem::file_size(cairo_file);
  std::printf("%-26s ours %8.2f ms %9llu bytes; cairo %8.2f ms %9llu bytes; time ours / cairo %.2f, size %.2f\n", name,
              ours_ms, static_cast<unsigned long long>(ours_size), cairo_ms,
              static_cast<unsigned long long>(cairo_size), ours_ms / cairo_ms,
              static_cast<double>(ours_size) / static_cast<double>(cairo_size));
}

}  // namespace

int main() {
  const std::filesystem::path folder = BenchFolder();
  const std::vector<Shape> shapes = Shapes();
  // The temporary label string lives until the whole call ends, so its c_str() stays valid while
  // Compare prints it.
  Compare(
      (std::to_string(kShapes) + " shapes, filled and outlined").c_str(), folder / "ours-shapes.pdf",
      [&] { OursShapes(folder / "ours-shapes.pdf", shapes); }, folder / "cairo-shapes.pdf",
      [&] { CairoShapes(folder / "cairo-shapes.pdf", shapes); });
  Compare(
      (std::to_string(kLines) + " lines of text, 3 fonts").c_str(), folder / "ours-text.pdf",
      [&] { OursText(folder / "ours-text.pdf"); }, folder / "cairo-text.pdf",
      [&] { CairoText(folder / "cairo-text.pdf"); });
  return 0;
}
