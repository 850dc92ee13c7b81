// SPDX-License-Identifier: GPL-3.0-or-later
// The per-colour side of the bitmap effects: the three operations on one colour, their pass
// over a palette or over the pixels of every true-colour depth, the tint ramp of an 8-bit
// palette and the strip image of a palette.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "kba/kim/bitmap_effects.h"
#include "kba/kim/fast_memory.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/dib_layout.h"

namespace {

BYTE ClipByte(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

// One colour channel of a 16-bit pixel: where it lies and how many bits it has.
struct WordChannel {
  int shift = 0;
  int width = 0;

  int Max() const { return (1 << width) - 1; }
  BYTE Expand(uint16_t pixel) const { return static_cast<BYTE>((((pixel >> shift) & Max()) * 255 + Max() / 2) / Max()); }
  uint16_t Pack(BYTE value) const { return static_cast<uint16_t>(((value * Max() + 127) / 255) << shift); }
};

// A channel from a mask of contiguous bits inside 16 bits, at most 8 of them; width 0 otherwise.
WordChannel ChannelOfMask(DWORD mask) {
  if (mask == 0 || mask > 0xFFFF) return {};
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  if (width > 8 || (mask >> shift) != (DWORD{1} << width) - 1) return {};
  return {shift, width};
}

// How the pixels of a true-colour image hold their colour: the bits per pixel and, at 16 bits,
// the red, green and blue channels.
struct PixelForm {
  int bits = 0;
  WordChannel channels[3];
};

// The channels of 16-bit pixels: the header's bit fields, else 5-5-5.
bool ReadWordChannels(const tagKimImage& object, WordChannel channels[3]) {
  const BITMAPINFOHEADER& header = *object.header;
  DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (header.biCompression == BI_BITFIELDS) {
    if (object.header_size < static_cast<int32_t>(header.biSize + sizeof(masks))) return false;
    KimFastMemCopy(masks, KimColorTable(object.header), sizeof(masks));
  }
  for (int c = 0; c < 3; ++c) {
    channels[c] = ChannelOfMask(masks[c]);
    if (channels[c].width == 0) return false;
  }
  return true;
}

// The form of the image's pixels, read from its own header (a copy gets a header of its own),
// or nothing for a form without a pixel pass.
std::optional<PixelForm> TrueColorForm(HIMAGE image) {
  const KimImageLock lock(image, kKimLockRead);
  if (!lock || !lock->header) return std::nullopt;
  PixelForm form;
  form.bits = lock->header->biBitCount;
  if (form.bits == 16) return ReadWordChannels(*lock.Get(), form.channels) ? std::optional(form) : std::nullopt;
  if (form.bits == 24 || form.bits == 32 || form.bits == 48) return form;
  return std::nullopt;
}

// The operation over every pixel of a true-colour image, row by row.
class ColorPass {
 public:
  ColorPass(const KimEffectDialogState& state, const PixelForm& form, KimTickCallback progress)
      : state_(state), form_(form), progress_(progress) {}

  void Run(const tagKimImage& object) const {
    const int width = object.header->biWidth;
    const int height = std::abs(object.header->biHeight);
    const auto stride = static_cast<size_t>(CalcDibScanBytes(width, form_.bits));
    const size_t step = static_cast<size_t>(form_.bits / 8);
    for (int y = 0; y < height; ++y) {
      BYTE* row = object.bits + stride * y;
      for (int x = 0; x < width; ++x) ApplyToPixel(row + step * x);
      if (progress_) progress_();
    }
  }

 private:
  void Apply(BYTE& red, BYTE& green, BYTE& blue) const { state_.color_operation(state_, red, green, blue); }

  void ApplyToPixel(BYTE* pixel) const {
    switch (form_.bits) {
      case 16: {
        const WordChannel* channels = form_.channels;
        uint16_t word = static_cast<uint16_t>(pixel[0] | pixel[1] << 8);
        BYTE colour[3];
        for (int c = 0; c < 3; ++c) colour[c] = channels[c].Expand(word);
        Apply(colour[0], colour[1], colour[2]);
        for (int c = 0; c < 3; ++c) word = static_cast<uint16_t>((word & ~channels[c].Pack(255)) | channels[c].Pack(colour[c]));
        pixel[0] = static_cast<BYTE>(word);
        pixel[1] = static_cast<BYTE>(word >> 8);
        return;
      }
      case 48:
        // Channels of 16 bits, little-endian: the operation works on the high bytes and the
        // low bytes stay, so a colour the operation leaves alone keeps all its 16 bits.
        Apply(pixel[5], pixel[3], pixel[1]);
        return;
      default:  // 24 bits, and 32 with the fourth byte untouched
        Apply(pixel[2], pixel[1], pixel[0]);
    }
  }

  const KimEffectDialogState& state_;
  const PixelForm& form_;
  KimTickCallback progress_;
};

// Entry i of the copy becomes entry i of the image with the operation applied.
void ApplyToPalette(const KimEffectDialogState& state, HIMAGE image, HIMAGE copy, int entries) {
  for (int i = 0; i < entries; ++i) {
    const COLORREF color = KIMGetColorFromPalette(image, static_cast<WORD>(i));
    if (color == 0xFFFFFFFF) break;
    BYTE red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    state.color_operation(state, red, green, blue);
    KIMSetColorToPalette(copy, static_cast<WORD>(i), RGB(red, green, blue));
  }
  KIMFillDIBColorTable(copy);
}

}  // namespace

void KimBrightnessContrastOf(const KimEffectDialogState& state, BYTE& red, BYTE& green, BYTE& blue) {
  KimAdjustBrightnessContrast(&red, &green, &blue, state.p2, state.p1);
}

void KimColorBalanceOf(const KimEffectDialogState& state, BYTE& red, BYTE& green, BYTE& blue) {
  red = ClipByte(red + state.p1);
  green = ClipByte(green + state.p2);
  blue = ClipByte(blue + state.p3);
}

void KimHueSaturationOf(const KimEffectDialogState& state, BYTE& red, BYTE& green, BYTE& blue) {
  KimAdjustHueSaturation(&red, &green, &blue, state.p1, state.p2, state.p3);
}

void KimEffectBrightnessContrast(BYTE& red, BYTE& green, BYTE& blue) {
  KimBrightnessContrastOf(KimEffectState(), red, green, blue);
}

void KimEffectColorBalance(BYTE& red, BYTE& green, BYTE& blue) { KimColorBalanceOf(KimEffectState(), red, green, blue); }

void KimEffectHueSaturation(BYTE& red, BYTE& green, BYTE& blue) {
  KimHueSaturationOf(KimEffectState(), red, green, blue);
}

HIMAGE KimApplyColorFunctionWith(const KimEffectDialogState& state, HIMAGE image, KimTickCallback progress) {
  if (!image || !state.color_operation) return 0;
  KimImageRef copy(KIMCreateImageFrom(image, 0));
  if (!copy) return 0;
  const int entries = DibPaletteSize(static_cast<WORD>(KIMbpp(copy.Get())));
  if (entries > 0) {
    ApplyToPalette(state, image, copy.Get(), entries);
    return copy.Detach();
  }
  const std::optional<PixelForm> form = TrueColorForm(image);
  if (!form) return 0;
  KimImageLock lock(copy.Get(), kKimLockWrite);
  if (!lock || !lock->header || !lock->bits || lock->header->biBitCount != form->bits) return 0;
  ColorPass(state, *form, progress).Run(*lock.Get());
  lock.Release();
  return copy.Detach();
}

HIMAGE KimApplyColorFunction(HIMAGE image, KimTickCallback progress) {
  return KimApplyColorFunctionWith(KimEffectState(), image, progress);
}

void KimTintPalette(HIMAGE image, COLORREF color) {
  {
    KimImageLock lock(image, kKimLockWrite);
    if (!lock || !lock->header || lock->header->biBitCount != 8) return;
    const int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    const int d = std::min({red, green, blue});
    RGBQUAD* table = KimColorTable(lock->header);
    const int entries = std::min(256, KimColorTableRoom(*lock.Get()));
    for (int i = 0; i < entries; ++i) {
      table[i].rgbRed = static_cast<BYTE>(std::min(255, red - d + i));
      table[i].rgbGreen = static_cast<BYTE>(std::min(255, green - d + i));
      table[i].rgbBlue = static_cast<BYTE>(std::min(255, blue - d + i));
    }
  }
  KIMFillDIBColorTable(image);
}

HIMAGE KIMGetPaletteAsImage(const BYTE* palette) {
  if (!palette) return 0;
  KimImageRef image(KIMCreateImage(768, 48, 24));
  KimImageLock lock(image.Get(), kKimLockWrite);
  if (!lock || !lock->bits) return 0;
  BYTE* first = lock->bits;
  for (int k = 0; k < 256; ++k) {
    for (int i = 0; i < 3; ++i) {
      BYTE* pixel = first + 3 * (3 * k + i);
      pixel[0] = palette[4 * k + 2];
      pixel[1] = palette[4 * k + 1];
      pixel[2] = palette[4 * k];
    }
  }
  const auto stride = static_cast<size_t>(CalcDibScanBytes(768, 24));
  for (int y = 1; y < 48; ++y) KimFastMemCopy(first + stride * y, first, stride);
  lock.Release();
  return image.Detach();
}
