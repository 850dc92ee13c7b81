// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer frame's full screen: the monitor it covers, the bar that fades in over the image
// while the cursor rests at the monitor's top or bottom edge, and how activation keeps the
// frame above other windows.
#include "kba/registry.h"
#include "klu/browser/frame/window_helpers.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Takes the viewer frame into and out of full screen and runs the full-screen bar on two timers.
// EnterFullScreen starts the poll timer; PollFullScreenBar compares the cursor with the edge zones
// and starts a fade in or out, and StepBarFade moves barAlpha until EndBarFade stops the fade
// timer. The methods share fullScreen, barAtTop, barFading and active. Both switches hold
// layoutLocked while styles and size change, then clear it and call RecalcLayout.
constexpr wchar_t kWindowKey[] = L"Windows\\Viewer";
constexpr DWORD kFrameStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }
// A rectangle whose edges are reversed counts as empty too, not just one of zero size.
BOOL IsEmpty(const RECT& rect) { return Width(rect) <= 0 || Height(rect) <= 0; }
BOOL SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// The first candidate that applies wins, and the frame's own monitor is the last resort.
// settings->Monitor counts from 1 while the lookup counts from 0, so 2 asks for index 1; a value
// of 0 or less skips the lookup.
RECT CKluViewer::FullScreenTarget(BOOL useSettingsMonitor, BOOL preferSourceWindow) const {
  RECT target{};
  if (useSettingsMonitor) {
    // A monitor number past the last one falls back to the monitors below.
    if (settings->Monitor > 0 && !IsEmpty(GetMonitorRectByIndex(&target, settings->Monitor - 1, FALSE))) {
      return target;
    }
    if (preferSourceWindow && sourceWindow && ::IsWindow(sourceWindow)) {
      return GetWindowMonitorRect(&target, sourceWindow, FALSE);
    }
  } else if (!IsEmpty(windowedRect)) {
    return GetMonitorRectOfRect(&target, windowedRect, FALSE);
  }
  return GetWindowMonitorRect(&target, m_hWnd, FALSE);
}

void CKluViewer::EnterFullScreen(BOOL useSettingsMonitor, BOOL keepPlacement, BOOL preferSourceWindow) {
  fullScreen = TRUE;
  const RECT target = FullScreenTarget(useSettingsMonitor, preferSourceWindow);
  // This runs before the styles and size change, because LeaveFullScreen loads the placement back
  // from the same key. A frame that already covers its monitor is not saved, or the full-screen
  // rectangle would replace the windowed one.
  if (!IsWindowFullMonitor(m_hWnd) && !keepPlacement) KbaSaveRegWnd(kWindowKey, m_hWnd);
  layoutLocked = TRUE;
  ModifyStyle(kFrameStyles, 0);
  // A maximized frame would keep its old monitor's size: it is restored before it moves.
  RECT frame{}, own{};
  GetWindowRect(&frame);
  // Only a target larger in some direction needs the restore: a zoomed frame of 1280 by 1024 going
  // to a 1920 by 1080 monitor is restored first, the reverse move is not.
  if (::IsZoomed(m_hWnd) && !SameRect(GetWindowMonitorRect(&own, m_hWnd, FALSE), target) &&
      (Width(target) > Width(frame) || Height(target) > Height(frame))) {
    ShowWindow(SW_RESTORE);
  }
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, target.left, target.top, Width(target), Height(target),
                 SWP_FRAMECHANGED | SWP_NOACTIVATE);
  if (reBar.m_hWnd) reBar.ShowBand(0, FALSE);
  if (fullScreenBar.m_hWnd) fullScreenBar.RecalcLayout();
  SetTimer(kBarPollTimer, kBarPollInterval, nullptr);
  layoutLocked = FALSE;
  RecalcLayout();
}

void CKluViewer::LeaveFullScreen() {
  fullScreen = FALSE;
  // Only polling stops here; a running fade timer is ended by OnTimer once it sees fullScreen
  // cleared.
  KillTimer(kBarPollTimer);
  layoutLocked = TRUE;
  if (fullScreenBar.m_hWnd) fullScreenBar.ShowWindow(SW_HIDE);
  ModifyStyle(0, kFrameStyles);
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  // The saved placement is applied after the caption and sizing border are back, so it meets a
  // frame with the styles it was saved with.
  KbaLoadRegWnd(kWindowKey, m_hWnd);
  if (reBar.m_hWnd) reBar.ShowBand(0, TRUE);
  UpdateWindow();
  layoutLocked = FALSE;
  RecalcLayout();
}

void CKluViewer::OnTimer(UINT_PTR id) {
  // A fade still running when full screen ended finishes at its next step: the bar is hidden.
  if (id == kBarFadeTimer && !fullScreen) {
    EndBarFade();
    return;
  }
  if (!fullScreen || !fullScreenBar.m_hWnd || !slideShow.m_hWnd) return;
  if (id == kBarPollTimer) PollFullScreenBar();
  if (id == kBarFadeTimer) StepBarFade();
}

