// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the decolorize filters, the levels balance and the exposure corrections with small
// pictures of every depth, arbitrary rectangles (outside the pictures too), pictures of other
// sizes as destinations, and arbitrary gains, gammas, points, strengths and modes. No call may
// touch memory outside an image.
#include <cstddef>
#include <cstdint>

#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/kim/image_object.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_exposure.h"
#include "kba/kim_levels.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

void Decolorize(Input& in, HIMAGE source, HIMAGE target) {
  const RECT r = in.Rect();
  switch (in.Byte() % 7) {
    case 0: return Grayscale(source, target, r, nullptr, nullptr);
    case 1: return Desaturate(source, target, r, nullptr, nullptr);
    case 2: return DecolorizeMinimum(source, target, r, nullptr, nullptr);
    case 3: return DecolorizeMaximum(source, target, r, nullptr, nullptr);
    case 4: return DecolorizeAverige(source, target, r, nullptr, nullptr);
    case 5: return DecolorizePhotoshop5(source, target, r, nullptr, nullptr);
    default: return DecolorizeChannel(source, target, in.Between(-2, 3), in.Between(-2, 3), in.Between(-2, 3), r,
                                      nullptr, nullptr);
  }
}

void Corrections(Input& in, HIMAGE image) {
  const double gains[] = {0.4, 0.5, 1.0, 1.5, 1.6};
  const double gammas[] = {0.0, 0.2, 0.25, 1.0, 2.0, 4.0, 5.0};
  KimAIPBalanceImageM(image, gains[in.Byte() % 5], gains[in.Byte() % 5], gains[in.Byte() % 5], gammas[in.Byte() % 7],
                      in.Byte() & 1, in.Between(-1, 300), in.Between(-1, 300), in.Byte() & 1, in.Byte() & 1,
                      in.Between(-1, 2) * 0.5, in.Byte() & 1, nullptr, nullptr);
  int black = 0, white = 0;
  KimAIPGetBlackAndWhite(image, &black, &white);
  KimAIPFindBlackWhite16(image, &black, &white);
  KimAIPEnhanceExposure(image, in.Byte() & 1, in.Byte() & 1, in.Between(-10, 200), in.Between(-1, 2) * 0.5,
                        in.Between(0, 8), nullptr, nullptr);
  KimAIPEnhanceExposureRGB(image, in.Byte() & 1, in.Byte() & 1, in.Between(-10, 200), in.Between(-1, 2) * 0.5,
                           in.Between(0, 3), nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const KimImageRef source(Picture(in));
  const KimImageRef target(Picture(in, source.Get()));
  Decolorize(in, source.Get(), target.Get());
  Decolorize(in, source.Get(), source.Get());
  Corrections(in, target.Get());
  return 0;
}
