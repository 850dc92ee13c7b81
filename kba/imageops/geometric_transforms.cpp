// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/geometric_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/imageops/kim/image_rotation.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/xmp_packet.h"

namespace {

// Pixel x of a row of `bits` per pixel (below 8: packed, leftmost pixel in the high bits).
unsigned GetPixel(const BYTE* row, int x, int bits) {
  const int per_byte = 8 / bits, shift = 8 - bits * (x % per_byte + 1);
  return (row[x / per_byte] >> shift) & ((1u << bits) - 1);
}

void SetPixel(BYTE* row, int x, int bits, unsigned value) {
  const int per_byte = 8 / bits, shift = 8 - bits * (x % per_byte + 1);
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[x / per_byte] = static_cast<BYTE>((row[x / per_byte] & ~mask) | ((value << shift) & mask));
}

// Reverses the row's pixels; the padding bits after the last pixel keep their values.
void MirrorRow(BYTE* row, int width, int bits) {
  if (bits < 8) {
    for (int x = 0, y = width - 1; x < y; ++x, --y) {
      const unsigned left = GetPixel(row, x, bits);
      SetPixel(row, x, bits, GetPixel(row, y, bits));
      SetPixel(row, y, bits, left);
    }
    return;
  }
  const int bytes = bits / 8;
  BYTE swap[8];
  for (int x = 0, y = width - 1; x < y; ++x, --y) {
    std::memcpy(swap, row + x * bytes, bytes);
    std::memcpy(row + x * bytes, row + y * bytes, bytes);
    std::memcpy(row + y * bytes, swap, bytes);
  }
}

bool FlippableDepth(int depth) { return depth > 0 && depth <= 64 && (depth < 8 ? 8 % depth == 0 : depth % 8 == 0); }

void FlipPixels(tagKimImage& object, int flags) {
  BYTE* bits = object.bits;
  const int width = object.header->biWidth, height = std::abs(object.header->biHeight);
  const int depth = object.header->biBitCount;
  const int64_t stride = CalcDibScanBytes(width, depth);
  if (flags & 2) {
    std::vector<BYTE> swap(static_cast<size_t>(stride));
    for (int64_t y = 0, z = height - 1; y < z; ++y, --z) {
      std::memcpy(swap.data(), bits + y * stride, stride);
      std::memcpy(bits + y * stride, bits + z * stride, stride);
      std::memcpy(bits + z * stride, swap.data(), stride);
    }
  }
  if (flags & 1) {
    for (int64_t y = 0; y < height; ++y) MirrorRow(bits + y * stride, width, depth);
  }
  if (flags & 3) object.checksum = 0;
}

// The flip flags of the codes that flip: 1 rows, 2 columns, 4 both.
int FlipFlagsOf(int code) { return code == 1 ? 2 : code == 2 ? 1 : 3; }

// The picture transformed by one code into a new picture (or, for flips without `copy`, in
// place); 0 on failure.
HIMAGE TransformOne(HIMAGE image, int code, bool copy) {
  switch (code) {
    case 1:
    case 2:
    case 4: {
      KimImageRef result(copy ? KimCreateImageFrom(image) : 0);
      if (copy && !result) return 0;
      const HIMAGE target = copy ? result.Get() : image;
      if (!KIMFlipImage(target, FlipFlagsOf(code))) return 0;
      return copy ? result.Detach() : image;
    }
    case 3:
    case 5:
      return KIMRotateImage(image, code == 3 ? 90 : 270, 0, nullptr);
    default: {
      KimImageRef turned(KIMRotateImage(image, 90, 0, nullptr));
      if (!turned || !KIMFlipImage(turned.Get(), code == 6 ? 1 : 2)) return 0;
      return turned.Detach();
    }
  }
}

int OrientationOf(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  if (!object) return 0;
  if (object->xmp_data) {
    if (const int orientation = object->xmp_data->GetOrientation()) return orientation;
  }
  if (!object->exif_data) return 0;
  const ExifEntry* entry = object->exif_data->FindMainTag(kExifTagOrientation);
  return entry ? static_cast<int>(entry->Number()) : 0;
}

// Crops with transfer and gives the crop the picture's colour keys and its attached mask
// cropped by the same rectangle.
HIMAGE CropWithTransparency(HIMAGE image, RECT rect) {
  KimImageRef crop(KIMCropImage(image, rect, 1));
  if (!crop) return 0;
  int count = 0;
  const tagKimTransparentKey* keys = KIMGetImageTransparentData(image, &count);
  KIMSetImageTransparent(crop.Get(), keys, count);
  if (const HIMAGE mask = KIMGetImageTransparentImageEx(image)) {
    KimImageRef mask_crop(KIMCropImage(mask, rect, 1));
    if (mask_crop && KIMSetImageTransparentEx(crop.Get(), mask_crop.Get())) mask_crop.Detach();
  }
  return crop.Detach();
}

}  // namespace

