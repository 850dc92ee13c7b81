// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/overlay_notify_wnd.h"

#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/kim_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/layered.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Shows a short-lived popup whose picture is rendered once per call and then only blitted.
// ShowRating and ShowLabel store the value and the mode, and Show places the window, renders,
// applies the opacity and starts the display timer; OnTimer then hands over to the fade timer,
// which lowers alpha until the window is hidden. The mode selects caption and symbol both in
// measuring and in painting, so the two must stay in step. Create has to succeed first, as Show
// does nothing without a window.
constexpr wchar_t kClassName[] = L"KLUOVERLAYNOTIFYWND";
constexpr UINT kRatingCaption = 31535;
constexpr UINT kLabelCaption = 31529;
constexpr UINT kDisplayMs = 1000;
constexpr UINT kFadeMs = 20;
constexpr int kFadeStep = 20;
constexpr int kRatingFirstCell = 9;
// Measured in the enlarged picture: 25 / 3 leaves a corner ellipse about 8 pixels across in the
// popup.
constexpr int kCornerEllipse = 25;
constexpr int kSupersample = 3;
constexpr WORD kResampleKind = 3;

// Adding 0.5 before the cast rounds halves up: a height of 27 and a size of 14 give 6.5 + 0.5 = 7.
int CentredTop(const RECT& client, int size) {
  return static_cast<int>((client.bottom - size - client.top) * 0.5 + 0.5);
}

}  // namespace

COverlayNotifyWnd::COverlayNotifyWnd() {
  ratingCaption.LoadStringW(AfxGetResourceHandle(), kRatingCaption);
  labelCaption.LoadStringW(AfxGetResourceHandle(), kLabelCaption);
  font = theThemeManager.CreateUIFont(0, FALSE, FALSE, FALSE);
}

COverlayNotifyWnd::~COverlayNotifyWnd() {
  if (picture) ::DeleteObject(picture);
  if (font) ::DeleteObject(font);
}

