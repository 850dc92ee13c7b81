// SPDX-License-Identifier: GPL-3.0-or-later
// Device-context drawing beside cairo.
// Texts, as a thumbnail view draws its captions: 10,000 file names and dates in a 13-pixel
// sans-serif face onto a full-HD 32-bit surface, through the device context and through
// cairo with the same font file, anti-aliasing and full hinting; both also on eight threads
// that each draw an eighth into a surface of their own; and centred in their cells with
// DrawTextW (shortened with an ellipsis when too wide), beside cairo measuring each text to
// centre it.
// Block transfers, as a window presents its backing surface: a full-HD 32-bit surface
// copied into another with BitBlt, beside cairo painting one image surface onto another
// with the SOURCE operator.
// Run from the optimised build: build-release/bench/gdi_bench.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_surface.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"

namespace {

constexpr int kTexts = 10000;
constexpr int kPixelsPerEm = 13;
constexpr int kThreads = 8;
constexpr int kColumnWidth = 160;
constexpr int kRowHeight = 18;

// File names and dates in turn, all of them different.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    char text[64];
    for (int i = 0; i < kTexts; ++i) {
      if (i % 2 == 0) {
        std::snprintf(text, sizeof text, "IMG_%04d.JPG", i);
      } else {
        std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
      }
      made.emplace_back(text);
    }
    return made;
  }();
  return texts;
}

// Where text i goes: columns across the surface, rows down it, again from the top.
POINT Place(int i) {
  constexpr int kColumns = kScreenWidth / kColumnWidth;
  constexpr int kRows = kScreenHeight / kRowHeight;
  return {(i % kColumns) * kColumnWidth, (i / kColumns) % kRows * kRowHeight};
}

// How a caption is drawn through the device context: at its cell's top left (ExtTextOutW), or
// centred in its cell and shortened with an ellipsis when too wide (DrawTextW).
enum class DcCall { kExtTextOut, kDrawText };