HIMAGE KIMCropImage(HIMAGE image, RECT& rect, int transfer) {
  const HIMAGE result = KimCropImage(image, rect);
  if (result && transfer) KimTransferExtendedData(image, result);
  return result;
}

HIMAGE KIMCropImageEx(HIMAGE image, const RECT* rect, int transparency) {
  if (!rect) return 0;
  RECT copy = *rect;
  return transparency ? CropWithTransparency(image, copy) : KIMCropImage(image, copy, 1);
}

int KIMFlipImage(HIMAGE image, int flags) {
  const KimImageLock object(image, kKimLockWrite);
  if (!object || !object->header || !object->bits || object->header->biWidth <= 0 ||
      !FlippableDepth(object->header->biBitCount)) {
    return 0;
  }
  FlipPixels(*object.Get(), flags);
  for (const HIMAGE linked : {object->color_key_mask, object->transparency_image, object->rotated_image}) {
    if (linked) KIMFlipImage(linked, flags);
  }
  return 1;
}

int KimGetTransformFromOrientation(int orientation) {
  static constexpr int kCodes[9] = {0, 0, 2, 4, 1, 7, 3, 6, 5};
  return orientation >= 2 && orientation <= 8 ? kCodes[orientation] : 0;
}

int KimGetOrientationFromTransform(int code) {
  static constexpr int kOrientations[8] = {1, 4, 2, 6, 3, 8, 7, 5};
  return code >= 1 && code <= 7 ? kOrientations[code] : 1;
}

int KimGetCombinedOperation(int first, int second) {
  static constexpr int kCombined[8][6] = {{0, 1, 2, 3, 4, 5}, {1, 0, 4, 7, 2, 6}, {2, 4, 0, 6, 1, 7},
                                          {3, 6, 7, 4, 5, 0}, {4, 2, 1, 5, 0, 3}, {5, 7, 6, 0, 3, 4},
                                          {6, 3, 5, 1, 7, 2}, {7, 5, 3, 2, 6, 1}};
  if (first == 0) return second;
  if (second == 0) return first;
  if (static_cast<unsigned>(first) > 7 || static_cast<unsigned>(second) > 5) return -1;
  return kCombined[first][second];
}

namespace {
// The upright code of each orientation value 1 to 8.
constexpr int kUprightCodes[9] = {0, 0, 2, 4, 1, 6, 3, 7, 5};

// Each code as the matrix that maps centred picture coordinates (y downwards) onto the result's.
struct Matrix {
  int a, b, c, d;
  bool operator==(const Matrix&) const = default;
  Matrix Then(const Matrix& next) const {
    return {next.a * a + next.b * c, next.a * b + next.b * d, next.c * a + next.d * c, next.c * b + next.d * d};
  }
};
constexpr Matrix kMatrices[8] = {{1, 0, 0, 1},  {1, 0, 0, -1}, {-1, 0, 0, 1}, {0, -1, 1, 0},
                                 {-1, 0, 0, -1}, {0, 1, -1, 0}, {0, 1, 1, 0},  {0, -1, -1, 0}};
}  // namespace

