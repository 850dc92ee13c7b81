// SPDX-License-Identifier: GPL-3.0-or-later
// Filter elements for sharpness, noise and fine detail: unsharp masking and its kinds, noise
// reduction, wavelet detail gains, vignetting correction, and the two retired kinds that older
// stored chains may hold (read only to be converted into the current ones). All take 24- and
// 48-bit pages and draw into the blank target.
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Unsharp : public CFilterBaseClass {
 public:
  CFE_Unsharp();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Noise : public CFilterBaseClass {
 public:
  CFE_Noise();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_SoftFocus : public CFilterBaseClass {
 public:
  CFE_SoftFocus();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Vignetting : public CFilterBaseClass {
 public:
  CFE_Vignetting();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Sharpen : public CFilterBaseClass {
 public:
  CFE_Sharpen();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Wiener : public CFilterBaseClass {
 public:
  CFE_Wiener();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};
