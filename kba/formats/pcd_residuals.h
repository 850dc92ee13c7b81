// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilding Photo CD levels: the stored base images, the interpolation between grid points,
// and the Huffman-coded residuals of the image pack and of its extension that correct the
// levels above Base. All of it works on planes of Photo YCC samples in the stored orientation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "kba/formats/pcd_layout.h"

struct PcdPlane {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> samples;

  PcdPlane() = default;
  PcdPlane(int w, int h) : width(w), height(h), samples(static_cast<size_t>(w) * h) {}
  uint8_t& At(int x, int y) { return samples[static_cast<size_t>(y) * width + x]; }
  uint8_t At(int x, int y) const { return samples[static_cast<size_t>(y) * width + x]; }
};

// Luma and, for colour, both chroma planes of one level.
struct PcdPlanes {
  PcdPlane luma;
  PcdPlane c1;
  PcdPlane c2;
};

// Bits of a file, most significant first, through an 8192-byte window.
class PcdBitReader {
 public:
  explicit PcdBitReader(FILE* file) : file_(file) {}
  void SeekByte(int64_t offset);
  uint32_t Peek(int count);     // 1 to 24 bits
  void Skip(int count);
  // Finds the next row header of `row` (and of `plane` unless it is -1, "any"): 3000 when
  // another row turns up, the sync is missing or 9215 headers pass.
  void FindRow(int row, int plane);
  // Decodes `count` residuals into `out`.
  void Decode(const PcdHuffman& table, int8_t* out, int count);

 private:
  void Fill();

  FILE* file_;
  std::vector<uint8_t> window_;
  size_t position_ = 0;
  int64_t next_ = 0;            // file offset after the window
  uint64_t bits_ = 0;
  int count_ = 0;
  int padding_ = 0;             // zero bits given past the end of the file
};

// s + r clamped to 0..255.
inline uint8_t PcdAddResidual(uint8_t sample, int residual) {
  const int sum = sample + residual;
  return static_cast<uint8_t>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
}

// Doubles a plane: grid samples kept, midpoints between two, centres of four; positions past
// the last sample repeat it.
PcdPlane PcdUpsample2(const PcdPlane& source);
// Quadruples a plane with bilinear quarter-point weights (over 16, rounded).
PcdPlane PcdUpsample4(const PcdPlane& source);

// The stored image of level 0 to 3 in full resolution (chroma widened to the luma's size
// unless `grey`).
PcdPlanes PcdReadStoredLevel(FILE* file, int level, bool grey);

// What the rebuild of levels 4 to 6 reads from.
struct PcdResidualSources {
  FILE* pack = nullptr;
  const PcdPackHeader* header = nullptr;
  PcdExtension* extension = nullptr;   // null without one
};

// Rebuilds level 4, 5 or 6 in full from Base and the residuals.
PcdPlanes PcdRebuildLevel(const PcdResidualSources& sources, int level, bool grey);
