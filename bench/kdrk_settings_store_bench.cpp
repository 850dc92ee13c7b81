// SPDX-License-Identifier: GPL-3.0-or-later
// Storing the open photo's develop settings in the photo, as the converter does two seconds
// after a change and before each hand-back: settings that changed are written into the camera
// RAW photo's side file, and the same settings again write nothing. Both timed in one run on
// the 24-megapixel DNG; the unchanged store fails the run when it touched the side file.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bench/bench_main.h"
#include "bench/kdrk_bench_photo.h"
#include "kdrk/develop/photo_settings.h"

namespace {

namespace fs = std::filesystem;

fs::path SettingsFile(int brightness) {
  kdrk::CParamLib params;
  params.SetInt(8, brightness, 0);
  const fs::path file = BenchFolder() / ("brightness" + std::to_string(brightness) + ".kdv");
  params.SaveToFile(file.wstring().c_str(), kdrk::kAllGroups);
  return file;
}

// Where a file stands and when it was written: a write changes it.
std::string Stamp(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "absent";
  return std::to_string(info.st_ino) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

void StoreChanged(benchmark::State& state) {
  const std::wstring photo = KdrkBenchPhoto().wstring();
  const std::wstring settings[] = {SettingsFile(140).wstring(), SettingsFile(150).wstring()};
  size_t turn = 0;
  for (auto _ : state) kdrk::StoreSettingsInPhoto(photo.c_str(), settings[turn++ % 2].c_str(), nullptr, 0);
}
BENCHMARK(StoreChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void StoreUnchanged(benchmark::State& state) {
  const std::wstring photo = KdrkBenchPhoto().wstring();
  const std::wstring settings = SettingsFile(160).wstring();
  kdrk::StoreSettingsInPhoto(photo.c_str(), settings.c_str(), nullptr, 0);
  const fs::path side = fs::path(KdrkBenchPhoto()).replace_extension(".xmp");
  const std::string written = Stamp(side);
  for (auto _ : state) kdrk::StoreSettingsInPhoto(photo.c_str(), settings.c_str(), nullptr, 0);
  if (written == "absent" || Stamp(side) != written) state.SkipWithError("the side file was not left as it was");
}
BENCHMARK(StoreUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
