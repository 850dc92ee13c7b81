// SPDX-License-Identifier: GPL-3.0-or-later
// Filter elements that change tones and colours without changing the page size: colour balance
// and its companions, tone curves, automatic and manual exposure, the enhancement methods,
// local contrast, colour-fringe correction, grey conversions, the hue-range map and histogram
// equalisation. All take 24- and 48-bit pages and draw into the blank target.
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Color : public CFilterBaseClass {
 public:
  CFE_Color();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Curves : public CFilterBaseClass {
 public:
  CFE_Curves();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool UsesSelection() override { return true; }
};

class CFE_Exposure : public CFilterBaseClass {
 public:
  CFE_Exposure();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Enhancement : public CFilterBaseClass {
 public:
  CFE_Enhancement();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_ContrastMask : public CFilterBaseClass {
 public:
  CFE_ContrastMask();
  // The mask's radius is `Blur` times `scale`; the page loop's scale of 0 stands for no scaling.
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_ChromAberr : public CFilterBaseClass {
 public:
  CFE_ChromAberr();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  // The hue of a 0x00BBGGRR colour in degrees (0 to 360), 0 for a grey.
  static int PickedHue(unsigned colour);
};

class CFE_Decolorize : public CFilterBaseClass {
 public:
  CFE_Decolorize();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_ColorShift : public CFilterBaseClass {
 public:
  CFE_ColorShift();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool SkipsWorkingSpace() override { return true; }
};

class CFE_Equalize : public CFilterBaseClass {
 public:
  CFE_Equalize();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};
