// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/align_context.h"

#include <cmath>

#include "klu/utils/wait_cursor.h"
#include "klu/wizards/align/alignment_geometry.h"
#include "klu/wizards/align/exposure_matching.h"
#include "klu/wizards/panorama/alignment_names.h"

namespace {

// Finds the shift and rotation that lay the current photo on the reference and returns the moved
// photo. SetReference and SetCurrent fill the slots first; ResetCrop starts the crop that a
// successful AutoAlignImage then narrows. AutoAlignImage searches the pairs itself and stores them
// in small pixels, the unit in which AlignFromPairs and EstimateFromPairs read them back. Images
// borrowed from a set have to leave the slots through Detach before the context ends, as the
// destructor deletes what they still hold.
constexpr int kSmallSearchRadius = 40;
constexpr int kRefineRadius = 2, kRefineTemplate = 20;

float* Flat(float (*points)[2]) { return &points[0][0]; }

int HalfAwayFromZero(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// Takes up to 100 pairs from the matcher, keeps those the rejection keeps under the current
// estimate, gives them back and solves again.
void RejectAndSolve(AlignContext* c, int W, int H, float (*reference)[2], float (*current)[2], double* sx, double* sy,
                    double* theta, int* taken, int* kept) {
  *taken = GetPairs(&c->matcher, Flat(reference), Flat(current), kMaxImagePairs);
  *kept = RejectOutlierPairs(reference, current, *taken, *sx, *sy, *theta, W, H);
  SetPairs(&c->matcher, Flat(reference), Flat(current), *kept);
  SolveShiftRotation(&c->matcher, sx, sy, theta, 0);
}

// The current photo moved by a transform in medium pixels: its full image scaled up when the
// reference has one, else its medium image.
HIMAGE WarpCurrent(AlignContext* c) {
  // The shift grows with the image while the angle does not: widths of 4000 and 1000 give scale 4,
  // so a shift of 2.5 becomes 10.
  if (c->referenceFull) {
    c->scale = static_cast<double>(KIMWidth(c->referenceFull)) / KIMWidth(c->referenceMedium);
    return WarpToReference(c->currentFull, c->scale * c->sx, c->scale * c->sy, c->theta);
  }
  c->scale = 1;
  return WarpToReference(c->currentMedium, c->sx, c->sy, c->theta);
}

}  // namespace

void AlignContext::Init() {
  matcher = CPointMatcher{};
  referenceSmall = referenceMedium = referenceFull = 0;
  currentSmall = currentMedium = currentFull = 0;
}

void AlignContext::Detach() {
  referenceSmall = referenceMedium = referenceFull = 0;
  currentSmall = currentMedium = currentFull = 0;
}

// Each slot is zeroed, so the destructor's own call cannot delete an image a second time.
void AlignContext::Release() {
  for (HIMAGE* slot : {&referenceSmall, &referenceMedium, &referenceFull, &currentSmall, &currentMedium, &currentFull}) {
    KIMDeleteImage(*slot);
    *slot = 0;
  }
}

void AlignContext::SetReference(const CWizardImageSet& set, int index) {
  set.GetWorkingImages(index, &referenceSmall, &referenceMedium, &referenceFull);
}

void AlignContext::SetCurrent(const CWizardImageSet& set, int index) {
  set.GetWorkingImages(index, &currentSmall, &currentMedium, &currentFull);
}

void AlignContext::ResetCrop() { crop = {0, 0, KIMWidth(referenceMedium), KIMHeight(referenceMedium)}; }

// The :: in the body picks the free function; the bare name would find this member, which takes no
// crop.
void AlignContext::IntersectTransformedFrame(int W, int H, double shiftX, double shiftY, double degrees, RECT* out,
                                             bool update) {
  ::IntersectTransformedFrame(W, H, shiftX, shiftY, degrees, out, &crop, update);
}

void AlignContext::EstimateFromPairs(double* shiftX, double* shiftY, double* degrees, double* scaleOut) {
  matcher.SetImages(referenceSmall, currentSmall, 1);
  SetPairs(&matcher, Flat(referencePoints), Flat(currentPoints), pointCount);
  // The results go only to the arguments; sx, sy and theta keep the last alignment.
  double x = 0, y = 0, t = 0;
  SolveShiftRotation(&matcher, &x, &y, &t, 1);
  *shiftX = x, *shiftY = y, *degrees = t, *scaleOut = 1;
}

HIMAGE AlignContext::AlignFromPairs() {
  const WaitCursor wait;
  matcher.SetImages(referenceSmall, currentSmall, 1);
  SetPairs(&matcher, Flat(referencePoints), Flat(currentPoints), pointCount);
  double x = 0, y = 0, t = 0;
  // A failed solve leaves before sx, sy and theta are written, so they still hold the previous
  // result.
  if (!SolveShiftRotation(&matcher, &x, &y, &t, 0)) return 0;
  const double a = static_cast<double>(KIMWidth(referenceMedium)) / KIMWidth(referenceSmall);
  sx = a * x, sy = a * y, theta = t;
  return WarpCurrent(this);
}

void AlignContext::GetResult(double* shiftX, double* shiftY, double* degrees) const {
  *shiftX = sx, *shiftY = sy, *degrees = theta;
}

HIMAGE AutoAlignImage(AlignContext* c) {
  const WaitCursor wait;
  c->smallWidth = KIMWidth(c->currentSmall), c->smallHeight = KIMHeight(c->currentSmall);
  c->mediumWidth = KIMWidth(c->currentMedium), c->mediumHeight = KIMHeight(c->currentMedium);
  c->matcher.SetImages(c->referenceSmall, c->currentSmall, 1);
  if (FindMatches(&c->matcher, kSmallSearchRadius) == 0) return 0;

  float reference[kMaxImagePairs][2], current[kMaxImagePairs][2];
  double sx = 0, sy = 0, theta = 0;
  int taken = 0, kept = 0;
  SolveShiftRotation(&c->matcher, &sx, &sy, &theta, 0);
  RejectAndSolve(c, c->smallWidth, c->smallHeight, reference, current, &sx, &sy, &theta, &taken, &kept);
  // The first solve still included the outliers; this second round judges the remaining pairs by
  // the better estimate.
  RejectAndSolve(c, c->smallWidth, c->smallHeight, reference, current, &sx, &sy, &theta, &taken, &kept);

  const double scaleUp = static_cast<double>(KIMHeight(c->referenceMedium)) / KIMHeight(c->referenceSmall);
  POINT points[kMaxImagePairs];
  // Coordinates are cut to whole small pixels before scaling: 11.7 becomes 11, which at a factor
  // of 2.5 gives 27.5, rounded to 28.
  for (int i = 0; i < kept; ++i)
    points[i] = {HalfAwayFromZero(static_cast<int>(current[i][0]) * scaleUp),
                 HalfAwayFromZero(static_cast<int>(current[i][1]) * scaleUp)};
  c->matcher.SetImages(c->referenceMedium, c->currentMedium, 1);
  // The shift found on the small images, scaled up, is the starting estimate; two refined pairs or
  // fewer count as no alignment.
  if (RefineMatches(&c->matcher, kRefineRadius, scaleUp * sx, scaleUp * sy, theta, kRefineTemplate, points, kept) <= 2)
    return 0;

  // From here on sx and sy are in medium pixels.
  SolveShiftRotation(&c->matcher, &sx, &sy, &theta, 0);
  RejectAndSolve(c, c->mediumWidth, c->mediumHeight, reference, current, &sx, &sy, &theta, &taken, &kept);
  c->sx = sx, c->sy = sy, c->theta = theta;
  c->pointCount = taken;
  for (int i = 0; i < taken; ++i) {
    for (int k = 0; k < 2; ++k) {
      c->referencePoints[i][k] = static_cast<float>(reference[i][k] / scaleUp);
      c->currentPoints[i][k] = static_cast<float>(current[i][k] / scaleUp);
    }
  }
  RECT frame;
  // Reached only after success, so a photo that could not be aligned leaves the crop as it was.
  c->IntersectTransformedFrame(c->mediumWidth, c->mediumHeight, sx, sy, theta, &frame, true);
  return WarpCurrent(c);
}
