// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/stitch_view.h"

#include <cwchar>
#include <string>

#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_cursor.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/panorama/stitch_pipeline.h"
#include "klu/wizards/panorama/stitch_steps.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

// The three values are set after Init, so they stand whatever Init itself puts into those fields.
CPanorama::CPanorama() {
  matcher.Init();
  matcher.overlapPercent = 50;
  matcher.tolerancePercent = 20;
  matcher.angleLimit = 90.0;
}

CPanorama::~CPanorama() = default;

// Every stage replaces the picture with the status line. The matching stage's text is also kept as
// the prefix for ShowStepText, because each step overwrites the status text itself. The copy stops
// one short of the buffer, whose last character stays the zero it was initialised with.
void CPanorama::ShowStage(UINT textId) {
  SetStatusTextId(textId);
  if (textId == kStitchMatchingText) std::wcsncpy(stepPrefix, GetStatusText(), std::size(stepPrefix) - 1);
  displayFlags = kPanoramaShowStatus;
  RepaintNow();
}

void CPanorama::ShowStepText(int i, int n) {
  const std::wstring text = std::wstring(stepPrefix) + L" " + std::to_wstring(i) + L"/" + std::to_wstring(n);
  SetStatusText(text.c_str());
  RepaintNow();
}

// Runs the engine with callbacks that lead back to this view, so ShowStage leaves the view in
// status mode. Both outcomes must therefore set displayFlags again: the cells after a failure, the
// result after a success.
int CPanorama::Stitch(int reuseMatches) {
  if (project == nullptr) return 0;
  StitchFeedback feedback;
  feedback.data = this;
  feedback.stage = [](void* view, UINT textId) { static_cast<CPanorama*>(view)->ShowStage(textId); };
  feedback.step = [](void* view, int i, int n) { static_cast<CPanorama*>(view)->ShowStepText(i, n); };
  feedback.progress = WizardRenderProgress(sheet);
  if (StitchPanorama(project, &matcher, reuseMatches, feedback) == 0) {
    AppMessageBoxId(m_hWnd, kStitchTooLargeText, MB_ICONERROR, -1);
    displayFlags = kPanoramaShowCells;
    RepaintNow();
    return 0;
  }
  // The row count and flags are set before UpdateScrollBars, so that the bars are measured for the
  // result and not for the status line.
  rowCount = project->imagesPerRow;
  displayFlags = kPanoramaShowResult;
  UpdateScrollBars();
  RepaintNow();
  return 1;
}

void CPanorama::SetFocalAndOverlap(int focal35, int overlapPercent) {
  if (project == nullptr) return;
  // The comparison has to come before the new focal length is stored. A change of overlap alone
  // keeps the projected copies.
  if (focal35 != project->focal35) project->FreeProjectedImages();
  project->focal35 = focal35;
  project->overlapPercentX = overlapPercent;
}

HIMAGE CPanorama::Render(int width, int height, int quality, const RECT* crop, int percent, int bpp) {
  if (project == nullptr) return 0;
  // The leading :: picks the engine's function; without it the name would find this member.
  return ::Render(project, width, height, quality, crop, percent, bpp, WizardRenderProgress(sheet));
}

SIZE CPanorama::GetOutputSize(const RECT* crop, int percent) const {
  return project != nullptr ? ::GetOutputSize(*project, crop, percent) : SIZE{0, 0};
}

bool CPanorama::OnSetCursor() {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  const SIZE result = GetResultSize();
  // The result's top left corner in client pixels. With a centre offset of 0, a margin of 20 and a
  // scroll position of 50 it lies at -30.
  const int x0 = GetCenterOffsetX() + margin - scrollX, y0 = GetCenterOffsetY() + margin - scrollY;
  const RECT image{x0, y0, x0 + result.cx, y0 + result.cy};
  if (!HasResult() || !NeedsScrolling() || !::PtInRect(&image, point)) return false;
  ::SetCursor(LoadLanguageCursor(kPanCursor, IDC_HAND));
  return true;
}

LRESULT CPanorama::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_SETCURSOR:
      // Returning TRUE here keeps the base class from choosing another cursor over the hand.
      if (OnSetCursor()) return TRUE;
      break;
    case WM_LBUTTONDOWN:
      if (NeedsScrolling()) {
        ::SetCapture(m_hWnd);
        dragPoint = point;
        dragging = 1;
      }
      break;
    case WM_MOUSEMOVE:
      if (dragging) {
        // The picture follows the mouse: a move from x 200 to 180 scrolls by +20. The drag point
        // then advances, so each move adds only its own distance.
        ScrollBy(dragPoint.x - point.x, dragPoint.y - point.y);
        dragPoint = point;
      }
      break;
    case WM_LBUTTONUP:
      if (dragging) {
        ::ReleaseCapture();
        dragging = 0;
      }
      break;
    default: break;
  }
  return CPanoramaDlgObject::WindowProc(message, wParam, lParam);
}
