// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the JPEG stream reader: a full load with every metadata block and
// marker, a scaled preview, and the format probe.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/jpeg_codec.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/load_context.h"

namespace {

void Load(const std::string& bytes, uint32_t flags, int wanted_width, int wanted_height) {
  MemoryStream source(bytes);
  tagKimLoadContext context{};
  context.flags = flags;
  context.width = wanted_width;
  context.height = wanted_height;
  KimLoadJPEGFromStream(source.stream(), &context, nullptr, nullptr);
  KIMDeleteImage(context.image);
  KimFreeLoadContextData(&context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  constexpr uint32_t kPixels = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS |
                               KIMLOAD_PLAIN_MEMORY;
  Load(bytes, kPixels | KIMLOAD_METADATA | KIMLOAD_ALL_MARKERS, 0, 0);
  Load(bytes, kPixels | KIMLOAD_METADATA | KIMLOAD_PREVIEW, 4, 4);
  Load(bytes, KIMLOAD_FORMAT_INFO, 0, 0);
  return 0;
}
