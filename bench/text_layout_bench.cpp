// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's text layout: 100 KB of text laid out in a frame (characters per second)
// beside HarfBuzz shaping the same text with the same font file at the same size in this
// process, and in a 10,000-character frame a relayout after a one-character edit and after one
// typed character, each beside a full layout of the same frame (every character measured
// again). Run from the optimised build: build-release/bench/text_layout_bench.
#include <hb.h>

#include <string>
#include <vector>

#include "bench/bench_fonts.h"
#include "bench/page_engine_bench_main.h"
#include "kba/style_create.h"
#include "kba/vector/tests/style_document.h"
#include "kba/vector/text/text_engine.h"

namespace {

constexpr const char* kFace = "DejaVu Sans";
constexpr float kPoints = 10;

// Paragraphs of words of 2 to 9 letters, each about 600 characters, up to `length` characters.
std::vector<std::wstring> Paragraphs(size_t length) {
  std::vector<std::wstring> out;
  uint32_t seed = 12345;
  size_t total = 0;
  while (total < length) {
    std::wstring paragraph;
    while (paragraph.size() < 600 && total + paragraph.size() < length) {
      seed = seed * 1103515245 + 12345;
      const int letters = 2 + static_cast<int>((seed >> 16) % 8);
      for (int i = 0; i < letters; ++i) paragraph.push_back(static_cast<wchar_t>('a' + (seed >> (i + 3)) % 26));
      paragraph.push_back(L' ');
    }
    paragraph.push_back(L'\r');
    total += paragraph.size();
    out.push_back(paragraph);
  }
  return out;
}

size_t TextLength(size_t full) { return BenchWork<size_t>(full, 2000); }

struct Styles {
  kelvo::test::StyleDocument* document = new kelvo::test::StyleDocument;
  uint32_t font = 0;
  uint32_t paragraph = 0;
  Styles() {
    document->AddRef();
    styleCreateFont(&font, document->Styles(), kFace, 0, kPoints, 0, 3, kNoStyle, kNoStyle);
    styleCreateParagraph(&paragraph, document->Styles(), 0, 1.0f, font, kNoStyle);
  }
  ~Styles() { document->Release(); }
};

// A laid-out engine with the paragraphs in a frame 150 mm wide and 10 m high.
COrvTextEngine* Laid(const Styles& styles, const std::vector<std::wstring>& paragraphs) {
  auto* engine = new COrvTextEngine;
  engine->AddRef();
  engine->SetDocument(styles.document);
  tagTEXTPLACEMENT placement{};
  placement.flags = kTextFrameText | kTextBelowTop;
  placement.p1 = {150000, 0};
  placement.p3 = {0, 10000000};
  engine->SetPlacement(&placement);
  for (const std::wstring& text : paragraphs) {
    engine->BeginParagraph(styles.paragraph);
    BSTR run = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    engine->AddRun(styles.font, run, 0);
    SysFreeString(run);
  }
  engine->Layout();
  return engine;
}

void LayoutText(benchmark::State& state) {
  const Styles styles;
  const std::vector<std::wstring> paragraphs = Paragraphs(TextLength(100000));
  int64_t characters = 0;
  for (const std::wstring& p : paragraphs) characters += static_cast<int64_t>(p.size());
  for (auto _ : state) {
    COrvTextEngine* engine = Laid(styles, paragraphs);
    benchmark::DoNotOptimize(engine->Lines().size());
    engine->Release();
  }
  state.SetItemsProcessed(state.iterations() * characters);
}


// HarfBuzz shaping the same paragraphs with the same font file at the same em in document
// units, in this process as the layout runs: the font is opened once, as the layout's styles
// are, and every paragraph is shaped without ligatures, as the layout places characters.
void HarfBuzzShape(benchmark::State& state) {
  const std::vector<std::wstring> paragraphs = Paragraphs(TextLength(100000));
  hb_blob_t* blob = hb_blob_create_from_file(BenchFontFile(kFace).c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const int em = static_cast<int>(kPoints * 25400 / 72);
  hb_font_set_scale(font, em, em);
  hb_feature_t noLigatures{};
  hb_feature_from_string("-liga", -1, &noLigatures);
  std::vector<std::vector<uint32_t>> texts;
  int64_t characters = 0;
  for (const std::wstring& p : paragraphs) {
    texts.emplace_back(p.begin(), p.end() - 1);
    characters += static_cast<int64_t>(p.size());
  }
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    hb_position_t width = 0;
    for (const std::vector<uint32_t>& text : texts) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf32(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, &noLigatures, 1);
      unsigned count = 0;
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned i = 0; i < count; ++i) width += positions[i].x_advance;
    }
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * characters);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}

// The 10,000-character frame, and what each relayout changes before it runs.
void Relayout(benchmark::State& state, void (*change)(COrvTextEngine&)) {
  const Styles styles;
  COrvTextEngine* engine = Laid(styles, Paragraphs(BenchWork<size_t>(10000, 1000)));
  for (auto _ : state) {
    change(*engine);
    engine->Relayout();
    benchmark::DoNotOptimize(engine->Lines().size());
  }
  engine->Release();
}

// Every character measured again.
void FullLayout(COrvTextEngine& engine) {
  for (TextChar& c : engine.Chars()) c.flags &= ~kCharMeasured;
}

// One character in the middle changed, as an edit leaves it.
void OneCharacterEdit(COrvTextEngine& engine) {
  auto it = std::next(engine.Chars().begin(), static_cast<long>(engine.Chars().size() / 2));
  if (it->code == 'e') it->code = 'o';
  else if (it->code == 'o') it->code = 'e';
  else if (it->code > 32) it->code = 'e';
  it->flags &= ~kCharMeasured;
}

// One character typed in the middle, taken out again by the next iteration.
void TypedCharacter(COrvTextEngine& engine) {
  static bool typed = false;
  auto it = std::next(engine.Chars().begin(), static_cast<long>(engine.Chars().size() / 2));
  if (typed) {
    engine.Styles()->ReleaseUse(it->style);
    engine.Chars().erase(it);
  } else {
    TextChar c = *it;
    c.code = 'x';
    c.flags = 0;
    engine.Styles()->AddUse(c.style);
    engine.Chars().insert(it, c);
  }
  typed = !typed;
}

void RelayoutFull(benchmark::State& state) { Relayout(state, FullLayout); }
void RelayoutAfterEdit(benchmark::State& state) { Relayout(state, OneCharacterEdit); }
void RelayoutAfterTyping(benchmark::State& state) { Relayout(state, TypedCharacter); }

BENCHMARK(LayoutText)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(HarfBuzzShape)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(RelayoutFull)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(RelayoutAfterEdit)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(RelayoutAfterTyping)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) {
  return RunPageEngineBenchmarks(argc, argv);
}
