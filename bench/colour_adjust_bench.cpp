// SPDX-License-Identifier: GPL-3.0-or-later
// White balance and the hue and saturation map on a 24-megapixel 48-bit picture in memory,
// beside Little CMS in the same process doing the colour transforms the same work needs on the
// same pixels: one for the white balance's linear matrix pass, the way into the linear working
// space and back for the hue map.
// Run from the optimised build: build-rel/bench/colour_adjust_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "bench/lcms_peer.h"
#include "kba/kim.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim_colour_temperature.h"
#include "kba/kim_hue_saturation_map.h"
#include "kba/kim_icm.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A built-in profile's bytes.
std::vector<uint8_t> Profile(BYTE* (*builtin)(int& size)) {
  int size = 0;
  const std::unique_ptr<BYTE[]> bytes(builtin(size));
  return std::vector<uint8_t>(bytes.get(), bytes.get() + size);
}

// Smooth 16-bit shading with grain, tagged with Adobe RGB.
HIMAGE MakePicture() {
  HIMAGE image = KimCreateImageEx(kWidth, kHeight, 48, 1, 1);
  uint32_t noise = 1;
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
    for (int x = 0; x < kWidth; ++x) {
      noise = noise * 1664525u + 1013904223u;
      row[3 * x] = static_cast<uint16_t>(x * 65535 / kWidth);
      row[3 * x + 1] = static_cast<uint16_t>(y * 65535 / kHeight);
      row[3 * x + 2] = static_cast<uint16_t>((noise >> 16) | 0x4000);
    }
  }
  int size = 0;
  const std::unique_ptr<BYTE[]> adobe(KimICMGetProfileAdobeRGB(size));
  KimICMSetImageICCProfile(image, KIM_ICM_EMBEDDED, adobe.get(), size, 1);
  return image;
}

// Made on first use once the library runs, and released before it stops.
HIMAGE thePicture = 0;

HIMAGE Picture() {
  if (!thePicture) thePicture = MakePicture();
  return thePicture;
}

void ReleasePicture() { KIMDeleteImage(std::exchange(thePicture, HIMAGE{0})); }

std::vector<sHSMapEntry> Entries() {
  return {{200, 40, 40, 0, 0, 0, 40, 1.3f, 0.9f}, {40, 90, 220, 0, 0, 0, -60, 0.7f, 1.2f}, {120, 200, 60, 0, 0, 0, 15, 1, 0.8f}};
}

void Temperature48(benchmark::State& state) {
  const HIMAGE work = KIMCreateImageFrom(Picture(), 0);
  for (auto _ : state) {
    if (!KimAIPConvertTemperature(work, 5000, 6500, 10, nullptr, nullptr)) state.SkipWithError("failed");
  }
  KIMDeleteImage(work);
}

void HueSaturation48(benchmark::State& state) {
  const HIMAGE out = KimCreateImageEx(kWidth, kHeight, 48, 1, 1);
  std::vector<sHSMapEntry> entries = Entries();
  for (auto _ : state) {
    KimHueSatMap(Picture(), out, entries.data(), static_cast<int>(entries.size()), 0, nullptr, nullptr);
  }
  KIMDeleteImage(out);
}

// The transforms through Little CMS (relative colorimetric, high-resolution tables), each made
// on every round as our own passes make theirs, from the picture into a second image.
void LcmsTransforms(benchmark::State& state, const std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>>& steps) {
  const HIMAGE out = KimCreateImageEx(kWidth, kHeight, 48, 1, 1);
  const int stride = KIMGetScanBytes(out);
  for (auto _ : state) {
    const BYTE* from = KIMGetBits(Picture());
    for (const auto& [source, target] : steps) {
      const LcmsTransform48 transform(source, target, INTENT_RELATIVE_COLORIMETRIC);
      if (stride != KIMGetScanBytes(Picture()) || !transform.Apply(from, KIMGetBits(out), kWidth, kHeight, stride)) {
        state.SkipWithError("failed");
      }
      from = KIMGetBits(out);
    }
  }
  KIMDeleteImage(out);
}

// One 16-bit matrix-shaper transform, as the white balance's single pass over linear values.
void LcmsOneTransform(benchmark::State& state) {
  LcmsTransforms(state, {{Profile(&KimICMGetProfileAdobeRGB), {}}});
}

// Into the linear working space and back, the hue map's two transforms.
void LcmsThereAndBack(benchmark::State& state) {
  const std::vector<uint8_t> adobe = Profile(&KimICMGetProfileAdobeRGB);
  const std::vector<uint8_t> working = Profile(&KimICMGetLinearProPhotoProfileData);
  LcmsTransforms(state, {{adobe, working}, {working, adobe}});
}

BENCHMARK(Temperature48)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(HueSaturation48)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(LcmsOneTransform)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(LcmsThereAndBack)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv, nullptr, &ReleasePicture); }
