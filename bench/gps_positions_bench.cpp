// SPDX-License-Identifier: GPL-3.0-or-later
// GPS tracks and positions, whole processes beside their peers in the same run: a GPX track of
// 100,000 points read by the suite's track reader and by gpsbabel (to its CSV form, thrown
// away); positions written into 1,000 copies of a photo taken inside that track by the suite's
// writer (the GPS import's write of all photos: each photo's time matched on the track, a line
// between two points, its metadata rewritten) and by exiftool's geotagging. The copies are
// made afresh before each iteration, outside the timing. Times are read as UTC by every side.
// Run from the optimised build: build-release/bench/gps_positions_bench.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPointCount = 100000;
constexpr int kPhotoCount = 1000;
// The track starts at 2020-06-01 08:00:00 UTC, one point a second; the photos are taken at
// 09:30:30.5, between two points.
constexpr long kTrackStart = 1590998400;

struct Scene {
  fs::path folder, track, photo;
  std::vector<fs::path> copies;

  Scene() {
    setenv("TZ", "UTC", 1);
    std::string pattern = (fs::temp_directory_path() / "kelvo-bench-gps-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    track = folder / "track.gpx";
    std::ofstream gpx(track);
    gpx << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    const int points = BenchWork(kPointCount, 100);
    for (int i = 0; i < points; ++i) {
      const long t = kTrackStart + i;
      char line[200];
      std::snprintf(line, sizeof line,
                    "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%.1f</ele><time>2020-06-01T%02ld:%02ld:%02ldZ</time></trkpt>\n",
                    46.0 + i * 1e-5, 7.0 + i * 2e-5, 400.0 + (i % 1000) * 0.5, 8 + (t - kTrackStart) / 3600,
                    ((t - kTrackStart) / 60) % 60, (t - kTrackStart) % 60);
      gpx << line;
    }
    gpx << "</trkseg></trk></gpx>\n";
    gpx.close();
    photo = folder / "template.jpg";
    const std::string taken = BenchSmoke() ? "2020:06:01 08:00:50" : "2020:06:01 09:30:30";
    if (SpawnAndWait({"convert", "-size", "640x480", "plasma:", photo.string()}, true) != 0 ||
        SpawnAndWait({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=" + taken, photo.string()}, true) != 0) {
      std::fprintf(stderr, "ImageMagick or exiftool could not make the photo\n");
      std::abort();
    }
    for (int i = 0; i < BenchWork(kPhotoCount, 5); ++i) copies.push_back(folder / ("photo" + std::to_string(i) + ".jpg"));
    Refresh();
  }
  ~Scene() { fs::remove_all(folder); }
  void Refresh() const {
    for (const fs::path& copy : copies) fs::copy_file(photo, copy, fs::copy_options::overwrite_existing);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void TrackReadSuite(benchmark::State& state) {
  TimeProgramRuns(state, {ProgramBeside("gps_positions"), "read", TheScene().track.string()}, "the track was not read");
}

void TrackReadGpsbabel(benchmark::State& state) {
  TimeProgramRuns(state, {"gpsbabel", "-i", "gpx", "-f", TheScene().track.string(), "-o", "unicsv", "-F", "/dev/null"},
                  "gpsbabel did not read the track");
}

void TimeGeotag(benchmark::State& state, std::vector<std::string> args) {
  const Scene& scene = TheScene();
  for (const fs::path& copy : scene.copies) args.push_back(copy.string());
  for (auto _ : state) {
    state.PauseTiming();
    scene.Refresh();
    state.ResumeTiming();
    if (SpawnAndWait(args, true) != 0) state.SkipWithError((args.front() + " did not write every photo").c_str());
  }
  state.counters["per_file"] = PerFile(static_cast<int>(scene.copies.size()));
}

void GeotagSuite(benchmark::State& state) {
  TimeGeotag(state, {ProgramBeside("gps_positions"), "geotag", TheScene().track.string()});
}

void GeotagExiftool(benchmark::State& state) {
  TimeGeotag(state, {"exiftool", "-q", "-q", "-m", "-overwrite_original", "-geotag", TheScene().track.string()});
}

// The children run outside this process's CPU time: every side is timed by the clock.
BENCHMARK(TrackReadSuite)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(TrackReadGpsbabel)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(GeotagSuite)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(GeotagExiftool)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
