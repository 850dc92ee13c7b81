// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's layout: the thumbnail strip over the top, the image area below it with the
// media bar under the image, and the caption bars over the image area's top and bottom.
#include "klu/viewer/slide_show_wnd.h"

#include <algorithm>
#include <cmath>

#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/list_view.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Places the slide show's child windows and works out the rectangle left for the image. AdjustRect
// cuts the strip and the media bar off a rectangle, ImageArea applies that to the client area, and
// both PositionCaptionBars and RecalcLayout work from the result. RecalcLayout goes from the outer
// windows inwards: strip, media bar, caption bars, then the base class and the transition. The
// heights it gives the strip and the media bar must stay the ones AdjustRect subtracts, or the
// image area and the windows around it no longer meet.
constexpr DWORD kStripStyle = WS_CHILD | WS_BORDER | LVS_NOCOLUMNHEADER | LVS_REPORT;

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

RECT WindowRectIn(HWND child, HWND parent) {
  // GetWindowRect answers in screen coordinates, which is what the null source window in
  // MapWindowPoints stands for. Both corners are mapped in one call so that left stays below right
  // in a mirrored parent too.
  RECT rect{};
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The left edge of a bar of `width` in the area for window alignment 0 left, 1 centre, 2 right.
int AlignedLeft(const RECT& area, int width, int align) {
  // Halves round away from zero: an area 800 wide and a bar of 301 leave 249.5, so the bar starts
  // 250 in. A bar wider than the area gets a negative offset and sticks out on both sides.
  if (align == 1) return area.left + static_cast<int>(std::lround((Width(area) - width) / 2.0));
  if (align == 2) return area.right - width;
  return area.left;
}

}  // namespace

void CKluSlideShow::ShowBarOnTop(CWnd& bar) {
  ::SetWindowPos(bar.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CKluSlideShow::CreateThumbStrip() {
  DestroyThumbStrip();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The style lacks WS_VISIBLE, so a new strip starts hidden and AdjustRect reserves no room for
  // it until it is shown.
  thumbStrip.Create(kStripStyle, RECT{client.left, client.top, client.right, client.top + kStripHeight}, this, 0);
}

void CKluSlideShow::DestroyThumbStrip() {
  if (!thumbStrip.m_hWnd) return;
  thumbStrip.Detach();
  thumbStrip.DestroyWindow();
}

RECT CKluSlideShow::ImageArea() {
  RECT area{};
  ::GetClientRect(m_hWnd, &area);
  AdjustRect(&area);
  return area;
}

void CKluSlideShow::AdjustRect(RECT* rect) {
  // The strip counts by its real visibility, the media bar by the infoPanelShown flag, so the
  // bar's height is already reserved before RecalcLayout shows its window.
  if (thumbStrip.m_hWnd && ::IsWindowVisible(thumbStrip.m_hWnd)) rect->top += kStripHeight;
  if (infoPanelShown && infoPanel.m_hWnd) rect->bottom -= infoPanel.GetIdealHeight();
  CKluPreviewRenderingBase::AdjustRect(rect);
}

// Changes visibility only; the bars' places come from PositionCaptionBars. A bar whose window does
// not exist is skipped.
void CKluSlideShow::UpdateCaptionWindows() {
  if (!settings) return;
  auto show = [this](CKluSlideShowBar& bar, BOOL on) {
    if (!bar.m_hWnd) return;
    if (on) {
      ShowBarOnTop(bar);
    } else {
      ::ShowWindow(bar.m_hWnd, SW_HIDE);
    }
  };
  show(headerBar, settings->Header);
  show(footerBar, settings->Footer);
}

// While the viewer's full-screen bar shows over one edge, the caption bar on that edge stays
// clear of it.
void CKluSlideShow::PositionCaptionBars() {
  if (!headerBar.m_hWnd || !footerBar.m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT area = ImageArea();
  const RECT header = WindowRectIn(headerBar.m_hWnd, m_hWnd);
  const RECT footer = WindowRectIn(footerBar.m_hWnd, m_hWnd);
  const int band = viewer ? viewer->GetFullScreenBarHeight() : 0;
  // The whole band belongs to one edge: with a bar of 30 at the top, bandAbove is 30 and bandBelow
  // 0; otherwise it is the reverse. The band and the image area's edge are compared, not added, so
  // an area starting at 90 keeps the header at 90, and one starting at 0 moves it to 30.
  const int bandAbove = viewer && viewer->IsBarAtTop() ? band : 0;
  const int bandBelow = band - bandAbove;
  // The bars keep the size they have, so they must have been sized before this runs; the widths
  // and the footer's height read above are the current ones.
  const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(headerBar.m_hWnd, nullptr, AlignedLeft(area, Width(header), headerBar.windowAlign),
                 std::max(area.top, client.top + bandAbove), 0, 0, flags);
  ::SetWindowPos(footerBar.m_hWnd, nullptr, AlignedLeft(area, Width(footer), footerBar.windowAlign),
                 std::min(area.bottom, client.bottom - bandBelow) - Height(footer), 0, 0, flags);
}

void CKluSlideShow::RecalcLayout(BOOL redraw) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (thumbStrip.m_hWnd) {
    ::SetWindowPos(thumbStrip.m_hWnd, nullptr, client.left, client.top, Width(client), kStripHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (infoPanel.m_hWnd) {
    if (infoPanelShown) {
      const int height = infoPanel.GetIdealHeight();
      ::SetWindowPos(infoPanel.m_hWnd, nullptr, client.left, client.bottom - height, Width(client), height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ::ShowWindow(infoPanel.m_hWnd, SW_SHOWNA);
      ::UpdateWindow(infoPanel.m_hWnd);
    } else {
      ::ShowWindow(infoPanel.m_hWnd, SW_HIDE);
    }
  }
  PositionCaptionBars();
  const RECT area = ImageArea();
  CKluPreviewRenderingBase::RecalcLayout(redraw);
  // When SetRect returns true, the current entry goes through OnImageReady again for the new area.
  // SkipNextEffect has to come first so that it applies to that call.
  if (transition && transition->SetRect(area)) {
    if (Entry* entry = GetCurrentEntry()) {
      transition->SkipNextEffect();
      OnImageReady(entry);
    }
  }
}
