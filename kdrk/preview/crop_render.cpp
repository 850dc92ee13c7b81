// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's shown result.
#include "kdrk/preview/crop_render.h"

#include <utility>

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_image_ref.h"

namespace kdrk {

// Makes the pictures the crop tool shows. MakeReducedSource prepares a small copy of a large
// photo, and RenderCropResult turns that copy or the photo itself and may then cut it. The crop is
// held in fractions of the turned picture, so the same rectangle fits both sizes.
HIMAGE MakeReducedSource(HIMAGE source) {
  constexpr uint32_t kLargest = 1200, kFitInside = 1, kExact = 4, kInterpolation = 3;
  if (!source || (KIMWidth(source) <= static_cast<int>(kLargest) && KIMHeight(source) <= static_cast<int>(kLargest)))
    return 0;
  uint32_t width = kLargest, height = kLargest;
  // With no target picture this call only works out the size: width and height go in as the 1200
  // limit and come out fitted, 1200 x 800 for a 6000 x 4000 photo. The second call fills a picture
  // made to that size.
  if (!KimConvertResize(source, 0, width, height, kFitInside, kInterpolation, 0, 0)) return 0;
  KimImageRef reduced(KIMCreateImageFast(static_cast<int>(width), static_cast<int>(height),
                                         static_cast<WORD>(KIMbpp(source)), 0, nullptr));
  if (!reduced || !KimConvertResize(source, reduced.Get(), width, height, kExact, kInterpolation, 0, 0)) return 0;
  return reduced.Detach();
}

HIMAGE RenderCropResult(HIMAGE source, HIMAGE reduced, CCropState& state, bool crop, bool fast, CropReport* report) {
  if (report) *report = CropReport{};
  if (!source && !reduced) return 0;
  const HIMAGE image = fast && reduced ? reduced : source;
  KimImageRef result(image ? KIMRotateImageEx(image, state.angle, 0, fast ? 1 : 0) : 0);
  if (!result.Get()) return 0;
  CropRect& rect = state.crop;
  // The swap acts on the state itself, so the caller's crop is in order afterwards even when
  // nothing is cut.
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  if (crop) {
    RECT pixels = CropRectToPixelsRotated(rect, KIMWidth(result.Get()), KIMHeight(result.Get()), state.angle);
    const HIMAGE cut = KIMCropImage(result.Get(), pixels, 1);
    if (cut) result.Reset(cut);
  }
  if (report) *report = CropReport{state.angle, rect.left, rect.top, rect.right, rect.bottom, crop, fast};
  return result.Detach();
}

}  // namespace kdrk
