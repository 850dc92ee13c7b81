// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes by path as a program does, saves what loaded through every writer and
// loads each saved file again: a save that succeeded must reopen, at the size it was saved
// at. Writers may refuse only sides their format cannot store.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kba/kim/fuzz/fuzz_library.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"

namespace {

struct Writer {
  WORD format_id;
  const char* name;
  int largest_side;
};
constexpr Writer kWriters[] = {{kKimFormatBMP, "saved.bmp", 0x7FFFFFFF},
                               {kKimFormatGIF, "saved.gif", 65535},
                               {kKimFormatJPEG, "saved.jpg", 65500},
                               {kKimFormatPNG, "saved.png", 0x7FFFFFFF},
                               {kKimFormatTIFF, "saved.tif", 0x7FFFFFFF}};

// Images above this many pixels are not saved: colour reduction for GIF takes long enough to
// slow a fuzzing run down, and large sizes gain nothing that small ones do not show.
constexpr int64_t kLargestSaved = int64_t{1} << 20;

[[noreturn]] void Finding(const Writer& writer, HIMAGE image, HIMAGE reloaded) {
  std::fprintf(stderr, "%s: saved %d x %d at %d bits, reopened as %d x %d\n", writer.name, KIMWidth(image),
               KIMHeight(image), KIMbpp(image), reloaded ? KIMWidth(reloaded) : 0, reloaded ? KIMHeight(reloaded) : 0);
  std::abort();
}

void SaveAndReload(const kim_fuzz::FuzzLibrary& library, HIMAGE image, const Writer& writer) {
  const std::filesystem::path target = library.File(writer.name);
  const bool saved = KIMSaveImageEx(image, target.string().c_str(), writer.format_id, 0, 0, nullptr) == 1;
  if (!saved) {
    if (std::max(KIMWidth(image), KIMHeight(image)) > writer.largest_side) return;
    std::fprintf(stderr, "%s: refused %d x %d at %d bits\n", writer.name, KIMWidth(image), KIMHeight(image),
                 KIMbpp(image));
    std::abort();
  }
  const HIMAGE reloaded =
      KimLoadImageFromFileW(target.wstring().c_str(), 0, 0, 0xFFFF, nullptr, nullptr, nullptr);
  if (!reloaded || KIMWidth(reloaded) != KIMWidth(image) || KIMHeight(reloaded) != KIMHeight(image)) {
    Finding(writer, image, reloaded);
  }
  KIMDeleteImage(reloaded);
  std::filesystem::remove(target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kim_fuzz::FuzzLibrary& library = kim_fuzz::FuzzLibrary::Get();
  const std::filesystem::path path = library.Write(data, size);
  const HIMAGE image = KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, 0xFFFF, nullptr, nullptr, nullptr);
  std::filesystem::remove(path);
  if (!image) return 0;
  if (int64_t{KIMWidth(image)} * KIMHeight(image) <= kLargestSaved) {
    for (const Writer& writer : kWriters) SaveAndReload(library, image, writer);
  }
  KIMDeleteImage(image);
  return 0;
}
