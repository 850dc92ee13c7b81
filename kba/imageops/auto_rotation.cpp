// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/auto_rotation.h"

#include "kba/imageops/geometric_transforms.h"
#include "kba/kim_info.h"

namespace {

// Looks up the image's orientation item, maps its value to a transform code and runs the general
// transform only when that code is not 0.
constexpr uint32_t kItemOrientation = 28;

}  // namespace

HIMAGE KimAutoRotateImage(HIMAGE image) {
  InfoItemDetails details{};
  details.id = kItemOrientation;
  if (!KimInfoGetDataValue(image, nullptr, &details)) return 0;
  const int code = KimUprightTransform(details.value.integer);
  return code ? KimTransformHIMAGE(image, 0, nullptr, code, 1) : 0;
}
