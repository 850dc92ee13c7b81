// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the PNG stream reader (keeping transparency and 16-bit samples, and
// flattened at 8 bits), writes what it decoded back as PNG, and runs the XMP chunk rewrite over
// the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/png_codec.h"
#include "kba/formats/png_xmp.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/load_context.h"
#include "kba/kim_png.h"

namespace {

constexpr uint32_t kDecode = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS |
                             KIMLOAD_PLAIN_MEMORY | KIMLOAD_METADATA;

void LoadAndWriteBack(const std::string& bytes, uint32_t flags) {
  MemoryStream source(bytes);
  tagKimLoadContext context{};
  context.flags = flags;
  KimLoadPNGFromStream(source.stream(), &context, nullptr, nullptr);
  if (context.image) {
    MemoryStream target;
    KimSavePNGToStream(target.stream(), context.image, 1, 1, 1, nullptr, nullptr);
  }
  KIMDeleteImage(context.image);
  KimFreeLoadContextData(&context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  LoadAndWriteBack(bytes, kDecode | KIMLOAD_KEEP_ALPHA | KIMLOAD_16BIT);
  LoadAndWriteBack(bytes, kDecode);
  MemoryStream source(bytes);
  MemoryStream target;
  PngReplaceXMPChunk(source.stream(), target.stream(), 0);
  MemoryStream exif_source(bytes);
  MemoryStream exif_target;
  int removed = 0;
  PngRemoveExifChunks(exif_source.stream(), exif_target.stream(), &removed);
  return 0;
}
