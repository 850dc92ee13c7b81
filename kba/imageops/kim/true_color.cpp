// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/true_color.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/kim/quantizer.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"

namespace {

// The rows of an image, its bits and stride read once rather than for every row.
struct Rows {
  explicit Rows(HIMAGE image) : bits(KIMGetBits(image)), stride(static_cast<size_t>(KIMGetScanBytes(image))) {}
  BYTE* operator()(int row) const { return bits + static_cast<size_t>(row) * stride; }
  BYTE* bits;
  size_t stride;
};

// Each grey byte into the three bytes of its pixel; rows are shared out over the cores.
void GreyRows(HIMAGE source, HIMAGE destination) {
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  const Rows in_rows(source);
  const Rows out_rows(destination);
#pragma omp parallel for schedule(guided, 1)
  for (int row = 0; row < height; ++row) {
    const BYTE* in = in_rows(row);
    BYTE* out = out_rows(row);
    for (int x = 0; x < width; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
  }
}

// The high byte of each 16-bit sample.
void HighBytes(HIMAGE source, HIMAGE destination) {
  const int samples = 3 * KIMWidth(source);
  const int height = KIMHeight(source);
  const Rows in_rows(source);
  const Rows out_rows(destination);
  for (int row = 0; row < height; ++row) {
    const BYTE* in = in_rows(row);
    BYTE* out = out_rows(row);
    for (int i = 0; i < samples; ++i) out[i] = in[2 * i + 1];
  }
}

// Any other depth through the quantizer's fixed conversions, whatever they answer.
void ConvertedRows(HIMAGE source, HIMAGE destination) {
  tagKimImageHeader* from = KimCreateImageHeader(source);
  tagKimImageHeader* to = KimCreateImageHeader(destination);
  if (from && to) {
    KimQuantize(from, to, 24, 0, 0, 0, nullptr, 0);
    to->flags |= kKimHeaderPaletteCopy;
  }
  KimDeleteImageHeader(to);
  KimDeleteImageHeader(from);
}

// The colour-managed path first (grey images with a profile, when a target profile is asked
// for and colour management is on), then the fast paths, then the general conversion.
void FillTrueColor(HIMAGE source, HIMAGE destination, int profile) {
  if (profile >= 0 && KimICMGetUseICM() && KimICMPaletteTosRGB(source, destination, static_cast<DWORD>(profile))) {
    return;
  }
  if (KimIsGrey8(source)) {
    GreyRows(source, destination);
  } else if (KIMbpp(source) == 48) {
    HighBytes(source, destination);
  } else {
    ConvertedRows(source, destination);
  }
  KimTransferExtendedData(source, destination, 0, 0, 0, 0, 0);
}

}  // namespace

HIMAGE KimMakeTrueColor(HIMAGE image, int profile) {
  if (!image || !KIMGetBits(image)) return 0;
  KimImageRef result(KIMCreateImageFast(KIMWidth(image), KIMHeight(image), 24, 0, nullptr));
  if (!result || !KimMakeTrueColor(image, result.Get(), profile)) return 0;
  return result.Detach();
}

int KimMakeTrueColor(HIMAGE source, HIMAGE destination, int profile) {
  if (!KIMGetBits(source) || !KIMGetBits(destination) || KIMbpp(destination) != 24 ||
      KIMWidth(destination) != KIMWidth(source) || KIMHeight(destination) != KIMHeight(source)) {
    return 0;
  }
  FillTrueColor(source, destination, profile);
  return 1;
}

HIMAGE KimWidenTo48(HIMAGE picture) {
  if (KIMbpp(picture) != 24) return 0;
  const int width = KIMWidth(picture);
  const int height = KIMHeight(picture);
  KimImageRef wide(KimCreateImageEx(width, height, 48, 0, 1));
  const BYTE* const in_bits = KIMGetBits(picture);
  if (!wide || !in_bits) return 0;
  const int64_t in_stride = KIMGetScanBytes(picture);
  BYTE* const out_bits = KIMGetBits(wide.Get());
  const int64_t out_stride = KIMGetScanBytes(wide.Get());
  for (int y = 0; y < height; ++y) {
    const BYTE* in = in_bits + y * in_stride;
    auto* out = reinterpret_cast<uint16_t*>(out_bits + y * out_stride);
    for (int x = 0; x < 3 * width; ++x) out[x] = static_cast<uint16_t>(in[x] * 257);
  }
  return wide.Detach();
}
