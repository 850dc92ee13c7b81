// SPDX-License-Identifier: GPL-3.0-or-later
// Palette entry access, the distinct-colour count and the fixed 24-to-8-bit recipe.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/imageops/transparency.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_checksum.h"
#include "kba/kim/shared_palette.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/metadata/dib_layout.h"

namespace {

// Reads and writes single palette entries, compares images, counts distinct colours and builds an
// 8-bit copy of a 24-bit image. Both entry functions go through PaletteEntry while holding the
// image's lock. The 8-bit copy gets a palette of 192 frequent colours and a colour cube, and its
// pixels are mapped through a table with one entry per reduced colour. The other three public
// functions turn exceptions into 0, so their 0 can mean failure as well as a result.
constexpr COLORREF kNoColor = 0xFFFFFFFF;

// The palette entry `index` of a locked image with a palette, or null.
RGBQUAD* PaletteEntry(const KimImageLock& object, WORD index) {
  if (!object || !object->header || object->header->biBitCount > 8) return nullptr;
  // The smaller limit counts: a 4-bit image whose table has room for 10 entries accepts indexes 0
  // to 9. The returned pointer leads into the image, so callers use it only under their lock.
  const int size = std::min(DibPaletteSize(object->header->biBitCount), KimColorTableRoom(*object.Get()));
  return index < size ? KimColorTable(object->header) + index : nullptr;
}

// ---- Comparison ----

// The checksum of the pixels as they are now. A value cached in the image is not trusted:
// pixels change through the raw row pointer as well, which clears nothing, and a stale value
// would make equal images differ. The fresh value is stored for later readers.
int32_t CurrentChecksum(tagKimImage* object) { return KimComputeImageChecksum(KimHandleOf(object)); }

// The sign of the height counts, so a top-down and a bottom-up image differ. The size field counts
// too, even when the pixels match.
bool SameHeaders(const BITMAPINFOHEADER& first, const BITMAPINFOHEADER& second) {
  return first.biWidth == second.biWidth && first.biHeight == second.biHeight &&
         first.biBitCount == second.biBitCount && first.biSizeImage == second.biSizeImage;
}

bool SameColorKeys(const tagKimImage& first, const tagKimImage& second) {
  if (first.color_key_count != second.color_key_count) return false;
  const int count = std::clamp(first.color_key_count, 0, kKimMaxColorKeys);
  // Whole records are compared as raw bytes, so a difference in any field makes the keys unequal.
  // The count is limited to the array's capacity first.
  return count == 0 || std::memcmp(first.color_keys, second.color_keys, count * sizeof(tagKimTransparentKey)) == 0;
}

// Equal sizes, rotation, checksum and content, equal alpha images (or none) and equal colour
// keys. Matching checksums are confirmed byte by byte, so two images whose fingerprints
// collide (for instance ones that differ only in their bottom row) never compare equal.
bool SameImages(HIMAGE first_image, HIMAGE second_image) {
  const KimImageLock first(first_image, kKimLockRead);
  const KimImageLock second(second_image, kKimLockRead);
  if (!first || !second || !first->header || !second->header) return false;
  // The cheap header fields come first, so images of different shape are told apart without a pass
  // over their pixels.
  if (!SameHeaders(*first->header, *second->header) || first->rotation_angle != second->rotation_angle) return false;
  if (CurrentChecksum(first.Get()) != CurrentChecksum(second.Get())) return false;
  if (!KimSameChecksumContent(*first.Get(), *second.Get())) return false;
  const HIMAGE first_alpha = first->transparency_image;
  const HIMAGE second_alpha = second->transparency_image;
  if ((first_alpha == 0) != (second_alpha == 0)) return false;
  // Alpha images go through the same full comparison, including their own colour keys and alpha
  // images.
  if (first_alpha != 0 && !SameImages(first_alpha, second_alpha)) return false;
  return SameColorKeys(*first.Get(), *second.Get());
}

// ---- Distinct colours ----

uint64_t CountTrueColors(const QIMAGE& view) {
  // One flag for each 24-bit value, so the memory needed does not depend on the image size.
  std::vector<bool> seen(1u << 24);
  uint64_t count = 0;
  for (int y = 0; y < view.height; ++y) {
    const BYTE* row = view.bits + static_cast<size_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) {
      const BYTE* p = row + 3 * x;
      // `bit` is a proxy into the vector, so assigning to it marks the colour as seen. The bytes
      // 1, 2, 3 give index 1 + 512 + 196608 = 197121.
      auto bit = seen[p[0] | p[1] << 8 | p[2] << 16];
      if (!bit) ++count, bit = true;
    }
  }
  return count;
}

// A flag for each 48-bit value would not fit in memory, so every pixel is stored as a 64-bit
// number. Sorting brings equal colours together, which std::unique needs to drop the repeats. This
// costs 8 bytes per pixel.
uint64_t CountDeepColors(const QIMAGE& view) {
  std::vector<uint64_t> colors;
  colors.reserve(static_cast<size_t>(view.width) * view.height);
  for (int y = 0; y < view.height; ++y) {
    const BYTE* row = view.bits + static_cast<size_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) {
      uint64_t color = 0;
      for (int i = 0; i < 6; ++i) color |= static_cast<uint64_t>(row[6 * x + i]) << (8 * i);
      colors.push_back(color);
    }
  }
  std::sort(colors.begin(), colors.end());
  return static_cast<uint64_t>(std::unique(colors.begin(), colors.end()) - colors.begin());
}

