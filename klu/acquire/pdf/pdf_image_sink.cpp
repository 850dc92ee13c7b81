// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/pdf_image_sink.h"

#include <algorithm>

namespace {

uint8_t Subtractive(int ink, int black) { return static_cast<uint8_t>(std::max(0, 255 - ink - black)); }

}  // namespace

CPDFImageSink::CPDFImageSink(int depth, int bitsPerComponent, int sampleSize, int width, int height, bool cmyk,
                             uint8_t* bits)
    : bitsPerComponent_(bitsPerComponent),
      sampleSize_(sampleSize),
      height_(height),
      samplesPerSourceRow_(static_cast<size_t>(width) * (cmyk ? 4 : 3)),
      cmyk_(cmyk),
      bits_(bits),
      stride_((static_cast<size_t>(depth) * width + 31) / 32 * 4),
      rowBytes_((static_cast<size_t>(depth) * width + 7) / 8) {}

bool CPDFImageSink::TakeByte(uint8_t byte) {
  if (rows_ >= height_) return false;
  uint8_t* row = bits_ + rows_ * stride_;
  if (cmyk_ && sampleSize_ == 8) {
    cmykSamples_[nextSample_++] = byte;
    if (nextSample_ < 4) return true;
    nextSample_ = 0;
    const int k = cmykSamples_[3];
    row[inRow_++] = Subtractive(cmykSamples_[2], k);
    row[inRow_++] = Subtractive(cmykSamples_[1], k);
    row[inRow_++] = Subtractive(cmykSamples_[0], k);
  } else {
    row[inRow_++] = byte;
  }
  if (inRow_ >= rowBytes_) {
    inRow_ = 0;
    ++rows_;
  }
  return rows_ < height_;
}

bool CPDFImageSink::Take(const uint8_t* bytes, size_t count) {
  const bool widen = sampleSize_ != bitsPerComponent_;
  for (size_t i = 0; i < count; ++i) {
    if (!widen) {
      if (!TakeByte(bytes[i])) return false;
      continue;
    }
    // Samples of 2 or 4 bits become 8-bit ones by repeating their bits.
    const int bits = bitsPerComponent_ == 2 ? 2 : 4;
    const int scale = bits == 2 ? 85 : 17;
    for (int shift = 8 - bits; shift >= 0 && samplesInSourceRow_ < samplesPerSourceRow_; shift -= bits) {
      ++samplesInSourceRow_;
      if (!TakeByte(static_cast<uint8_t>(((bytes[i] >> shift) & ((1 << bits) - 1)) * scale))) return false;
    }
    if (samplesInSourceRow_ == samplesPerSourceRow_) samplesInSourceRow_ = 0;
  }
  return rows_ < height_;
}
