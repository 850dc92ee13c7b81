// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/overlaps_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_cursor.h"
#include "klu/wizards/panorama_wizard/manual_correct_dialog.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace {

// Places the overlap frames and the horizon over the stitched result and turns mouse input into
// new horizon values. Drawing and hit-testing share one mapping: centring offset plus margin minus
// scroll, plus the result coordinate times viewScale. WindowProc passes a press to OnButtonDown,
// which starts a drag, a pan or a pair correction; OnMove follows it and OnButtonUp ends it. A
// drag changes horizonOffset and horizonAngle alone until Apply copies them into the project and
// stitches.
constexpr COLORREF kOverlapColour = RGB(255, 0, 0);
constexpr COLORREF kHorizonColour = RGB(0, 0, 255);
// Reach around an end in each direction, twice the drawn handle's 4 pixels, so a press slightly
// beside the handle still takes it.
constexpr int kGrab = 8;
constexpr int kHandle = 4;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

}  // namespace

COverlaps::COverlaps() : sizingCursor(::LoadCursorW(nullptr, IDC_SIZENS)) {}

COverlaps::~COverlaps() = default;

void COverlaps::LoadHorizon() {
  if (project == nullptr) return;
  horizonOffset = project->centerShift;
  horizonAngle = project->centerRoll;
}

