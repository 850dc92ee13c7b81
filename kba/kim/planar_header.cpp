// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/planar_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "kba/imageops/transparency_masks.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

// The planar layout of one bit depth.
struct PlanarLayout {
  int depth;
  int channels;
  uint32_t bits_per_channel;
  // Bytes from one sample of a channel to the next. At 1 bit it is 1, although eight pixels share
  // that byte.
  uint32_t step;
  // Zero means no palette; this also decides whether the view counts as indexed.
  int palette_entries;
  uint32_t flags;
};

constexpr uint32_t kPaletteFlags = kKimHeaderImagePixels | kKimHeaderPaletteCopy;

// Depths that are not listed, such as 32, have no view. The 4-bit layout describes the unpacked
// copy, with 8 bits per sample, and not the image's own rows.
constexpr PlanarLayout kLayouts[] = {
    {48, 3, 16, 6, 0, kKimHeaderImagePixels},
    {24, 3, 8, 3, 0, kKimHeaderImagePixels},
    {16, 1, 16, 2, 0, kKimHeaderImagePixels},
    {8, 1, 8, 1, 256, kPaletteFlags},
    {4, 1, 8, 1, 16, kKimHeaderUnpackedPixels | kKimHeaderPaletteCopy},
    {1, 1, 1, 1, 2, kPaletteFlags},
};

// Blue, green and red samples of a three-channel pixel, in memory order.
constexpr uint32_t kTrueColorChannels[] = {kKimChannelBlue, kKimChannelGreen, kKimChannelRed};

const PlanarLayout* FindLayout(int depth) {
  const auto* layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                    [depth](const PlanarLayout& entry) { return entry.depth == depth; });
  return layout != std::end(kLayouts) ? layout : nullptr;
}

// Frees a view and what it owns without writing anything back.
void FreeHeader(tagKimImageHeader* header) {
  if (!header) return;
  if (header->flags & kKimHeaderOwnsMask) FreeHeader(header->mask);
  // The first descriptor starts at the beginning of the unpacked buffer, so its pointer is the one
  // to delete. The descriptors lie inside the header's block, so this must come before the block
  // is freed.
  if (header->flags & kKimHeaderUnpackedPixels) delete[] header->planes[0].first;
  delete[] reinterpret_cast<BYTE*>(header);
}

// Lets BuildHeader return early with a half-built view. FreeHeader goes by the flags, so a flag
// may be set only once the view holds what the flag stands for.
struct HeaderFree {
  void operator()(tagKimImageHeader* header) const { FreeHeader(header); }
};
using HeaderPtr = std::unique_ptr<tagKimImageHeader, HeaderFree>;

// The record with room for its descriptors and palette, filled from the layout.
HeaderPtr AllocateHeader(const PlanarLayout& layout, int width, int height) {
  const size_t planes_size = layout.channels * sizeof(tagKimPlaneDescriptor);
  // One block holds the record, its descriptors and three palette bytes per entry, so a single
  // delete frees them all. An 8-bit view has one descriptor and 768 palette bytes.
  const size_t size = sizeof(tagKimImageHeader) + planes_size + 3 * static_cast<size_t>(layout.palette_entries);
  // The block starts zeroed, so palette entries that the image's table does not cover stay black.
  BYTE* block = new (std::nothrow) BYTE[size]();
  if (!block) return nullptr;
  HeaderPtr header(new (block) tagKimImageHeader{});
  header->size = static_cast<uint32_t>(size);
  // The unpacked flag is held back until DescribePlanes has the buffer; otherwise FreeHeader would
  // delete a pointer that was never set.
  header->flags = kKimHeaderMarker | (layout.flags & ~kKimHeaderUnpackedPixels);
  header->width = width;
  header->height = height;
  header->indexed = layout.palette_entries ? 1 : 0;
  header->palette_used = layout.palette_entries;
  header->palette_entries = layout.palette_entries;
  header->transparent_index = -1;
  header->channels = layout.channels;
  header->bits_per_channel = layout.bits_per_channel;
  header->reserved_all_ones = 0xFFFFFFFFu;
  header->planes = reinterpret_cast<tagKimPlaneDescriptor*>(block + sizeof(tagKimImageHeader));
  if (layout.palette_entries) header->palette = block + sizeof(tagKimImageHeader) + planes_size;
  return header;
}

