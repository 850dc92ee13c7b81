// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_pair/pair_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "kba/kim_loading.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "klu/wizards/panorama/plane_geometry.h"

namespace {

// Loads the two photos into their slots and works out how the second must be turned, scaled and
// shifted to lie on the first. The estimates are averages over pairs of matched points, in preview
// pixels. ComputeAlignment applies each step to a local copy of the points before it measures the
// next, so the order turn, scale, offset is fixed. Image handles pass between slots by plain
// copying, and the record frees them explicitly.
constexpr float kMinPointDistance = 30.0f;
constexpr double kMaxAngleDifference = 30.0;

void Forget(HIMAGE* image) {
  KIMDeleteImage(*image);
  *image = 0;
}

// The mean of the directions' differences of every two points at least 30 pixels apart in the
// first photo whose bearings differ by less than 30 degrees; 0 when no pair counts.
float MeanTurn(const PairPoint* a, const PairPoint* b, int n) {
  float sum = 0;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const int ux = a[i].x - a[j].x, uy = a[i].y - a[j].y;
      // Points are whole pixels, so close ones give poor directions: one pixel sideways turns a
      // distance of 10 by about 5.7 degrees, but a distance of 30 by only about 1.9.
      if (std::sqrt(static_cast<float>(ux * ux + uy * uy)) < kMinPointDistance) continue;
      double ta = GetVectorAngle(static_cast<float>(ux), static_cast<float>(uy));
      double tb = GetVectorAngle(static_cast<float>(b[i].x - b[j].x), static_cast<float>(b[i].y - b[j].y));
      // Directions on either side of 0 are brought together first: 5 and 355 become 5 and -5, a
      // difference of 10 instead of -350.
      if (tb > 270 && ta < 90) {
        tb -= 360;
      } else if (ta > 270 && tb < 90) {
        ta -= 360;
      }
      const double d = ta - tb;
      // A larger difference is taken as a mismatched pair and left out of the mean.
      if (std::fabs(d) < kMaxAngleDifference) sum += static_cast<float>(d), ++k;
    }
  }
  return k > 0 ? sum / static_cast<float>(k) : 0.0f;
}

// The mean ratio of the first photo's distances to the second's along each pair's longer axis
// in the first; 1 when no pair counts.
float MeanScale(const PairPoint* a, const PairPoint* b, int n) {
  float sum = 0;
  int k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const int ax = std::abs(a[i].x - a[j].x), ay = std::abs(a[i].y - a[j].y);
      const int bx = std::abs(b[i].x - b[j].x), by = std::abs(b[i].y - b[j].y);
      // The longer axis gives the steadier ratio: distances of 200 by 50 in the first photo and
      // 100 across in the second count as 200 / 100 = 2. Pairs at most one pixel apart on that
      // axis in the second are skipped, which also rules out a division by zero.
      if (ax > ay) {
        if (bx > 1) sum += static_cast<float>(ax) / static_cast<float>(bx), ++k;
      } else if (by > 1) {
        sum += static_cast<float>(ay) / static_cast<float>(by), ++k;
      }
    }
  }
  return k > 0 ? sum / static_cast<float>(k) : 1.0f;
}

int RoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// ---- One slot ----

bool PairImage::Load() {
  const WaitCursor wait;
  HIMAGE image = KIMLoadImageW(nullptr, path, nullptr, 0, 0);
  // The conversion can fail as well, so its result is tested before any size is read.
  if (!image || !(image = To24Bits(image))) return false;
  const int w = KIMWidth(image), h = KIMHeight(image);
  fullWidth = w, fullHeight = h;
  const float factor = ReductionFactor(w, h);
  HIMAGE newPreview = 0, newWork = 0;
  if (!MakeViewCopies(image, factor, &newPreview, &newWork)) return false;
  // The old copies are deleted only now that both new ones exist, so a failure above leaves the
  // slot's images usable.
  Forget(&preview);
  Forget(&work);
  preview = newPreview, work = newWork;
  previewFactor = factor;
  previewWidth = KIMWidth(preview), previewHeight = KIMHeight(preview);
  return true;
}

void PairImage::SetPoints(const PairPoint* source, int count) {
  // A count of 15 keeps the first 12 points and a negative count keeps none.
  pointCount = std::clamp(count, 0, kMaxPairPoints);
  std::copy(source, source + pointCount, points);
}

int PairImage::GetPoints(PairPoint* out) const {
  std::copy(points, points + pointCount, out);
  return pointCount;
}

