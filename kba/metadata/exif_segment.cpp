// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF block as a JPEG APP1 segment, and the thumbnail it carries.
#include <algorithm>
#include <new>

#include "kba/formats/codec_contract.h"
#include "kba/kba_error.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/memory_stream.h"

namespace {

constexpr uint32_t kJpegFormatId = 90;
constexpr int kThumbnailBox = 160;
// Bytes of an APP1 segment's data: 65535 less the two length bytes.
constexpr size_t kMaxSegmentData = 65533;
constexpr BYTE kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};

// A 24-bit copy of the image reduced to fit the box (averaging the source pixels of each
// thumbnail pixel), or 0.
HIMAGE ReduceToThumbnail(HIMAGE image, int box_width, int box_height) {
  KimImageRef converted(KIMbpp(image) == 24 ? 0 : KIMColorConvert(image, 24, 0, 0, 0, nullptr, nullptr));
  const HIMAGE source = converted ? converted.Get() : image;
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  if (KIMbpp(source) != 24 || width <= 0 || height <= 0) return 0;
  const double scale = std::min({1.0, static_cast<double>(box_width) / width, static_cast<double>(box_height) / height});
  const int thumb_width = std::max(1, static_cast<int>(width * scale));
  const int thumb_height = std::max(1, static_cast<int>(height * scale));
  KimImageRef thumbnail(KIMCreateImage(thumb_width, thumb_height, 24));
  if (!thumbnail) return 0;
  const BYTE* from = KIMGetBits(source);
  BYTE* to = KIMGetBits(thumbnail.Get());
  const int from_stride = KIMGetScanBytes(source);
  const int to_stride = KIMGetScanBytes(thumbnail.Get());
  for (int y = 0; y < thumb_height; ++y) {
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * height / thumb_height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * height / thumb_height));
    for (int x = 0; x < thumb_width; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * width / thumb_width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * width / thumb_width));
      for (int channel = 0; channel < 3; ++channel) {
        uint64_t sum = 0;
        for (int sy = y0; sy < y1; ++sy)
          for (int sx = x0; sx < x1; ++sx) sum += from[static_cast<int64_t>(sy) * from_stride + sx * 3 + channel];
        const uint64_t area = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
        to[static_cast<int64_t>(y) * to_stride + x * 3 + channel] = static_cast<BYTE>(sum / area);
      }
    }
  }
  return thumbnail.Detach();
}

// A thumbnail directory for the JPEG bytes: compression JPEG, 72 dots per inch.
std::unique_ptr<CVirtualIFD> ThumbnailDirectory(std::vector<BYTE> jpeg, bool big_endian) {
  auto directory = std::make_unique<CVirtualIFD>();
  directory->big_endian = big_endian;
  const uint16_t compression = 6;
  const uint16_t unit = 2;
  const uint32_t resolution[2] = {72, 1};
  const auto length = static_cast<uint32_t>(jpeg.size());
  const uint32_t offset = 0;
  directory->Set(ExifEntry(kExifTagCompression, kExifTypeShort, 1, &compression));
  directory->Set(ExifEntry(kExifTagXResolution, kExifTypeRational, 1, resolution));
  directory->Set(ExifEntry(kExifTagYResolution, kExifTypeRational, 1, resolution));
  directory->Set(ExifEntry(kExifTagResolutionUnit, kExifTypeShort, 1, &unit));
  ExifEntry pointer(kExifTagThumbnailOffset, kExifTypeLong, 1, &offset);
  pointer.blob = std::move(jpeg);
  directory->Set(std::move(pointer));
  directory->Set(ExifEntry(kExifTagThumbnailLength, kExifTypeLong, 1, &length));
  return directory;
}

// "Exif", two zero bytes, the TIFF header and the tree.
bool SegmentOf(const CVirtualIFD& main, const ExifLayout& layout, std::vector<BYTE>& segment) {
  std::vector<BYTE> tree;
  if (!main.Serialize(tree, 8, layout)) return false;
  segment.assign(std::begin(kExifPrefix), std::end(kExifPrefix));
  const BYTE order = main.big_endian ? 'M' : 'I';
  const BYTE header[8] = {order, order, 0, 0, 0, 0, 0, 0};
  segment.insert(segment.end(), header, header + 8);
  ExifPut16(&segment[8], 42, main.big_endian);
  ExifPut32(&segment[10], 8, main.big_endian);
  segment.insert(segment.end(), tree.begin(), tree.end());
  return true;
}

