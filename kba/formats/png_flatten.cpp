// SPDX-License-Identifier: GPL-3.0-or-later
// Composition of a transparent image onto a solid colour: the readers that keep transparency
// as colour keys or alpha masks hand out this flat image unless their caller keeps it.
#include <array>
#include <vector>

#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_png.h"

namespace {

// A mask or alpha image's rows; `bits` is null when there is none of the image's size.
struct Layer {
  const BYTE* bits = nullptr;
  int64_t stride = 0;
  int depth = 0;

  bool present() const { return bits != nullptr; }
  const BYTE* Row(int64_t y) const { return bits + y * stride; }
};

Layer LayerOf(HIMAGE layer, int width, int height) {
  if (!layer || KIMWidth(layer) != width || KIMHeight(layer) != height || !KIMGetBits(layer)) return {};
  return Layer{KIMGetBits(layer), KIMGetScanBytes(layer), KIMbpp(layer)};
}

bool MaskBit(const BYTE* row, int x) { return row[x >> 3] & (0x80 >> (x & 7)); }

std::vector<tagKimTransparentKey> ImageKeys(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || object->color_key_count <= 0) return {};
  return std::vector<tagKimTransparentKey>(object->color_keys, object->color_keys + object->color_key_count);
}

// The opacity of pixel x: 0 under a mask bit, else the alpha mask's (the high byte of a 16-bit
// one), else 255.
int Opacity(const Layer& keys, const Layer& own_mask, const Layer& alpha, int64_t y, int x) {
  if (keys.present() && MaskBit(keys.Row(y), x)) return 0;
  if (own_mask.present() && MaskBit(own_mask.Row(y), x)) return 0;
  if (!alpha.present()) return 255;
  return alpha.depth == 16 ? alpha.Row(y)[2 * x + 1] : alpha.Row(y)[x];
}

// Blue, green and red of pixel x at 8 bits a sample, or 16 for 16- and 48-bit images.
std::array<int, 3> PixelColour(const BYTE* row, int x, int depth, const RGBQUAD* table) {
  switch (depth) {
    case 16: {
      const int grey = row[2 * x] | row[2 * x + 1] << 8;
      return {grey, grey, grey};
    }
    case 24: return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    case 32: return {row[4 * x], row[4 * x + 1], row[4 * x + 2]};
    case 48: {
      const BYTE* pixel = row + 6 * x;
      return {pixel[0] | pixel[1] << 8, pixel[2] | pixel[3] << 8, pixel[4] | pixel[5] << 8};
    }
    default: {
      const RGBQUAD& entry = table[KimPixelIndex(row, x, depth)];
      return {entry.rgbBlue, entry.rgbGreen, entry.rgbRed};
    }
  }
}

int Mix(int value, int background, int opacity) { return (value * opacity + background * (255 - opacity) + 127) / 255; }

void StoreSample(BYTE* pixel, int channel, int value, bool deep) {
  if (!deep) {
    pixel[channel] = static_cast<BYTE>(value);
    return;
  }
  pixel[2 * channel] = static_cast<BYTE>(value);
  pixel[2 * channel + 1] = static_cast<BYTE>(value >> 8);
}

HIMAGE Flatten(HIMAGE image, COLORREF colour) {
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const int depth = KIMbpp(image);
  if (width <= 0 || height <= 0 || !KIMGetBits(image)) return 0;
  const bool deep = depth == 16 || depth == 48;
  KimImageRef result(KimCreateImageEx(width, height, deep ? 48 : 24, 0, 0));
  if (!result) return 0;
  const std::vector<tagKimTransparentKey> keys = ImageKeys(image);
  const KimImageRef key_mask(
      keys.empty() ? 0 : KIMCreateMaskImageFrom(image, keys.data(), static_cast<int>(keys.size())));
  const HIMAGE attached = KIMGetImageTransparentImageEx(image);
  const Layer key_layer = LayerOf(key_mask.Get(), width, height);
  const Layer attached_layer = LayerOf(attached, width, height);
  const Layer own_mask = attached_layer.depth == 1 ? attached_layer : Layer{};
  const Layer alpha = attached_layer.depth == 8 || attached_layer.depth == 16 ? attached_layer : Layer{};
  const int scale = deep ? 257 : 1;
  const int background[3] = {GetBValue(colour) * scale, GetGValue(colour) * scale, GetRValue(colour) * scale};
  const RGBQUAD* table = depth <= 8 ? KimColorTable(KIMGetBitmapInfoHeader(image)) : nullptr;
  const int64_t stride = KIMGetScanBytes(image);
  const int64_t result_stride = KIMGetScanBytes(result.Get());
  const int result_pixel = deep ? 6 : 3;
  for (int64_t y = 0; y < height; ++y) {
    const BYTE* row = KIMGetBits(image) + y * stride;
    BYTE* out = KIMGetBits(result.Get()) + y * result_stride;
    for (int x = 0; x < width; ++x, out += result_pixel) {
      const std::array<int, 3> value = PixelColour(row, x, depth, table);
      const int opacity = Opacity(key_layer, own_mask, alpha, y, x);
      for (int channel = 0; channel < 3; ++channel) {
        StoreSample(out, channel, Mix(value[channel], background[channel], opacity), deep);
      }
    }
  }
  return result.Detach();
}

}  // namespace

void FlattenAlphaRowOnColor(const BYTE* in, int channels, int64_t width, COLORREF colour, BYTE* out) {
  const int background[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  for (int64_t x = 0; x < width; ++x, in += channels, out += 3) {
    const int opacity = in[channels - 1];
    for (int channel = 0; channel < 3; ++channel) {
      const int value = channels == 2 ? in[0] : in[channel];
      out[channel] = static_cast<BYTE>(Mix(value, background[channel], opacity));
    }
  }
}

HIMAGE FlattenImageTransparency(HIMAGE image, COLORREF colour) {
  try {
    return Flatten(image, colour);
  } catch (...) {
    return 0;
  }
}

HIMAGE KimFlattenOnColor(HIMAGE image, COLORREF colour) { return FlattenImageTransparency(image, colour); }
