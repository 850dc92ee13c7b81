// SPDX-License-Identifier: GPL-3.0-or-later
// The logical-palette object: a lock-protected list of PALETTEENTRY values.
#pragma once

#include <mutex>
#include <span>
#include <vector>

#include "platform/gdi/palette.h"
#include "platform/gdi/src/gdi_object.h"

namespace kp::gdi {

class Palette final : public Object {
 public:
  explicit Palette(std::span<const PALETTEENTRY> entries);

  DWORD Type() const override;
  // The entry count as a WORD.
  int Describe(int size, void* out) const override;

  UINT Count() const;
  // Copy up to `count` entries from index `start` on; answer how many were copied.
  UINT GetEntries(UINT start, UINT count, PALETTEENTRY* out) const;
  UINT SetEntries(UINT start, UINT count, const PALETTEENTRY* in);
  // Entries added at the end are black with no flags.
  void Resize(UINT count);
  // The first of the entries closest to `color` by squared distance in RGB.
  UINT NearestIndex(COLORREF color) const;

 private:
  mutable std::mutex lock_;
  std::vector<PALETTEENTRY> entries_;
};

}  // namespace kp::gdi
