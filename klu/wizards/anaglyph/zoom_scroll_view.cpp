// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/zoom_scroll_view.h"

#include <algorithm>
#include <cstdlib>

#include "klu/utils/control_window.h"
#include "klu/wizards/panorama_wizard/panorama_view.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Keeps a picture's zoom, scroll offsets and visible area consistent for the windows derived from
// it. The window size and the picture size at the shown zoom decide which bars appear;
// UpdateScrollBars turns that into the view size, which PictureCorner and the scroll functions
// read together with the offsets. A change of zoom or window size therefore has to pass through
// UpdateScrollBars before painting. In fit mode a resize recomputes the zoom through the derived
// FitToWindow.
constexpr float kZoomStep = 1.25f;
constexpr float kLargestZoom = 10.0f;

}  // namespace

BOOL CZoomScrollView::CreateOver(CWnd* ownerWindow, HWND placeholder, const wchar_t* className, DWORD style) {
  if (ownerWindow == nullptr || placeholder == nullptr || !RegisterControlClass(className, 0)) return FALSE;
  // The placeholder's rectangle arrives in screen coordinates, but a child is placed in its
  // parent's client coordinates, so both corners are mapped.
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  ::MapWindowPoints(nullptr, ownerWindow->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
  owner = ownerWindow;
  if (!CreateEx(WS_EX_CLIENTEDGE, className, L"", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, ownerWindow->m_hWnd, nullptr)) {
    return FALSE;
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  windowWidth = viewWidth = client.right;
  windowHeight = viewHeight = client.bottom;
  return TRUE;
}

// With wholeWithin 0.05 a zoom of 0.97 is shown as 1, while zoom itself stays 0.97 for the next
// step.
float CZoomScrollView::ShownZoom() const {
  return wholeWithin > 0 && zoom > 1 - wholeWithin && zoom < 1 + wholeWithin ? 1.0f : zoom;
}
int CZoomScrollView::DisplayedWidth() const { return static_cast<int>(ContentWidth() * ShownZoom()); }
int CZoomScrollView::DisplayedHeight() const { return static_cast<int>(ContentHeight() * ShownZoom()); }

POINT CZoomScrollView::PictureCorner() const {
  // A view of 400 with a picture 200 wide and margin 8 gives 8 + 184 / 2 = 100; a larger picture
  // starts at the margin less the scroll offset.
  return {margin + std::max(0, viewWidth - DisplayedWidth() - 2 * margin) / 2 - scrollX,
          margin + std::max(0, viewHeight - DisplayedHeight() - 2 * margin) / 2 - scrollY};
}

void CZoomScrollView::ZoomStep(bool in) {
  fitMode = 0;
  // The limit is tested before the step: from 1, ten steps in reach about 9.31, an eleventh about
  // 11.64, and the next is refused.
  if (in ? zoom >= kLargestZoom : zoom <= smallestZoom_) return;
  zoom = in ? zoom * kZoomStep : zoom / kZoomStep;
  UpdateScrollBars();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CZoomScrollView::FitWithin(int reserveX, int reserveY) {
  const int width = ContentWidth(), height = ContentHeight();
  if (width > 0 && height > 0) {
    // The window size is used because the view size depends on the bars now shown.
    const float across = static_cast<float>(windowWidth - 2 * margin - reserveX);
    const float down = static_cast<float>(windowHeight - 2 * margin - reserveY);
    zoom = std::min(across / width, down / height);
  }
  UpdateScrollBars();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  fitMode = 1;
}

void CZoomScrollView::Redisplay() {
  if (fitMode) {
    FitToWindow();
    return;
  }
  UpdateScrollBars();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CZoomScrollView::UpdateScrollBars() {
  const int width = DisplayedWidth() + 2 * margin, height = DisplayedHeight() + 2 * margin;
  const int slack = marginSlack_ ? margin : 0;
  int across = windowWidth, down = windowHeight;
  // Each bar takes room from the other axis. In a 400 by 300 window with 17-pixel bars and slack
  // 8, content of 400 by 320 needs the vertical bar; that leaves 383 across, less than 392, so the
  // horizontal bar follows.
  bool horizontal = across < width - slack;
  if (horizontal) down -= ::GetSystemMetrics(SM_CYHSCROLL);
  const bool vertical = down < height - slack;
  if (vertical) {
    across -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (!horizontal && across < width - slack) {
      horizontal = true;
      down -= ::GetSystemMetrics(SM_CYHSCROLL);
    }
  }
  SetViewScrollBar(m_hWnd, SB_HORZ, horizontal, width, across, &scrollX);
  SetViewScrollBar(m_hWnd, SB_VERT, vertical, height, down, &scrollY);
  viewWidth = across;
  viewHeight = down;
  OnScrollBarsSet();
}

void CZoomScrollView::ScrollToX(int position) {
  ScrollAxis(SB_HORZ, position, DisplayedWidth() + 2 * margin, viewWidth, &scrollX);
}

void CZoomScrollView::ScrollToY(int position) {
  ScrollAxis(SB_VERT, position, DisplayedHeight() + 2 * margin, viewHeight, &scrollY);
}

// A short move scrolls the shown pixels and repaints the uncovered strip; a long one repaints
// everything.
void CZoomScrollView::ScrollAxis(int bar, int position, int content, int view, int* current) {
  if (position == *current) return;
  // The far end is applied before 0, so content smaller than the view ends at 0 and not at a
  // negative offset.
  position = std::min(position, content - view);
  if (position <= 0) {
    if (*current == 0) return;
    position = 0;
  }
  // Going from 100 to 60 gives +40, which moves the shown pixels right or down.
  const int moved = *current - position;
  *current = position;
  if (!m_hWnd) return;
  ::SetScrollPos(m_hWnd, bar, position, TRUE);
  if (std::abs(moved) <= view / 4) {
    const bool horizontal = bar == SB_HORZ;
    ::ScrollWindowEx(m_hWnd, horizontal ? moved : 0, horizontal ? 0 : moved, nullptr, nullptr, nullptr, nullptr,
                     SW_INVALIDATE);
  } else {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  OnScrolled(bar, position);
}

void CZoomScrollView::OnScroll(int bar, int code) {
  const bool horizontal = bar == SB_HORZ;
  const int page = horizontal ? viewWidth : viewHeight;
  const int current = horizontal ? scrollX : scrollY;
  const int target = ScrollRequestTarget(m_hWnd, bar, code, current, page / lineFraction_, page);
  if (horizontal) {
    ScrollToX(target);
  } else {
    ScrollToY(target);
  }
}

void CZoomScrollView::OnSize() {
  RECT client{}, window{};
  ::GetClientRect(m_hWnd, &client);
  ::GetWindowRect(m_hWnd, &window);
  viewWidth = client.right;
  viewHeight = client.bottom;
  // Unlike the client area, this size does not change when bars appear, so a fit does not depend
  // on them.
  windowWidth = window.right - window.left - 2 * ::GetSystemMetrics(SM_CXEDGE);
  windowHeight = window.bottom - window.top - 2 * ::GetSystemMetrics(SM_CYEDGE);
  Redisplay();
}
