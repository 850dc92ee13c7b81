// SPDX-License-Identifier: GPL-3.0-or-later
// The one load that the stream readers' fuzz targets repeat with different flags.
#pragma once

#include <cstdint>
#include <string>

#include "kba/formats/codec_contract.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/load_context.h"

// Runs the stream reader over the bytes with the flags and the wanted preview size, then frees
// whatever it made.
inline void FuzzLoad(KimStreamReader reader, const std::string& bytes, uint32_t flags, int wanted_width,
                     int wanted_height) {
  MemoryStream source(bytes);
  tagKimLoadContext context{};
  context.flags = flags;
  context.width = wanted_width;
  context.height = wanted_height;
  reader(source.stream(), &context, nullptr, nullptr);
  KIMDeleteImage(context.image);
  KimFreeLoadContextData(&context);
}
