// SPDX-License-Identifier: GPL-3.0-or-later
// Filter elements that change the size or the edges of every page: passe-partout borders, a new
// canvas with an anchor, a crop with an anchor, edges fading into a colour, barrel and
// pincushion correction, and removal of interlace combing. The page's transparency mask is
// carried through the geometric ones.
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Border : public CFilterBaseClass {
 public:
  CFE_Border();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool WantsBlankTarget() override { return false; }
};

class CFE_Canvas : public CFilterBaseClass {
 public:
  CFE_Canvas();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool WantsBlankTarget() override { return false; }
  // The anchor code of the canvas grid's cell (0 top left ... 8 bottom right); centre otherwise.
  static unsigned AnchorOfCell(int cell);
};

// The page's transparency mask is cropped with it, so the crop keeps its transparency.
class CFE_Crop : public CFilterBaseClass {
 public:
  CFE_Crop();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool WantsBlankTarget() override { return false; }
};

class CFE_FadeBorder : public CFilterBaseClass {
 public:
  CFE_FadeBorder();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

class CFE_Distort : public CFilterBaseClass {
 public:
  CFE_Distort();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 15; }
  bool WantsBlankTarget() override { return false; }
};

class CFE_Deinterlace : public CFilterBaseClass {
 public:
  CFE_Deinterlace();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  bool WantsBlankTarget() override { return false; }
};
