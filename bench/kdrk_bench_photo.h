// SPDX-License-Identifier: GPL-3.0-or-later
// What the converter's benchmarks develop: a 24-megapixel DNG of our writer in the run's
// folder, made on first use, and the converter's engine opened on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>

#include "bench/bench_main.h"
#include "kba/formats/dng_writer.h"
#include "kba/formats/tests/synthetic_negative.h"
#include "kba/kim.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kdrk/develop/dng_engine.h"
#include "platform/win/text.h"

inline constexpr int kKdrkPhotoWidth = 6016;
inline constexpr int kKdrkPhotoHeight = 4016;

inline const std::filesystem::path& KdrkBenchPhoto() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path file = BenchFolder() / "photo.dng";
    constexpr int w = kKdrkPhotoWidth, h = kKdrkPhotoHeight;
    DngNegative n = raw_test::WholeMosaic(w, h, "Bench");
    std::mt19937 random(9);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        n.data[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(300 + (x * 3 + y * 2) % 3000 + random() % 200);
      }
    }
    HIMAGE preview = KimCreateImageEx(256, 171, 24, 1, 1);
    n.preview = preview;
    tagSTREAMCB stream{};
    KimOpenFileStream(file.wstring().c_str(), L"w+b", 0, &stream, 0);
    DngWrite(&stream, n);
    KimCloseFileStream(&stream, 0);
    KIMDeleteImage(preview);
    return file;
  }();
  return path;
}

// The photo opened in a new engine with the record's defaults, as the orchestrator hands them
// over: the tone-mapping halves off.
inline std::unique_ptr<kdrk::CDNGEngine> OpenedKdrkEngine() {
  KimSetOperatingMode(1);
  auto opened = std::make_unique<kdrk::CDNGEngine>();
  opened->Open(kp::Utf8ToWide(KdrkBenchPhoto().string()).c_str(), nullptr);
  opened->SetParamValue(62, 0);
  opened->SetParamValue(63, 0);
  return opened;
}
