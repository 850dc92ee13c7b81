// SPDX-License-Identifier: GPL-3.0-or-later
// Playing five seconds of 1080p H.264 at 30 frames a second in real time, every frame turned
// into the 32-bit surface a window paints, beside the ffmpeg program decoding the same file to
// its null output as fast as it can (-benchmark). The time is the processor time each spent
// (all threads, user and system), so a real-time player and a flat-out decoder compare; the
// player's counters say how many frames it showed, how many late and how many it dropped.
// Last, what a player costs while it is held paused: the processor time and the thread wake-ups
// (voluntary context switches) of one second paused after half a second of playing.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_run.h"
#include "bench/bench_spawn.h"
#include "platform/media/player.h"

namespace {

constexpr int kFrames = 150;

const std::string& Clip() {
  static std::string path;
  if (path.empty()) {
    path = (BenchFolder() / "player_1080p.mp4").string();
    if (SpawnAndWait({"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=5", "-pix_fmt",
                      "yuv420p", "-c:v", "libx264", "-preset", "medium", "-crf", "20", path},
                     true) != 0)
      std::abort();
  }
  return path;
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the frames the surface receives, as a window would take them.
struct Surface : kp::media::VideoTarget {
  std::atomic<int> frames{0};
  void OnFrame(const kp::media::VideoFrame&) override { ++frames; }
};

void PlayerPlayback(benchmark::State& state) {
  const std::string& clip = Clip();
  uint64_t shown = 0, late = 0;
  for (auto _ : state) {
    Surface surface;
    kp::media::Player player(nullptr);
    player.SetTarget(&surface);
    const double start = CpuSeconds(RUSAGE_SELF);
    if (player.Open(clip) != kp::media::Status::kOk) std::abort();
    player.Run();
    while (!player.Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    state.SetIterationTime(CpuSeconds(RUSAGE_SELF) - start);
    shown = player.counts().frames_shown;
    late = player.counts().frames_late;
  }
  state.counters["shown"] = double(shown);
  state.counters["late"] = double(late);
  state.counters["dropped"] = double(kFrames - int64_t(shown));
}

void PlayerHeldPaused(benchmark::State& state) {
  const std::string& clip = Clip();
  double wakeups = 0;
  for (auto _ : state) {
    Surface surface;
    kp::media::Player player(nullptr);
    player.SetTarget(&surface);
    if (player.Open(clip) != kp::media::Status::kOk) std::abort();
    player.Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    player.Pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the threads settle
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const double start = CpuSeconds(RUSAGE_SELF);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    state.SetIterationTime(CpuSeconds(RUSAGE_SELF) - start);
    getrusage(RUSAGE_SELF, &after);
    // The main thread's own sleep is one of them.
    wakeups = double(after.ru_nvcsw - before.ru_nvcsw);
  }
  state.counters["wakeups"] = wakeups;
}

void FfmpegDecode(benchmark::State& state) {
  const std::string& clip = Clip();
  for (auto _ : state) {
    const double start = CpuSeconds(RUSAGE_CHILDREN);
    if (SpawnAndWait({"ffmpeg", "-benchmark", "-i", clip, "-f", "null", "-"}, true) != 0) {
      state.SkipWithError("ffmpeg failed");
    }
    state.SetIterationTime(CpuSeconds(RUSAGE_CHILDREN) - start);
  }
}

}  // namespace

BENCHMARK(PlayerPlayback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(PlayerHeldPaused)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(FfmpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

BENCHMARK_MAIN();
