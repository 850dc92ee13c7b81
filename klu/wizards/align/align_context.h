// SPDX-License-Identifier: GPL-3.0-or-later
// One alignment of a photo to the reference at a time: the borrowed working images of both, the
// point matcher, the running crop of a pass (medium pixels of the reference) and the result.
// Matching runs on the small images; the pairs are refined at the medium size, where the
// transform is measured; only the last warp touches the full image.
#pragma once

#include "klu/wizards/align/wizard_image_set.h"
#include "klu/wizards/panorama/point_matcher.h"

struct AlignContext {
  HIMAGE referenceSmall = 0, referenceMedium = 0, referenceFull = 0;
  HIMAGE currentSmall = 0, currentMedium = 0, currentFull = 0;
  int32_t smallWidth = 0, smallHeight = 0, mediumWidth = 0, mediumHeight = 0;
  CPointMatcher matcher;
  RECT crop{};
  double sx = 0, sy = 0, theta = 0, scale = 1;
  float referencePoints[kMaxImagePairs][2] = {};
  float currentPoints[kMaxImagePairs][2] = {};
  int32_t pointCount = 0;

  AlignContext() { Init(); }
  ~AlignContext() { Release(); }
  AlignContext(const AlignContext&) = delete;
  AlignContext& operator=(const AlignContext&) = delete;

  // The matcher at its defaults and the image slots empty.
  void Init();
  // Empties the slots without deleting: the images belong to the set.
  void Detach();
  // Deletes whatever the slots still hold.
  void Release();
  // The slots filled from the set's records.
  void SetReference(const CWizardImageSet& set, int index);
  void SetCurrent(const CWizardImageSet& set, int index);
  // The running crop as the reference's medium frame.
  void ResetCrop();

  // The inner rectangle of the transformed W x H frame; with update, the running crop narrowed by it.
  void IntersectTransformedFrame(int W, int H, double shiftX, double shiftY, double degrees, RECT* out, bool update);
  // The transform from the context's pairs on the small images (one pair is enough): small
  // pixels, scale 1; zeros without pairs.
  void EstimateFromPairs(double* shiftX, double* shiftY, double* degrees, double* scaleOut);
  // The transform from the context's pairs (two at least), kept in medium pixels, and the
  // current photo moved by it (the full image when the reference has one); 0 when it fails.
  HIMAGE AlignFromPairs();
  void GetResult(double* shiftX, double* shiftY, double* degrees) const;
};

// Finds, refines and solves the pairs of the context's current photo and moves it onto the
// reference: the transform (medium pixels), the refined pairs (small pixels, best first) and
// the narrowed running crop stay in the context. A new image the caller owns, or 0 when no
// alignment was found.
HIMAGE AutoAlignImage(AlignContext* context);
