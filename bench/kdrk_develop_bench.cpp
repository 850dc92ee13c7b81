// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's develop engine on a 24-megapixel DNG of our writer beside LibRaw's own
// program dcraw_emu (16-bit linear ProPhoto TIFF, full and half size) on the same file, in
// the same run: quarter, half and full previews rendered anew, a develop again from the kept
// render and a develop to a JPEG file; last, digests of developed pixels to compare builds by.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_main.h"
#include "bench/kdrk_bench_photo.h"
#include "bench/reference_tools.h"
#include "kba/kim.h"
#include "kdrk/develop/dng_engine.h"

namespace {

// The engine the timed develops share, keeping its render between them.
kdrk::CDNGEngine& Engine() {
  static kdrk::CDNGEngine* engine = OpenedKdrkEngine().release();
  return *engine;
}

// Frees a developed preview; a develop that gave none (the photo did not open, say) ends the
// benchmark with an error instead of timing nothing.
bool Developed(HIMAGE preview, benchmark::State& state) {
  if (!preview) {
    state.SkipWithError("the develop gave no picture");
    return false;
  }
  kdrk::DeletePreviewImage(preview);
  return true;
}

// A preview rendered anew each time: the exposure changes between iterations.
void OursPreview(benchmark::State& state) {
  kdrk::CDNGEngine& engine = Engine();
  float exposure = 0;
  for (auto _ : state) {
    state.PauseTiming();
    exposure = exposure == 0 ? 0.1f : 0;
    engine.SetParamValue(4, exposure);
    state.ResumeTiming();
    if (!Developed(engine.DevelopPreview(nullptr, nullptr, static_cast<int>(state.range(0)), nullptr), state)) return;
  }
}

// A develop again from the kept full-size render: only the contrast changes.
void OursFromKeptRender(benchmark::State& state) {
  kdrk::CDNGEngine& engine = Engine();
  if (!Developed(engine.DevelopPreview(nullptr, nullptr, 1, nullptr), state)) return;
  int contrast = 0;
  for (auto _ : state) {
    state.PauseTiming();
    contrast = contrast == 0 ? 10 : 0;
    engine.SetParamValue(7, static_cast<float>(contrast));
    state.ResumeTiming();
    if (!Developed(engine.DevelopPreview(nullptr, nullptr, 1, nullptr), state)) return;
  }
}

// The whole develop to a JPEG file beside the photo, overwriting the previous one.
void OursDevelopToJpeg(benchmark::State& state) {
  kdrk::CDNGEngine& engine = Engine();
  engine.SetParamValue(16, 3);
  engine.SetParamValue(36, 0);
  for (auto _ : state) {
    if (!engine.DevelopToFile(nullptr, nullptr)) {
      state.SkipWithError("the develop to file failed");
      return;
    }
  }
}

void DcrawEmu(benchmark::State& state) {
  const std::string half = state.range(0) == 2 ? " -h" : "";
  for (auto _ : state) {
    if (!RunReference("dcraw_emu -4 -o 4 -T" + half + " " + Quoted(KdrkBenchPhoto()) + " >/dev/null 2>&1")) {
      state.SkipWithError("dcraw_emu failed");
      return;
    }
  }
}

// Not a timing: the label is a digest of the pixels of a develop, plain or through every stage
// of the chain after the render (and the tone-mapping merge at half size), so that two builds
// can be checked to develop the same bytes. Each in an engine of its own, which renders anew
// whatever ran before.
void DevelopDigest(benchmark::State& state) {
  const std::unique_ptr<kdrk::CDNGEngine> opened = OpenedKdrkEngine();
  kdrk::CDNGEngine& engine = *opened;
  const int chain = static_cast<int>(state.range(1));
  if (chain > 0) {
    const std::pair<UINT, float> settings[] = {
        {52, 1},   {54, 1},  {55, 1},  {56, 1},  {57, 1},  {58, 1},  {60, 1},  {87, 1},  {7, 15},   {8, 120},
        {9, 80},   {10, 1.5f}, {11, 1}, {12, 2},  {15, 1},  {18, 40}, {19, 30}, {47, 10}, {48, 130}, {49, 20},
        {85, -30}, {86, 50}, {17, 1}};
    for (const auto& [id, value] : settings) engine.SetParamValue(id, value);
  }
  if (chain > 1) {
    const std::pair<UINT, float> merge[] = {{62, 1}, {63, 1}, {32, 40}, {33, 40}, {30, 6}, {31, 6}};
    for (const auto& [id, value] : merge) engine.SetParamValue(id, value);
  }
  for (auto _ : state) {
    const HIMAGE image = engine.DevelopPreview(nullptr, nullptr, static_cast<int>(state.range(0)), nullptr);
    if (!image) {
      state.SkipWithError("the develop gave no picture");
      return;
    }
    uint64_t digest = 1469598103934665603ull;  // 64-bit FNV-1a over each row's pixel bytes
    const size_t row_bytes = static_cast<size_t>(KIMWidth(image)) * KIMbpp(image) / 8;
    for (int y = 0; y < KIMHeight(image); ++y) {
      const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
      for (size_t i = 0; i < row_bytes; ++i) digest = (digest ^ row[i]) * 1099511628211ull;
    }
    char label[64];
    std::snprintf(label, sizeof(label), "%dx%d %d-bit %016llx", KIMWidth(image), KIMHeight(image), KIMbpp(image),
                  static_cast<unsigned long long>(digest));
    state.SetLabel(label);
    kdrk::DeletePreviewImage(image);
  }
}

}  // namespace

BENCHMARK(OursPreview)->Arg(4)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(OursFromKeptRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(OursDevelopToJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(DcrawEmu)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));
BENCHMARK(DevelopDigest)->Args({1, 0})->Args({1, 1})->Args({2, 2})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
