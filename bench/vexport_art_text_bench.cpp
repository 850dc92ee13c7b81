// SPDX-License-Identifier: GPL-3.0-or-later
// The vector pack's artistic text: 1,000 letters of a sentence in 24-point Arial (Liberation Sans
// here) laid along a serpentine poly-line of level runs joined by upright turns, each letter's
// glyph outline fetched, turned to the path and filled onto a 24-bit bitmap at 96 pixels an inch
// without anti-aliasing, as every draw does; beside pango-view drawing the same letters in one
// line in the same face, size and resolution, without anti-aliasing, into an image it writes
// once at the end. pango-view's side is the time of its run with many drawings less that of its
// run with one, per drawing, so its start, its reading of the file and its writing of the image
// are not counted. Run from the optimised build:
// build-release/bench/vexport_art_text_bench.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/pango_view_runs.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "vexport/model/document.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/objects/art_text.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;

const size_t kLetters = BenchWork<size_t>(1000, 50);
// 96 pixels an inch in document units of 1/25400 inch.
constexpr double kUnitsPerPixel = 25400.0 / 96;
constexpr int kWidth = 2000, kRunPixels = 1800, kRowPixels = 50;

// A sentence of every letter, repeated to kLetters letters.
const std::string& Text() {
  static const std::string text = [] {
    const std::string sentence = "The quick brown fox jumps over the lazy dog. ";
    std::string out;
    while (out.size() < kLetters) out += sentence;
    out.resize(kLetters);
    return out;
  }();
  return text;
}

LONG Units(double pixels) { return static_cast<LONG>(pixels * kUnitsPerPixel); }

// Runs of kRunPixels across, left to right then back, each kRowPixels below the last, enough
// of them for `length` document units.
std::vector<POINT> Serpentine(int64_t length) {
  std::vector<POINT> path{{Units(100), Units(40)}};
  int row = 0;
  for (int64_t covered = 0; covered < length; covered += Units(kRunPixels + kRowPixels), ++row) {
    const LONG y = Units(40 + row * kRowPixels);
    path.push_back({Units(row % 2 == 0 ? 100 + kRunPixels : 100), y});
    path.push_back({path.back().x, Units(40 + (row + 1) * kRowPixels)});
  }
  return path;
}

struct Scene {
  CKWDoc* document = new CKWDoc;
  CTextStyleManager* store = new CTextStyleManager();
  CArtText* text = new CArtText;
  int height = 0;
  Scene() {
    store->AddRef();
    store->Init();
    document->SetTextStyleManager(store);
    text->SetParent(document);
    CTextStyle style;
    style.SetSize(24);
    text->ApplyTextStyle(style, nullptr);
    text->SetText(Text().c_str(), nullptr, nullptr, nullptr);
    int64_t length = 0;
    for (const char c : Text()) length += text->LetterWidth(static_cast<uint8_t>(c));
    const std::vector<POINT> path = Serpentine(length);
    for (size_t i = 0; i < path.size(); ++i)
      text->AppendNode(path[i], i == 0 ? kNodeEnd : kNodeLine, i + 1 == path.size() ? kNodeEnd : kNodeLine);
    height = static_cast<int>(path.back().y / kUnitsPerPixel) + kRowPixels;
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor black(RGB(0, 0, 0));
    fill.SetColor(&black);
    text->SetTextFillStyle(&fill, nullptr);
  }
  ~Scene() {
    text->Release();
    store->Release();
    document->Release();
  }
};

// A white 24-bit bitmap under a mapper of 96 pixels an inch.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  RECT all{};
  explicit Canvas(int height) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, 0xFF, static_cast<size_t>(((kWidth * 24 + 31) / 32) * 4) * static_cast<size_t>(height));
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, Units(kWidth), Units(height)};
    const RECT client{0, 0, kWidth, height};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(96, 1, 0);
    all = RECT{0, 0, Units(kWidth), Units(height)};
    mapper->SetView(&all);
  }
  ~Canvas() {
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void OursLettersOnPath(benchmark::State& state) {
  Scene scene;
  Canvas canvas(scene.height);
  const view::ShapeContext context;
  for (auto _ : state) scene.text->DrawContent(canvas.dc, canvas.mapper, &canvas.all, &context, 0);
  state.counters["letters"] = static_cast<double>(kLetters);
  state.counters["pixels_per_inch"] = canvas.mapper->absDBtoVWx(25400);
}

void PangoLettersInLine(benchmark::State& state) {
  const std::string file = (BenchFolder() / "letters.txt").string();
  const std::string image = (BenchFolder() / "letters.png").string();
  std::ofstream(file) << Text();
  TimePangoViewLayouts(state, "--font='Liberation Sans 24' --dpi=96 --antialias=none -o " + image + " " + file);
}

}  // namespace

BENCHMARK(OursLettersOnPath)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(PangoLettersInLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
