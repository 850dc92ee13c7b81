// SPDX-License-Identifier: GPL-3.0-or-later
// Lossless rotations and flips of a JPEG image by moving its DCT coefficient blocks: a block
// moves to its mirrored or transposed place and its coefficients are transposed or change sign
// by frequency, so nothing is decoded or quantised again. Blocks of a partial iMCU at an edge
// that a flip would move cannot be transformed; those edges are trimmed away, unless the image
// holds no whole iMCU across that edge, in which case they stay where they are.
#pragma once

#include <array>

#include "kba/formats/jpeg_library.h"

// The transforms, numbered as the callers of the lossless rewrite number them.
enum class KimJpegTransform : int {
  kNone = 0,
  kFlipVertical = 1,
  kFlipHorizontal = 2,
  kRotate90 = 3,  // clockwise
  kRotate180 = 4,
  kRotate270 = 5,   // clockwise
  kTranspose = 6,   // across the top-left to bottom-right axis
  kTransverse = 7,  // across the top-right to bottom-left axis
};

// One transform from a decompressor whose header was read to a compressor. The steps run in
// the order of their declarations, each inside KimJpegGuarded for both sides; the object holds
// only pointers into the decompressor's memory pool.
class KimJpegCoefficientTransform {
 public:
  explicit KimJpegCoefficientTransform(KimJpegTransform transform) : transform_(transform) {}

  // After jpeg_read_header and before jpeg_read_coefficients: works out the output size and
  // requests the output's coefficient arrays from the decompressor's pool.
  void RequestWorkspace(j_decompress_ptr source);
  // After jpeg_copy_critical_parameters: gives the compressor the output size, exchanges the
  // sampling factors and transposes the quantisation tables for transforms that exchange width
  // and height (and the pixel densities with them). Answers the arrays to hand to
  // jpeg_write_coefficients.
  jvirt_barray_ptr* AdjustParameters(j_compress_ptr target, jvirt_barray_ptr* source_arrays);
  // After jpeg_write_coefficients: fills the output arrays from the source's.
  void Execute(j_decompress_ptr source, jvirt_barray_ptr* source_arrays);

 private:
  // Per component: the blocks of whole iMCUs across and down in the source (the part a flip
  // moves) and the output's size in blocks.
  struct ComponentPlan {
    JDIMENSION wholeAcross = 0;
    JDIMENSION wholeDown = 0;
    JDIMENSION outputAcross = 0;
    JDIMENSION outputDown = 0;
  };

  bool Transposes() const;
  bool FlipsAcross() const;  // the source's horizontal axis is mirrored
  bool FlipsDown() const;    // the source's vertical axis is mirrored
  void TransformComponent(j_decompress_ptr source, int component, jvirt_barray_ptr source_array);

  KimJpegTransform transform_;
  JDIMENSION outputWidth_ = 0;
  JDIMENSION outputHeight_ = 0;
  std::array<ComponentPlan, MAX_COMPONENTS> plans_{};
  std::array<jvirt_barray_ptr, MAX_COMPONENTS> arrays_{};
};
