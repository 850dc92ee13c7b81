// SPDX-License-Identifier: GPL-3.0-or-later
// The two point views of the anaglyph wizard's point page: a point added by hand in one view is
// looked for in the other and its partner placed there; points are selected and deleted in
// both views together; pairs can be found automatically; and the pairs go into the wizard's
// record.
#pragma once

#include "klu/wizards/anaglyph/set_points_image.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "klu/wizards/panorama/point_matcher.h"

// Where a partner that cannot be found is put, for the user to drag into place.
constexpr float kUnmatchedPartner = 6.0f;

class CSetPoints : public CWnd {
 public:
  // Both views over their placeholders, owned by the page, which forwards the views'
  // selections and additions to OnPointSelected and OnPointAdded.
  BOOL Create(CWnd* ownerWindow, HWND leftPlaceholder, HWND rightPlaceholder);
  // Gives each view its pictures and fits it.
  void SetImages(HIMAGE leftPreview, HIMAGE leftWork, HIMAGE rightPreview, HIMAGE rightWork);

  // The view that now holds more points got the new one at (x, y): its partner is searched in
  // the other preview, put there, and the last point selected in both views.
  virtual void OnPointAdded(int x, int y);
  void OnPointSelected(int index);
  void DeleteSelected();
  void ClearPoints();
  void ZoomIn();
  void ZoomOut();
  void FitToWindow();
  // Up to 12 pairs found in the previews, searched 200 pixels across when wide, else 50, and
  // 30 down; FALSE (points unchanged) when none were found. The caller repaints.
  BOOL DetectPoints(BOOL wide);
  // The pairs into the record, both with the left view's count; TRUE for at least two.
  BOOL StorePoints();
  // A view's selection or addition that reached the page, handed on; false for other messages.
  bool OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam);

  AnaglyphData* data = nullptr;
  CSetPointsImage left, right;
  CPointMatcher matcher;
};