void CKluViewer::PollFullScreenBar() {
  const int zone = fullScreenBar.GetBarHeight();
  RECT frame{};
  GetWindowRect(&frame);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  const BOOL wasVisible = ::IsWindowVisible(fullScreenBar.m_hWnd);
  const BOOL across = cursor.x >= frame.left && cursor.x <= frame.right;
  // Both zones are as deep as the bar is high and include their end values. With a frame from 0 to
  // 1080 and a bar height of 34, the top zone is 0 to 34 and the bottom zone 1046 to 1080.
  const BOOL inTop = across && cursor.y >= frame.top && cursor.y <= frame.top + zone;
  const BOOL inBottom = across && cursor.y >= frame.bottom - zone && cursor.y <= frame.bottom;
  if ((inTop || inBottom) && !wasVisible) {
    barAtTop = inTop;
    ShowFullScreenBar();
  } else if (wasVisible && (!(inTop || inBottom) || (inTop ? !barAtTop : barAtTop)) && !barFading) {
    FadeOutFullScreenBar();
  }
  if (::IsWindowVisible(fullScreenBar.m_hWnd) != wasVisible) slideShow.PositionCaptionBars();
}

void CKluViewer::ShowFullScreenBar() {
  // The bar stays away while some window of this thread has the mouse captured, the viewer is
  // busy, a menu is open or the frame is inactive. Polling goes on, so it appears once these have
  // passed.
  if (::GetCapture() || busy || CExtMenuMaster::ActiveMaster() || !active) return;
  // The bottom belongs to the information input panel, or to the media bar of a media entry.
  if (!barAtTop && (settings->InformationInputPanel || !slideShow.HasImage())) return;
  const int height = fullScreenBar.GetBarHeight();
  RECT monitor{};
  GetWindowMonitorRect(&monitor, m_hWnd, FALSE);
  ::SetWindowPos(fullScreenBar.m_hWnd, HWND_TOPMOST, monitor.left, barAtTop ? monitor.top : monitor.bottom - height,
                 Width(monitor), height, SWP_NOACTIVATE);
  fullScreenBar.lineAtBottom = barAtTop;
  // Opacity is 0 before the window is shown and its contents are painted before the first step, so
  // the bar does not flash up at full strength.
  SetWindowTransparency(fullScreenBar.m_hWnd, TRUE, 0);
  fullScreenBar.ShowWindow(SW_SHOWNA);
  ::RedrawWindow(fullScreenBar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  barFadeStep = kBarFadeStep;
  barAlpha = 0;
  barFading = TRUE;
  SetTimer(kBarFadeTimer, kBarFadeInterval, nullptr);
}

void CKluViewer::FadeOutFullScreenBar() {
  barFadeStep = -kBarFadeStep;
  barAlpha = kBarFullAlpha;
  barFading = TRUE;
  SetTimer(kBarFadeTimer, kBarFadeInterval, nullptr);
}

// A fade ends one step beyond its range: at exactly 0 the bar is still shown, and the next step
// makes barAlpha negative and hides it. barAlpha must therefore be able to go below 0.
void CKluViewer::StepBarFade() {
  barAlpha += barFadeStep;
  if (barAlpha < 0) {
    fullScreenBar.ShowWindow(SW_HIDE);
    // The poll notices only visibility changes made during its own call, so a hide made here has
    // to reposition the captions itself.
    slideShow.PositionCaptionBars();
  } else if (barAlpha <= kBarFullAlpha) {
    SetWindowTransparency(fullScreenBar.m_hWnd, TRUE, static_cast<BYTE>(barAlpha));
    return;
  }
  barAlpha = barAlpha < 0 ? 0 : kBarFullAlpha;
  EndBarFade();
}

void CKluViewer::EndBarFade() {
  // FadeOutFullScreenBar is not started while this flag is set, so leaving it set would keep the
  // bar on screen.
  barFading = FALSE;
  KillTimer(kBarFadeTimer);
}

void CKluViewer::OnActivate(UINT state) {
  const BOOL nowActive = state == WA_ACTIVE || state == WA_CLICKACTIVE;
  if (state == WA_CLICKACTIVE && slideShow.m_hWnd) {
    // The click that activated the frame does not act on the image.
    RECT show{};
    slideShow.GetWindowRect(&show);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (::PtInRect(&show, cursor)) slideShow.SwallowNextClick();
  }
  // Repeated messages for the same state change neither the window order nor the focus. On
  // deactivation in full screen the frame gives up its topmost place, so other windows can cover
  // it.
  if (nowActive != active) {
    active = nowActive;
    if (fullScreen) {
      ::SetWindowPos(m_hWnd, active ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (active) SetFocus();
    }
  }
  if (CExtMenuMaster* menu = CExtMenuMaster::ActiveMaster()) menu->EndMenu(active);
}
