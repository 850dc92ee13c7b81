// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's hand-back of the open photo to the main application's editor beside its plain
// develop to a file, on the 24-megapixel DNG, both to a 48-bit TIFF and in the same run,
// alternating: the hand-back makes its image file new and of the user's alone in a private
// folder, writes the note naming the photo, develops into that file and the main application
// removes both once it has the image; the plain develop leaves the file's name to the engine.
// A measuring run fails when the hand-back takes 200 ms or more beyond the plain develop (the
// smallest-work run shares the machine with others, and its figures mean nothing).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_main.h"
#include "bench/kdrk_bench_photo.h"
#include "kdrk/app/hand_back_files.h"
#include "kdrk/settings/param_lib.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFormatParam = 16;
constexpr double kMostOverheadMs = 200;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One hand-back: false when a file could not be made or the develop failed.
bool HandBack(kdrk::CDNGEngine& engine, const fs::path& folder) {
  const std::wstring image = (folder / "1a2b3c.tif").wstring(), note = (folder / "1a2b3c.nfo").wstring();
  const int fd = kdrk::CreateOwnFile(image);
  if (fd < 0) return false;
  ::close(fd);
  const bool noted = kdrk::WriteNote(note, kp::Utf8ToWide(KdrkBenchPhoto().string()));
  engine.SetParamString(kdrk::kParamForcedName, image.c_str());
  const bool developed = engine.DevelopToFile(nullptr, nullptr) != FALSE;
  std::error_code ignored;
  fs::remove(image, ignored);
  fs::remove(note, ignored);
  return noted && developed;
}

void HandBackBesidePlainDevelop(benchmark::State& state) {
  const std::unique_ptr<kdrk::CDNGEngine> engine = OpenedKdrkEngine();
  engine->SetParamValue(kFormatParam, 0);
  const fs::path folder = BenchFolder() / "hand-back";
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  // The photo's render is made once, before either is timed.
  if (!engine->DevelopToFile(nullptr, nullptr)) {
    state.SkipWithError("the plain develop to file failed");
    return;
  }
  double plain_ms = 0, hand_back_ms = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    engine->SetParamString(kdrk::kParamForcedName, L"");
    if (!engine->DevelopToFile(nullptr, nullptr)) {
      state.SkipWithError("the plain develop to file failed");
      return;
    }
    plain_ms += MsSince(start);
    start = Clock::now();
    if (!HandBack(*engine, folder)) {
      state.SkipWithError("the hand-back failed");
      return;
    }
    const double taken = MsSince(start);
    hand_back_ms += taken;
    state.SetIterationTime(taken / 1000);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain_ms / runs;
  state.counters["hand_back_ms"] = hand_back_ms / runs;
  state.counters["overhead_ms"] = (hand_back_ms - plain_ms) / runs;
  if (!BenchSmoke() && (hand_back_ms - plain_ms) / runs >= kMostOverheadMs) {
    state.SkipWithError("the hand-back costs 200 ms or more");
  }
}
BENCHMARK(HandBackBesidePlainDevelop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
