// SPDX-License-Identifier: GPL-3.0-or-later
// Converts a 24-megapixel 16-bit Adobe RGB TIFF to sRGB: the translation of the pixels alone
// (perceptual, high-resolution tables) beside Little CMS translating the same pixels in this
// process, and the whole load with colour management on beside the load alone.
// Run from the optimised build: build-release/bench/colour_convert_bench.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/lcms_peer.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels

const std::filesystem::path& Folder() { return BenchFolder(); }

std::vector<BYTE> AdobeProfile() {
  int size = 0;
  BYTE* bytes = KimICMGetProfileAdobeRGB(size);
  std::vector<BYTE> profile(bytes, bytes + KimICMGetProfileSize(bytes));
  delete[] bytes;
  return profile;
}

// Smooth 16-bit shading with grain, tagged with the Adobe RGB profile, as an uncompressed TIFF.
const std::filesystem::path& SourceFile() {
  static const std::filesystem::path path = [] {
    const auto file = Folder() / "adobe16.tif";
    HIMAGE image = KimCreateImageEx(kWidth, kHeight, 48, 1, 1);
    BYTE* bits = KIMGetBits(image);
    const int stride = KIMGetScanBytes(image);
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * stride);
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        row[3 * x] = static_cast<uint16_t>(x * 65535 / kWidth);
        row[3 * x + 1] = static_cast<uint16_t>(y * 65535 / kHeight);
        row[3 * x + 2] = static_cast<uint16_t>((noise >> 16) | 0x4000);
      }
    }
    std::vector<BYTE> profile = AdobeProfile();
    KimICMSetImageICCProfile(image, KIM_ICM_EMBEDDED, profile.data(), static_cast<int>(profile.size()), 1);
    tagKbaFormatInfo settings{};
    settings.format_id = 30;
    settings.compression = 1;
    if (KimSaveImageToFileW(file.wstring().c_str(), image, &settings, nullptr, nullptr, nullptr) != 1) std::abort();
    KIMDeleteImage(image);
    return file;
  }();
  return path;
}

// A full load keeping 16 bits a channel, converted to sRGB while colour management is on.
HIMAGE LoadSource(int use_icm) {
  KimICMSetUseICM(use_icm);
  return KdaLoadImageW(SourceFile().wstring().c_str(), nullptr, 1, 0, KIMLOAD_16BIT, nullptr, nullptr);
}

// Translates the loaded pixels from their embedded profile to sRGB into a second image.
using PixelTranslation = bool (*)(HIMAGE source, HIMAGE target, const BYTE* profile, int size);

void Translate(benchmark::State& state, PixelTranslation translate) {
  HIMAGE source = LoadSource(0);
  HIMAGE target = KimCreateImageEx(kWidth, kHeight, 48, 1, 1);
  int size = 0;
  const BYTE* profile = KimICMGetImageICCProfile(source, size);
  for (auto _ : state) {
    if (!translate(source, target, profile, size)) state.SkipWithError("failed");
  }
  KIMDeleteImage(source);
  KIMDeleteImage(target);
}

bool OurTranslation(HIMAGE source, HIMAGE target, const BYTE* profile, int size) {
  return KimICMColorProfileImage(source, target, profile, size, nullptr, 0, 1, 0) != 0;
}

// The peer: Little CMS over the same pixels, perceptual with high-resolution tables as ours,
// its transform made on each call as ours is.
bool LcmsTranslation(HIMAGE source, HIMAGE target, const BYTE* profile, int size) {
  const LcmsTransform48 transform(std::vector<uint8_t>(profile, profile + size), {}, INTENT_PERCEPTUAL);
  return KIMGetScanBytes(source) == KIMGetScanBytes(target) &&
         transform.Apply(KIMGetBits(source), KIMGetBits(target), kWidth, kHeight, KIMGetScanBytes(source));
}

void TranslatePixels(benchmark::State& state) { Translate(state, &OurTranslation); }
void LcmsTranslatePixels(benchmark::State& state) { Translate(state, &LcmsTranslation); }

void LoadConverted(benchmark::State& state) {
  SourceFile();
  for (auto _ : state) {
    HIMAGE image = LoadSource(1);
    if (!image || KimICMGetImageColorspace(image) != KIM_ICM_SRGB) state.SkipWithError("not converted");
    KIMDeleteImage(image);
  }
}

void LoadOnly(benchmark::State& state) {
  SourceFile();
  for (auto _ : state) KIMDeleteImage(LoadSource(0));
}

BENCHMARK(TranslatePixels)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(LcmsTranslatePixels)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(LoadOnly)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();
BENCHMARK(LoadConverted)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
