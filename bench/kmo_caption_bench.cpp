// SPDX-License-Identifier: GPL-3.0-or-later
// One outlined caption on a 768 x 576 frame written as a PPM, as whole processes: the
// slideshow maker's caption tool beside ImageMagick's -annotate with a stroke. In process, the
// caption draw alone (the frame rate's share of a burned-in caption).
#include <benchmark/benchmark.h>
#include <kba/kim.h>
#include <kba/kim_fills.h>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kmo/engine/caption_drawing.h"

namespace {

constexpr const char* kCaption = "Harbour at dawn";

void OursCaptionProcess(benchmark::State& state) {
  const std::string out = (BenchFolder() / "ours.ppm").string();
  for (auto _ : state) {
    if (SpawnAndWait({KMO_CAPTION_TOOL, kCaption, out}, true) != 0) state.SkipWithError("caption tool failed");
  }
}

void MagickCaptionProcess(benchmark::State& state) {
  const std::string out = (BenchFolder() / "magick.ppm").string();
  for (auto _ : state) {
    if (SpawnAndWait({"convert", "-size", "768x576", "xc:black", "-font", "DejaVu-Sans", "-pointsize", "48", "-fill",
                      "white", "-stroke", "black", "-strokewidth", "2", "-gravity", "south", "-annotate", "+0+28",
                      kCaption, out},
                     true) != 0) {
      state.SkipWithError("convert failed");
    }
  }
}

void OursCaptionDraw(benchmark::State& state) {
  const HIMAGE frame = KIMCreateImage(768, 576, 24);
  SKmoTextParams params;
  params.cFaceName = L"DejaVu Sans";
  params.iSize = 48;
  params.dwAlign = kKmoAlignCentre | kKmoAlignBottom;
  const RECT margin{38, 28, 730, 548};
  for (auto _ : state) {
    DrawOutlinedText(frame, &margin, L"Harbour at dawn", params, TRUE, FALSE, 0, 0, 1);
  }
  KIMDeleteImage(frame);
}

BENCHMARK(OursCaptionProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MagickCaptionProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursCaptionDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
