// SPDX-License-Identifier: GPL-3.0-or-later
// The brush drawer: stamps round or square dabs into a tiled alpha. A dab has a flat core, a
// Gaussian soft edge and an optional half-pixel anti-aliasing ramp; its shape is cut from the
// distance maps of the lookup tables and its height from a profile indexed by distance in
// tenths of a pixel. The tiles a dab meets are stamped in parallel.
#pragma once

#include <cstdint>

#include "kba/tie/thread_pool.h"
#include "kba/tie/tiled.h"
#include "kba/tie_brush.h"
#include "kba/tie_objects.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

// How a dab's profile value v combines with an alpha value p.
enum : int {
  TIEBrushMode_Toward = 0,      // p (1 − v) + value v
  TIEBrushMode_Add = 1,         // p + (1 − p) v
  TIEBrushMode_Remove = 2,      // p (1 − v)
  TIEBrushMode_AddStroke = 3,   // as Add
  TIEBrushMode_AddCapped = 4,   // below cap: min(cap, p + (1 − p) v)
  TIEBrushMode_RaiseCapped = 5, // below cap: raised toward p + (1 − p) v, at most to cap
};

class CTIEBrushDrawer : public CTIEReferenceable {
 public:
  static constexpr int kMaxDiameter = 2000;
  static constexpr int kProfileLength = 15007;  // covers every distance of the maps

  struct STaskData_BrushDrawer;
  struct SThreadData_BrushDrawer {};
  struct STileData_BrushDrawer {
    int32_t x;
    int32_t y;
  };
  using Pool = CTIEThreadPool<STaskData_BrushDrawer, SThreadData_BrushDrawer, STileData_BrushDrawer>;

  CTIEBrushDrawer();
  ~CTIEBrushDrawer() override;

  // Stamps one dab into an alpha of 8-bit (0x801) or float (0x2001) grey; other formats are
  // left unchanged. E_INVALIDARG, drawing nothing, for a square that is not square, a shape,
  // mode, strength (0..1) or softness (not negative) out of range; E_OUTOFMEMORY when the
  // distance maps, the profiles or the workers cannot be had; the failure of a tile that
  // cannot be locked (the other tiles are drawn). Not re-entrant: one call at a time.
  HRESULT DrawCircle(ITIETiled* alpha, ETIEBrushShape shape, const RECT& square, float strength, float cap,
                     float value, float softness, int antialias, int mode);
  // The tiles the last call locked and stamped.
  int LastProcessedTiles() const { return last_processed_; }

 private:
  // The profile of (inner, outer, strength), kept while they stay the same.
  bool BuildProfile(int inner, int outer, float strength);

  Pool* pool_ = nullptr;
  int last_processed_ = 0;
  bool profile_valid_ = false;
  int profile_inner_ = 0;
  int profile_outer_ = 0;
  float profile_strength_ = 0;
  float* float_profile_ = nullptr;
  uint8_t* byte_profile_ = nullptr;
};
