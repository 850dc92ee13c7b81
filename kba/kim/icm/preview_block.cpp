// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/preview_block.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/jpeg_writer.h"
#include "kba/formats/png_codec.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_sharpen.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/memory_stream.h"

namespace {

// Builds and reads a small directory block that carries a reduced JPEG of an image and a
// zero-filled reserved area. For writing, KimWritePreviewBlock has BlockOf assemble everything in
// memory, with the JPEG that PreviewJpeg makes from ReducedCopy, and sends it out in a single
// write. KimBuildPreviewBlock runs that same writer over a memory stream and copies the result
// into a buffer for its caller. For reading, KimReadPreviewBlock checks each entry against the
// block's length before it decodes a preview or looks at the reserved area.
constexpr uint16_t kTagJpeg = 2;
constexpr uint16_t kTagReserved = 3;
constexpr uint16_t kTypeByte = 1;
// An entry is a 2-byte tag, a 2-byte type, a 4-byte count and a 4-byte offset.
constexpr int kEntrySize = 12;
constexpr uint32_t kFitIntoBox = 1;
constexpr int kResizeMethod = 3;
constexpr int kJpegQuality = 82;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr uint32_t kReservedMark = 4;  // infoBits value of a filled reserved area

// A width of 0 stands for no preview.
struct Size {
  int width = 0;
  int height = 0;
};

// The box of the preview for an image of the size; none for images under 800 x 800.
Size PreviewBox(int width, int height) {
  // Both sides have to reach the limit: 1200 x 900 gets the smaller box and 5000 x 700 gets none.
  if (width >= 1200 && height >= 1200) return {256, 256};
  if (width >= 800 && height >= 800) return {160, 120};
  return {};
}

// Releases an image and answers the one made from it.
HIMAGE Replaced(HIMAGE old, HIMAGE replacement) {
  KIMDeleteImage(old);
  return replacement;
}

// The reduced copy in sRGB without profile, metadata or transparency, 24 bits for deep images.
HIMAGE ReducedCopy(HIMAGE image) {
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const Size box = PreviewBox(width, height);
  if (box.width == 0) return 0;
  // The box fitted to the image's proportions by the resize's fit rule, which only measures
  // without a destination.
  uint32_t fitted_width = static_cast<uint32_t>(box.width);
  uint32_t fitted_height = static_cast<uint32_t>(box.height);
  // The two sizes go in as the box and come back as the fitted size, so they are read only after
  // this call has succeeded.
  if (!KimConvertResize(image, 0, fitted_width, fitted_height, kFitIntoBox, kResizeMethod, 0, 0)) return 0;
  const Size fitted = {static_cast<int>(fitted_width), static_cast<int>(fitted_height)};
  HIMAGE copy = IPLResizeTransparent(image, fitted.width, fitted.height, kResizeMethod);
  if (copy && KIMGetImageTransparentImageEx(copy)) copy = Replaced(copy, KimFlattenOnColor(copy, kWhite));
  if (!copy) return 0;
  // The conversion comes before the profile is dropped, since the profile says what the pixel
  // values mean.
  KimICMConvertImageToSpace(copy, static_cast<DWORD>(0));
  KimDeleteImageICCProfile(copy);
  KimDropExifAndSpecialData(copy, 0);
  const double scale = std::min(static_cast<double>(fitted.width) / width, static_cast<double>(fitted.height) / height);
  // The strength falls as the reduction gets milder and would reach 0 at the threshold: 1.5 - 2 *
  // 0.75 = 0. For 4000 x 3000 reduced to 256 x 192 the scale is 0.064 and the strength about 1.49.
  if (scale * scale < 0.75) KimAIPSharpen(copy, 1.5 - 2 * scale * scale, 0, 0.0, nullptr, nullptr);
  // The depth is taken from the original image, not from the copy.
  const int bits = HIMAGE2QIMAGE(image).bits_per_pixel;
  if (bits == 48 || bits == 16) copy = Replaced(copy, KimMakeTrueColor(copy, -1));
  return copy;
}

// The preview as a JPEG file of at most 32768 bytes; empty when there is none.
std::vector<BYTE> PreviewJpeg(HIMAGE image) {
  if (!image) return {};
  const KimImageRef copy(ReducedCopy(image));
  MemoryStreamScope stream;
  if (!copy || !stream) return {};
  if (KimSaveJPEGToStream(stream.stream(), copy.Get(), kJpegQuality, 0, 1, 1, 0, nullptr, nullptr) < 0) return {};
  std::vector<BYTE> jpeg = KimMemoryStreamBytes(stream.stream());
  // A JPEG over the limit is dropped, not compressed again at a lower quality.
  return jpeg.size() <= kKimPreviewJpegLimit ? jpeg : std::vector<BYTE>();
}

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void Put16(std::vector<BYTE>& block, uint16_t value) {
  block.push_back(static_cast<BYTE>(value));
  block.push_back(static_cast<BYTE>(value >> 8));
}

void Put32(std::vector<BYTE>& block, uint32_t value) {
  Put16(block, static_cast<uint16_t>(value));
  Put16(block, static_cast<uint16_t>(value >> 16));
}

// The whole block; empty when it has no entry. A preview that cannot be made is left out and
// the reserved area is still written, so that a file can always be signed.
std::vector<BYTE> BlockOf(HIMAGE image, uint32_t reserved) {
  const std::vector<BYTE> jpeg = PreviewJpeg(image);
  const uint16_t entries = static_cast<uint16_t>((jpeg.empty() ? 0 : 1) + (reserved > 0 ? 1 : 0));
  if (entries == 0) return {};
  std::vector<BYTE> block;
  // Data starts behind the entry count, the entries and the 4-byte end mark: at 18 with one entry,
  // at 30 with two. With a JPEG of 1000 bytes and 500 reserved, the JPEG lies at 30, the reserved
  // area at 1030, and the block is 1530 bytes long.
  uint32_t offset = 2 + kEntrySize * entries + 4;
  Put16(block, entries);
  if (!jpeg.empty()) {
    Put16(block, kTagJpeg);
    Put16(block, kTypeByte);
    Put32(block, static_cast<uint32_t>(jpeg.size()));
    Put32(block, offset);
    offset += static_cast<uint32_t>(jpeg.size());
  }
  // By now the offset has moved past the JPEG, if there is one, so the data below has to be
  // appended in the same order as the entries.
  if (reserved > 0) {
    Put16(block, kTagReserved);
    Put16(block, kTypeByte);
    Put32(block, reserved);
    Put32(block, offset);
  }
  Put32(block, 0);
  block.insert(block.end(), jpeg.begin(), jpeg.end());
  // The zeros matter to KimReadPreviewBlock, which takes a non-zero start of this area as the sign
  // that it has been filled.
  block.resize(block.size() + reserved, 0);
  return block;
}

// The preview decoded at the wanted size, when it is at least that large in one dimension.
HIMAGE DecodePreview(const BYTE* jpeg, uint32_t size, int wanted_width, int wanted_height) {
  MemoryStreamScope stream(jpeg, size);
  if (!stream) return 0;
  tagKimLoadContext preview{};
  preview.flags = KIMLOAD_PREVIEW | KIMLOAD_PIXELS;
  preview.width = wanted_width;
  preview.height = wanted_height;
  KimLoadJPEGFromStream(stream.stream(), &preview, nullptr, nullptr);
  KimImageRef image(preview.image);
  // Rejected only when both sides are too small: for a wanted 200 x 200, a preview of 256 x 192
  // passes and one of 160 x 120 does not.
  if (!image || (KIMWidth(image.Get()) < wanted_width && KIMHeight(image.Get()) < wanted_height)) return 0;
  return image.Detach();
}

}  // namespace

