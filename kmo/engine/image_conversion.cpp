// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/image_conversion.h"

#include <kba/image_scaling.h>

#include <algorithm>
#include <cstring>

namespace {

// Converts 24-bit images to and from float pictures, and copies, crops and resizes rectangles of
// such images. The float side has four floats a pixel with the top row first, while image rows lie
// bottom-up, and the conversions leave that flip to ForEachPixel. Copies end in CopyImageRectBits,
// which clips both rectangles and hands the rows to CopyRows; resizing crops, scales and pastes
// through the same copy. Rectangles have inclusive edges throughout. The conversions do not check
// the depth, so their callers must pass 24-bit images.
constexpr int kBytesPerPixel = 3;

// Pixel rows of a 24-bit image from the top of the picture: the bottom-up rows of memory read
// backwards.
template <typename Pixel>
void ForEachPixel(HIMAGE image, Pixel pixel) {
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const int stride = KIMGetScanBytes(image);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    // Row 0 of the picture is the last in memory: with a height of 480 it starts 479 strides in.
    // The cast makes the product pointer-sized. The index passed on counts pixels without the row
    // padding.
    BYTE* row = bits + static_cast<ptrdiff_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) pixel(row + x * kBytesPerPixel, static_cast<size_t>(y) * width + x);
  }
}

// Cut towards zero, then held to the byte range: values beyond it only come from pictures
// that later drawing pushed out of range, and wrapping them around would turn black white.
BYTE ToByte(float value) {
  // The limits are applied before the cast because converting an out-of-range float to a byte is
  // undefined in C++.
  const float cut = value < 0 ? 0.0f : value;
  return static_cast<BYTE>(std::min(cut, 255.0f));
}

bool Is24Bit(HIMAGE image) { return image != 0 && KIMbpp(image) == 24; }

int RectWidth(const RECT& rect) { return rect.right - rect.left + 1; }
int RectHeight(const RECT& rect) { return rect.bottom - rect.top + 1; }

bool Inside(const RECT& rect, HIMAGE image) {
  return rect.left >= 0 && rect.top >= 0 && rect.right <= KIMWidth(image) - 1 && rect.bottom <= KIMHeight(image) - 1;
}

bool IsWhole(const RECT& rect, HIMAGE image) {
  return rect.left == 0 && rect.top == 0 && RectWidth(rect) == KIMWidth(image) && RectHeight(rect) == KIMHeight(image);
}

// Moves the edges of `clipped` that leave width x height back inside, and the same edges of
// `other` by as much.
void ClipToPicture(int width, int height, RECT& clipped, RECT& other) {
  if (clipped.left < 0) {
    // The other rectangle must move before the edge is reset, while the overshoot is still known:
    // a left edge of -5 moves the other's left edge by +5.
    other.left -= clipped.left;
    clipped.left = 0;
  }
  if (clipped.top < 0) {
    other.top -= clipped.top;
    clipped.top = 0;
  }
  if (clipped.right > width - 1) {
    other.right -= clipped.right - (width - 1);
    clipped.right = width - 1;
  }
  if (clipped.bottom > height - 1) {
    other.bottom -= clipped.bottom - (height - 1);
    clipped.bottom = height - 1;
  }
}

// Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a stride of 16.
int Stride24(int width) { return (width * kBytesPerPixel + 3) & ~3; }

// Deletes a temporary image on every way out of the scope. It holds 0 when the image belongs to
// the caller, which must keep it.
struct ImageDeleter {
  HIMAGE image;
  ~ImageDeleter() { KIMDeleteImage(image); }
};

}  // namespace

// Writes blue, green and red in memory order and leaves the fourth float of each pixel as it was.
// A scale of 1 keeps 0 to 255; 255 gives 0 to 1.
int KmoConvertHIMAGEToRGBFloat(HIMAGE image, float* buffer, float scale) {
  ForEachPixel(image, [&](const BYTE* bgr, size_t index) {
    float* out = buffer + index * 4;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(bgr[c]) / scale;
  });
  return 0;
}

int KmoConvertHIMAGEToYUVFloat(HIMAGE image, float* buffer, float scale) {
  ForEachPixel(image, [&](const BYTE* bgr, size_t index) {
    const float b = bgr[0], g = bgr[1], r = bgr[2];
    float* out = buffer + index * 4;
    // BT.601 weights with studio levels: black gives 16, 128, 128 and white about 235, 128, 128.
    out[0] = (0.25678906f * r + 16 + 0.50412893f * g + 0.09790625f * b) / scale;
    out[1] = (128 - 0.14822266f * r - 0.2909922f * g + 0.43921486f * b) / scale;
    out[2] = (0.43921486f * r + 128 - 0.36778906f * g - 0.07142578f * b) / scale;
  });
  return 0;
}

int KmoConvertRGBFloatToHIMAGE(HIMAGE image, const float* buffer, float scale) {
  ForEachPixel(image, [&](BYTE* bgr, size_t index) {
    const float* in = buffer + index * 4;
    for (int c = 0; c < 3; ++c) bgr[c] = ToByte(scale * in[c]);
  });
  return 0;
}

int KmoConvertYUVFloatToHIMAGE(HIMAGE image, const float* buffer, float scale) {
  ForEachPixel(image, [&](BYTE* bgr, size_t index) {
    const float* in = buffer + index * 4;
    const float y = scale * in[0], cb = scale * in[1], cr = scale * in[2];
    const float f = 1.1643828f * y;
    // The constants fold in the offsets of 16 and 128: 1.1643828 * 16 + 2.0172343 * 128 is about
    // 276.836. Black (16, 128, 128) therefore comes back as 0 in all three bytes.
    bgr[0] = ToByte(2.0172343f * cb + f - 276.836f);
    bgr[1] = ToByte(f - 0.39176172f * cb - 0.81296873f * cr + 135.576f);
    bgr[2] = ToByte(1.5960274f * cr + f - 222.921f);
  });
  return 0;
}

