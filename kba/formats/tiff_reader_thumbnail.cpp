// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail of a Photoshop image-resource block, which TIFF files carry in tag 34377: the
// resources are walked until a thumbnail resource, whose JPEG becomes a preview when it is
// large enough.
#include <cstring>

#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/tiff_codec.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/memory_stream.h"

namespace {

constexpr int kDefaultThumbnailSide = 160;
constexpr uint16_t kThumbnailResource = 1036;
constexpr uint16_t kOlderThumbnailResource = 1033;  // pixels in blue-green-red order
constexpr uint32_t kThumbnailHeader = 28;
constexpr uint32_t kJpegThumbnailFormat = 1;

uint32_t BigEndian(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// A thumbnail resource found in the block: its id and data.
struct ThumbnailResource {
  uint16_t id = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

ThumbnailResource FindThumbnail(const uint8_t* block, uint32_t size) {
  uint64_t at = 0;
  while (at + 7 <= size) {
    if (std::memcmp(block + at, "8BIM", 4) != 0) return {};
    const auto id = static_cast<uint16_t>(BigEndian(block + at + 4, 2));
    const uint32_t name = block[at + 6];
    at += 6 + ((name + 2) & ~1u);
    if (at + 4 > size) return {};
    const uint32_t data_size = BigEndian(block + at, 4);
    at += 4;
    if (data_size > size - at) return {};
    if (id == kThumbnailResource || id == kOlderThumbnailResource) return {id, block + at, data_size};
    at += (static_cast<uint64_t>(data_size) + 1) & ~uint64_t{1};
  }
  return {};
}

HIMAGE DecodeJpeg(const uint8_t* bytes, uint32_t size) {
  MemoryStreamScope stream(bytes, size);
  if (!stream) return 0;
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PIXELS;
  KimLoadJPEGFromStream(stream.stream(), &context, nullptr, nullptr);
  return context.image;
}

void SwapRedBlue(HIMAGE image) {
  if (KIMbpp(image) != 24) return;
  for (int y = 0; y < KIMHeight(image); ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image);
    for (int x = 0; x < KIMWidth(image); ++x) std::swap(row[3 * x], row[3 * x + 2]);
  }
}

}  // namespace

HIMAGE TiffLoadPhotoshopThumbnail(const uint8_t* block, uint32_t size, int wanted_width, int wanted_height) {
  if (wanted_width == 0 || wanted_height == 0) wanted_width = wanted_height = kDefaultThumbnailSide;
  if (!block) return 0;
  const ThumbnailResource resource = FindThumbnail(block, size);
  if (resource.size <= kThumbnailHeader) return 0;
  const uint32_t format = BigEndian(resource.data, 4);
  const auto width = static_cast<int>(BigEndian(resource.data + 4, 4));
  const auto height = static_cast<int>(BigEndian(resource.data + 8, 4));
  if (format != kJpegThumbnailFormat || (width < wanted_width && height < wanted_height)) return 0;
  KimImageRef thumbnail(DecodeJpeg(resource.data + kThumbnailHeader, resource.size - kThumbnailHeader));
  if (!thumbnail) return 0;
  if (resource.id == kOlderThumbnailResource) SwapRedBlue(thumbnail.Get());
  if (KIMWidth(thumbnail.Get()) < wanted_width && KIMHeight(thumbnail.Get()) < wanted_height) return 0;
  return thumbnail.Detach();
}