// 4-bit rows as one 8-bit sample per pixel, high nibble first; null when memory fails.
BYTE* UnpackNibbles(const BYTE* bits, int width, int height) {
  const int64_t source_stride = CalcDibScanBytes(width, 4);
  const int64_t stride = CalcDibScanBytes(width, 8);
  BYTE* samples = new (std::nothrow) BYTE[stride * height];
  if (!samples) return nullptr;
  for (int y = 0; y < height; ++y) {
    const BYTE* in = bits + y * source_stride;
    BYTE* out = samples + y * stride;
    // The byte 0xA7 becomes the samples 10 and 7.
    for (int x = 0; x < width; ++x) out[x] = x % 2 ? in[x / 2] & 0x0F : in[x / 2] >> 4;
  }
  return samples;
}

// The samples packed back into 4-bit rows; an odd last pixel leaves a zero low nibble.
void PackNibbles(const BYTE* samples, BYTE* bits, int width, int height) {
  const int64_t target_stride = CalcDibScanBytes(width, 4);
  const int64_t stride = CalcDibScanBytes(width, 8);
  for (int y = 0; y < height; ++y) {
    const BYTE* in = samples + y * stride;
    BYTE* out = bits + y * target_stride;
    for (int x = 0; x < width; x += 2) {
      const int low = x + 1 < width ? in[x + 1] & 0x0F : 0;
      // Only the low four bits of a sample are kept, so a sample of 0x1C is written as 0x0C.
      out[x / 2] = static_cast<BYTE>((in[x] & 0x0F) << 4 | low);
    }
  }
}

void CopyPaletteIn(tagKimImageHeader& header, tagKimImage& object) {
  const RGBQUAD* table = KimColorTable(object.header);
  // The image's table can be shorter than the depth allows, so the copy stops at the smaller
  // count. Entries change from blue first to red first on the way.
  const int count = std::min(header.palette_entries, KimColorTableRoom(object));
  for (int i = 0; i < count; ++i) {
    header.palette[3 * i] = table[i].rgbRed;
    header.palette[3 * i + 1] = table[i].rgbGreen;
    header.palette[3 * i + 2] = table[i].rgbBlue;
  }
}

void CopyPaletteOut(const tagKimImageHeader& header, tagKimImage& object) {
  RGBQUAD* table = KimColorTable(object.header);
  // Entries past the smaller count keep their old colours in the image.
  const int count = std::min(header.palette_entries, KimColorTableRoom(object));
  for (int i = 0; i < count; ++i) {
    table[i] = RGBQUAD{header.palette[3 * i + 2], header.palette[3 * i + 1], header.palette[3 * i], 0};
  }
}

// Points the descriptors at the pixels (or at an unpacked copy of 4-bit pixels).
bool DescribePlanes(tagKimImageHeader& header, const PlanarLayout& layout, BYTE* bits) {
  BYTE* first = bits;
  if (layout.flags & kKimHeaderUnpackedPixels) {
    first = UnpackNibbles(bits, header.width, header.height);
    if (!first) return false;
    header.flags |= kKimHeaderUnpackedPixels;
  } else {
    // The view points straight at the image's pixels, so writes through it change the image at
    // once, and it is usable only while those pixels stay where they are.
    header.pixels = bits;
  }
  // 4-bit images use the row length of the 8-bit copy, in step with UnpackNibbles.
  const uint32_t stride = static_cast<uint32_t>(CalcDibScanBytes(header.width, layout.depth == 4 ? 8 : layout.depth));
  // Distance between the channels of one pixel: 1 byte at 24 bits and 2 at 48, so the planes start
  // at offsets 0, 1, 2 or 0, 2, 4.
  const uint32_t sample_bytes = layout.channels == 3 ? layout.step / 3 : 0;
  for (int c = 0; c < layout.channels; ++c) {
    const uint32_t channel = layout.channels == 3 ? kTrueColorChannels[c]
                             : layout.palette_entries ? kKimChannelIndex
                                                      : kKimChannelGrey16;
    header.planes[c] = {channel, stride, layout.step, first + c * sample_bytes};
  }
  return true;
}

