// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of 8-bit red, green, blue stored with the horizontal predictor (each sample the
// difference from the same sample of the pixel before it): their samples summed along the row
// and written as blue, green, red in one pass, a vector at a time, instead of libtiff summing
// them in its strip and the reader exchanging red and blue in a second pass.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

// `pixels` pixels of three differenced bytes from `from` summed into blue, green, red pixels
// at `to`, which must not overlap `from`.
void TiffSumRgbDifferencesToBgr8(const uint8_t* from, uint8_t* to, size_t pixels);

// While it lives, libtiff leaves the horizontal predictor of the current directory to the
// caller when its rows are 8-bit red, green, blue pixels: the strips it decodes hold the
// differences, which TiffSumRgbDifferencesToBgr8 sums. When it goes, libtiff applies the
// predictor again, so that a later read of the directory through libtiff alone (its own
// rendering among them) gets whole samples.
class TiffPredictorTakenOver {
 public:
  TiffPredictorTakenOver(TIFF* tiff, bool rgb8);
  ~TiffPredictorTakenOver();
  TiffPredictorTakenOver(const TiffPredictorTakenOver&) = delete;
  TiffPredictorTakenOver& operator=(const TiffPredictorTakenOver&) = delete;

  // Whether the strips come with their differences.
  bool active() const { return active_; }

 private:
  TIFF* tiff_;
  bool active_ = false;
};
