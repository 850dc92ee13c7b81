// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/media_bar.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/viewer/preview_wnd.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPauseText = 30901;
constexpr UINT kPlayText = 30902;
constexpr UINT kStopText = 30903;
constexpr int kPlayIcon = 193;
constexpr int kStopIcon = 194;
constexpr int kPauseIcon = 195;

CString Text(UINT id) {
  CString text;
  text.LoadStringW(id);
  return text;
}

// The slider takes the rest of the bar right of the two buttons.
RECT SliderRect(const RECT& client) {
  const int h = client.bottom - client.top;
  const int left = client.left + 2 * h - 3, top = client.top + 2;
  return RECT{left, top, left + (client.right - client.left) - 2 * (h - 6) - 9, top + h - 5};
}

}  // namespace

BOOL CKluMediaBar::CanShow(const CKluPreviewImageCache::Entry* entry) const {
  return m_hWnd && entry && entry->WantsMediaBar();
}

void CKluMediaBar::SetPosition(float position, float duration) {
  if (seeking) return;
  slider.SetRange(0, duration);
  slider.SetStep(duration / 100);
  slider.SetValue(position, FALSE);
}

void CKluMediaBar::SetPlayState(int state) {
  playState = state;
  if (!playButton.m_hWnd) return;
  const bool playing = state == 2;
  playButton.SetIcon(playing ? kPauseIcon : kPlayIcon, TRUE);
  playButton.SetWindowText(Text(playing ? kPauseText : kPlayText));
}

void CKluMediaBar::OnPlayPause() {
  if (owner) owner->GetPreviewCtrl().TogglePlay();
}

void CKluMediaBar::OnStop() {
  if (owner) owner->GetPreviewCtrl().Stop();
}

// The position reports the seek causes are not written back into the slider.
void CKluMediaBar::OnSeek() {
  seeking = TRUE;
  if (owner) owner->GetPreviewCtrl().Seek(slider.GetValue());
  seeking = FALSE;
}

void CKluMediaBar::OnCreate() {
  RECT client{};
  GetClientRect(&client);
  const int h = client.bottom - client.top;
  const int button = h - 6;
  playButton.Create(this, Text(kPauseText),
                    RECT{client.left + 3, client.top + 4, client.left + 3 + button, client.top + 4 + button}, kPlayId,
                    TRUE);
  playButton.SetIcon(kPlayIcon, TRUE);
  stopButton.Create(this, Text(kStopText),
                    RECT{client.left + h, client.top + 4, client.left + h + button, client.top + 4 + button}, kStopId,
                    TRUE);
  stopButton.SetIcon(kStopIcon, TRUE);
  // The slider draws in the theme's colour scheme rather than the system colours.
  slider.useScheme = 1;
  // Every move of the thumb seeks at once.
  slider.delayed = 0;
  const RECT track = SliderRect(client);
  slider.Create(this, &track, kSliderId, 0, 100, 1, L"", 0);
  slider.ShowWindow(SW_SHOW);
}

void CKluMediaBar::PlaceSlider() {
  if (!slider.m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  slider.MoveWindow(SliderRect(client), TRUE);
}

void CKluMediaBar::EraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  FillSolidRectInclusive(dc, client, scheme->clrFace);
  DrawLine(dc, client.left, client.top, client.right, client.top, PS_SOLID, 1, scheme->clrShadow);
}

LRESULT CKluMediaBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The background comes from the erase, the children draw themselves.
  if (PaintControlMessage(m_hWnd, message, wParam, [](HDC) {})) return 0;
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result == -1) return -1;
      OnCreate();
      return 0;
    }
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      PlaceSlider();
      return result;
    }
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kPlayId && HIWORD(wParam) == BN_CLICKED) {
        OnPlayPause();
        return 0;
      }
      if (LOWORD(wParam) == kStopId && HIWORD(wParam) == BN_CLICKED) {
        OnStop();
        return 0;
      }
      if (LOWORD(wParam) == kSliderId && HIWORD(wParam) == EN_CHANGE) {
        OnSeek();
        return 0;
      }
      break;
    case kRepaintMessage:
      Invalidate(TRUE);
      UpdateWindow();
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
