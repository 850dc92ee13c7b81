// SPDX-License-Identifier: GPL-3.0-or-later
// Plays enhanced metafile records onto a DC. A record is played in the metafile's own logical
// coordinates: while an enumeration places the picture into a rectangle of the DC, the
// metafile's mapping records are composed with that placement into the DC's mapping (window
// = the metafile's window, viewport scaled onto the rectangle), so the DC's logical
// coordinates stay the metafile's and its current position and path read back in them.
// Outside an enumeration a record sets the DC's state as the call it names would.
#pragma once

#include <span>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"

namespace kp::gdi {

// The placement of one enumeration onto its DC; it lives while the enumeration runs and is
// found by the DC on the enumerating thread.
class MetafilePlacement {
 public:
  // `header` is the metafile's header record (checked), `target` the rectangle of the DC.
  MetafilePlacement(HDC dc, std::span<const BYTE> header, const RECT& target);
  ~MetafilePlacement();
  MetafilePlacement(const MetafilePlacement&) = delete;
  MetafilePlacement& operator=(const MetafilePlacement&) = delete;

  // The placement of the enumeration running on `dc` in this thread, null outside one.
  static MetafilePlacement* Of(HDC dc);

  // The metafile's mapping records and the states that save it.
  void Reset();
  void SetMapMode(int mode);
  void SetWindowOrg(POINT origin);
  void SetWindowExt(SIZE extent);
  void SetViewportOrg(POINT origin);
  void SetViewportExt(SIZE extent);
  void ScaleWindowExt(int x_num, int x_denom, int y_num, int y_denom);
  void ScaleViewportExt(int x_num, int x_denom, int y_num, int y_denom);
  void Save();
  void Restore(int level);
  // A rectangle of the metafile's device units in the DC's device units.
  RECT ToTarget(const RECT& device) const;

 private:
  struct Mapping {
    int map_mode = MM_TEXT;
    POINT window_org{}, viewport_org{};
    SIZE window_ext{1, 1}, viewport_ext{1, 1};
  };
  // The metafile's logical-to-device scale on one axis as numerator over denominator.
  std::pair<int64_t, int64_t> AxisScale(bool vertical) const;
  void Apply() const;

  HDC dc_;
  RECT picture_;  // the picture in the metafile's device units
  RECT target_;
  SIZE device_pixels_{}, device_millimetres_{};
  Mapping mapping_;
  std::vector<Mapping> saved_;
};

// PlayEnhMetaFileRecord: false with ERROR_INVALID_DATA for a record that fails its size check
// or names a handle outside the table; records the DC cannot draw are passed over.
bool PlayEnhRecord(HDC dc, HANDLETABLE* table, const BYTE* record, UINT handles);

}  // namespace kp::gdi
