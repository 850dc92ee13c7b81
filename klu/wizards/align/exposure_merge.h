// SPDX-License-Identifier: GPL-3.0-or-later
// Less noise from several exposures of one scene: the aligned photos are averaged pixel by pixel
// into the first one with the running weights 255 / (i + 1); where a photo differs strongly from
// the first (something moved), a soft mask keeps the first photo's content, so that moving
// objects leave no ghosts. The average can be sharpened and cropped to the common area.
#pragma once

#include "klu/wizards/align/wizard_image_set.h"

class CExtWizard;

// The five settings of the combination, kept under the wizard's key.
struct MultiexposureSettings {
  int sharpen = 1;
  int sharpenValue = 70;  // percent, 0 to 200
  int autoCrop = 0;
  int removeDifferences = 1;
  int removeDifferencesThreshold = 75;  // percent, 0 to 100
};

// The level at which a blurred difference counts as a change: 255 - round(t x 2.55) with the
// factor in single precision and rounding half away from zero (75 gives 64).
int DifferenceCut(int threshold);

// The working record of one combination run. Every image is 24-bit; the accumulator belongs to
// the record until it is handed on.
struct ExposureMergeState {
  HIMAGE accumulator = 0;
  HIMAGE reference = 0;    // the first photo's full image, borrowed
  HIMAGE workingCopy = 0;  // the photo being added at the working size (final run), borrowed
  int width = 0, height = 0;
  MultiexposureSettings settings;

  ~ExposureMergeState() { KIMDeleteImage(accumulator); }
  // The soft mask of where the photo (its working-size copy when set) differs from the
  // reference, at the accumulator's size; 0 when it cannot be made.
  HIMAGE DifferenceMask(HIMAGE photo) const;
  // Blends photo i (of the accumulator's size) into the accumulator with the weight 255 / (i + 1),
  // through the inverted difference mask while differences are removed.
  bool AddImage(HIMAGE photo, int index);
};

// The combined image of the set's photos: the preview run over the full working images, the
// final run over the photos reloaded at full size one at a time (each brought to 24 bits and,
// where it differs, to the accumulator's size; one that does not load is left out). A new image,
// or 0 for an empty set.
HIMAGE CombineExposures(const CWizardImageSet& set, const MultiexposureSettings& settings, bool final,
                        CExtWizard* progress);
