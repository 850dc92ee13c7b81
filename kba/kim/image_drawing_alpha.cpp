// SPDX-License-Identifier: GPL-3.0-or-later
// Composition of an image over a solid colour through its alpha image, giving a displayable
// copy and a 1-bit mask of the pixels that are at least half opaque.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/imageops/transparency_masks.h"
#include "kba/kim/format_preparation.h"
#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"

namespace {

// The alpha of one pixel at the working depth's scale (255, or 65535 for 16- and 48-bit
// images), whatever the alpha image's own depth; a 1-bit alpha image marks transparent pixels.
class AlphaReader {
 public:
  AlphaReader(const tagKimImage& alpha, bool deep) : alpha_(alpha), deep_(deep) {}

  int At(int row, int x) const {
    const BYTE* line = KimRowFromTop(alpha_, row);
    switch (alpha_.header->biBitCount) {
      case 1: return (line[x >> 3] & (0x80 >> (x & 7))) ? 0 : Full();
      case 8: return deep_ ? line[x] * 257 : line[x];
      default: {
        const int value = line[2 * x] | line[2 * x + 1] << 8;
        return deep_ ? value : value >> 8;
      }
    }
  }
  int Full() const { return deep_ ? 65535 : 255; }

 private:
  const tagKimImage& alpha_;
  bool deep_;
};

int Load16(const BYTE* p) { return p[0] | p[1] << 8; }
void Store16(BYTE* p, int value) {
  p[0] = static_cast<BYTE>(value);
  p[1] = static_cast<BYTE>(value >> 8);
}

struct Background {
  int channel[3];  // blue, green, red at the working scale
  int grey;
};

Background BackgroundOf(COLORREF color, bool deep) {
  const int red = GetRValue(color);
  const int green = GetGValue(color);
  const int blue = GetBValue(color);
  if (deep) return Background{{blue * 257, green * 257, red * 257}, (red + green + blue) * 257 / 3};
  return Background{{blue, green, red}, (red + green + blue) / 3};
}

// Composes one row and sets its mask bits to the top bit of each alpha value.
void ComposeRow(BYTE* target, const BYTE* source, BYTE* mask, const AlphaReader& alpha, int row, int width,
                int bits, const Background& background) {
  const int full = alpha.Full();
  std::memset(mask, 0, static_cast<size_t>((width + 7) / 8));
  for (int x = 0; x < width; ++x) {
    const int a = alpha.At(row, x);
    if (a > full / 2) mask[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    switch (bits) {
      case 48:
        for (int c = 0; c < 3; ++c) {
          Store16(target + 6 * x + 2 * c, (a * Load16(source + 6 * x + 2 * c) + (full - a) * background.channel[c]) / full);
        }
        break;
      case 16:
        Store16(target + 2 * x, (a * Load16(source + 2 * x) + (full - a) * background.grey) / full);
        break;
      case 24:
        for (int c = 0; c < 3; ++c) {
          target[3 * x + c] = static_cast<BYTE>((a * source[3 * x + c] + (full - a) * background.channel[c]) / full);
        }
        break;
      default:
        target[x] = static_cast<BYTE>((a * source[x] + (full - a) * background.grey) / full);
    }
  }
}

bool SameSize(const tagKimImage& first, const tagKimImage& second) {
  return first.header->biWidth == second.header->biWidth &&
         std::abs(first.header->biHeight) == std::abs(second.header->biHeight);
}

// Fills the result from the working image: composed through the alpha image when there is
// one of the same size, otherwise copied unchanged.
void Compose(HIMAGE result, HIMAGE working, HIMAGE alpha, HIMAGE mask, COLORREF color) {
  const KimImageLock target(result, kKimLockWrite);
  const KimImageLock source(working, kKimLockRead);
  const KimImageLock alpha_object(alpha, kKimLockRead);
  const KimImageLock mask_object(mask, kKimLockWrite);
  if (!target || !source || !source->bits) return;
  const bool composed = alpha_object && alpha_object->bits && mask_object && SameSize(*alpha_object.Get(), *source.Get());
  if (!composed) {
    std::memcpy(target->bits, source->bits, KIMSizeImage(working));
    return;
  }
  const int bits = source->header->biBitCount;
  const bool deep = bits == 16 || bits == 48;
  const AlphaReader reader(*alpha_object.Get(), deep);
  const Background background = BackgroundOf(color, deep);
  const int width = source->header->biWidth;
  for (int row = 0; row < std::abs(source->header->biHeight); ++row) {
    ComposeRow(KimRowFromTop(*target.Get(), row), KimRowFromTop(*source.Get(), row),
               KimRowFromTop(*mask_object.Get(), row), reader, row, width, bits, background);
  }
}

bool IsWorkingDepth(HIMAGE image) {
  const int bits = KIMbpp(image);
  return bits == 16 || bits == 24 || bits == 48 || KimSaveDepthCode(image) == kKimDepthGrey8;
}

std::vector<tagKimTransparentKey> ColorKeys(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || object->color_key_count <= 0) return {};
  return std::vector<tagKimTransparentKey>(object->color_keys, object->color_keys + object->color_key_count);
}

// The mask made by a dithered conversion of the alpha image to black and white, or 0.
HIMAGE DitheredMask(HIMAGE alpha, DWORD dither) {
  static constexpr BYTE kBlackAndWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  return KIMColorConvert(alpha, 1, static_cast<WORD>(dither), KIM_PALETTE_FIXED, 0, kBlackAndWhite, nullptr);
}

HIMAGE DisplayTransparent(HIMAGE image, HIMAGE alpha, HIMAGE& mask_out, COLORREF background, DWORD dither) {
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  if (width <= 0 || height <= 0) return 0;
  const std::vector<tagKimTransparentKey> keys = ColorKeys(image);
  KimImageRef key_mask(keys.empty() ? 0
                                    : KIMCreateMaskImageFrom(image, keys.data(), static_cast<int>(keys.size())));
  if (!keys.empty() && !key_mask) return 0;
  if (!alpha && !key_mask) return KIMCreateImageFrom(image, 1);
  KimImageRef mask(key_mask ? key_mask.Detach() : KimCreateImageEx(width, height, 1, 1, 1));
  if (!mask) return 0;
  const KimImageRef converted(IsWorkingDepth(image) ? 0 : KIMColorConvert(image, 24, KIM_DITHER_NONE,
                                                                          KIM_PALETTE_FIXED, 0, nullptr, nullptr));
  const HIMAGE working = converted ? converted.Get() : image;
  if (!IsWorkingDepth(working)) return 0;
  KimImageRef result(KimCreateImageEx(width, height, KIMbpp(working), 0, 0));
  if (!result) return 0;
  if (KIMbpp(result.Get()) == 8) KimInitAlphaPalette(result.Get());
  if (alpha && KIMbpp(alpha) == 8 && KimSaveDepthCode(alpha) != kKimDepthGrey8) KimInitAlphaPalette(alpha);
  Compose(result.Get(), working, alpha, alpha ? mask.Get() : 0, background);
  KimImageRef dithered(alpha && dither != 0 ? DitheredMask(alpha, dither) : 0);
  mask_out = dithered ? dithered.Detach() : mask.Detach();
  return result.Detach();
}

}  // namespace

HIMAGE KimDisplayTransparentImageEx(HIMAGE image, HIMAGE alpha, HIMAGE& mask, DWORD background, DWORD dither) {
  mask = 0;
  if (!image) return 0;
  try {
    return DisplayTransparent(image, alpha, mask, background, dither);
  } catch (...) {
    return 0;
  }
}