// Draws texts first to last (exclusive) into a surface of its own through the device context.
template <DcCall kCall>
void DrawWithDC(int first, int last) {
  BackingSurface surface;
  LOGFONTW logical{};
  logical.lfHeight = -kPixelsPerEm;
  logical.lfQuality = ANTIALIASED_QUALITY;
  wcscpy(logical.lfFaceName, L"DejaVu Sans");
  const HFONT font = CreateFontIndirectW(&logical);
  const HGDIOBJ previous = SelectObject(surface.dc(), font);
  SetBkMode(surface.dc(), TRANSPARENT);
  std::wstring wide;
  for (int i = first; i < last; ++i) {
    const std::string& text = Texts()[i];
    wide.assign(text.begin(), text.end());
    const POINT at = Place(i);
    if constexpr (kCall == DcCall::kExtTextOut) {
      ExtTextOutW(surface.dc(), at.x, at.y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
    } else {
      RECT cell{at.x, at.y, at.x + kColumnWidth, at.y + kRowHeight};
      DrawTextW(surface.dc(), wide.c_str(), static_cast<int>(wide.size()), &cell,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
  }
  SelectObject(surface.dc(), previous);
  DeleteObject(font);
}

std::string FontFile(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  std::string path;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return path;
}

// The same font for cairo: the face's file through FreeType, gray anti-aliasing, full hinting.
class CairoFont {
 public:
  CairoFont() {
    FT_Init_FreeType(&library_);
    FT_New_Face(library_, FontFile("DejaVu Sans").c_str(), 0, &face_);
    font_face_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
    options_ = cairo_font_options_create();
    cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_ON);
  }
  ~CairoFont() {
    cairo_font_options_destroy(options_);
    cairo_font_face_destroy(font_face_);
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  CairoFont(const CairoFont&) = delete;
  CairoFont& operator=(const CairoFont&) = delete;

  void Select(cairo_t* cr) const {
    cairo_set_font_face(cr, font_face_);
    cairo_set_font_size(cr, kPixelsPerEm);
    cairo_set_font_options(cr, options_);
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  cairo_font_face_t* font_face_ = nullptr;
  cairo_font_options_t* options_ = nullptr;
};

const CairoFont& SharedCairoFont() {
  static const CairoFont font;
  return font;
}

// The cairo side of DcCall: at the cell's top left, or centred in the cell by the text's
// measured advance (the measure that also tells whether an ellipsis is needed).
template <DcCall kCall>
void DrawWithCairo(int first, int last) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  cairo_t* cr = cairo_create(surface);
  SharedCairoFont().Select(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_font_extents_t extents{};
  cairo_font_extents(cr, &extents);
  for (int i = first; i < last; ++i) {
    const POINT at = Place(i);
    const char* text = Texts()[i].c_str();
    if constexpr (kCall == DcCall::kExtTextOut) {
      cairo_move_to(cr, at.x, at.y + extents.ascent);
    } else {
      cairo_text_extents_t measured{};
      cairo_text_extents(cr, text, &measured);
      cairo_move_to(cr, at.x + std::floor((kColumnWidth - measured.x_advance) / 2),
                    at.y + std::floor((kRowHeight - extents.height) / 2) + extents.ascent);
    }
    cairo_show_text(cr, text);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void OnThreads(void (*draw)(int, int)) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(draw, t * kTexts / kThreads, (t + 1) * kTexts / kThreads);
  for (std::thread& thread : threads) thread.join();
}

void TextsThroughDC(benchmark::State& state) {
  for (auto _ : state) DrawWithDC<DcCall::kExtTextOut>(0, kTexts);
}

void TextsThroughCairo(benchmark::State& state) {
  for (auto _ : state) DrawWithCairo<DcCall::kExtTextOut>(0, kTexts);
}

void TextsThroughDCOnThreads(benchmark::State& state) {
  for (auto _ : state) OnThreads(DrawWithDC<DcCall::kExtTextOut>);
}

void TextsThroughCairoOnThreads(benchmark::State& state) {
  for (auto _ : state) OnThreads(DrawWithCairo<DcCall::kExtTextOut>);
}

void CentredTextsThroughDrawText(benchmark::State& state) {
  for (auto _ : state) DrawWithDC<DcCall::kDrawText>(0, kTexts);
}

void CentredTextsThroughCairo(benchmark::State& state) {
  for (auto _ : state) DrawWithCairo<DcCall::kDrawText>(0, kTexts);
}

void SurfaceCopiedByBitBlt(benchmark::State& state) {
  BackingSurface source;
  BackingSurface dest;
  PatBlt(source.dc(), 0, 0, kScreenWidth, kScreenHeight, WHITENESS);
  for (auto _ : state) BitBlt(dest.dc(), 0, 0, kScreenWidth, kScreenHeight, source.dc(), 0, 0, SRCCOPY);
}

void SurfaceCopiedByCairo(benchmark::State& state) {
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  cairo_surface_t* dest = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kScreenWidth, kScreenHeight);
  // The source painted white as the DC's is, so that both read written memory (an untouched
  // surface reads the kernel's shared zero page, which stays in the cache).
  cairo_t* fill = cairo_create(source);
  cairo_set_source_rgb(fill, 1, 1, 1);
  cairo_paint(fill);
  cairo_destroy(fill);
  cairo_t* cr = cairo_create(dest);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  for (auto _ : state) cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(dest);
  cairo_surface_destroy(source);
}

BENCHMARK(TextsThroughDC)->Unit(benchmark::kMillisecond);
BENCHMARK(TextsThroughCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(TextsThroughDCOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TextsThroughCairoOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CentredTextsThroughDrawText)->Unit(benchmark::kMillisecond);
BENCHMARK(CentredTextsThroughCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(SurfaceCopiedByBitBlt)->Unit(benchmark::kMicrosecond);
BENCHMARK(SurfaceCopiedByCairo)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
