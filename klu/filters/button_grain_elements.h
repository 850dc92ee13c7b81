// SPDX-License-Identifier: GPL-3.0-or-later
// The first two elements of the set: a raised 3D button edge, and film grain.
#pragma once

#include "klu/filters/filter_base.h"

class CFE_3DButton : public CFilterBaseClass {
 public:
  CFE_3DButton();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
};

class CFE_AddGrain : public CFilterBaseClass {
 public:
  CFE_AddGrain();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  bool WantsBlankTarget() override { return false; }
};
