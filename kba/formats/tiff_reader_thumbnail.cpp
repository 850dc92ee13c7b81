// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail of a Photoshop image-resource block, which TIFF files carry in tag 34377: the
// resources are walked until a thumbnail resource, whose JPEG becomes a preview when it is
// large enough.
#include <optional>
#include <utility>

#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/tiff_codec.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/image_resources.h"
#include "kba/metadata/memory_stream.h"

namespace {

constexpr int kDefaultThumbnailSide = 160;
constexpr uint16_t kThumbnailResource = 1036;
constexpr uint16_t kOlderThumbnailResource = 1033;  // pixels in blue-green-red order
constexpr uint32_t kThumbnailHeader = 28;
constexpr uint32_t kJpegThumbnailFormat = 1;

// The first thumbnail resource of the block; none when it has none or is damaged before it.
std::optional<ImageResource> FindThumbnail(const uint8_t* block, uint32_t size) {
  for (std::optional<ImageResource> resource = ImageResourceAt(block, size, 0); resource;
       resource = ImageResourceAt(block, size, resource->end)) {
    if (resource->id == kThumbnailResource || resource->id == kOlderThumbnailResource) return resource;
  }
  return std::nullopt;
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
  const std::optional<ImageResource> resource = FindThumbnail(block, size);
  if (!resource || resource->size <= kThumbnailHeader) return 0;
  const uint32_t format = ExifGet32(resource->data, true);
  const auto width = static_cast<int>(ExifGet32(resource->data + 4, true));
  const auto height = static_cast<int>(ExifGet32(resource->data + 8, true));
  if (format != kJpegThumbnailFormat || (width < wanted_width && height < wanted_height)) return 0;
  KimImageRef thumbnail(DecodeJpeg(resource->data + kThumbnailHeader, resource->size - kThumbnailHeader));
  if (!thumbnail) return 0;
  if (resource->id == kOlderThumbnailResource) SwapRedBlue(thumbnail.Get());
  if (KIMWidth(thumbnail.Get()) < wanted_width && KIMHeight(thumbnail.Get()) < wanted_height) return 0;
  return thumbnail.Detach();
}
