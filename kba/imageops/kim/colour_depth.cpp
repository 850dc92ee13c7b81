// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/colour_depth.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kba/imageops/kim/header_conversions.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_planar.h"
#include "kba/runtime/last_error.h"

namespace {

constexpr int kBadArguments = -3;
constexpr int kFailed = -1;
constexpr int kUnsupportedDepth = -5;

struct HeaderDelete {
  void operator()(tagKimImageHeader* header) const { KimDeleteImageHeader(header); }
};
using HeaderView = std::unique_ptr<tagKimImageHeader, HeaderDelete>;

int Fail(int code) {
  KbaSetLastError(code);
  return code;
}

bool ValidArguments(HIMAGE source, HIMAGE destination, unsigned long depth, const tagKimConvertColorsStruct* options) {
  static constexpr unsigned long kDepths[] = {1, 4, 8, 16, 24, 35, 48};
  if (!source || !destination || std::find(std::begin(kDepths), std::end(kDepths), depth) == std::end(kDepths)) {
    return false;
  }
  if (depth != 4 && depth != 8) return true;
  return options && options->colours >= 2 && options->colours <= 256 && options->fixed_count <= 256 &&
         options->method != 4 && (options->method < 6 || options->method > 8);
}

void SetEntry(tagKimImageHeader& header, int index, int red, int green, int blue) {
  if (!header.palette || index >= header.palette_entries) return;
  header.palette[3 * index] = static_cast<BYTE>(red);
  header.palette[3 * index + 1] = static_cast<BYTE>(green);
  header.palette[3 * index + 2] = static_cast<BYTE>(blue);
}

// The third image replaces the source's own mask view.
void LinkThird(tagKimImageHeader& source, HIMAGE third) {
  tagKimImageHeader* mask = KimCreateImageHeader(third);
  if (!mask) return;
  if (mask->bits_per_channel == 1 && mask->channels > 0) mask->planes[0].channel = kKimChannelMask;
  if (source.flags & kKimHeaderOwnsMask) KimDeleteImageHeader(source.mask);
  source.mask = mask;
  source.flags |= kKimHeaderOwnsMask;
}

// Palette sizes by depth: 2, 16 or 256 entries, 0 above 8 bits.
int PaletteSize(int bits) { return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0; }

uint32_t Packed(const RGBQUAD& entry) {
  return static_cast<uint32_t>(entry.rgbRed << 16 | entry.rgbGreen << 8 | entry.rgbBlue);
}

uint32_t Packed(COLORREF colour) {
  return static_cast<uint32_t>((colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF));
}

// The bits compared after `round` precision steps: one more low bit of red, green and blue in
// turn is dropped each step.
uint32_t PrecisionMask(int round) {
  uint32_t keep = 0xFFFFFF;
  for (int step = 0; step < round; ++step) {
    const int channel_shift = step % 3 == 0 ? 16 : step % 3 == 1 ? 8 : 0;
    keep &= ~(1u << (channel_shift + step / 3));
  }
  return keep;
}

constexpr int kPrecisionSteps = 24;

// Row y (from the top) of an image's pixels.
BYTE* PictureRow(const tagKimImage& image, int y) {
  const int height = std::abs(image.header->biHeight);
  return image.bits + static_cast<size_t>(height - 1 - y) * CalcDibScanBytes(image.header->biWidth, image.header->biBitCount);
}

}  // namespace

int KimConvertColorsCore(HIMAGE source, HIMAGE destination, HIMAGE third, unsigned long depth, unsigned long flags,
                         const tagKimConvertColorsStruct* options, KimConvertProgressCallback progress,
                         uint64_t user_data) {
  if (!ValidArguments(source, destination, depth, options)) return Fail(kBadArguments);
  int converted = 0;
  {
    HeaderView source_view(KimCreateImageHeader(source));
    HeaderView destination_view(KimCreateImageHeader(destination));
    if (source_view && destination_view) {
      tagKimImageHeader& target = *destination_view;
      target.palette_used = 0;
      if (third) LinkThird(*source_view, third);
      if (depth == 1) {
        SetEntry(target, 0, 0, 0, 0), SetEntry(target, 1, 255, 255, 255);
        target.palette_used = 2;
      } else if (depth == 35) {
        for (int i = 0; i < 256; ++i) SetEntry(target, i, i, i, i);
        target.palette_used = 256;
      }
      if (options && options->fixed_count > 0 && options->fixed) {
        const int count = static_cast<int>(std::min<uint32_t>(options->fixed_count, 256));
        for (int i = 0; i < count; ++i) {
          const BYTE* e = options->fixed + 4 * i;
          SetEntry(target, i, e[0], e[1], e[2]);
        }
        target.palette_used = std::min(count, target.palette_entries);
      }
      converted = KimQuantize(source_view.get(), &target, static_cast<unsigned>(depth), options ? options->colours : 0,
                              options ? static_cast<unsigned char>(options->method) : 0,
                              static_cast<unsigned char>(flags), progress, user_data);
      target.flags |= kKimHeaderPaletteCopy;
      destination_view.reset();  // stores the palette into the destination
    }
  }
  KimTransferExtendedData(source, destination, 0, 0, 0, 0, 0);
  return Fail(converted ? 0 : kFailed);
}

