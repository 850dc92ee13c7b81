// SPDX-License-Identifier: GPL-3.0-or-later
// Filter elements of neighbourhood effects: five kinds of blur (optionally only inside the
// selection), a user's 5 x 5 kernel, relief with a light direction, edge detection and
// scattered pixels. All draw into the blank target.
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Blur : public CFilterBaseClass {
 public:
  CFE_Blur();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 15; }
  bool NeedsPremultipliedAlpha() override { return true; }
  bool SelectionAffectsResult() override { return Int(L"SelectionOnly") != 0; }
  bool UsesSelection() override { return true; }
};

// `E00` ... `E44` are the kernel as the setting page shows it: the first digit the row from the
// top, the second the column from the left, each weighing the neighbour at that place.
class CFE_Convolve : public CFilterBaseClass {
 public:
  CFE_Convolve();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Emboss : public CFilterBaseClass {
 public:
  CFE_Emboss();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

// `EdgeWrap` set takes the neighbours beyond an edge from the opposite edge; otherwise the edge
// pixels repeat.
class CFE_Edge : public CFilterBaseClass {
 public:
  CFE_Edge();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

class CFE_Explosion : public CFilterBaseClass {
 public:
  CFE_Explosion();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};
