// SPDX-License-Identifier: GPL-3.0-or-later
// The variations dialog: previews of the picture as it is, as corrected so far, lighter and
// darker, and one step towards each of six colours on a colour wheel; a click on a variant adds
// a step of the slider's strength to that correction, a click on the unchanged picture resets
// them all. On OK the corrections are applied to the full picture as the result.
#pragma once

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "klu/controls/dialogs/ext_dialog.h"

class CVariationsDlg : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3363;
  static constexpr int kStrengthSlider = 22746;
  // The cells, in the order of their rectangles.
  enum Cell {
    kUnchanged,
    kCurrentLeft,
    kLighter,
    kDarker,
    kCurrentRight,
    kRedMore,
    kGreenMore,
    kBlueMore,
    kRedLess,
    kGreenLess,
    kBlueLess,
    kCellCount
  };

  // The source stays the caller's.
  CVariationsDlg(HIMAGE source, CWnd* parent);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The corrected full picture after OK, null when nothing was corrected or the dialog was
  // cancelled; the dialog keeps it.
  HIMAGE GetResultImage() const { return result_.Get(); }
  // The gamma of a count of steps: 1 + 9n/64 for more, its inverse for less.
  static double GammaOfSteps(int steps);
  int Red() const { return red_; }
  int Green() const { return green_; }
  int Blue() const { return blue_; }
  int Lightness() const { return lightness_; }
  const RECT& CellRect(int cell) const { return cells_[cell]; }
  HIMAGE Preview(int cell) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int Strength() const;
  void Layout();
  void BuildPreviews();
  void UpdatePreviews();
  void Click(POINT point);
  void Paint();

  HIMAGE source_;
  KimImageRef result_, base_, current_;
  KimImageRef variants_[8];
  int red_ = 0, green_ = 0, blue_ = 0, lightness_ = 0;
  RECT cells_[kCellCount] = {};
  bool initialised_ = false;
};
