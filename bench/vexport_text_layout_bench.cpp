// SPDX-License-Identifier: GPL-3.0-or-later
// The vector pack's paragraph text: a full layout of 10,000 characters of words in a frame
// 400 points wide in 12-point Arial (Liberation Sans here), and the relayout after one typed
// character in that frame, beside pango-view laying out the same text in the same face, size
// and width. pango-view's side is the time of its run with many layouts less that of its run
// with one, per layout, so its start and its reading of the file are not counted. Run from the
// optimised build: build-release/bench/vexport_text_layout_bench.
#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/pango_view_runs.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"

namespace {

using namespace vexport;

const size_t kCharacters = BenchWork<size_t>(10000, 500);
constexpr int32_t kFrameWidth = 400 * 25400 / 72;  // 400 points in document units

// Words of 2 to 9 letters and a blank, kCharacters in all.
const std::string& Text() {
  static const std::string text = [] {
    std::string out;
    uint32_t seed = 12345;
    while (out.size() < kCharacters) {
      seed = seed * 1103515245 + 12345;
      const int letters = 2 + static_cast<int>((seed >> 16) % 8);
      for (int i = 0; i < letters; ++i) out.push_back(static_cast<char>('a' + (seed >> (i + 3)) % 26));
      out.push_back(' ');
    }
    out.resize(kCharacters);
    return out;
  }();
  return text;
}

struct Frame {
  CKWDoc* document = new CKWDoc;
  CTextStyleManager* store = new CTextStyleManager();
  CParText* text = new CParText();
  Frame() {
    store->AddRef();
    store->Init();
    document->SetTextStyleManager(store);
    auto* style = new CTextStyle();
    style->LogFont().lfWeight = 400;
    uint32_t index = 0;
    store->AddStyle(style, &index);
    store->GetStyle(index)->MeasureOnScreen();
    document->SetTextStyles(index, {});
    text->SetParent(document);
    const POINT corners[4] = {{0, 0}, {kFrameWidth, 0}, {kFrameWidth, 10000000}, {0, 10000000}};
    text->SetCorners(corners, nullptr);
    text->InsertText(nullptr, Text().c_str(), nullptr, 0);
    text->layout_valid = 0;
    text->Relayout();
  }
  ~Frame() {
    text->Release();
    store->Release();
    document->Release();
  }
};

void OursFullLayout(benchmark::State& state) {
  Frame frame;
  for (auto _ : state) {
    frame.text->layout_valid = 0;
    frame.text->Relayout();
  }
  state.counters["lines"] = frame.text->LineCount();
}

// One keystroke in the middle of the frame, then the next one deletes it again.
void OursKeystroke(benchmark::State& state) {
  Frame frame;
  const int32_t middle = static_cast<int32_t>(kCharacters / 2);
  bool typed = false;
  for (auto _ : state) {
    if (!typed) {
      frame.text->EditInsert(middle, "x");
    } else {
      frame.text->selection_start = middle;
      frame.text->selection_end = middle + 1;
      frame.text->DeleteSelection();
    }
    typed = !typed;
  }
}

void PangoLayout(benchmark::State& state) {
  const std::string file = (BenchFolder() / "text.txt").string();
  std::ofstream(file) << Text();
  TimePangoViewLayouts(state, "--font='Liberation Sans 12' --width=400 --wrap=word --dpi=96 " + file);
}

}  // namespace

BENCHMARK(OursFullLayout)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(OursKeystroke)->Unit(benchmark::kMicrosecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(PangoLayout)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(5));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
