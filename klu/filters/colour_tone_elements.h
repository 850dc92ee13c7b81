// SPDX-License-Identifier: GPL-3.0-or-later
// Filter elements that change the colours and tones of every page with one or two operations:
// levels (by hand or from each page's histogram), channel mixer, negative, white balance,
// threshold, colour profile, gradient map and sepia.
#pragma once

#include <memory>

#include "klu/filters/filter_base.h"

class CHistogramCtrl;

class CFE_Levels : public CFilterBaseClass {
 public:
  CFE_Levels();
  ~CFE_Levels() override;
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool SelectionAffectsResult() override { return Int(L"AutoCorrection") != 0; }
  bool UsesSelection() override { return true; }

 private:
  // With `AutoCorrection`: the input points of the page's histogram written into the element.
  void MeasureInputPoints(HIMAGE source, HIMAGE selection);
  std::unique_ptr<CHistogramCtrl> histogram_;
};

class CFE_MixChannels : public CFilterBaseClass {
 public:
  CFE_MixChannels();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Negative : public CFilterBaseClass {
 public:
  CFE_Negative();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 15; }
};

class CFE_Temperature : public CFilterBaseClass {
 public:
  CFE_Temperature();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Threshold : public CFilterBaseClass {
 public:
  CFE_Threshold();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_ICCProfile : public CFilterBaseClass {
 public:
  CFE_ICCProfile();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  bool SkipsWorkingSpace() override { return true; }
};

class CFE_Gradient : public CFilterBaseClass {
 public:
  CFE_Gradient();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};

class CFE_Sepia : public CFilterBaseClass {
 public:
  CFE_Sepia();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
};