// Steps are signed, so a negative one walks up through memory. memcpy requires that a source row
// and its target row do not overlap.
int CopyRows(const BYTE* source, int source_step, BYTE* destination, int destination_step, int length, int count) {
  for (int row = 0; row < count; ++row) {
    std::memcpy(destination, source, length);
    source += source_step;
    destination += destination_step;
  }
  return 0;
}

int ClipRectPair(int source_width, int source_height, RECT& source, int destination_width, int destination_height,
                 RECT& destination) {
  // The second clip can only shrink the source rectangle, so it cannot push it back outside its
  // picture. Both stay the same size only if they started so.
  ClipToPicture(source_width, source_height, source, destination);
  ClipToPicture(destination_width, destination_height, destination, source);
  return 0;
}

// A rectangle of one pixel's width or height is copied like any other: it is a column or a
// row of the picture, not an empty rectangle.
HRESULT CopyImageRectBits(const BYTE* source, int source_width, int source_height, const RECT& source_rect,
                          BYTE* destination, int destination_width, int destination_height,
                          const RECT& destination_rect) {
  if (source == nullptr || destination == nullptr) return E_INVALIDARG;
  if (source_rect.right - source_rect.left != destination_rect.right - destination_rect.left ||
      source_rect.bottom - source_rect.top != destination_rect.bottom - destination_rect.top) {
    return E_INVALIDARG;
  }
  RECT from = source_rect;
  RECT to = destination_rect;
  ClipRectPair(source_width, source_height, from, destination_width, destination_height, to);
  // Rectangles that miss a picture end up inverted after clipping; that counts as success with
  // nothing copied.
  if (from.right < from.left || from.bottom < from.top || to.right < to.left || to.bottom < to.top) return 0;
  const int source_stride = Stride24(source_width);
  const int destination_stride = Stride24(destination_width);
  // Points at the rectangle's top row, which lies highest in memory; the negative strides below
  // then lead down the picture.
  const BYTE* first = source + static_cast<ptrdiff_t>(source_height - from.top - 1) * source_stride +
                      from.left * kBytesPerPixel;
  BYTE* target = destination + static_cast<ptrdiff_t>(destination_height - to.top - 1) * destination_stride +
                 to.left * kBytesPerPixel;
  return CopyRows(first, -source_stride, target, -destination_stride, RectWidth(from) * kBytesPerPixel,
                  RectHeight(from));
}

HRESULT CopyImageRect(HIMAGE source, const RECT& source_rect, HIMAGE destination, const RECT& destination_rect) {
  if (!Is24Bit(source) || !Is24Bit(destination)) return E_INVALIDARG;
  return CopyImageRectBits(KIMGetBits(source), KIMWidth(source), KIMHeight(source), source_rect,
                           KIMGetBits(destination), KIMWidth(destination), KIMHeight(destination), destination_rect);
}

// The caller owns the result and must delete it. Parts of the rectangle outside the image are
// clipped by the copy and receive no pixels from it.
HIMAGE CreateImageFromRect(HIMAGE image, const RECT& rect) {
  if (!Is24Bit(image)) return 0;
  const HIMAGE part = KIMCreateImageFast(RectWidth(rect), RectHeight(rect), 24, 0, nullptr);
  if (part == 0) return 0;
  if (CopyImageRect(image, rect, part, RECT{0, 0, RectWidth(rect) - 1, RectHeight(rect) - 1}) != 0) {
    KIMDeleteImage(part);
    return 0;
  }
  return part;
}

HRESULT ResizeImageRect_OLD(HIMAGE source, const RECT* source_rect, HIMAGE destination, const RECT* destination_rect,
                            int interpolation) {
  if (source_rect == nullptr || destination_rect == nullptr || !Is24Bit(source) || !Is24Bit(destination) ||
      !Inside(*source_rect, source) ||
      !Inside(*destination_rect, destination)) {
    return E_INVALIDARG;
  }
  const RECT& from = *source_rect;
  const RECT& to = *destination_rect;
  if (RectWidth(from) == RectWidth(to) && RectHeight(from) == RectHeight(to)) {
    CopyImageRect(source, from, destination, to);
    return 0;
  }
  const bool whole_source = IsWhole(from, source);
  // The scaler is given whole images, so a partial source is cropped first and a partial target is
  // drawn aside, then pasted.
  const HIMAGE cropped = whole_source ? source : CreateImageFromRect(source, from);
  if (cropped == 0) return E_OUTOFMEMORY;
  ImageDeleter cropped_owner{whole_source ? 0 : cropped};
  const bool whole_target = IsWhole(to, destination);
  const HIMAGE target = whole_target ? destination : KIMCreateImageFast(RectWidth(to), RectHeight(to), 24, 0, nullptr);
  if (target == 0) return E_OUTOFMEMORY;
  ImageDeleter target_owner{whole_target ? 0 : target};
  if (!IPLResize(cropped, target, RectWidth(to), RectHeight(to), interpolation, 0)) return E_FAIL;
  if (!whole_target) CopyImageRect(target, RECT{0, 0, RectWidth(to) - 1, RectHeight(to) - 1}, destination, to);
  return 0;
}

HRESULT ResizeImageRect(HIMAGE source, RECT source_rect, HIMAGE destination, RECT destination_rect, int interpolation) {
  return ResizeImageRect_OLD(source, &source_rect, destination, &destination_rect, interpolation);
}
