// SPDX-License-Identifier: GPL-3.0-or-later
// Filter elements that put a watermark on every page: a picture (or the page itself) and a text
// expanded from the file's information. Both composite through the support library's overlay
// steps, which place, turn, fit and blend, and draw into the page's transparency mask too.
#pragma once

#include <string>

#include "klu/filters/filter_base.h"

// Stored offsets of the older conventions (`AxisMode` 0 and 1) are turned into the current one
// (2) once, the first time the element runs; `AxisMode` becomes 2 so they never turn twice.
class CFE_Overlay : public CFilterBaseClass {
 public:
  CFE_Overlay();
  ~CFE_Overlay() override;
  void PrepareParameters() override;
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }

 private:
  // The watermark of `PIImage`, or a copy of the page when it is empty; false when there is none.
  bool UpdateCache(HIMAGE source, const sFilterProcessInfo* info);
  void FreeCache();
  HIMAGE image_ = 0;
  HIMAGE opacity_ = 0;
  std::wstring imagePath_;
  std::wstring selfSourcePath_;
};

class CFE_Text : public CFilterBaseClass {
 public:
  CFE_Text();
  void PrepareParameters() override;
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  int GetSupportedDepths() override { return 3; }
  // The text drawn for a file: `OverlayText` expanded as a text template; the source path when
  // the expansion fails.
  std::wstring ExpandedText(HIMAGE page, const sFilterProcessInfo* info);
};
