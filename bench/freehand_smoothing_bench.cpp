// SPDX-License-Identifier: GPL-3.0-or-later
// Smoothing a freehand track of 2,500 points (the freehand tool's most) into Bezier segments,
// beside SciPy's smoothing spline (`splprep`) over the same points read from the same file.
// Twice: the fitting alone (ours in this process, SciPy's call timed inside its script), and
// whole processes that read the points file and write the fitted control points (this program
// started again in its smoothing mode, and python3 with the script).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kba/vector/geometry/point_geometry.h"

namespace {

constexpr int kPoints = 2500;
// The largest distance of the fitted curve from the track, in pixels; SciPy's smoothing
// factor is the same allowance over every point (the sum of squared distances).
constexpr double kTolerance = 2.0;

// A hand-drawn track: a wandering spiral with a pixel of tremor, on whole pixels, each point
// apart from the one before as the freehand tool keeps them.
std::vector<POINT> Track(int count) {
  std::vector<POINT> track;
  uint32_t noise = 12345;
  for (int i = 0; static_cast<int>(track.size()) < count; ++i) {
    noise = noise * 1103515245u + 12345u;
    const double t = i / 40.0;
    const double radius = 100 + 60 * std::sin(t * 0.7) + t * 4;
    const double jitter = static_cast<double>(noise >> 16 & 3) - 1.5;
    const POINT p{static_cast<LONG>(500 + radius * std::cos(t) + jitter),
                  static_cast<LONG>(400 + radius * std::sin(t) + jitter)};
    if (track.empty() || p.x != track.back().x || p.y != track.back().y) track.push_back(p);
  }
  return track;
}

std::filesystem::path TrackFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path file = BenchFolder() / "track.txt";
    std::ofstream out(file);
    for (const POINT& p : Track(BenchWork(kPoints, 50))) out << p.x << ' ' << p.y << '\n';
    return file;
  }();
  return path;
}

std::vector<POINT> ReadTrack(const std::filesystem::path& file) {
  std::vector<POINT> track;
  std::ifstream in(file);
  for (LONG x = 0, y = 0; in >> x >> y;) track.push_back({x, y});
  return track;
}

// Fits the track and writes the control points, one a line; the process mode of this program.
int SmoothFile(const char* input, const char* output) {
  const std::vector<POINT> track = ReadTrack(input);
  tagMEGAPLINE_RT fitted{};
  SmoothIt(track.data(), static_cast<int>(track.size()), kTolerance, fitted);
  std::ofstream out(output);
  for (int32_t i = 0; i < fitted.count; ++i) out << fitted.points[i].x << ' ' << fitted.points[i].y << '\n';
  Delete(fitted);
  return out ? 0 : 1;
}

void OursSmoothing(benchmark::State& state) {
  const std::vector<POINT> track = ReadTrack(TrackFile());
  int32_t points = 0;
  for (auto _ : state) {
    tagMEGAPLINE_RT fitted{};
    SmoothIt(track.data(), static_cast<int>(track.size()), kTolerance, fitted);
    points = fitted.count;
    Delete(fitted);
  }
  state.counters["fitted_points"] = points;
}

// The script: `fit` reads the track, fits it, and, with `repeat`, times that many fits and
// writes the mean in milliseconds; without it, writes the spline's control points.
std::string ScipyScript() {
  return "import sys, time, numpy as np\n"
         "from scipy.interpolate import splprep\n"
         "track = np.loadtxt(sys.argv[1])\n"
         "x, y = track[:, 0], track[:, 1]\n"
         "s = len(x) * " + std::to_string(kTolerance * kTolerance) + "\n"
         "def fit():\n"
         "    return splprep([x, y], s=s)[0]\n"
         "if len(sys.argv) > 3:\n"
         "    n = int(sys.argv[3])\n"
         "    t = time.perf_counter()\n"
         "    for _ in range(n): fit()\n"
         "    open(sys.argv[2], 'w').write(str((time.perf_counter() - t) * 1000 / n))\n"
         "else:\n"
         "    knots, coefficients, degree = fit()\n"
         "    np.savetxt(sys.argv[2], np.column_stack(coefficients), fmt='%.3f')\n";
}

void ScipySmoothing(benchmark::State& state) {
  const std::filesystem::path timing = BenchFolder() / "scipy-ms.txt";
  const int repeat = BenchWork(50, 1);
  for (auto _ : state) {
    if (SpawnAndWait({"/usr/bin/python3", "-c", ScipyScript(), TrackFile().string(), timing.string(), std::to_string(repeat)},
                     false) != 0) {
      state.SkipWithError("python3 with SciPy did not run");
      return;
    }
    double ms = 0;
    std::ifstream(timing) >> ms;
    state.SetIterationTime(ms / 1000);
  }
}

// The lines of a written file: the control points a fit gave.
double Lines(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  double lines = 0;
  while (std::getline(in, line)) ++lines;
  return lines;
}

std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void OursProcess(benchmark::State& state) {
  const std::string output = (BenchFolder() / "ours-fitted.txt").string();
  for (auto _ : state) {
    if (SpawnAndWait({Self(), "--smooth", TrackFile().string(), output}, false) != 0) {
      state.SkipWithError("the smoothing process failed");
      return;
    }
  }
  state.counters["control_points"] = Lines(output);
}

void ScipyProcess(benchmark::State& state) {
  const std::string output = (BenchFolder() / "scipy-fitted.txt").string();
  for (auto _ : state) {
    if (SpawnAndWait({"/usr/bin/python3", "-c", ScipyScript(), TrackFile().string(), output}, false) != 0) {
      state.SkipWithError("python3 with SciPy did not run");
      return;
    }
  }
  state.counters["control_points"] = Lines(output);
}

BENCHMARK(OursSmoothing)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(0.5));
BENCHMARK(ScipySmoothing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(3));
BENCHMARK(OursProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(10));
BENCHMARK(ScipyProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(10));

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--smooth") == 0) return SmoothFile(argv[2], argv[3]);
  return RunLibraryBenchmarks(argc, argv);
}
