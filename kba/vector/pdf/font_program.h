// SPDX-License-Identifier: GPL-3.0-or-later
// Font programs as the PDF writer embeds them: one face of a font file as a stand-alone sfnt
// (a face of a collection gets its own table directory and tables), its kind, and the glyph
// advances of its horizontal metrics.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class SfntKind { kTrueType, kCff, kOther };

// The face `index` of the file's bytes as a font file of its own; none when the bytes are no
// sfnt or collection, or the face or one of its tables lies outside them.
std::optional<std::vector<uint8_t>> StandAloneFace(const std::vector<uint8_t>& file, int index);

SfntKind KindOfSfnt(const std::vector<uint8_t>& face);

// The advance of a glyph in thousandths of the em, rounded; 0 when the face has no such glyph
// or no horizontal metrics.
class GlyphAdvances {
 public:
  explicit GlyphAdvances(const std::vector<uint8_t>& face);
  int32_t Of(uint16_t glyph) const;

 private:
  const std::vector<uint8_t>* face_;
  size_t hmtx_ = 0;
  size_t hmtx_size_ = 0;
  uint32_t metrics_count_ = 0;
  uint32_t units_per_em_ = 0;
};
