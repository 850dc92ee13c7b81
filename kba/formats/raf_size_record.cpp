// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>

#include "kba/formats/raw_codec.h"
#include "kba/kim_streams.h"

namespace {

constexpr uint16_t kCroppedSizeTag = 0x0111;

bool ReadBig(tagSTREAMCB* stream, uint8_t* bytes, int32_t count) {
  return stream->read && stream->read(stream, bytes, count) == count;
}

uint32_t Big16(const uint8_t* b) { return static_cast<uint32_t>(b[0] << 8 | b[1]); }

}  // namespace

void RafReadImageSizeRecord(tagSTREAMCB* stream, tagKimLoadContext* context) {
  if (!stream || !context) return;
  uint8_t count_bytes[4];
  if (!ReadBig(stream, count_bytes, 4)) return;
  const uint32_t count = Big16(count_bytes) << 16 | Big16(count_bytes + 2);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t entry[4];
    if (!ReadBig(stream, entry, 4)) return;
    const uint32_t tag = Big16(entry);
    const uint32_t size = Big16(entry + 2);
    if (tag == kCroppedSizeTag && size >= 4) {
      uint8_t values[4];
      if (!ReadBig(stream, values, 4)) return;
      context->height = static_cast<int32_t>(2 * Big16(values));
      context->width = static_cast<int32_t>(Big16(values + 2));
      context->bitsPerPixel = 48;
      return;
    }
    if (size > 0 && (!stream->seek || stream->seek(stream, static_cast<int32_t>(size), 1) != 0)) return;
  }
}
