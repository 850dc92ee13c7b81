// SPDX-License-Identifier: GPL-3.0-or-later
// The record that the image-pair wizard's pages share: two photo slots (the reference first,
// the photo aligned to it second), each with a preview of at most 400 pixels on its long side,
// a working copy of up to twice that and the points matched on its preview; the alignment of
// the second photo (turn, scale and offset in preview pixels of the first); the options of the
// pair and the full-size results. Every image the record holds belongs to it.
#pragma once

#include <cstdint>

#include "kba/kim.h"

constexpr int kMaxPairPoints = 12;

struct PairPoint {
  int32_t x, y;
};

struct PairImage {
  wchar_t path[260];
  HIMAGE preview;
  HIMAGE work;
  float previewFactor;  // preview size over full size
  int previewWidth, previewHeight;
  int fullWidth, fullHeight;
  PairPoint points[kMaxPairPoints];
  int pointCount;

  // Loads the photo of the path (brought to 24 bits) and makes its preview and working copy;
  // false, the slot's images unchanged, when it does not load or convert.
  bool Load();
  // At most 12 points.
  void SetPoints(const PairPoint* source, int count);
  // Copies the points into an array of 12; answers their number.
  int GetPoints(PairPoint* out) const;
  // Everything but the full size taken from the other slot; the handles are shared, not copied.
  void CopyFrom(const PairImage& other);
  // The size of the working copy over the preview's: 1, 2, or 1 / previewFactor.
  float WorkFactor() const;
};

struct PairData {
  PairImage first, second;
  HIMAGE resultFirst, resultSecond;
  int opacity;
  int cropToCommonArea;
  int sepiaFirst, sepiaSecond;
  int sepiaStrength;
  float dx, dy;
  float angle;
  float angleThreshold;
  float scale;
  float scaleTolerance;
  float rotationStep;
  float horizontalStep, verticalStep;

  void Init();
  void Free();
  void FreeSlotImages();
  void FreeResults();
  // Both photos loaded, the wider one first (equal widths keep the order); a failed load leaves
  // its slot without images.
  void LoadImages(const wchar_t* path1, const wchar_t* path2);
  void SwapImages();
  // The turn, scale and offset that bring the second slot's points onto the first's; false,
  // nothing changed, with fewer than two points.
  bool ComputeAlignment();
};