uint64_t CountUniqueColors(HIMAGE image) {
  const QIMAGE view = HIMAGE2QIMAGE(image);
  if (!view.bits) return 0;
  if (view.bits_per_pixel == 1) return 2;
  // Palette images are not scanned: the result is a fixed number, whatever indices the pixels use.
  // Depths above 8 other than 24 and 48 give 0.
  if (view.bits_per_pixel <= 8) return 256;
  if (view.bits_per_pixel == 24) return CountTrueColors(view);
  if (view.bits_per_pixel == 48) return CountDeepColors(view);
  return 0;
}

// ---- 24 to 8 bits ----

constexpr int kFrequentEntries = 192;
constexpr int kKeys = 4096;

// Rounds to the nearest step of 16 by adding bit 3: 23 gives 1 and 24 gives 2. The limit of 15
// catches 248 and above, which would round to 16 and spill into the next digit of the key.
int RoundTo4(int channel) { return std::min(15, (channel >> 4) + ((channel >> 3) & 1)); }
int Key444(const BYTE* p) { return RoundTo4(p[0]) + 16 * RoundTo4(p[1]) + 256 * RoundTo4(p[2]); }
// Undoes Key444 up to the rounding. The highest digit gives 240, so no key yields full 255.
RGBQUAD KeyColor(int key) {
  return RGBQUAD{static_cast<BYTE>((key & 15) * 16), static_cast<BYTE>(((key >> 4) & 15) * 16),
                 static_cast<BYTE>((key >> 8) * 16), 0};
}

void FillFrequentColors(const QIMAGE& view, RGBQUAD* table) {
  std::vector<uint32_t> counts(kKeys, 0);
  for (int y = 0; y < view.height; ++y) {
    const BYTE* row = view.bits + static_cast<size_t>(y) * view.stride;
    for (int x = 0; x < view.width; ++x) ++counts[Key444(row + 3 * x)];
  }
  std::vector<int> keys(kKeys);
  for (int k = 0; k < kKeys; ++k) keys[k] = k;
  // The stable sort keeps keys of equal count in ascending order, so the same pixels always give
  // the same palette.
  std::stable_sort(keys.begin(), keys.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  RGBQUAD previous = {};
  for (int i = 0; i < kFrequentEntries; ++i) {
    // With fewer than 192 used keys the last used colour is repeated. NearestEntry takes the first
    // of equal entries, so the repeats are not chosen.
    if (counts[keys[i]] > 0) previous = KeyColor(keys[i]);
    table[i] = previous;
  }
  std::copy(KimColorCube64().begin(), KimColorCube64().end(), table + kFrequentEntries);
}

BYTE NearestEntry(const RGBQUAD* table, const RGBQUAD& color) {
  // Above the largest possible distance of 3 * 255 = 765, so entry 0 is always accepted first.
  // Ties keep the lower index, which prefers frequent colours to cube colours.
  int best = 25500;
  int index = 0;
  for (int i = 0; i < 256; ++i) {
    const int d = std::abs(table[i].rgbRed - color.rgbRed) + std::abs(table[i].rgbGreen - color.rgbGreen) +
                  std::abs(table[i].rgbBlue - color.rgbBlue);
    if (d < best) best = d, index = i;
  }
  return static_cast<BYTE>(index);
}

HIMAGE CreateImage8from24(HIMAGE image) {
  const QIMAGE view = HIMAGE2QIMAGE(image);
  if (!view.bits || view.bits_per_pixel != 24) return 0;
  // The reference releases the new image on an early return or an exception; Detach at the end
  // hands it to the caller.
  KimImageRef result(KIMCreateImage(view.width, view.height, 8));
  const QIMAGE out = HIMAGE2QIMAGE(result.Get());
  if (!out.bits || !out.palette) return 0;
  FillFrequentColors(view, out.palette);
  std::array<BYTE, kKeys> map = {};
  // The palette search runs once for each of the 4096 keys instead of once per pixel.
  for (int k = 0; k < kKeys; ++k) map[k] = NearestEntry(out.palette, KeyColor(k));
  for (int y = 0; y < view.height; ++y) {
    const BYTE* row = view.bits + static_cast<size_t>(y) * view.stride;
    BYTE* target = out.bits + static_cast<size_t>(y) * out.stride;
    for (int x = 0; x < view.width; ++x) {
      const BYTE* p = row + 3 * x;
      const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
      // Pure white skips the map, since its key would stand for 240, 240, 240, and takes the last
      // entry of the table.
      target[x] = white ? 255 : map[Key444(p)];
    }
  }
  KIMFillDIBColorTable(result.Get());
  KimTransferExtendedData(image, result.Get());
  return result.Detach();
}

}  // namespace

int KIMSetColorToPalette(HIMAGE image, WORD index, COLORREF color) {
  const KimImageLock object(image, kKimLockWrite);
  RGBQUAD* entry = PaletteEntry(object, index);
  if (!entry) return 0;
  *entry = RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
  // The cached checksum dates from before the colour change, so it is dropped.
  object->checksum = 0;
  return 1;
}

COLORREF KIMGetColorFromPalette(HIMAGE image, WORD index) {
  const KimImageLock object(image, kKimLockRead);
  const RGBQUAD* entry = PaletteEntry(object, index);
  // RGB leaves the top byte zero, so a real entry cannot be mistaken for kNoColor.
  return entry ? RGB(entry->rgbRed, entry->rgbGreen, entry->rgbBlue) : kNoColor;
}

int KIMCompareImages(HIMAGE first, HIMAGE second) {
  try {
    return SameImages(first, second) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

uint64_t GetCountOfUniqueColors(HIMAGE image) {
  try {
    return CountUniqueColors(image);
  } catch (...) {
    return 0;
  }
}

HIMAGE KIMCreateImage8from24(HIMAGE image) {
  try {
    return CreateImage8from24(image);
  } catch (...) {
    return 0;
  }
}
