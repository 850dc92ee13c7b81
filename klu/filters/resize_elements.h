// SPDX-License-Identifier: GPL-3.0-or-later
// The elements that change the pixel size of every page: CFE_Size fits the image into a box,
// crops it to a box or scales it by a percentage, optionally filling it out to the box with a
// colour; CFE_Size2 resizes to a width and height in pixels or percent (or keeps the pixels),
// sets the stored resolution and can sharpen or soften the result. Both carry the page's
// transparency mask along and copy the image's metadata themselves.
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Size : public CFilterBaseClass {
 public:
  CFE_Size();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 7; }
  bool WantsBlankTarget() override { return false; }
  bool NeedsPremultipliedAlpha() override { return true; }
  bool SkipsMetadata() override { return true; }
  bool SkipsSpecialData() override { return true; }
};

class CFE_Size2 : public CFilterBaseClass {
 public:
  CFE_Size2();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 15; }
  bool WantsBlankTarget() override { return false; }
  bool SkipsMetadata() override { return true; }
  bool SkipsResolution() override { return true; }
  bool SkipsSpecialData() override { return true; }
  bool LeavesPixelsUnchanged() override { return Int(L"Resample") == 0; }
};

// The resampling method code of a stored quality (0 to 6; any other is 3).
uint32_t ResizeMethodOfQuality(int quality);
