// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a 12-megapixel photo-like PNG with an alpha channel the way the suite shows it,
// flattened onto white, beside libvips loading and flattening the same file. Each side runs
// in a child process of its own (this program started again), timed whole, with its peak
// resident memory as a counter.
// Run from the optimised build: build-release/bench/png_alpha_bench.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "kba/kim.h"
#include "kba/kim_loading.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The photo with an alpha channel that fades from opaque at the top to clear at the bottom,
// made once with ImageMagick.
const std::filesystem::path& SourceFile() {
  static const std::filesystem::path path = [] {
    const auto ppm = BenchFolder() / "photo.ppm";
    const auto png = BenchFolder() / "photo-alpha.png";
    WritePhotoPpm(ppm, kWidth, kHeight);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    if (!RunReference({"convert", ppm.string(), "(", "-size", size, "gradient:white-black", ")", "-alpha", "off", "-compose",
                       "CopyOpacity", "-composite", png.string()})) {
      std::abort();
    }
    std::filesystem::remove(ppm);
    return png;
  }();
  return path;
}

// The child's work: one load of the file, flattened onto white.
int LoadOnce(const std::string& side, const char* file) {
  if (side == "kelvo") {
    KbaInit();
    const std::filesystem::path path(file);
    HIMAGE image = KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
    const bool loaded = image && KIMbpp(image) == 24;
    KIMDeleteImage(image);
    KbaDone();
    return loaded ? 0 : 1;
  }
  if (VIPS_INIT("png_alpha_bench")) return 1;
  VipsImage* in = vips_image_new_from_file(file, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
  VipsImage* flat = nullptr;
  VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
  const bool flattened = in && vips_flatten(in, &flat, "background", white, nullptr) == 0;
  size_t size = 0;
  void* pixels = flattened ? vips_image_write_to_memory(flat, &size) : nullptr;
  g_free(pixels);
  vips_area_unref(VIPS_AREA(white));
  if (flat) g_object_unref(flat);
  if (in) g_object_unref(in);
  vips_shutdown();
  return pixels ? 0 : 1;
}

// Runs this program as a child that loads the file once; the child's peak memory in KiB.
long RunChild(const char* side) {
  const std::string file = SourceFile().string();
  const pid_t child = fork();
  if (child == 0) {
    execl("/proc/self/exe", "png_alpha_bench", "--load-once", side, file.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || status != 0) return -1;
  return usage.ru_maxrss;
}

void Load(benchmark::State& state, const char* side) {
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild(side);
    if (peak < 0) state.SkipWithError("the child failed");
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

void PngWithAlphaByKelvo(benchmark::State& state) { Load(state, "kelvo"); }
void PngWithAlphaByVips(benchmark::State& state) { Load(state, "vips"); }

BENCHMARK(PngWithAlphaByKelvo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));
BENCHMARK(PngWithAlphaByVips)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(2));

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--load-once") == 0) return LoadOnce(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  SourceFile();  // made before the timing starts
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
