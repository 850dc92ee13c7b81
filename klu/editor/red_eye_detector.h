// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye detector: around a click in a 24-bit copy of the picture it finds the red pupil,
// estimates its size and how strict the colour test must be, builds a soft mask of the pupil and
// turns the pixels under it to a darkened grey. For eyes that shine pale rather than red it also
// takes light pixels, masks the pupil by its brightness and gives it a dark tone with a lighter
// centre. It works on the copy alone; the red-eye tool copies the area out of the document and
// writes the corrected copy back.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "platform/win/types.h"

// A grey mask over part of the source: its corner in the source and its values, top row first.
struct SKluEyeMask {
  int left = 0, top = 0, width = 0, height = 0;
  // The part that lies inside the source, in mask coordinates.
  int firstColumn = 0, firstRow = 0, visibleWidth = 0, visibleHeight = 0;
  std::vector<uint8_t> values;

  uint8_t& At(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
  uint8_t At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
  bool Empty() const { return values.empty(); }
};

class CRedEyeDetector {
 public:
  CRedEyeDetector() = default;
  ~CRedEyeDetector();
  CRedEyeDetector(const CRedEyeDetector&) = delete;
  CRedEyeDetector& operator=(const CRedEyeDetector&) = delete;

  // Takes over the 24-bit image and the click point in it (top-down coordinates).
  void SetSource(HIMAGE image, int x, int y);
  // Pale pupils (on) or red ones (off).
  void SetWhiteEye(bool on) { whiteEye_ = on; }
  bool WhiteEye() const { return whiteEye_; }
  // 1 when any value differs from the stored one.
  int SetParameters(int size, int tolerance, int blur, int extent, int darken);
  void GetParameters(int* size, int* tolerance, int* blur, int* extent, int* darken) const;
  // The source goes and the click with it; the mask stays.
  void ReleaseSource();
  bool HasPoint() const { return clickX_ != -1 && clickY_ != -1; }
  // Sets the pupil size and the tolerance from the picture; always 1.
  int EstimateParameters();
  // The pupil near the click: its centre, the size to correct at and the pupil's own size; 0
  // when none is found.
  int Locate(int* x, int* y, int* workingSize, int* pupilSize);
  // Builds the pupil's mask around (x, y) and corrects the source under it, estimating the blur,
  // the extent and the darkening first when asked; 0 when no mask could be built (the source is
  // then unchanged).
  int Correct(int x, int y, int size, int estimate);

  HIMAGE Source() const { return source_; }
  const SKluEyeMask& Mask() const { return mask_; }
  // After a white-eye correction: 1 where the pupil's centre was lightened first, in mask
  // coordinates.
  const std::vector<uint8_t>& CentreMarks() const { return marks_; }

 private:
  struct Pupil {
    int x = 0, y = 0, size = 0;
    int meanR = 0, meanG = 0, meanB = 0;
  };

  // The mask, replacing the present one, with its centre at (cx, cy) (-1: the click point).
  void PlaceMask(SKluEyeMask mask, int cx, int cy);
  void CreateMask(int side, int cx, int cy);
  // The pupil's blob at the size and tolerance; false when none.
  bool FindPupil(int size, int tolerance, Pupil* pupil);
  // The pupil's mask at (x, y) of the side; false when none; the blob's centre in the source.
  bool BuildMask(int tolerance, int x, int y, int side, POINT* centre);
  // The same for a pale pupil, from the brightness within the disc of the side.
  bool BuildWhiteEyeMask(int tolerance, int x, int y, int side, POINT* centre);
  // The mode's mask.
  bool BuildModeMask(int tolerance, int x, int y, int side, POINT* centre);
  // Keeps the largest blob, trims the mask about the strongest blob of `highest` and answers
  // the first blob's centre in the source.
  bool KeepPupilBlob(int highest, POINT* centre);
  void TrimMask(int cx, int cy);
  void FeatherMask();
  void ApplyCorrection(int x, int y, int estimate);
  void ApplyWhiteEyeCorrection(int x, int y, int estimate);
  // The blur and the extent estimated from the size of the mask's content.
  void EstimateBlurAndExtent();
  // The mask grown by the extent and blurred by the blur, placed at (x, y).
  void GrowAndBlur(int x, int y);
  // The darkening estimated from the pupil's core and its surroundings; the core is greyed on
  // the way.
  int EstimateDarken();
  void BlurMask(double sigma, int x, int y);

  uint8_t* Pixel(int x, int y) const;
  // Luma and redness of a source pixel.
  static int Luma(const uint8_t* bgr);
  static int Redness(const uint8_t* bgr);

  HIMAGE source_ = 0;
  SKluEyeMask mask_;
  int width_ = 0, height_ = 0;
  int clickX_ = -1, clickY_ = -1;
  int pupilSize_ = 0, tolerance_ = 0, blur_ = 0, extent_ = 0, darken_ = 0;
  bool whiteEye_ = false;
  std::vector<uint8_t> marks_;
};

// The largest blob of mask values at or above the threshold (0: 200), the rest of the mask
// cleared: its bounding box's centre and larger side; false when no pixel reaches the threshold.
bool FindLargestBlob(SKluEyeMask& mask, int threshold, POINT* centre, int* size);
// The mask grown by the extent about its content's centre, clipped to the mask.
void GrowMask(SKluEyeMask& mask, int extent);
// The index of the most stable stretch of the values (0 when none).
int FindStablePlateau(const std::vector<double>& values);
