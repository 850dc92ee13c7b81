// SPDX-License-Identifier: GPL-3.0-or-later
// Looking styles up by id among 100,000 styles of one style manager, beside a
// std::unordered_map of the same ids to the same styles, in the same run. Both take the style
// with a reference and give it back, as every caller of the manager does. Run from the
// optimised build: build-release/bench/style_lookup_bench.
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/bench_main.h"
#include "kba/runtime/builtin_objects.h"
#include "kba/style_create.h"
#include "kba/styles.h"

namespace {

constexpr uint32_t kStyles = 100000;
constexpr size_t kLookups = 4096;

struct Styles {
  IOrvStyleManager* manager = nullptr;
  std::vector<uint32_t> ids;
  std::unordered_map<uint32_t, IOrvStyle*> map;
  std::vector<uint32_t> order;  // the ids looked up, in a random order
};

Styles& TheStyles() {
  static Styles styles;
  return styles;
}

void Prepare() {
  Styles& styles = TheStyles();
  IUnknown* made = KbaCreateBuiltInObject(CLSID_OrvStyleManager);
  void* manager = nullptr;
  made->QueryInterface(IID_IOrvStyleManager, &manager);
  made->Release();
  styles.manager = static_cast<IOrvStyleManager*>(manager);
  for (uint32_t i = 0; i < kStyles; ++i) {
    uint32_t id = kNoStyle;
    styleCreateSimpleSolidPen(&id, styles.manager, i % 100, i, 0);
    styles.ids.push_back(id);
    void* style = nullptr;
    styles.manager->GetStyle(id, &style, IID_IOrvStyle);
    styles.map.emplace(id, static_cast<IOrvStyle*>(style));
  }
  std::mt19937 random(11);
  for (size_t i = 0; i < kLookups; ++i) styles.order.push_back(styles.ids[random() % styles.ids.size()]);
}

void Finish() {
  Styles& styles = TheStyles();
  for (auto& [id, style] : styles.map) style->Release();
  styles.map.clear();
  styles.manager->Release();
}

void ManagerLookup(benchmark::State& state) {
  const Styles& styles = TheStyles();
  for (auto _ : state) {
    for (uint32_t id : styles.order) {
      void* style = nullptr;
      styles.manager->GetStyle(id, &style, IID_IOrvStyle);
      static_cast<IOrvStyle*>(style)->Release();
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void UnorderedMapLookup(benchmark::State& state) {
  const Styles& styles = TheStyles();
  for (auto _ : state) {
    for (uint32_t id : styles.order) {
      IOrvStyle* style = styles.map.find(id)->second;
      style->AddRef();
      style->Release();
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}

BENCHMARK(ManagerLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(UnorderedMapLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, Prepare, Finish); }
