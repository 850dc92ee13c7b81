// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/image_composition.h"

#include <algorithm>

#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "kba/transparent_blits.h"

namespace {

constexpr int kOverMode = 0;

// An image's transparency as an 8-bit plane, with the reference the caller then owns.
struct Alpha {
  explicit Alpha(HIMAGE image) {
    int owned = 0;
    plane = KimGetTransparencyAsAlpha(image, 0, &owned);
    if (owned) ref.Reset(plane);
  }
  HIMAGE plane = 0;
  KimImageRef ref;
};

// A sample of an 8-bit plane by its top-down row (the rows are stored from the bottom up).
BYTE* Sample(HIMAGE plane, int x, int y) {
  return KIMGetBits(plane) + static_cast<int64_t>(KIMHeight(plane) - 1 - y) * KIMGetScanBytes(plane) + x;
}

// Adds the source alpha of the rectangle (edges included), weighted when a weight plane is
// given, to the destination alpha at the target, saturating at opaque: drawing a picture can
// only make the destination more opaque. The bitmap core's "plus" on 8-bit planes blends them
// like "over", so that a half-transparent picture drawn would punch holes into an opaque one.
bool AddAlpha(HIMAGE sourceAlpha, HIMAGE destinationAlpha, HIMAGE weight, const RECT& rect, const RECT& target) {
  if (!KIMGetBits(sourceAlpha) || !KIMGetBits(destinationAlpha) || (weight && !KIMGetBits(weight))) return false;
  const int width = KIMWidth(destinationAlpha), height = KIMHeight(destinationAlpha);
  for (LONG y = std::max<LONG>(target.top, 0); y <= std::min<LONG>(target.bottom, height - 1); ++y) {
    for (LONG x = std::max<LONG>(target.left, 0); x <= std::min<LONG>(target.right, width - 1); ++x) {
      const int sx = x - target.left + rect.left, sy = y - target.top + rect.top;
      const int added = weight ? *Sample(sourceAlpha, sx, sy) * *Sample(weight, sx, sy) / 255 : *Sample(sourceAlpha, sx, sy);
      BYTE* sample = Sample(destinationAlpha, x, y);
      *sample = static_cast<BYTE>(std::min(255, *sample + added));
    }
  }
  return true;
}

}  // namespace

HIMAGE NewWeightPlane(HIMAGE sourceAlpha, HIMAGE source, int opacity) {
  if (!sourceAlpha) return NewConstantPlane(KIMWidth(source), KIMHeight(source), opacity);
  const HIMAGE weight = KIMCreateImageFrom(sourceAlpha, 0);
  BYTE* bits = weight ? KIMGetBits(weight) : nullptr;
  if (!bits) return weight;
  for (DWORD i = 0, size = KIMSizeImage(weight); i < size; ++i) bits[i] = static_cast<BYTE>(opacity * bits[i] / 255);
  return weight;
}

HIMAGE NewConstantPlane(int width, int height, int value) {
  KimImageRef plane(width > 0 && height > 0 ? KIMCreateImage(width, height, 8) : 0);
  if (!plane || !KIMFillImageByIndexColor(plane.Get(), value)) return 0;
  return plane.Detach();
}

bool CompositeImages(HIMAGE source, HIMAGE destination, RECT rect, int x, int y, int opacity, int flags) {
  opacity = std::clamp(opacity, 0, 255);
  if (!source || !destination) return false;
  Alpha sourceAlpha(source), destinationAlpha(destination);
  int width = KIMWidth(source), height = KIMHeight(source);
  if (sourceAlpha.plane) {
    width = std::min(width, KIMWidth(sourceAlpha.plane));
    height = std::min(height, KIMHeight(sourceAlpha.plane));
  }
  rect.left = std::clamp<LONG>(rect.left, 0, width);
  rect.right = std::clamp<LONG>(rect.right, 0, width) - 1;
  rect.top = std::clamp<LONG>(rect.top, 0, height);
  rect.bottom = std::clamp<LONG>(rect.bottom, 0, height) - 1;
  if (rect.right < rect.left || rect.bottom < rect.top) return true;
  const RECT target{x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};

  KimImageRef opaqueSource, newDestinationAlpha;
  if (destinationAlpha.plane && !sourceAlpha.plane) {
    opaqueSource.Reset(NewConstantPlane(KIMWidth(source), KIMHeight(source), 255));
    sourceAlpha.plane = opaqueSource.Get();
  } else if (sourceAlpha.plane && !destinationAlpha.plane) {
    newDestinationAlpha.Reset(NewConstantPlane(KIMWidth(destination), KIMHeight(destination), 255));
    destinationAlpha.plane = newDestinationAlpha.Get();
  }
  KimImageRef ownWeight(opacity == 255 ? 0 : NewWeightPlane(sourceAlpha.plane, source, opacity));
  const HIMAGE weight = opacity == 255 ? sourceAlpha.plane : ownWeight.Get();
  if (opacity != 255 && !weight) return false;

  if (!(flags & kKeepAlpha) && sourceAlpha.plane && destinationAlpha.plane &&
      !AddAlpha(sourceAlpha.plane, destinationAlpha.plane, (flags & kOverAlpha) ? 0 : weight, rect, target)) {
    return false;
  }
  const bool done = IPLTransparentBlt2(source, destination, weight, 0, 0, target, rect, kOverMode) != 0;
  if (newDestinationAlpha && !KIMSetImageTransparentEx(destination, newDestinationAlpha.Get())) return false;
  newDestinationAlpha.Detach();
  return done;
}
