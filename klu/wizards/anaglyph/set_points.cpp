// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/set_points.h"

#include "klu/utils/wait_cursor.h"

namespace {

// The matcher's parameters for a point set by hand: overlap and tolerance percent, focal
// length, angle limit.
constexpr int kOverlapPercent = 20, kTolerancePercent = 20, kFocal = 0;
constexpr double kAngleLimit = 20.0;
// Directions of the single-point search: the point lies in image B (the right preview) and is
// searched in A, or the reverse.
constexpr int kFromBToA = 1, kFromAToB = 2;
constexpr int kWideRange = 200, kNarrowRange = 50, kVerticalRange = 30;

}  // namespace

// The right view is not attempted when the left one cannot be made.
BOOL CSetPoints::Create(CWnd* ownerWindow, HWND leftPlaceholder, HWND rightPlaceholder) {
  return left.Create(ownerWindow, leftPlaceholder) && right.Create(ownerWindow, rightPlaceholder);
}

void CSetPoints::SetImages(HIMAGE leftPreview, HIMAGE leftWork, HIMAGE rightPreview, HIMAGE rightWork) {
  left.SetImages(leftPreview, leftWork);
  left.FitToWindow();
  right.SetImages(rightPreview, rightWork);
  right.FitToWindow();
}

// Runs while the clicked view is still inside its SendMessage call, after that view has stored the
// point.
void CSetPoints::OnPointAdded(int x, int y) {
  matcher.SetParameters(kOverlapPercent, kTolerancePercent, kFocal, kAngleLimit);
  matcher.SetImages(left.preview, right.preview, 1);
  // The lists are equally long before a click, so the longer one received it: with 4 points on the
  // left and 3 on the right, the search goes from A to B and the partner becomes the right view's
  // fourth.
  const bool inLeft = left.pointCount > right.pointCount;
  const float source[2] = {static_cast<float>(x), static_cast<float>(y)};
  float partner[2] = {kUnmatchedPartner, kUnmatchedPartner};  // kept when the search fails
  matcher.MatchPoint(source, partner, inLeft ? kFromAToB : kFromBToA, data->left.matchRadius);
  CSetPointsImage& other = inLeft ? right : left;
  // A partner is added even when the search fails, because a pair is held together only by its
  // shared index.
  other.AddPoint(partner[0], partner[1]);
  left.SelectPoint(left.pointCount - 1);
  right.SelectPoint(right.pointCount - 1);
}

void CSetPoints::OnPointSelected(int index) {
  left.SelectPoint(index);
  right.SelectPoint(index);
}

// OnPointSelected gives both views the same index, so each removes its half of the same pair and
// the later pairs stay matched.
void CSetPoints::DeleteSelected() {
  left.DeleteSelected();
  right.DeleteSelected();
}

void CSetPoints::ClearPoints() {
  left.ClearPoints();
  right.ClearPoints();
}

void CSetPoints::ZoomIn() {
  left.ZoomIn();
  right.ZoomIn();
}

void CSetPoints::ZoomOut() {
  left.ZoomOut();
  right.ZoomOut();
}

void CSetPoints::FitToWindow() {
  left.FitToWindow();
  right.FitToWindow();
}

BOOL CSetPoints::DetectPoints(BOOL wide) {
  WaitCursor wait;
  matcher.SetImages(left.preview, right.preview, 1);
  // Returning here, before either list is written, keeps the existing points.
  if (!matcher.MatchThirds(wide ? kWideRange : kNarrowRange, kVerticalRange)) return FALSE;
  float leftPoints[kAnaglyphPointCount][2], rightPoints[kAnaglyphPointCount][2];
  const int count = matcher.GetPointPairs(&leftPoints[0][0], &rightPoints[0][0], kAnaglyphPointCount);
  left.SetPoints(leftPoints, count);
  right.SetPoints(rightPoints, count);
  return TRUE;
}

// The points are stored even when the answer is FALSE, so a single pair still reaches the record.
// The record clamps the count to its own capacity.
BOOL CSetPoints::StorePoints() {
  const int count = left.pointCount;
  data->left.SetPoints(left.points, count);
  data->right.SetPoints(right.points, count);
  return count >= 2 ? TRUE : FALSE;
}

bool CSetPoints::OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSetPointsSelected) {
    OnPointSelected(static_cast<int>(wParam));
    return true;
  }
  if (message == kSetPointsAdded) {
    // Each coordinate travels in a parameter of its own, not packed into one.
    OnPointAdded(static_cast<int>(wParam), static_cast<int>(lParam));
    return true;
  }
  // The scroll notifications also end here and are left to the page.
  return false;
}
