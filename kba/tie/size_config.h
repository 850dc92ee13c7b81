// SPDX-License-Identifier: GPL-3.0-or-later
// Precomputed sampling geometry for scaling a source of one size to a destination of another:
// for every destination column and row which source pixels it takes and with which weights
// (nearest, bilinear, box average), with the value tables that turn a weighted sum into an
// average; and the resampling kernels that read it. Immutable after construction, shared by
// the zoomer's worker threads.
#pragma once

#include <cstdint>

#include "kba/tie/buffer_types.h"
#include "kba/tie_objects.h"

// One source position along an axis with its byte offset in a row of each integer layout.
struct STIEResampleTap {
  int32_t index;
  int32_t offsetBGR8;
  int32_t offsetGray8;
  int32_t offsetBGR16;
  int32_t offsetGray16;
};

struct STIEResampleEntry {
  STIEResampleTap nearest;
  STIEResampleTap linearFirst;
  float linearFirstWeight;
  STIEResampleTap linearSecond;
  float linearSecondWeight;
  STIEResampleTap boxFirst;
  int32_t boxCount;
  float boxFirstWeight;
  float boxLastWeight;  // when boxCount > 1; positions in between weigh 1
};

// A source image: its type, row stride and first pixel.
struct STIEResampleSource {
  TIEImageBufferType eType;
  int32_t nStride;
  const void* pData;
};

// A block of the destination: its first column and row in zoomed coordinates, size, stride and
// first pixel.
struct STIEResampleBlock {
  int32_t x;
  int32_t y;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nStride;
  void* pData;
};

class CTIESizeConfig : public CTIEReferenceable {
 public:
  // Frees the aligned resampling and lookup tables of the global size configuration; each freed
  // pointer is cleared, so a second call does nothing.
  static void FreeTables();

  // A configuration whose arrays could not be allocated answers E_OUTOFMEMORY from every
  // resampling operation.
  CTIESizeConfig(const SIZE& source, const SIZE& zoom, int mirrorX, int mirrorY);
  ~CTIESizeConfig() override;

  const SIZE& SourceSize() const { return source_; }
  const SIZE& ZoomSize() const { return zoom_; }
  float ScaleX() const { return scale_x_; }
  float ScaleY() const { return scale_y_; }
  float Area() const { return area_; }
  const STIEResampleEntry& Column(int i) const { return columns_[i]; }
  const STIEResampleEntry& Row(int i) const { return rows_[i]; }
  const float* BoxValues8() const { return box_values8_; }
  const float* BoxValues16() const { return box_values16_; }

  // Fill the destination block from the whole source image; the demultiplying forms also read
  // the source alpha, divide the colour by the resampled alpha and write that alpha. E_NOTIMPL
  // for a float source.
  HRESULT ResampleNearest(const STIEResampleSource& source, const STIEResampleBlock& destination) const;
  HRESULT ResampleBilinear(const STIEResampleSource& source, const STIEResampleBlock& destination) const;
  HRESULT ResampleBox(const STIEResampleSource& source, const STIEResampleBlock& destination) const;
  HRESULT ResampleNearestDemultiply(const STIEResampleSource& source, const STIEResampleSource& sourceAlpha,
                                    const STIEResampleBlock& destination,
                                    const STIEResampleBlock& destinationAlpha) const;
  HRESULT ResampleBilinearDemultiply(const STIEResampleSource& source, const STIEResampleSource& sourceAlpha,
                                     const STIEResampleBlock& destination,
                                     const STIEResampleBlock& destinationAlpha) const;
  HRESULT ResampleBoxDemultiply(const STIEResampleSource& source, const STIEResampleSource& sourceAlpha,
                                const STIEResampleBlock& destination, const STIEResampleBlock& destinationAlpha) const;

 private:
  // The entries of one axis; answers the axis's scale.
  static float BuildAxis(STIEResampleEntry* entries, int n, int k, bool mirror);
  bool Ready() const { return columns_ && rows_ && box_values8_ && box_values16_; }

  static int32_t* resample_table_;
  static uint8_t* lookup_table_;

  SIZE source_{};
  SIZE zoom_{};
  float scale_x_ = 1.0f;
  float scale_y_ = 1.0f;
  float area_ = 1.0f;
  STIEResampleEntry* columns_ = nullptr;
  STIEResampleEntry* rows_ = nullptr;
  float* box_values8_ = nullptr;
  float* box_values16_ = nullptr;
};
