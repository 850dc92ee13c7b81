// SPDX-License-Identifier: GPL-3.0-or-later
// The merge page's picture and the wizard's stitching object: it runs the stitching of the
// project's row or column with its stages shown as the view's status line and the wizard's
// progress bar, shows the result, renders the final panorama for the crop page, and pans the
// result by dragging with the left button.
#pragma once

#include "klu/wizards/panorama/point_matcher.h"
#include "klu/wizards/panorama_wizard/panorama_view.h"

constexpr UINT kPanCursor = 21569;

class CPanorama : public CPanoramaDlgObject {
 public:
  CPanorama();
  ~CPanorama() override;

  // The run (0 from matching, 1 from the stored matches and the middle photo's stored shift
  // and roll): 1 with a result, 0 after the error message 30981.
  int Stitch(int reuseMatches);
  // A changed focal length frees the projected copies; then both are stored in the project.
  void SetFocalAndOverlap(int focal35, int overlapPercent);
  // The rendering of the project with the wizard's progress bar (see the engine's Render).
  HIMAGE Render(int width, int height, int quality, const RECT* crop, int percent, int bpp);
  SIZE GetOutputSize(const RECT* crop, int percent) const;

  CPointMatcher matcher;
  int dragging = 0;
  POINT dragPoint{};
  wchar_t stepPrefix[256] = {};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowStage(UINT textId);
  void ShowStepText(int i, int n);
  bool OnSetCursor();
};