int KimConvertColors(HIMAGE source, HIMAGE destination, HIMAGE third, unsigned long depth, unsigned long flags,
                     const tagKimConvertColorsStruct* options, KimConvertProgressCallback progress, uint64_t user_data) {
  try {
    return KimConvertColorsCore(source, destination, third, depth, flags, options, progress, user_data) >= 0 ? 1 : 0;
  } catch (...) {
    KbaSetLastError(kFailed);
    return 0;
  }
}

HIMAGE KimConvertColors(HIMAGE source, HIMAGE third, unsigned long depth, KimConvertProgressCallback progress,
                        uint64_t user_data) {
  if (!source) return 0;
  const int bits = depth == 35 ? 8 : static_cast<int>(depth);
  KimImageRef result(KimCreateImageEx(KIMWidth(source), KIMHeight(source), bits, 0, 0));
  if (!result) return 0;
  if (depth == 35) KimInitAlphaPalette(result.Get());
  const BYTE black_and_white[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  const tagKimConvertColorsStruct options{bits >= 9 ? 256u : 1u << bits, 0, depth == 1 ? 2u : 0u,
                                          depth == 1 ? black_and_white : nullptr};
  if (!KimConvertColors(source, result.Get(), third, depth, 0, &options, progress, user_data)) return 0;
  return result.Detach();
}

int KIMGetNearestColorIndex(HIMAGE image, COLORREF color) {
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->header || object->header->biBitCount >= 10) return 0;
  const int entries = PaletteSize(object->header->biBitCount);
  const RGBQUAD* table = KimColorTable(object->header);
  const uint32_t wanted = Packed(color);
  for (int round = 0; round <= kPrecisionSteps; ++round) {
    const uint32_t keep = PrecisionMask(round);
    for (int i = 0; i < std::min(entries, KimColorTableRoom(*object.Get())); ++i) {
      if ((Packed(table[i]) & keep) == (wanted & keep)) return i;
    }
  }
  return 0;
}

int KIMSetNewColorPaletteFrom(HIMAGE destination, HIMAGE source) {
  if (destination == source) return KIMbpp(source) <= 8 && KIMbpp(source) > 0 ? 1 : 0;
  {
    KimImageLock from(source, kKimLockRead);
    KimImageLock to(destination, kKimLockWrite);
    if (!from || !to || !from->header || !to->header) return 0;
    const int count = std::min({PaletteSize(from->header->biBitCount), PaletteSize(to->header->biBitCount),
                                KimColorTableRoom(*from.Get()), KimColorTableRoom(*to.Get())});
    if (count == 0) return 0;
    std::memcpy(KimColorTable(to->header), KimColorTable(from->header), sizeof(RGBQUAD) * static_cast<size_t>(count));
    to->checksum = 0;
  }
  KIMFillDIBColorTable(destination);
  return 1;
}

int KIMConvertPaletteTable(BITMAPINFOHEADER* target, BITMAPINFOHEADER* source, int table[256]) {
  if (!target || !source || !table) return 0;
  const int target_size = PaletteSize(target->biBitCount), source_size = PaletteSize(source->biBitCount);
  if (target_size == 0 || source_size == 0) return 0;
  std::array<uint32_t, 256> slots{}, entries{};
  for (int i = 0; i < target_size; ++i) slots[static_cast<size_t>(i)] = Packed(KimColorTable(target)[i]);
  // Source entries beyond its own table count as black: the table ends there.
  for (int i = 0; i < source_size; ++i) entries[static_cast<size_t>(i)] = Packed(KimColorTable(source)[i]);
  const int count = std::max(target_size, source_size);
  std::fill(table, table + 256, -1);
  for (int round = 0; round <= kPrecisionSteps; ++round) {
    const uint32_t keep = PrecisionMask(round);
    bool unmatched = false;
    for (int i = 0; i < count; ++i) {
      if (table[i] >= 0) continue;
      unmatched = true;
      for (int j = 0; j < 256; ++j) {
        if ((slots[static_cast<size_t>(j)] & keep) == (entries[static_cast<size_t>(i)] & keep)) {
          table[i] = j;
          break;
        }
      }
    }
    if (!unmatched) break;
  }
  std::replace(table, table + 256, -1, 0);
  return 1;
}

