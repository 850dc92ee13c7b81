// SPDX-License-Identifier: GPL-3.0-or-later
// White balance and the hue and saturation map on a 24-megapixel 48-bit picture, beside the
// reference tificc (a child process, timed whole: reading, converting and writing a 16-bit TIFF)
// doing the colour transforms the same work needs: one for the white balance's linear matrix
// pass, the way into the linear working space and back for the hue map.
// Run from the optimised build: build-rel/bench/colour_adjust_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_run.h"
#include "kba/kim.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/image_object.h"
#include "kba/kim_codecs.h"
#include "kba/kim_colour_temperature.h"
#include "kba/kim_formats.h"
#include "kba/kim_hue_saturation_map.h"
#include "kba/kim_icm.h"
#include "kba/kim_saving.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const std::filesystem::path& Folder() { return BenchFolder(); }

void WriteProfile(const std::filesystem::path& path, BYTE* bytes, int size) {
  const std::unique_ptr<BYTE[]> owned(bytes);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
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

// Made once the library runs, and released before it stops.
HIMAGE Picture() {
  Folder();
  static const KimImageRef picture(MakePicture());
  return picture.Get();
}

// The picture as an uncompressed TIFF and the profiles tificc converts between.
const std::filesystem::path& PictureFile() {
  static const std::filesystem::path path = [] {
    const auto file = Folder() / "adobe16.tif";
    tagKbaFormatInfo settings{};
    settings.format_id = 30;
    settings.compression = 1;
    if (KimSaveImageToFileW(file.wstring().c_str(), Picture(), &settings, nullptr, nullptr, nullptr) != 1) std::abort();
    int size = 0;
    BYTE* adobe = KimICMGetProfileAdobeRGB(size);
    WriteProfile(Folder() / "adobe.icc", adobe, size);
    BYTE* linear = KimICMGetLinearProPhotoProfileData(size);
    WriteProfile(Folder() / "linear.icc", linear, size);
    return file;
  }();
  return path;
}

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

bool Tificc(const std::string& from, const std::string& to, const std::filesystem::path& input,
            const std::filesystem::path& output) {
  std::filesystem::remove(output);
  return RunReference({"tificc", "-t1", "-c2", "-w16", "-i" + from, "-o" + to, input.string(), output.string()});
}

// One 16-bit matrix-shaper transform, as the white balance's single pass over linear values.
void TificcOneTransform(benchmark::State& state) {
  const auto input = PictureFile(), output = Folder() / "one.tif";
  for (auto _ : state) {
    if (!Tificc((Folder() / "adobe.icc").string(), "*sRGB", input, output)) state.SkipWithError("tificc failed");
  }
}

// Into the linear working space and back, the hue map's two transforms.
void TificcThereAndBack(benchmark::State& state) {
  const auto input = PictureFile(), linear = Folder() / "linear.tif", back = Folder() / "back.tif";
  const std::string adobe = (Folder() / "adobe.icc").string(), working = (Folder() / "linear.icc").string();
  for (auto _ : state) {
    if (!Tificc(adobe, working, input, linear) || !Tificc(working, adobe, linear, back)) {
      state.SkipWithError("tificc failed");
    }
  }
}

BENCHMARK(Temperature48)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(HueSaturation48)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(TificcOneTransform)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(TificcThereAndBack)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
