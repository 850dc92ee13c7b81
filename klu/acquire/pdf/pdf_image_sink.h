// SPDX-License-Identifier: GPL-3.0-or-later
// Fills a bitmap's rows, from its first row on, with the decoded samples of a PDF image.
#pragma once

#include <cstddef>
#include <cstdint>

class CPDFImageSink {
 public:
  // depth: bits per pixel of the bitmap; sampleSize: bits per sample delivered to it.
  CPDFImageSink(int depth, int bitsPerComponent, int sampleSize, int width, int height, bool cmyk, uint8_t* bits);
  // False once the last row is complete: further bytes are not wanted.
  bool Take(const uint8_t* bytes, size_t count);

 private:
  bool TakeByte(uint8_t byte);
  int bitsPerComponent_, sampleSize_, height_;
  // Widened samples: a row of the image data ends at a byte, so the bits after its last
  // sample are padding.
  size_t samplesPerSourceRow_, samplesInSourceRow_ = 0;
  bool cmyk_;
  uint8_t* bits_;
  size_t stride_, rowBytes_;
  int rows_ = 0;
  size_t inRow_ = 0;
  uint8_t cmykSamples_[4] = {};
  int nextSample_ = 0;
};