int KimPasteImageAligned(HIMAGE first, HIMAGE second, unsigned alignment, unsigned width, unsigned height) {
  KimImageLock from(first, kKimLockRead);
  KimImageLock to(second, first == second ? kKimLockRead : kKimLockWrite);
  if (!from || !to || !from->header || !to->header || !from->bits || !to->bits) return Fail(kBadArguments);
  const int bits = from->header->biBitCount;
  if (bits != to->header->biBitCount) return Fail(kBadArguments);
  if (bits == 1) return Fail(kUnsupportedDepth);
  const int64_t first_width = from->header->biWidth, first_height = std::abs(from->header->biHeight);
  const int64_t second_width = to->header->biWidth, second_height = std::abs(to->header->biHeight);
  const int64_t w = width ? width : second_width, h = height ? height : second_height;
  if (w > first_width || h > first_height || w > second_width || h > second_height) return Fail(kBadArguments);
  const int vertical = alignment & 3, horizontal = alignment >> 2 & 3;
  const int64_t top = vertical == 1 ? 0 : vertical == 2 ? first_height - h : (first_height - h) / 2;
  const int64_t left = horizontal == 1 ? 0 : horizontal == 2 ? first_width - w : (first_width - w) / 2;
  const int64_t bytes = bits / 8;
  for (int64_t y = 0; y < h; ++y) {
    std::memmove(PictureRow(*to.Get(), static_cast<int>(y)),
                 PictureRow(*from.Get(), static_cast<int>(top + y)) + left * bytes, static_cast<size_t>(bytes * w));
  }
  to->checksum = 0;
  return Fail(0);
}

int KimMultiplyGrey8(HIMAGE image, HIMAGE factor) {
  KimImageLock target(image, kKimLockWrite);
  const bool same = image == factor;
  KimImageLock by(same ? 0 : factor, kKimLockRead);
  const tagKimImage* f = same ? target.Get() : by.Get();
  if (!target || !f || !target->header || !f->header || !target->bits || !f->bits) return Fail(kBadArguments);
  const BITMAPINFOHEADER &a = *target->header, &b = *f->header;
  if (a.biBitCount != 8 || b.biBitCount != 8 || a.biWidth != b.biWidth || std::abs(a.biHeight) != std::abs(b.biHeight)) {
    return Fail(kBadArguments);
  }
  const size_t bytes = static_cast<size_t>(CalcDibScanBytes(a.biWidth, 8)) * static_cast<size_t>(std::abs(a.biHeight));
  for (size_t i = 0; i < bytes; ++i) target->bits[i] = static_cast<BYTE>((f->bits[i] * target->bits[i]) >> 8);
  target->checksum = 0;
  return Fail(0);
}

int KIMRGB2GrayScaleRGB(HIMAGE destination, HIMAGE source) {
  if (!destination || !source || KIMbpp(destination) != 24 || KIMbpp(source) != 24 ||
      KIMWidth(destination) != KIMWidth(source) || KIMHeight(destination) != KIMHeight(source) ||
      !KIMGetBits(destination) || !KIMGetBits(source)) {
    return 0;
  }
  const int64_t stride = KIMGetScanBytes(source);
  const int width = KIMWidth(source);
  for (int y = 0; y < KIMHeight(source); ++y) {
    const BYTE* in = KIMGetBits(source) + y * stride;
    BYTE* out = KIMGetBits(destination) + y * stride;
    for (int x = 0; x < width; ++x) {
      const BYTE* p = in + 3 * x;
      const auto grey = static_cast<BYTE>(KimRoundEven(0.222 * p[2] + 0.707 * p[1] + 0.071 * p[0]));
      std::memset(out + 3 * x, grey, 3);
    }
  }
  return 1;
}
