// SPDX-License-Identifier: GPL-3.0-or-later
// The two point views of the image-pair wizard's point page: the anaglyph wizard's views, whose
// pictures show at their own size near a zoom of 1, where a point added in one view is put at
// the same relative place of the other photo (no search) for the user to drag onto the matching
// detail; the pairs go into the pair's record, and the two views can change places.
#pragma once

#include "klu/wizards/anaglyph/set_points.h"
#include "klu/wizards/image_pair/pair_data.h"

class CRQDSetPoints : public CSetPoints {
 public:
  CRQDSetPoints();
  // The point added to the view that now holds more points put into the other view at the same
  // place relative to the slots' preview sizes; the last point selected in both views.
  void OnPointAdded(int x, int y) override;
  // The views exchange their pictures, sizes, zoom, scroll positions and points, then repaint.
  void SwapImages();
  // The first view's count of points of each view into the pair's slots; false below two.
  bool StorePairPoints();

  PairData* pairData = nullptr;
};