// Declared ahead because LinkMask and BuildHeader call each other: a mask is a complete view and
// may have a mask of its own.
HeaderPtr BuildHeader(HIMAGE image);

// Links a view of the image's transparency image; false when it cannot be built.
bool LinkMask(tagKimImageHeader& header, HIMAGE image, HIMAGE transparency_image) {
  // An image without usable transparency is no failure; the view is simply left without a mask.
  if (!transparency_image || !KIMbpp(transparency_image) || !KIMIsImageTransparent(image)) return true;
  HeaderPtr mask = BuildHeader(transparency_image);
  if (!mask) return false;
  // A 1-bit view is built as palette indices, so its channel is renamed here. Deeper transparency
  // images keep the channel of their layout.
  if (mask->bits_per_channel == 1) mask->planes[0].channel = kKimChannelMask;
  // Ownership passes to the header by pointer and flag together. Without the flag FreeHeader would
  // leave the mask allocated.
  header.mask = mask.release();
  header.flags |= kKimHeaderOwnsMask;
  return true;
}

HeaderPtr BuildHeader(HIMAGE image) {
  KimImageLock object(image, kKimLockWrite);
  if (!object || !object->header || !object->bits) return nullptr;
  const PlanarLayout* layout = FindLayout(object->header->biBitCount);
  if (!layout) return nullptr;
  const int width = object->header->biWidth;
  const int height = std::abs(object->header->biHeight);
  HeaderPtr header = AllocateHeader(*layout, width, height);
  if (!header || !DescribePlanes(*header, *layout, object->bits)) return nullptr;
  header->image = image;
  if (header->palette) CopyPaletteIn(*header, *object.Get());
  // Only in palette images does the key's blue field hold an index; for other depths the value
  // stays -1.
  if (header->indexed && object->color_key_count > 0) {
    header->transparent_index = static_cast<int32_t>(object->color_keys[0].blue);
  }
  if (!LinkMask(*header, image, object->transparency_image)) return nullptr;
  return header;
}

// Writes the unpacked pixels and the palette copy back into a still matching image.
void WriteBack(const tagKimImageHeader& header) {
  if (!(header.flags & (kKimHeaderImagePixels | kKimHeaderUnpackedPixels))) return;
  KimImageLock object(header.image, kKimLockWrite);
  if (!object || !object->header) return;
  const BITMAPINFOHEADER& info = *object->header;
  // The image may have changed since the view was built. Packing the samples into a bitmap of
  // another size or depth would write with the wrong row length, so the pixels are then left
  // alone.
  const bool same_size = info.biWidth == header.width && std::abs(info.biHeight) == header.height;
  if ((header.flags & kKimHeaderUnpackedPixels) && info.biBitCount == 4 && same_size && object->bits) {
    PackNibbles(header.planes[0].first, object->bits, header.width, header.height);
    object->checksum = 0;
  }
  // Views without a palette copy are done here, as their samples already lie in the image.
  if (!(header.flags & kKimHeaderPaletteCopy)) return;
  CopyPaletteOut(header, *object.Get());
  object->checksum = 0;
  object.Release();
  KIMFillDIBColorTable(header.image);
}