BOOL COverlayNotifyWnd::Create(CWnd* ownerWindow) {
  if (!RegisterControlClass(kClassName, CS_BYTEALIGNWINDOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  owner = ownerWindow;
  // The window starts hidden and with no size; Show gives it both. WS_EX_LAYERED is what allows
  // the opacity set in Apply, and passing the owner's handle for a popup keeps it above that
  // window.
  return CreateEx(WS_EX_LAYERED | WS_EX_TRANSPARENT, kClassName, L"KLUOverlayNotifyWnd", WS_POPUP, 0, 0, 0, 0,
                  owner ? owner->m_hWnd : nullptr, nullptr);
}

void COverlayNotifyWnd::SafeDestroyWindow(COverlayNotifyWnd* popup) {
  if (popup && popup->m_hWnd && ::IsWindow(popup->m_hWnd)) popup->DestroyWindow();
}

// The font must be selected before measuring, or the DC's default font would set the width. With
// the default spacing a caption of 60 by 16 gives 60 + 20 + 5 + 14 = 99 by 16 + 14 = 30.
SIZE COverlayNotifyWnd::MeasureSize() const {
  const CString& caption = mode == 1 ? ratingCaption : labelCaption;
  SIZE text{};
  const HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ old = ::SelectObject(dc, font);
  ::GetTextExtentPoint32W(dc, caption.GetString(), caption.GetLength(), &text);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  const int symbol = mode == 1 ? iconSize : swatchSize;
  return SIZE{text.cx + 2 * innerX + gap + symbol, text.cy + 2 * innerY};
}

// For an owner with right edge 1000 and top 200, a popup of 99 by 30 goes to left 886, top 215,
// right 985, bottom 245. Without an owner window the rectangle is empty, and Render then leaves no
// picture.
RECT COverlayNotifyWnd::Placement() const {
  if (!owner || !owner->m_hWnd) return RECT{};
  RECT outer{};
  ::GetWindowRect(owner->m_hWnd, &outer);
  const SIZE size = MeasureSize();
  const int right = outer.right - margin, top = outer.top + margin;
  return RECT{right - size.cx, top, right, top + size.cy};
}

void COverlayNotifyWnd::ShowRating(int value) {
  if (value < 0 || value > 5) return;
  rating = value;
  mode = 1;
  Show();
}

void COverlayNotifyWnd::ShowLabel(int index) {
  if (index < -1 || index > 9) return;
  label = index;
  mode = 2;
  Show();
}

void COverlayNotifyWnd::Show() {
  if (!m_hWnd) return;
  const RECT place = Placement();
  ::SetWindowPos(m_hWnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
  ::ShowWindow(m_hWnd, SW_SHOWNA);
  alpha = kFullAlpha;
  Render(place.right - place.left, place.bottom - place.top);
  Apply();
  // A fade still running from an earlier call would go on lowering alpha, so it is stopped. The
  // display timer needs no such step, because setting it again under the same id restarts its full
  // second.
  if (fadeTimer) ::KillTimer(m_hWnd, fadeTimer);
  fadeTimer = 0;
  displayTimer = ::SetTimer(m_hWnd, kDisplayTimer, kDisplayMs, nullptr);
}

// Moves the window without rendering, showing or touching the timers, so a fade in progress
// carries on at its current alpha and a hidden popup stays hidden.
void COverlayNotifyWnd::UpdatePosition() {
  if (!picture || !m_hWnd) return;
  const RECT place = Placement();
  ::SetWindowPos(m_hWnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
  Apply();
}

void COverlayNotifyWnd::Render(int width, int height) {
  // The class owns the picture, so a handle from GetPicture is good only until the next Render or
  // the destructor.
  if (picture) ::DeleteObject(picture);
  picture = nullptr;
  if (width <= 0 || height <= 0) return;
  // The shape drawn three times as large and reduced gives smooth corners.
  const HIMAGE large = KIMCreateImageFast(width * kSupersample, height * kSupersample, 24, 0, nullptr);
  {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(large));
    const HGDIOBJ oldBrush = ::SelectObject(dc.Get(), ::GetStockObject(WHITE_BRUSH));
    const HGDIOBJ oldPen = ::SelectObject(dc.Get(), ::GetStockObject(WHITE_PEN));
    ::RoundRect(dc.Get(), 0, 0, width * kSupersample, height * kSupersample, kCornerEllipse, kCornerEllipse);
    ::SelectObject(dc.Get(), oldPen);
    ::SelectObject(dc.Get(), oldBrush);
  }
  const HIMAGE reduced = KIMNewSizeImageEx(large, width, height, kResampleKind, nullptr);
  KIMDeleteImage(large);
  const HIMAGE mask = reduced ? KIMColorConvert(reduced, 8, 0, 0, 1, nullptr, nullptr) : 0;
  if (reduced) KIMDeleteImage(reduced);
  if (mask) KimInitAlphaPalette(mask);
  // Text and symbol are drawn at final size, apart from the enlarged shape, so only the corners
  // are smoothed by the reduction.
  const HIMAGE content = KIMCreateImageFast(width, height, 24, 0, nullptr);
  {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(content));
    PaintContent(dc.Get(), RECT{0, 0, width, height});
  }
  picture = MergeAlphaChannel(content, mask);
  KIMDeleteImage(content);
  if (mask) KIMDeleteImage(mask);
}

void COverlayNotifyWnd::PaintContent(HDC dc, const RECT& client) const {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(TRUE);
  RECT all = client;
  FillSolidRectInclusive(dc, all, scheme->clrWindow);
  const HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_LEFT);
  ::SetTextColor(dc, scheme->clrWindowText);
  const CString& caption = mode == 1 ? ratingCaption : labelCaption;
  RECT text{client.left + innerX, client.top + innerY, client.right - innerX, client.bottom - innerY};
  ::DrawTextW(dc, caption.GetString(), caption.GetLength(), &text, DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
  ::SelectObject(dc, oldFont);
  if (mode == 1) {
    // The rating picks its cell by offset: a rating of 3 uses cell 9 + 3 = 12.
    DrawStripImageTransparent(dc, theThemeManager.GetOverlayImage(TRUE), kRatingFirstCell + rating,
                              client.right - iconSize - innerX, CentredTop(client, iconSize), iconSize, iconSize);
    return;
  }
  const int top = CentredTop(client, swatchSize);
  const RECT swatch{client.right - swatchSize - innerX, top, client.right - innerX, top + swatchSize};
  int count = 0;
  sLabelInfo labels[kInfoMaxLabels]{};
  // The first call asks only for the count, the second fills the array. An index beyond the
  // defined labels or the array falls back to white instead of reading past the end.
  KimInfoGetLabelInfo(&count, nullptr);
  if (count > 0) KimInfoGetLabelInfo(&count, labels);
  const COLORREF colour = label >= 0 && label < count && label < kInfoMaxLabels ? labels[label].color : RGB(255, 255, 255);
  DrawColorSwatch(dc, swatch, colour, scheme->clrWindow, TRUE, label == -1, FALSE);
}

// The desktop layer takes one opacity per window: the popup shows the picture's colours at
// the current alpha.
void COverlayNotifyWnd::Apply() {
  if (!m_hWnd) return;
  ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COverlayNotifyWnd::OnTimer(UINT_PTR id) {
  if (id == kDisplayTimer) {
    ::KillTimer(m_hWnd, kDisplayTimer);
    displayTimer = 0;
    alpha = kFullAlpha;
    fadeTimer = ::SetTimer(m_hWnd, kFadeTimer, kFadeMs, nullptr);
  } else if (id == kFadeTimer) {
    // From 220 in steps of 20, ten ticks bring alpha to 20 and the eleventh to exactly 0, which
    // hides the window after about 220 ms. A start value that is no multiple of the step would end
    // below zero, and Apply's cast to BYTE would wrap it.
    alpha -= kFadeStep;
    if (alpha > 0) {
      Apply();
    } else {
      ::KillTimer(m_hWnd, kFadeTimer);
      fadeTimer = 0;
      ::ShowWindow(m_hWnd, SW_HIDE);
    }
  }
}

LRESULT COverlayNotifyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) {
        if (!picture) return;
        BITMAP info{};
        ::GetObjectW(picture, sizeof info, &info);
        const kp::gdi::BitmapDC source(picture);
        ::BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source.Get(), 0, 0, SRCCOPY);
      })) {
    return 0;
  }
  if (message == WM_ERASEBKGND) return TRUE;
  if (message == WM_TIMER) OnTimer(wParam);
  return CWnd::WindowProc(message, wParam, lParam);
}
