// SPDX-License-Identifier: GPL-3.0-or-later
// What the loader fuzz targets share: the support library started once for the run, with
// home, settings, runtime and temporary folders of its own (removed when the run ends), files
// named by the format their bytes announce, and the checks that a loaded image must pass.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kba/kim.h"
#include "kba/kba_error.h"
#include "kba/kim/image_layout.h"
#include "kba/kim_formats.h"
#include "kba/runtime.h"

namespace kim_fuzz {

class FuzzLibrary {
 public:
  static FuzzLibrary& Get() {
    static FuzzLibrary library;
    return library;
  }

  // Writes the bytes to a file named like one of the format that the bytes announce, so that
  // the loaders take the path that a program's open takes; answers its path.
  std::filesystem::path Write(const uint8_t* data, size_t size) const {
    const std::filesystem::path probe = root_ / "input.dat";
    WriteBytes(probe, data, size);
    const std::filesystem::path named = root_ / ("input." + ExtensionOf(KimGetFileFormatW(probe.wstring().c_str(), 0)));
    std::filesystem::rename(probe, named);
    return named;
  }

  std::filesystem::path File(const std::string& name) const { return root_ / name; }

 private:
  FuzzLibrary() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvo-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                 "KELVO_MACHINE_DIR", "TMPDIR"}) {
      const std::filesystem::path folder = root_ / variable;
      mkdir(folder.c_str(), 0700);
      setenv(variable, folder.c_str(), 1);
    }
    KbaInit();
  }
  ~FuzzLibrary() {
    KbaDone();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  static std::string ExtensionOf(UINT format_id) {
    switch (format_id) {
      case kKimFormatGIF: return "gif";
      case kKimFormatTIFF: return "tif";
      case kKimFormatBMP: return "bmp";
      case kKimFormatJPEG: return "jpg";
      case kKimFormatPNG: return "png";
      default: return "dat";
    }
  }

  std::filesystem::path root_;
};

// A loaded image has pixels of a positive size within the readers' limit for the file's bytes;
// anything else is a finding.
inline void CheckLoaded(HIMAGE image, uint64_t file_bytes, const char* loader) {
  if (!image) return;
  const bool sound = KIMWidth(image) > 0 && KIMHeight(image) > 0 && (KIMGetBits(image) || KIMGetBitmap(image)) &&
                     KimCheckImageLimit(KIMWidth(image), KIMHeight(image), KIMbpp(image),
                                        static_cast<int64_t>(file_bytes)) == kKbaOk;
  if (sound) return;
  std::fprintf(stderr, "%s gave an unsound image: %d x %d at %d bits from %llu bytes\n", loader, KIMWidth(image),
               KIMHeight(image), KIMbpp(image), static_cast<unsigned long long>(file_bytes));
  std::abort();
}

}  // namespace kim_fuzz