int KimWritePreviewBlock(tagSTREAMCB* stream, unsigned& length, HIMAGE image, int reserved) {
  length = 0;
  if (!stream) return 0;
  try {
    // A negative reserved size counts as none.
    const std::vector<BYTE> block = BlockOf(image, static_cast<uint32_t>(std::max(reserved, 0)));
    if (block.empty()) return 0;
    const auto size = static_cast<int32_t>(block.size());
    // A short write counts as a failure, and `length` is then still 0.
    if (stream->write(stream, block.data(), size) != size) return 0;
    length = static_cast<unsigned>(size);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int KimBuildPreviewBlock(BYTE** block, int& length, HIMAGE image, unsigned reserved) {
  length = 0;
  if (!block) return 0;
  *block = nullptr;
  try {
    MemoryStreamScope stream;
    unsigned written = 0;
    // The size is capped before the cast because a larger value would turn negative, which the
    // writer takes as no reserved area.
    if (!stream || !KimWritePreviewBlock(stream.stream(), written, image, static_cast<int>(std::min(reserved, 0x7FFFFFFFu)))) {
      return 0;
    }
    const std::vector<BYTE> bytes = KimMemoryStreamBytes(stream.stream());
    if (bytes.size() != written || bytes.size() > kKimPreviewBlockLimit) return 0;
    *block = new BYTE[kKimPreviewBlockLimit];
    // Only the first `length` bytes of the buffer are set.
    std::copy(bytes.begin(), bytes.end(), *block);
    length = static_cast<int>(bytes.size());
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int KimReadPreviewBlock(const BYTE* bytes, int length, tagKimLoadContext* context) {
  // The entry count alone takes two bytes.
  if (!bytes || length <= 1 || !context) return 0;
  try {
    const auto size = static_cast<uint32_t>(length);
    const uint32_t entries = ExifGet16(bytes, false);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint32_t at = 2 + kEntrySize * i;
      if (at + kEntrySize > size) return 0;
      const uint16_t tag = ExifGet16(bytes + at, false);
      const uint32_t count = ExifGet32(bytes + at + 4, false);
      const uint32_t offset = ExifGet32(bytes + at + 8, false);
      // The offset is checked first so that the subtraction cannot wrap, as a sum of offset and
      // count could. In a block of 100 bytes, offset 90 with count 10 passes and count 11 fails.
      // What earlier entries put into the context stays there on failure.
      if (offset > size || count > size - offset) return 0;
      // Evaluated anew for each entry, so once one preview has decoded, later ones are passed
      // over.
      const bool wanted = (context->flags & KIMLOAD_PREVIEW) && KimIsExifPreviewsEnabled() && !context->image;
      if (tag == kTagJpeg && wanted) {
        context->image = DecodePreview(bytes + offset, count, context->width, context->height);
      } else if (tag == kTagReserved && count >= 4 && ExifGet32(bytes + offset, false) != 0) {
        context->infoBits |= kReservedMark;
      }
    }
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