void PairImage::CopyFrom(const PairImage& other) {
  std::wmemcpy(path, other.path, 260);
  // Both slots now hold the same handles, so only one of them may free these images.
  preview = other.preview, work = other.work;
  previewFactor = other.previewFactor;
  previewWidth = other.previewWidth, previewHeight = other.previewHeight;
  SetPoints(other.points, other.pointCount);
}

float PairImage::WorkFactor() const {
  // A previewFactor of 0.95 gives 1, 0.4 gives 2, and 0.8 gives 1.25.
  if (previewFactor >= 0.9f) return 1.0f;
  if (previewFactor < 0.5f) return 2.0f;
  return 1.0f / previewFactor;
}

// ---- The pair ----

void PairData::Init() {
  // The old handles are overwritten without being deleted, so a record that holds images needs
  // Free first.
  first = PairImage{};
  second = PairImage{};
  resultFirst = resultSecond = 0;
  opacity = 50;
  cropToCommonArea = 1;
  sepiaFirst = sepiaSecond = 0;
  sepiaStrength = 0;
  dx = dy = 0;
  angle = 0;
  angleThreshold = 0.2f;
  scale = 1.0f;
  scaleTolerance = 0.05f;
  rotationStep = 0.2f;
  horizontalStep = 2.0f;
  verticalStep = 1.0f;
}

void PairData::Free() {
  FreeResults();
  FreeSlotImages();
}

void PairData::FreeSlotImages() {
  for (PairImage* slot : {&first, &second}) {
    Forget(&slot->work);
    Forget(&slot->preview);
  }
}

void PairData::FreeResults() {
  Forget(&resultFirst);
  Forget(&resultSecond);
}

void PairData::LoadImages(const wchar_t* path1, const wchar_t* path2) {
  for (auto [slot, path] : {std::pair{&first, path1}, std::pair{&second, path2}}) {
    std::wcsncpy(slot->path, path, 259);
    // wcsncpy writes no terminator when the path has 259 characters or more.
    slot->path[259] = 0;
    slot->Load();
  }
  if (first.fullWidth < second.fullWidth) SwapImages();
}

void PairData::SwapImages() {
  // The temporary slot only carries the handles across and frees nothing, so each image ends with
  // a single owner again.
  PairImage held{};
  held.CopyFrom(first);
  first.CopyFrom(second);
  second.CopyFrom(held);
}

bool PairData::ComputeAlignment() {
  const WaitCursor wait;
  // The second slot's count is used for both arrays, so both slots must hold equally many points,
  // matched by index.
  const int n = second.pointCount;
  if (n < 2) return false;
  PairPoint a[kMaxPairPoints], b[kMaxPairPoints];
  first.GetPoints(a);
  second.GetPoints(b);
  float turn = MeanTurn(a, b, n);
  // Turns below the threshold, 0.2 degrees by default, count as marking error and are dropped,
  // which also spares the points a rounding.
  if (turn > -angleThreshold && turn < angleThreshold) turn = 0;
  if (turn != 0) {
    for (int i = 0; i < n; ++i) {
      float x = static_cast<float>(b[i].x), y = static_cast<float>(b[i].y);
      MapPointToRotated(&x, &y, second.previewWidth, second.previewHeight, turn);
      b[i] = PairPoint{RoundHalfAway(x), RoundHalfAway(y)};
    }
  }
  // The scale is measured on the turned points, because it compares distances along the axes and a
  // remaining turn would distort them.
  float factor = MeanScale(a, b, n);
  // With the default tolerance of 0.05, a mean of 1.04 counts as 1 and one of 1.06 is applied.
  if (factor > 1 - scaleTolerance && factor < 1 + scaleTolerance) factor = 1;
  if (factor != 1) {
    for (int i = 0; i < n; ++i)
      b[i] = PairPoint{RoundHalfAway(static_cast<float>(b[i].x) * factor),
                       RoundHalfAway(static_cast<float>(b[i].y) * factor)};
  }
  float sumX = 0, sumY = 0;
  // The offset is the mean distance left after turning and scaling: first points (100, 100) and
  // (200, 100) against (90, 95) and (190, 95) give dx 10 and dy 5.
  for (int i = 0; i < n; ++i) sumX += static_cast<float>(a[i].x - b[i].x), sumY += static_cast<float>(a[i].y - b[i].y);
  angle = turn, scale = factor;
  dx = sumX / static_cast<float>(n), dy = sumY / static_cast<float>(n);
  return true;
}
