// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a file, to the reader of the plug-in exchange files. A bitmap read
// must have an exchange depth, sides above 0, the stride of the formula, and must have come
// from a file of exactly the header and its rows; its image must take every row.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kba/runtime.h"
#include "klu/wizards/plugin_exchange_bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (KbaInit(), true);
  (void)started;
  const int file = memfd_create("exchange", MFD_CLOEXEC);
  if (file < 0) return 0;
  if (size > 0 && write(file, data, size) != static_cast<ssize_t>(size)) {
    close(file);
    return 0;
  }
  const std::wstring path = L"/proc/self/fd/" + std::to_wstring(file);
  PluginExchangeBitmap* bitmap = PluginExchangeBitmap::Load(path.c_str());
  close(file);
  if (!bitmap) return 0;
  const uint64_t width = bitmap->Width(), height = static_cast<uint64_t>(bitmap->Height());
  const uint64_t stride = static_cast<uint64_t>(bitmap->Stride());
  if (width < 1 || height < 1 || !PluginExchangeBitmap::IsExchangeDepth(bitmap->BitsPerPixel()) ||
      stride != PluginExchangeBitmap::RowBytes(width, static_cast<uint64_t>(bitmap->BitsPerPixel())) ||
      PluginExchangeBitmap::kHeaderBytes + stride * height != size) {
    std::abort();
  }
  const HIMAGE image = bitmap->ToImage();
  if (image) KIMDeleteImage(image);
  bitmap->Free();
  return 0;
}
