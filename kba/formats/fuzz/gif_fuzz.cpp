// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the GIF stream reader with every load flag that reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/gif_codec.h"
#include "kba/formats/tests/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream source(std::string(reinterpret_cast<const char*>(data), size));
  tagKimLoadContext context{};
  context.flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS | KIMLOAD_GIF_BLOCKS;
  KimLoadGIFFromStream(source.stream(), &context, nullptr, nullptr);
  KIMDeleteImage(context.image);
  return 0;
}
