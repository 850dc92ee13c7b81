// SPDX-License-Identifier: GPL-3.0-or-later
// The one-switch automatic correction: from the picture and three EXIF values it decides which
// of five corrections to run, in a fixed order: local contrast, automatic levels, a mild
// saturation boost, chroma noise reduction in Lab and sharpening.
#pragma once

#include <memory>
#include <optional>

#include "klu/filters/filter_base.h"

class CHistogramCtrl;

// What the correction runs for one page.
struct sQuickFixPlan {
  bool clarity = false;
  bool saturation = false;
  bool noise = false;
  bool sharpen = false;
  int iso = 100;
  // The progress passes: one for the levels, three for the local contrast, one for each other.
  int Passes() const { return 1 + (clarity ? 3 : 0) + saturation + noise + sharpen; }
};

// The EXIF values the decisions read (metadata items: 31 Saturation, 21 ISO speed, 29
// Sharpness), each only when present as an integer.
struct sQuickFixExif {
  std::optional<int> saturation, iso, sharpness;
  static sQuickFixExif Read(HIMAGE image);
};

class CFE_QuickFix : public CFilterBaseClass {
 public:
  CFE_QuickFix();
  ~CFE_QuickFix() override;
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }

  // The decisions for a page of `depth` bits per pixel whose file holds a palette picture (or
  // not), with `warmShare` of its pixels bright, red and least blue.
  static sQuickFixPlan Decide(int depth, bool paletteSource, float warmShare, const sQuickFixExif& exif);

 private:
  // The automatic levels of the target: input points from its histogram's clip points.
  void AutoLevels(HIMAGE target, HIMAGE selection);
  std::unique_ptr<CHistogramCtrl> histogram_;
};
