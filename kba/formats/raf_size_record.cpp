// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "kba/formats/codec_stream.h"
#include "kba/formats/raw_codec.h"
#include "kba/kim_streams.h"

namespace {

constexpr uint16_t kCroppedSizeTag = 0x0111;

bool ReadBig(tagSTREAMCB* stream, uint8_t* bytes, int32_t count) {
  return stream->read && stream->read(stream, bytes, count) == count;
}

}  // namespace

void RafReadImageSizeRecord(tagSTREAMCB* stream, tagKimLoadContext* context) {
  if (!stream || !context) return;
  uint8_t count_bytes[4];
  if (!ReadBig(stream, count_bytes, 4)) return;
  const uint32_t count = LoadBE32(count_bytes);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t entry[4];
    if (!ReadBig(stream, entry, 4)) return;
    const uint32_t tag = LoadBE16(entry);
    const uint32_t size = LoadBE16(entry + 2);
    if (tag == kCroppedSizeTag && size >= 4) {
      uint8_t values[4];
      if (!ReadBig(stream, values, 4)) return;
      context->height = static_cast<int32_t>(2 * LoadBE16(values));
      context->width = static_cast<int32_t>(LoadBE16(values + 2));
      context->bitsPerPixel = 48;
      return;
    }
    if (size > 0 && (!stream->seek || stream->seek(stream, static_cast<int32_t>(size), 1) != 0)) return;
  }
}
