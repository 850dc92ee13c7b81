// SPDX-License-Identifier: GPL-3.0-or-later
// The a trous ("with holes") wavelet transform of one float plane: a few detail planes, each the
// difference between two successive B3-spline smoothings whose taps spread one sample further per
// level, and the smooth residual that is left; the residual plus every detail plane gives the
// plane back.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// Float storage aligned to 128 bytes, freed with std::free.
struct FreeAligned {
  void operator()(float* p) const { std::free(p); }
};
using AlignedFloats = std::unique_ptr<float[], FreeAligned>;
// `count` floats, zeroed, or null when the memory is not there.
AlignedFloats AllocateFloats(size_t count);

// A multi-level transform of one plane of width x height floats.
class CWavelet {
 public:
  virtual ~CWavelet() = default;
  // Splits `source` into `levels` detail planes and a residual; 0 when memory runs out.
  virtual int Decompose(float* source, int width, int height, int levels) = 0;
  // Writes the residual plus the first `levels` detail planes into `destination`.
  virtual void Reconstruct(float* destination, int width, int height, int levels) = 0;
};

class CTrous : public CWavelet {
 public:
  // Smooths n samples of `in` (with 16 mirrored samples readable on either side) into `out`
  // with the taps of `level`, spaced level + 1 apart.
  using RowFilter = void (*)(const float* in, float* out, int n, int level);
  // first[i] += second[i] for i below count.
  using PlaneAdder = void (*)(float* first, const float* second, size_t count);

  static constexpr int kMostLevels = 6;
  static constexpr int kMargin = 16;  // mirrored samples on each side of a line

  // Allocates the line buffers, min(levels, 6) detail planes and the residual; 0 when any
  // allocation fails.
  int Init(unsigned width, unsigned height, unsigned levels);
  int Decompose(float* source, int width, int height, int levels) override;
  void Reconstruct(float* destination, int width, int height, int levels) override;
  // The mean magnitude of the finest detail plane, times factor / 2.
  float EstimateNoise(float factor) const;

  float* Detail(int level) const { return level < kMostLevels ? details_[level].get() : nullptr; }
  float* Residual() const { return residual_.get(); }
  size_t PlaneSize() const { return static_cast<size_t>(width_) * height_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 protected:
  CTrous(RowFilter filter, PlaneAdder adder) : filter_(filter), adder_(adder) {}

 private:
  // One band's line buffers: the mirrored input line and the filtered one.
  struct Lines {
    AlignedFloats in, out;
  };
  Lines MakeLines() const;
  // Smooths rows [first, last) of `from` into the residual, or columns [first, last) of the
  // residual in place.
  void SmoothRows(const Lines& lines, const float* from, int first, int last, int level) const;
  void SmoothColumns(const Lines& lines, int first, int last, int level) const;
  // Runs `pass` over [0, count) in bands, one per line buffer pair, the last on this thread.
  template <typename Pass>
  void InBands(const Lines* lines, int bands, int count, Pass pass) const;

  RowFilter filter_;
  PlaneAdder adder_;
  size_t lineFloats_ = 0;
  AlignedFloats input_, output_, spare_;
  AlignedFloats residual_;
  AlignedFloats details_[kMostLevels];
  int width_ = 0, height_ = 0;
};

// The plain kernels.
void TrousRowFilterB3(const float* in, float* out, int n, int level);
void TrousAddPlanes(float* first, const float* second, size_t count);
// Fills the 16 samples before and after a line of n by reflection about its end samples, the
// end samples not repeated (folding again when the line is shorter than the margin).
void TrousMirrorLine(float* line, int n);

class CTrous_C : public CTrous {
 public:
  CTrous_C() : CTrous(TrousRowFilterB3, TrousAddPlanes) {}
};
