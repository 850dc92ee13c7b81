// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and saving a "keywords.xml" of 20,000 keywords (200 categories in two levels, each
// holding 99 keywords, every third with a description), beside xmllint checking the same
// file for well-formedness (one process per iteration, timed whole). A save writes the whole
// file to a temporary file, forces it to the disk and renames it over the old one.
// Run from the optimised build: build-rel/bench/keywords_file_bench.
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kba/keywords_file.h"

namespace {

using KeywordSet = CKdaKeywordSet<int>;

constexpr int kTopCategories = 20;
constexpr int kSubcategories = 10;
constexpr int kKeywordsEach = 99;

std::wstring Folder() { return BenchFolder().wstring(); }

void FillSet(KeywordSet& set) {
  for (int top = 0; top < kTopCategories; ++top) {
    KeywordSet::Entry* parent = nullptr;
    set.AddKeyword(nullptr, (L"Region " + std::to_wstring(top)).c_str(), nullptr, nullptr, true, &parent, nullptr);
    for (int sub = 0; sub < kSubcategories; ++sub) {
      const std::wstring category = L"Place " + std::to_wstring(top) + L"." + std::to_wstring(sub);
      KeywordSet::Entry* place = set.AddKeyword(category.c_str(), L"a place & its sights", nullptr, true);
      set.PlaceKeyword(place, parent->value->place, nullptr);
      for (int i = 0; i < kKeywordsEach; ++i) {
        const std::wstring name = L"Sight \u0161 " + category + L" #" + std::to_wstring(i);
        KeywordSet::Entry* keyword = set.AddKeyword(name.c_str(), i % 3 ? nullptr : L"seen \"twice\"", nullptr, false);
        set.PlaceKeyword(keyword, place->value->place, nullptr);
      }
    }
  }
  set.Sort();
}

KeywordSet& Sample() {
  static KeywordSet set;
  return set;
}

void Prepare() {
  FillSet(Sample());
  KdaSaveKeywordHierarchy(Sample(), Folder().c_str());
}

void KeywordsFileLoad(benchmark::State& state) {
  for (auto _ : state) {
    KeywordSet set;
    if (!KdaLoadKeywordHierarchy(set, Folder().c_str())) state.SkipWithError("load failed");
  }
}
BENCHMARK(KeywordsFileLoad)->Unit(benchmark::kMillisecond);

void KeywordsFileSave(benchmark::State& state) {
  for (auto _ : state) {
    if (!KdaSaveKeywordHierarchy(Sample(), Folder().c_str())) state.SkipWithError("save failed");
  }
}
BENCHMARK(KeywordsFileSave)->Unit(benchmark::kMillisecond);

// The reference: xmllint parses the same file and reports nothing.
void XmllintNoout(benchmark::State& state) {
  const std::string file = (BenchFolder() / "keywords.xml").string();
  for (auto _ : state) {
    if (SpawnAndWait({"xmllint", "--noout", file}, true) != 0) state.SkipWithError("xmllint failed");
  }
}
BENCHMARK(XmllintNoout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare); }
