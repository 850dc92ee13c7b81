// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures page's transition preview on a real X server: the last half second of one photo,
// a cross-fade of 1 s into the next and that photo's own second, played through the preview
// graph into a 768 x 576 window of the desktop host at the PAL rate, beside ffmpeg's xfade
// rendering the same two photos (given at 768 x 576) at 25 frames per second as fast as it can
// ("fps"). The preview is paced by the clock: it holds 25 frames per second when its run takes
// no longer than the range it plays; "late_ms" is how much longer it took. Needs an X display
// (xvfb-run); run from the optimised build: build-release/bench/kmo_transition_preview_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kba/media_context.h"
#include "kmo/app/transition_preview_wnd.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 768, kHeight = 576;
constexpr double kFrameRate = 25;

// Two 3000 x 2000 photos, and copies of them at the frame's size for ffmpeg, which reads its
// looped pictures again for every frame while the preview prepares its pictures once.
struct Photos {
  std::string first, second, firstFrame, secondFrame;
};

const Photos& TwoPhotos() {
  static const Photos photos = [] {
    const fs::path& folder = BenchFolder();
    Photos made{(folder / "first.jpg").string(), (folder / "second.jpg").string(), (folder / "first-frame.png").string(),
                (folder / "second-frame.png").string()};
    SpawnAndWait({"convert", "-size", "3000x2000", "gradient:orange-navy", made.first}, true);
    SpawnAndWait({"convert", "-size", "3000x2000", "-seed", "7", "plasma:fractal", made.second}, true);
    SpawnAndWait({"convert", made.first, "-resize", "768x576!", made.firstFrame}, true);
    SpawnAndWait({"convert", made.second, "-resize", "768x576!", made.secondFrame}, true);
    return made;
  }();
  return photos;
}

SKmoImageFile Entry(const std::string& path, double length, int transition) {
  SKmoImageFile entry;
  entry.cImageFileName = entry.cInfoFileName = kp::Utf8ToWide(path);
  entry.dLength = entry.dImageUserLength = length;
  entry.eTransition = transition;
  entry.dTransitionDuration = 1.0;
  return entry;
}

void Pump() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

void OursPreview(benchmark::State& state) {
  CWnd parent;
  if (!parent.CreateEx(0, nullptr, L"Preview", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr)) {
    return state.SkipWithError("no window");
  }
  auto preview = std::make_unique<CKmoSlideshowTransitionPreviewWnd>();
  preview->CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, parent.m_hWnd, nullptr);
  SKmoProject project;
  project.cCacheFolder = kp::Utf8ToWide((BenchFolder() / "KmoImagesCache.dat").string());
  const SKmoImageFile previous = Entry(TwoPhotos().first, 1.0, 0), image = Entry(TwoPhotos().second, 1.0, 5);
  double late = 0, played = 0;
  for (auto _ : state) {
    state.PauseTiming();
    preview->Prepare(project, &previous, &image, nullptr, TRUE, TRUE);
    Pump();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    preview->Play();
    // The still goes once the graph runs and comes back when it has finished.
    for (bool ran = false; !(ran && preview->ShowsStill()); ran = ran || !preview->ShowsStill()) {
      ::WaitMessage();
      Pump();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played += preview->PlayTo() - preview->PlayFrom();
    late += seconds - (preview->PlayTo() - preview->PlayFrom());
  }
  state.counters["late_ms"] = benchmark::Counter(late * 1000 / static_cast<double>(state.iterations()));
  state.counters["fps"] = benchmark::Counter(played * kFrameRate, benchmark::Counter::kIsRate);
  preview.reset();
  project.ClosePreviewContext();
  parent.DestroyWindow();
}

// The same range: 0.5 s of the first photo, the fade of 1 s and 1 s of the second.
void FfmpegXfade(benchmark::State& state) {
  const std::string graph =
      "[0]scale=768:576,setsar=1,fps=25,format=yuv420p[a];[1]scale=768:576,setsar=1,fps=25,format=yuv420p[b];"
      "[a][b]xfade=transition=fade:duration=1:offset=0.5,format=rgb24";
  for (auto _ : state) {
    if (SpawnAndWait({"ffmpeg", "-v", "error", "-loop", "1", "-t", "1.5", "-i", TwoPhotos().firstFrame, "-loop", "1",
                      "-t", "2", "-i", TwoPhotos().secondFrame, "-filter_complex", graph, "-f", "null", "-"},
                     true) != 0) {
      return state.SkipWithError("ffmpeg failed");
    }
  }
  state.counters["fps"] = benchmark::Counter(2.5 * kFrameRate, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(OursPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));
BENCHMARK(FfmpegXfade)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(5));

}  // namespace

int main(int argc, char** argv) {
  KbaInit();
  KdaInit();
  {
    const kp::ui::qt_host::Scope host;
    if (!kp::ui::RegisterStandardControlClasses()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  KdaDone();
  KbaDone();
  std::error_code ignored;
  fs::remove_all(BenchFolder(), ignored);
  return 0;
}
