// SPDX-License-Identifier: GPL-3.0-or-later
// The element that decides the output folder and file name of every file of a batch (renaming
// by templates with a counter and dates) and hands the overwrite mode to the queue. It never
// changes pixels.
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Path : public CFilterBaseClass {
 public:
  CFE_Path();
  // The default folder is the home folder.
  void GetDefaultString(const wchar_t* name, const wchar_t** out) override;
  int GetSupportedDepths() override { return 7; }
  bool ChangesPixels() override { return false; }
  int MakeOutputName(const wchar_t* sourcePath, std::wstring* name) override;
  int AdvanceCounter() override;
  void GetOverwriteMode(int* mode) override;
};