// A coordinate truncated to an integer, kept within a range whose cross products fit 64 bits.
int64_t TruncatedCoordinate(double value) {
  // Two limited coordinates differ by less than 2^31, so each product stays below 2^62 and the
  // difference of two products below 2^63.
  constexpr double kLimit = (1 << 30) - 1;
  // The clamp lets NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

// Compares the slopes from a to b and from a to c. Vertical lines are handled first to avoid
// dividing by zero. The comparison is exact, so points that are only nearly in line do not count.
bool Collinear(const KimDoublePoint& a, const KimDoublePoint& b, const KimDoublePoint& c) {
  const double dx1 = a.x - b.x;
  const double dx2 = a.x - c.x;
  if (dx1 == 0 && dx2 == 0) return true;
  return dx1 != 0 && dx2 != 0 && (a.y - b.y) / dx1 == (a.y - c.y) / dx2;
}

}  // namespace

tagKimImageHeader* KimCreateImageHeader(HIMAGE image) {
  try {
    return BuildHeader(image).release();
  } catch (...) {
    return nullptr;
  }
}

void KimDeleteImageHeader(tagKimImageHeader* header) {
  if (!header) return;
  try {
    // Must come before anything is freed, since it reads the samples and the palette copy from the
    // view.
    WriteBack(*header);
  } catch (...) {
    // The view is freed all the same.
  }
  if (header->flags & kKimHeaderOwnsMask) {
    // The mask takes the full route so that its own changes are written back too, which FreeHeader
    // alone would not do. Clearing the flag afterwards keeps FreeHeader from freeing it a second
    // time.
    KimDeleteImageHeader(header->mask);
    header->flags &= ~kKimHeaderOwnsMask;
  }
  FreeHeader(header);
}

// Starts from three channels of 8 bits and changes that for the depths named, so 48 gives 3 and
// 16, and an unnamed depth such as 32 gives 3 and 8. Depth 4 returns 0 and leaves the outputs
// untouched; either output may be null.
int KimGetChannelLayout(int bit_depth, int* channels, int* bits_per_channel) {
  if (bit_depth == 4) return 0;
  int count = 3;
  int bits = 8;
  if (bit_depth == 1 || bit_depth == 8 || bit_depth == 16) count = 1;
  if (bit_depth == 1) bits = 1;
  if (bit_depth == 16 || bit_depth == 48) bits = 16;
  if (channels) *channels = count;
  if (bits_per_channel) *bits_per_channel = bits;
  return 1;
}

// Takes the cross product of the two edges meeting at each corner and accepts when no two have
// opposite signs. Fractions are cut off first, so 0.2 and 0.9 both count as 0.
int KimIsQuadConvex(const KimDoublePoint corners[4]) {
  int64_t x[4];
  int64_t y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = TruncatedCoordinate(corners[i].x);
    y[i] = TruncatedCoordinate(corners[i].y);
  }
  bool all_non_negative = true;
  bool all_non_positive = true;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const int k = (i + 2) % 4;
    const int64_t ax = x[j] - x[i];
    const int64_t ay = y[j] - y[i];
    const int64_t bx = x[k] - x[j];
    const int64_t by = y[k] - y[j];
    // The unit square taken in order gives 1 at all four corners. With the corners (0,0), (1,1),
    // (1,0), (0,1) the edges cross, and both -1 and 1 appear.
    const int64_t cross = ax * by - ay * bx;
    // Zero fits either direction, so corners in a straight line do not make the shape fail.
    all_non_negative = all_non_negative && cross >= 0;
    all_non_positive = all_non_positive && cross <= 0;
  }
  return all_non_negative || all_non_positive ? 1 : 0;
}

int KimQuadHasNoCollinearCorners(const KimDoublePoint corners[4]) {
  return Collinear(corners[0], corners[1], corners[2]) || Collinear(corners[1], corners[2], corners[3]) ? 0 : 1;
}
