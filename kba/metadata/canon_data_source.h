// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata source over a Canon maker-note list: it answers the exposure items (exposure
// time, aperture, ISO speed, focal length and lens) from the camera's own records, for files
// whose EXIF block lacks them or when the maker note is preferred over EXIF, the camera's own
// orientation, and the autofocus records as blocks.
#pragma once

#include <cstdint>
#include <optional>

#include "kba/metadata/info_items.h"

class KimMakerNoteList;

class CCanonImageDataSource {
 public:
  explicit CCanonImageDataSource(const KimMakerNoteList* notes = nullptr) : notes_(notes) {}

  // The value of an item, or nothing when the source does not answer it or the note lacks it.
  // Exposure times are corrected where cameras store them wrongly while the bitmap core's
  // "fix Canon exposure values" setting is on.
  std::optional<InfoValue> Read(uint32_t item) const;
  bool empty() const { return notes_ == nullptr; }

 private:
  std::optional<int16_t> Number(uint16_t tag, uint32_t index) const;
  std::optional<InfoValue> ExposureTime() const;
  std::optional<InfoValue> Aperture() const;
  std::optional<InfoValue> Iso() const;
  std::optional<InfoValue> FocalLength() const;
  std::optional<InfoValue> Lens() const;
  std::optional<InfoValue> Record(uint16_t tag) const;
  std::optional<InfoValue> CameraOrientation() const;
  uint32_t ModelId() const;
  double FocalUnits() const;

  const KimMakerNoteList* notes_;
};
