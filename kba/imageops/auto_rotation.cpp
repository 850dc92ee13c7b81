// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/auto_rotation.h"

#include "kba/imageops/geometric_transforms.h"
#include "kba/kim_info.h"

namespace {

constexpr uint32_t kItemOrientation = 28;

// The transform that shows a picture stored under each orientation upright, as (orientation,
// code) pairs ended by (0, 0). Unlike KimGetTransformFromOrientation it turns 5 by the
// transpose and 7 by the transverse, which is what those orientations mean.
constexpr int kUprightCodes[][2] = {{1, 0}, {2, 2}, {3, 4}, {4, 1}, {5, 6}, {6, 3}, {7, 7}, {8, 5}, {0, 0}};

}  // namespace

HIMAGE KimAutoRotateImage(HIMAGE image) {
  InfoItemDetails details{};
  details.id = kItemOrientation;
  if (!KimInfoGetDataValue(image, nullptr, &details)) return 0;
  for (const auto& [orientation, code] : kUprightCodes) {
    if (orientation == 0) break;
    if (orientation == details.value.integer) return KimTransformHIMAGE(image, 0, nullptr, code, 1);
  }
  return 0;
}
