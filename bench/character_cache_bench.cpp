// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 glyph outlines (250 characters of 40 font sizes of one face) through the page
// engine's character cache, cold (emptied before each pass, so every glyph is built) and warm
// (every glyph kept), beside FreeType loading and decomposing the same glyphs of the same file
// (FT_Load_Glyph and FT_Outline_Decompose) in the same run. Run from the optimised build:
// build-release/bench/character_cache_bench.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_fonts.h"
#include "bench/page_engine_bench_main.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/styles/character_cache.h"
#include "kba/vector/styles/truetype_font_style.h"

namespace {

constexpr const char* kFace = "Liberation Sans";

int Sizes() { return BenchWork(40, 1); }

// 250 characters the face has: printable ASCII, then Latin-1 and Latin Extended-A.
std::vector<wchar_t> Characters() {
  std::vector<wchar_t> characters;
  for (wchar_t c = 0x21; c < 0x7F; ++c) characters.push_back(c);
  for (wchar_t c = 0xA1; characters.size() < 250; ++c) {
    if (c != 0xAD) characters.push_back(c);
  }
  return characters;
}

struct Fonts {
  std::vector<IOrvFontStyle*> styles;
  Fonts() {
    for (int i = 0; i < Sizes(); ++i) {
      KvdFontDescription description{};
      description.size = static_cast<float>(10 + i);
      KvdSetDescriptionFace(description, kFace);
      styles.push_back(KvdCreateTTFontStyle(description));
    }
  }
  ~Fonts() {
    for (IOrvFontStyle* style : styles) style->Release();
  }
};

struct Cache {
  IOrvCharCache* cache = static_cast<IOrvCharCache*>(KvdConstructCharCache(0));
  Cache() { cache->AddRef(); }
  ~Cache() { cache->Release(); }
};

// Every glyph once, each outline given back at once.
void Pass(IOrvCharCache* cache, const Fonts& fonts, const std::vector<wchar_t>& characters) {
  for (IOrvFontStyle* style : fonts.styles) {
    for (const wchar_t c : characters) {
      tagMEGAPPLINE_RT* outline = nullptr;
      uint32_t handle = 0;
      cache->GetCharOutline(c, style, &outline, &handle);
      benchmark::DoNotOptimize(outline);
      cache->ReleaseChar(style, handle, outline);
    }
  }
}

void CacheCold(benchmark::State& state) {
  const Fonts fonts;
  const Cache cache;
  const std::vector<wchar_t> characters = Characters();
  for (auto _ : state) {
    cache.cache->FlushAll();
    Pass(cache.cache, fonts, characters);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fonts.styles.size() * characters.size()));
}

void CacheWarm(benchmark::State& state) {
  const Fonts fonts;
  const Cache cache;
  const std::vector<wchar_t> characters = Characters();
  Pass(cache.cache, fonts, characters);
  for (auto _ : state) Pass(cache.cache, fonts, characters);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fonts.styles.size() * characters.size()));
}


// The same glyphs at the same em as the font style measures them (432 pixels), decomposed into
// callbacks that only count.
void FreeTypeLoadAndDecompose(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  FT_New_Face(library, BenchFontFile(kFace).c_str(), 0, &face);
  FT_Set_Char_Size(face, 432 * 64, 0, 72, 72);
  const std::vector<wchar_t> characters = Characters();
  std::vector<FT_UInt> glyphs;
  for (const wchar_t c : characters) glyphs.push_back(FT_Get_Char_Index(face, c));
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector*, void* user) { return ++*static_cast<int*>(user), 0; };
  funcs.line_to = [](const FT_Vector*, void* user) { return ++*static_cast<int*>(user), 0; };
  funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* user) { return ++*static_cast<int*>(user), 0; };
  funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
    return ++*static_cast<int*>(user), 0;
  };
  const int sizes = Sizes();
  for (auto _ : state) {
    int segments = 0;
    for (int s = 0; s < sizes; ++s) {
      for (const FT_UInt glyph : glyphs) {
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
      }
    }
    benchmark::DoNotOptimize(segments);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sizes * glyphs.size()));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

BENCHMARK(CacheCold)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(CacheWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(FreeTypeLoadAndDecompose)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) {
  return RunPageEngineBenchmarks(argc, argv);
}
