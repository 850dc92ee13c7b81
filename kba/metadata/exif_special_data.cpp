// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/exif_special_data.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kba_error.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/memory_stream.h"

namespace {

constexpr uint16_t kTagPreview = 1;
constexpr uint16_t kTagPreviewWidth = 2;
constexpr uint16_t kTagPreviewHeight = 3;
constexpr uint16_t kTagMarker = 4;
constexpr uint32_t kJpegFormatId = 90;
// Bit of the load context's infoBits that a marker sets.
constexpr uint32_t kInfoBitMarker = 1u << 2;

// The box of the preview for an image of the size, or none (0 × 0) for smaller images.
std::pair<int, int> PreviewBox(int width, int height) {
  if (width >= 1200 && height >= 1200) return {256, 256};
  if (width >= 800 && height >= 800) return {160, 120};
  return {0, 0};
}

ExifEntry LongEntry(uint16_t tag, uint32_t value) { return ExifEntry(tag, kExifTypeLong, 1, &value); }

// The block: the TIFF header and the directory.
std::vector<BYTE> BlockOf(const CVirtualIFD& directory) {
  std::vector<BYTE> tree;
  if (directory.entries.empty() || !directory.Serialize(tree, 8)) return {};
  std::vector<BYTE> block = {'I', 'I', 42, 0, 8, 0, 0, 0};
  block.insert(block.end(), tree.begin(), tree.end());
  return block;
}

std::vector<BYTE> BuildBlock(HIMAGE image, bool marker) {
  CVirtualIFD directory;
  if (marker) directory.Set(LongEntry(kTagMarker, 1));
  const auto [box_width, box_height] = PreviewBox(KIMWidth(image), KIMHeight(image));
  ExifPreview preview = box_width ? ExifPreviewJpeg(image, box_width, box_height) : ExifPreview{};
  if (!preview.jpeg.empty()) {
    CVirtualIFD with_preview = directory;
    with_preview.Set(ExifEntry(kTagPreview, kExifTypeUndefined, static_cast<uint32_t>(preview.jpeg.size()),
                               preview.jpeg.data()));
    with_preview.Set(LongEntry(kTagPreviewWidth, static_cast<uint32_t>(preview.width)));
    with_preview.Set(LongEntry(kTagPreviewHeight, static_cast<uint32_t>(preview.height)));
    std::vector<BYTE> block = BlockOf(with_preview);
    if (block.size() <= kKimSpecialDataLimit) return block;
  }
  return BlockOf(directory);
}

// The preview of the block decoded, when it is at least as large as wanted.
HIMAGE LoadPreview(const CVirtualIFD& directory, int wanted_width, int wanted_height) {
  const ExifEntry* preview = directory.Find(kTagPreview);
  const ExifEntry* width = directory.Find(kTagPreviewWidth);
  const ExifEntry* height = directory.Find(kTagPreviewHeight);
  if (!preview || !width || !height || preview->data.empty()) return 0;
  if (width->Number() < static_cast<uint32_t>(wanted_width) || height->Number() < static_cast<uint32_t>(wanted_height))
    return 0;
  MemoryStreamScope stream(preview->data.data(), static_cast<uint32_t>(preview->data.size()));
  if (!stream) return 0;
  return KimLoadImageFromStream(stream.stream(), kJpegFormatId, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
}

}  // namespace

int KimSpecialDataToIFD(BYTE** data, uint32_t* size, HIMAGE image, int marker) {
  if (!data || !size) return 0;
  *data = nullptr;
  *size = 0;
  if (!image) return 0;
  try {
    const std::vector<BYTE> block = BuildBlock(image, marker != 0);
    if (block.empty()) return 0;
    *data = new BYTE[block.size()];
    std::copy(block.begin(), block.end(), *data);
    *size = static_cast<uint32_t>(block.size());
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int KimSpecialDataFromIFD(const BYTE* block, uint32_t size, tagKimLoadContext* context) {
  if (!block || size == 0 || !context) return 0;
  try {
    MemoryStreamScope stream(block, size);
    if (!stream) return 0;
    TiffStreamReader reader(stream.stream());
    uint32_t first = 0;
    if (!reader.ReadHeader(first)) return 0;
    const std::unique_ptr<CVirtualIFD> directory = ExifReadIFD(stream.stream(), first, reader.big_endian());
    if (!directory) return 0;
    if (const ExifEntry* marker = directory->Find(kTagMarker); marker && marker->Number() != 0)
      context->infoBits |= kInfoBitMarker;
    const bool preview_wanted = context->width > 0 && context->height > 0 && KimIsExifPreviewsEnabled();
    if (preview_wanted && !context->image) context->image = LoadPreview(*directory, context->width, context->height);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