void COverlaps::ShowOverlaps(int show, BOOL redraw) {
  showOverlaps = show;
  if (!redraw || m_hWnd == nullptr) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

int COverlaps::StitchedCount() const {
  if (project == nullptr) return 0;
  // The max keeps a rowCount of 0 from dividing by zero.
  return project->layout == 2 ? project->imageCount : project->imageCount / std::max(rowCount, 1);
}

int COverlaps::ZoomedHalfWidth() const {
  return static_cast<int>(project->resultWidth * project->viewScale * 0.5);
}

int COverlaps::HorizonCentreY() const {
  const int oy = GetCenterOffsetY() + margin - scrollY;
  return oy + static_cast<int>((project->resultHeight * 0.5 + horizonOffset) * project->viewScale);
}

void COverlaps::GetHorizonEnds(POINT* left, POINT* right) const {
  const double z = project->viewScale;
  const int ox = GetCenterOffsetX() + margin - scrollX;
  const int cy = HorizonCentreY();
  // Half the line's rise on screen. A positive angle lifts the left end and lowers the right:
  // width 2000, scale 0.5 and 2 degrees give 17 pixels each way.
  const int u = static_cast<int>(std::tan(Radians(horizonAngle)) * z * project->resultWidth * 0.5);
  *left = POINT{ox, cy - u};
  *right = POINT{ox + static_cast<int>(project->resultWidth * z), cy + u};
}

BOOL COverlaps::GetOverlapRect(int i, RECT* view) const {
  if (project == nullptr || i < 1 || i >= project->imageCount) return FALSE;
  const sPanoramaImage& a = project->images[i - 1];
  const sPanoramaImage& b = project->images[i];
  const bool column = project->layout == 2;
  // Along the layout: from b's start inside a to a's end; across it: the part both cover.
  const int aStart = column ? a.top : a.left, aAcross = column ? a.left : a.top;
  const int bAcross = column ? b.left : b.top;
  const int aLength = column ? a.projHeight : a.projWidth, bLength = column ? b.projHeight : b.projWidth;
  const int aBreadth = column ? a.projWidth : a.projHeight, bBreadth = column ? b.projWidth : b.projHeight;
  int start = aStart + (column ? b.offsetY : b.offsetX), end = aStart + aLength;
  const int overlap = aLength - (column ? b.offsetY : b.offsetX);
  // An overlap longer than a sixth of b is cut evenly at both ends to about that sixth. With a
  // 1000 long, b 900 long and an offset of 400, the overlap is 600, inwards is 225, and the frame
  // runs from 625 to 775 inside a.
  if (bLength / 6 < overlap) {
    const int inwards = (overlap - bLength / 6) / 2;
    start += inwards;
    end -= inwards;
  }
  const int across0 = std::max(aAcross, bAcross), across1 = std::min(aAcross + aBreadth, bAcross + bBreadth);
  const double z = project->viewScale;
  const int ox = GetCenterOffsetX() + margin - scrollX, oy = GetCenterOffsetY() + margin - scrollY;
  const auto x = [&](int p) { return ox + static_cast<int>(p * z); };
  const auto y = [&](int p) { return oy + static_cast<int>(p * z); };
  *view = column ? RECT{x(across0), y(start), x(across1), y(end)} : RECT{x(start), y(across0), x(end), y(across1)};
  return TRUE;
}

int COverlaps::HitEnd(POINT point) const {
  if (project == nullptr) return -1;
  POINT ends[2];
  GetHorizonEnds(&ends[0], &ends[1]);
  // The left end is tried first, so it wins when both ends lie within reach of the point.
  for (int end = 0; end < 2; ++end) {
    if (std::abs(point.x - ends[end].x) <= kGrab && std::abs(point.y - ends[end].y) <= kGrab) return end;
  }
  return -1;
}

BOOL COverlaps::HitLine(POINT point) const {
  if (project == nullptr) return FALSE;
  const int cy = HorizonCentreY();
  const int ox = GetCenterOffsetX() + margin - scrollX;
  // The line's rise at the point's x, measured from the middle. Since x itself has no limits, the
  // line's extension beyond the picture answers too; the strict bounds below accept five pixel
  // rows.
  const int t = static_cast<int>(std::tan(Radians(horizonAngle)) * (point.x - ox - ZoomedHalfWidth()));
  return point.y > cy + t - 3 && point.y < cy + t + 3 ? TRUE : FALSE;
}

int COverlaps::HitOverlap(POINT point) const {
  if (project == nullptr) return 0;
  // The test does not look at showOverlaps, so a pair can be picked while its frame is hidden.
  for (int i = 1; i < project->imageCount; ++i) {
    RECT rect{};
    if (!GetOverlapRect(i, &rect)) continue;
    if (point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom) return i;
  }
  return 0;
}

void COverlaps::DrawOverlaps(HDC dc) const {
  if (!showOverlaps || !HasResult()) return;
  for (int i = 1; i < StitchedCount(); ++i) {
    RECT rect{};
    if (GetOverlapRect(i, &rect)) DrawFrameRect(dc, rect, PS_SOLID, 1, kOverlapColour);
  }
}

void COverlaps::DrawHorizon(HDC dc) const {
  if (project == nullptr || project->imageCount == 0) return;
  POINT ends[2];
  GetHorizonEnds(&ends[0], &ends[1]);
  DrawLine(dc, ends[0].x, ends[0].y, ends[1].x, ends[1].y, PS_DOT, 1, kHorizonColour);
  for (const POINT& end : ends) {
    const RECT handle{end.x - kHandle, end.y - kHandle, end.x + kHandle, end.y + kHandle};
    DrawFilledRect(dc, handle, PS_SOLID, 1, kHorizonColour, RGB(255, 255, 255));
  }
}

void COverlaps::XorHorizon() {
  const HDC dc = ::GetDC(m_hWnd);
  // In this mode a second pass with the same angle and offset restores the pixels the first one
  // changed. The white inside of the handles leaves the screen as it is.
  const int previous = ::SetROP2(dc, R2_NOTXORPEN);
  DrawHorizon(dc);
  ::SetROP2(dc, previous);
  ::ReleaseDC(m_hWnd, dc);
}

void COverlaps::InvalidateHorizon() {
  POINT left, right;
  GetHorizonEnds(&left, &right);
  // Either end may be the higher one, depending on the angle's sign, so the y values are sorted;
  // the inflation takes in the handles and their border.
  RECT area{left.x, std::min(left.y, right.y), right.x, std::max(left.y, right.y)};
  ::InflateRect(&area, kHandle + 1, kHandle + 1);
  ::InvalidateRect(m_hWnd, &area, FALSE);
  ::UpdateWindow(m_hWnd);
}

void COverlaps::SetAngleFrom(POINT point) {
  int d = point.y - HorizonCentreY();
  // The left end rises as the angle grows, so its distance is negated. Dragged 50 pixels above the
  // middle with a half width of 500, it gives atan(0.1), about 5.7 degrees.
  if (draggedEnd == 0) d = -d;
  const int half = ZoomedHalfWidth();
  if (half != 0) horizonAngle = Degrees(std::atan(static_cast<double>(d) / half));
}

// The inverse of HorizonCentreY: it takes off the slope at the pointer's x, the half height and
// the origin, then unscales. For a level line, height 1000 and scale 0.5, a pointer 270 pixels
// below the picture's top gives (270 - 250) / 0.5 = 40.
void COverlaps::SetOffsetFrom(POINT point) {
  const double z = project->viewScale;
  if (z <= 0) return;
  const int ox = GetCenterOffsetX() + margin, oy = GetCenterOffsetY() + margin;
  const int t = static_cast<int>(std::tan(Radians(horizonAngle)) * (point.x + scrollX - ZoomedHalfWidth() - ox));
  horizonOffset = (point.y + scrollY - t - static_cast<int>(project->resultHeight * 0.5 * z) - oy) / z;
}

void COverlaps::Apply() {
  project->centerShift = horizonOffset;
  project->centerRoll = horizonAngle;
  const int shown = showOverlaps;
  // Frames stay off while the images are stitched again, so a paint during that time does not draw
  // them from positions that may be changing.
  showOverlaps = 0;
  Stitch(1);
  RefreshResultPreview();
  // The shift is read back because the project may hold another value after the stitch; the line
  // then shows the one in use.
  horizonOffset = project->centerShift;
  showOverlaps = shown;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void COverlaps::CorrectPair(int i) {
  // The dialog works on copies, so a cancel leaves the project's records as they were. i must be
  // at least 1 and below imageCount, as HitOverlap returns it.
  sPanoramaImage first = project->images[i - 1], second = project->images[i];
  CManualCorrect dialog(project->layout == 2 ? CManualCorrect::kColumnTemplate : CManualCorrect::kRowTemplate, this);
  if (!dialog.Run(this, &first, &second, project)) return;
  project->images[i - 1] = first;
  project->images[i] = second;
  Apply();
}

bool COverlaps::OnSetCursor() {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  HCURSOR cursor = nullptr;
  // The tests run in OnButtonDown's order, so the cursor announces what a press would do. The left
  // end has no cursor of its own and falls through to the later tests.
  if (HitEnd(point) == 1) {
    cursor = LoadLanguageCursor(kHorizonEndCursor, IDC_SIZEALL);
  } else if (HitOverlap(point) != 0) {
    cursor = LoadLanguageCursor(kCorrectPairCursor, IDC_HAND);
  } else if (HitLine(point)) {
    cursor = sizingCursor;
  } else if (NeedsScrolling() && point.x >= 0 && point.y >= 0 && point.x < GetContentWidth() &&
             point.y < GetContentHeight()) {
    cursor = LoadLanguageCursor(kPanCursor, IDC_HAND);
  }
  if (cursor == nullptr) return false;
  ::SetCursor(cursor);
  return true;
}

bool COverlaps::OnButtonDown(POINT point) {
  if (project == nullptr) return false;
  // Ends come before the line because they lie on it, and the line before the overlaps because it
  // crosses them.
  const int end = HitEnd(point);
  if (end >= 0) {
    ::SetCapture(m_hWnd);
    draggedEnd = end;
    SetAngleFrom(point);
    InvalidateHorizon();
  } else if (HitLine(point)) {
    ::SetCapture(m_hWnd);
    draggingLine = 1;
    SetOffsetFrom(point);
    InvalidateHorizon();
  } else if (const int pair = HitOverlap(point); pair >= 1) {
    CorrectPair(pair);
  } else if (NeedsScrolling()) {
    panning = 1;
    ::SetCapture(m_hWnd);
    panPoint = point;
  }
  return true;
}

void COverlaps::OnMove(POINT point) {
  if (draggedEnd >= 0 || draggingLine) {
    // This pass must run with the old values to take the line off; the one after the update draws
    // it at the new place.
    XorHorizon();
    if (draggedEnd >= 0) {
      SetAngleFrom(point);
    } else {
      SetOffsetFrom(point);
    }
    XorHorizon();
  } else if (panning) {
    // Scrolling goes against the pointer's movement, so the picture follows the hand: 10 pixels to
    // the right scroll by -10.
    ScrollBy(panPoint.x - point.x, panPoint.y - point.y);
    panPoint = point;
  }
}

void COverlaps::OnButtonUp() {
  if (draggedEnd >= 0 || draggingLine) {
    ::ReleaseCapture();
    XorHorizon();
    // The drag state is cleared before Apply, so a mouse move handled during the stitch cannot
    // change the horizon any more.
    draggedEnd = -1;
    draggingLine = 0;
    InvalidateHorizon();
    Apply();
  } else if (panning) {
    ::ReleaseCapture();
    panning = 0;
  }
}

LRESULT COverlaps::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
            // The picture goes first, as the frames and the horizon are drawn on top of it.
            Paint(dc, nullptr, 0, FALSE);
            DrawOverlaps(dc);
            DrawHorizon(dc);
          })) {
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      // Calling CPanoramaDlgObject directly passes over CPanorama's own handling, here and for the
      // button press; moves and releases still reach it.
      return CPanoramaDlgObject::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
      OnButtonDown(point);
      return CPanoramaDlgObject::WindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE: OnMove(point); break;
    case WM_LBUTTONUP: OnButtonUp(); break;
    default: break;
  }
  return CPanorama::WindowProc(message, wParam, lParam);
}
