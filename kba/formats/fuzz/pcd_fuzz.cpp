// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as an image pack file, to the Photo CD access engine: opening, the
// pack information, the levels its file holds, and every level it offers in colour and in
// dithered colour.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kba/formats/pcd_engine.h"
#include "platform/win/global_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("pcd_fuzz_" + std::to_string(getpid()) + ".pcd")).string();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  PcdPackReader* reader = nullptr;
  if (PcdOpen(path.c_str(), &reader) == kPcdOk) {
    PcdPackInfo info{};
    PcdGetPackInfo(reader, &info);
    uint32_t levels = 0;
    int count = 0;
    PcdGetResolutions(reader, &levels, &count);
    uint32_t held = 0;
    PcdGetHeldLevels(reader, &held);
    for (int level = 0; level <= 6; ++level) {
      if (!(levels >> level & 1)) continue;
      PcdSetResolution(reader, level);
      for (const int format : {kPcdFormatRgb, kPcdFormatPalette}) {
        PcdSetFormat(reader, format);
        HGLOBAL bitmap = nullptr;
        if (PcdLoadImage(reader, nullptr, &bitmap) == kPcdOk) PcdFreeDib(bitmap);
      }
    }
    PcdClose(reader);
  }
  std::remove(path.c_str());
  return 0;
}
