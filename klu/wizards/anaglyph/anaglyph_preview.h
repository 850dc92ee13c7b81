// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph page's preview: a scrollable, zoomable window that rebuilds a preview anaglyph
// from the views' working copies whenever a setting changes, aligns the right view to the left
// one from the matched points, and builds the full-size anaglyph with progress when the page is
// left forward. A message line can stand in for the picture.
#pragma once

#include "klu/wizards/anaglyph/anaglyph_composition.h"
#include "klu/wizards/anaglyph/composite_preview.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "klu/wizards/panorama/point_matcher.h"

class CCreateAnaglyph : public CCompositePreview {
 public:
  CCreateAnaglyph();
  ~CCreateAnaglyph() override;

  // A visible child with a client edge over the placeholder's rectangle. FALSE when it cannot be
  // made.
  BOOL Create(CWnd* ownerWindow, HWND placeholder);

  // The right view's shift and turn from the matched points; zero and FALSE with fewer than two
  // pairs.
  BOOL EstimateAlignment();
  // Takes the alignment into the working copies' pixels, turning the right view when asked.
  void LoadAlignment(BOOL rebuild);
  void RotateRightImage();
  void ComposePreview();
  // After a setting changed: alignment, preview, then the fitted zoom or the scroll bars.
  void Refresh(BOOL rebuild);
  void SwapAndRealign();
  // The full-size anaglyph into the record's result; FALSE when a view cannot be loaded, turned
  // or composed (the earlier result then stays).
  BOOL ComputeFinalAnaglyph(AnaglyphProgress progress, void* context);

  // Fits within the window less a scroll bar's thickness either way.
  void FitToWindow() override;

  AnaglyphData* data = nullptr;
  HIMAGE leftSource = 0, rightSource = 0;
  HIMAGE rightRotated = 0;
  int offsetX = 0, offsetY = 0;
  float angle = 0;
  CPointMatcher matcher;
};