// Whether the maker note (when there is one) can keep its offset inside a segment.
bool MakerNoteFitsSegment(const CVirtualIFD& main) {
  const CVirtualIFD* sub = main.Sub(kExifTagExifIFD);
  const ExifEntry* note = sub ? sub->Find(kExifTagMakerNote) : nullptr;
  return note && static_cast<uint64_t>(note->offset) + note->data.size() + sizeof kExifPrefix <= kMaxSegmentData;
}

}  // namespace

ExifPreview ExifPreviewJpeg(HIMAGE image, int box_width, int box_height) {
  KimImageRef thumbnail(ReduceToThumbnail(image, box_width, box_height));
  MemoryStreamScope stream;
  if (!thumbnail || !stream) return {};
  tagKbaFormatInfo settings{};
  settings.format_id = kJpegFormatId;
  settings.quality = 75.0;
  if (!KimSaveImageToStream(stream.stream(), thumbnail.Get(), &settings, 0, nullptr, nullptr)) return {};
  return {KimMemoryStreamBytes(stream.stream()), KIMWidth(thumbnail.Get()), KIMHeight(thumbnail.Get())};
}

bool ExifSetPreview(CExifData& exif, HIMAGE image, int box_width, int box_height) {
  ExifPreview preview = ExifPreviewJpeg(image, box_width, box_height);
  if (preview.jpeg.empty()) return false;
  exif.main().next = ThumbnailDirectory(std::move(preview.jpeg), exif.main().big_endian);
  return true;
}

bool CExifData::BuildJpegSegment(std::vector<BYTE>& segment, int width, int height, HIMAGE image) const {
  try {
    CVirtualIFD main = main_;
    if (width > 0 && height > 0 && main.Sub(kExifTagExifIFD)) {
      CVirtualIFD& sub = *main.Sub(kExifTagExifIFD);
      const auto pixel_width = static_cast<uint32_t>(width);
      const auto pixel_height = static_cast<uint32_t>(height);
      sub.Set(ExifEntry(0xA002, kExifTypeLong, 1, &pixel_width));
      sub.Set(ExifEntry(0xA003, kExifTypeLong, 1, &pixel_height));
    }
    if (image) {
      ExifPreview preview = ExifPreviewJpeg(image, kThumbnailBox, kThumbnailBox);
      main.next = preview.jpeg.empty() ? nullptr : ThumbnailDirectory(std::move(preview.jpeg), main.big_endian);
    }
    ExifLayout layout;
    layout.keep_maker_notes = MakerNoteFitsSegment(main);
    if (!SegmentOf(main, layout, segment)) return false;
    if (segment.size() <= kMaxSegmentData) return true;
    main.next.reset();
    return SegmentOf(main, layout, segment) && segment.size() <= kMaxSegmentData;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int KimExifLoadThumbnail(tagSTREAMCB* stream, HIMAGE* image, int, int) {
  if (!stream || !image) return kKbaBadArgument;
  try {
    std::unique_ptr<CExifData> exif;
    ExifLoadAny(stream, exif);
    const std::vector<BYTE>* jpeg = exif ? exif->Thumbnail() : nullptr;
    if (!jpeg) return kKbaFailed;
    MemoryStreamScope thumbnail(jpeg->data(), static_cast<uint32_t>(jpeg->size()));
    if (!thumbnail) return kKbaOutOfMemory;
    const HIMAGE loaded = KimLoadImageFromStream(thumbnail.stream(), kJpegFormatId, KIMLOAD_PIXELS, 0, nullptr, nullptr);
    if (!loaded) return kKbaFailed;
    *image = loaded;
    return kKbaOk;
  } catch (const std::bad_alloc&) {
    return kKbaOutOfMemory;
  }
}