int KimUprightTransform(int orientation) {
  return orientation >= 1 && orientation <= 8 ? kUprightCodes[orientation] : 0;
}

int KimOrientationOfUpright(int code) {
  for (int orientation = 1; orientation <= 8; ++orientation) {
    if (kUprightCodes[orientation] == code) return orientation;
  }
  return 1;
}

int KimComposeTransforms(int first, int second) {
  if (static_cast<unsigned>(first) > 7 || static_cast<unsigned>(second) > 7) return -1;
  const Matrix both = kMatrices[first].Then(kMatrices[second]);
  for (int code = 0; code < 8; ++code) {
    if (kMatrices[code] == both) return code;
  }
  return -1;
}

HIMAGE KimTransformHIMAGE(HIMAGE image, HIMAGE second, HIMAGE* second_out, int code, int copy) {
  if (!KimIsLiveImage(image) || code < 1 || code > 7) return 0;
  const HIMAGE result = TransformOne(image, code, copy != 0);
  if (!result) return 0;
  if (second_out) *second_out = second ? TransformOne(second, code, copy != 0) : 0;
  if (result != image) KimTransferExtendedData(image, result);
  KimMarkUpright(result);
  return result;
}

void KimMarkUpright(HIMAGE image) {
  const KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  if (object->exif_data) {
    if (ExifEntry* entry = object->exif_data->FindMainTag(kExifTagOrientation)) entry->SetNumber(kExifTypeShort, 1);
  }
  if (object->xmp_data && object->xmp_data->Has(kXmpTiffNamespace, "Orientation")) {
    object->xmp_data->SetText(kXmpTiffNamespace, "Orientation", "1");
  }
}

int KimGetRotateAngleFromFlag(HIMAGE image) {
  switch (OrientationOf(image)) {
    case 3:
      return 180;
    case 6:
      return 90;
    case 8:
      return 270;
    default:
      return 0;
  }
}

RECT KimGetAutoCropRectForRotated(double angle, int width, int height) {
  const double k = static_cast<float>(M_PI / 180);
  const double s = std::sin(-angle * k), c = std::cos(-angle * k);
  const double w = width, h = height;
  // Each corner coordinate doubled, rounded up from .5 toward zero and halved.
  const auto half = [](double doubled) { return static_cast<int>(doubled + 0.5) / 2; };
  POINT p[4] = {{half(w - w * c - h * s), half(h - h * c + w * s)},
                {half(w + w * c - h * s), half(h - h * c - w * s)},
                {half(w + w * c + h * s), half(h + h * c - w * s)},
                {half(w - w * c + h * s), half(h + h * c + w * s)}};
  const LONG min_x = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
  const LONG min_y = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
  for (POINT& point : p) point.x -= min_x, point.y -= min_y;
  const bool upright = width < height;
  double a = upright ? angle - 90 : angle;
  int i[4] = {0, 1, 2, 3};
  if (upright) i[0] = 3, i[1] = 0, i[2] = 1, i[3] = 2;
  const auto advance = [&i] {
    for (int& index : i) index = (index + 1) % 4;
  };
  while (a < 0) a += 360;
  int steps = 0;
  for (; a > 90; ++steps) {
    a -= 90;
    advance();
  }
  if (steps % 2) advance();
  const double t = a / 90, d = ((t - 0.5) * 2) * ((t - 0.5) * 2) * 0.5;
  const double m = a < 45 ? 0.5 - d : 0.5 + d, n = 1 - m;
  const auto mix = [](double value) { return static_cast<LONG>(value + 0.5); };
  return RECT{mix(p[i[2]].x * m + p[i[3]].x * n), mix(p[i[0]].y * m + p[i[1]].y * n),
              mix(p[i[0]].x * m + p[i[1]].x * n), mix(p[i[2]].y * m + p[i[3]].y * n)};
}

HIMAGE KimAutoCropRotatedImage(HIMAGE rotated, double angle, int width, int height) {
  return CropWithTransparency(rotated, KimGetAutoCropRectForRotated(angle, width, height));
}
