// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/preview_wnd.h"

#include <algorithm>
#include <cstdint>

#include "kba/kim_batch_steps.h"
#include "kba/kim_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/messages.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace kmo {

namespace {

// Shows an image through two handles: the source as it was given and a copy scaled for the client
// area. The setters only store and invalidate; Layout, run by both the erasing and the painting,
// makes the copy when it is needed and maps the highlight onto it. An empty shownRect means that
// no copy is laid out, and Layout and HitTest rely on that.
constexpr uint32_t kFitInside = 1, kExactSize = 4, kInterpolation = 1;
constexpr WORD kBlitMode = 2;

bool HasArea(const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

}  // namespace

CPreviewWnd::~CPreviewWnd() { DeleteImages(); }

void CPreviewWnd::DeleteImages() {
  KIMDeleteImageSafe(&source);
  KIMDeleteImageSafe(&shown);
  // The empty rectangle makes the next Layout build a copy even if the client area is unchanged.
  shownRect = RECT{};
}

void CPreviewWnd::SetImage(HIMAGE image, UINT share) {
  DeleteImages();
  source = image ? KIMCreateImageFrom(image, share) : 0;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Doesn't invalidate the window; a repaint has to come from another call, such as SetHighlight.
void CPreviewWnd::Clear() { DeleteImages(); }

void CPreviewWnd::SetHighlight(const RECT* rect) {
  highlight = rect ? *rect : RECT{};
  shownHighlight = RECT{};
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

RECT CPreviewWnd::ToClient(const RECT& rect) const {
  // One ratio serves both axes, which relies on the copy keeping the image's proportions. An image
  // 800 wide shown 200 wide at left 10 puts x 400 at 110. Callers check first that there is a
  // source, whose width is the divisor.
  const int shownWidth = shownRect.right - shownRect.left, sourceWidth = KIMWidth(source);
  auto scale = [&](LONG value) { return MulDiv(value, shownWidth, sourceWidth); };
  return RECT{scale(rect.left) + shownRect.left, scale(rect.top) + shownRect.top, scale(rect.right) + shownRect.left,
              scale(rect.bottom) + shownRect.top};
}

// A new copy only when the client area changed or none is shown.
void CPreviewWnd::Layout() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const bool same = EqualRect(&client, &layoutRect) && HasArea(shownRect);
  if (!same) {
    KIMDeleteImageSafe(&shown);
    shownRect = RECT{};
  }
  if (!same && source) {
    // Capping the size at the source's own keeps a small picture from being enlarged.
    uint32_t width = std::min(static_cast<uint32_t>(KIMWidth(source)), static_cast<uint32_t>(client.right - client.left));
    uint32_t height =
        std::min(static_cast<uint32_t>(KIMHeight(source)), static_cast<uint32_t>(client.bottom - client.top));
    // This call has no target image and serves to fit width and height; the second one fills a
    // copy of just that size.
    KimConvertResize(source, 0, width, height, kFitInside, kInterpolation, 0, 0);
    shown = width && height ? KIMCreateImageFast(static_cast<int>(width), static_cast<int>(height), 24, 0, nullptr)
                            : 0;
    // shownRect is still empty here, so the next Layout tries again.
    if (!shown) return;
    KimConvertResize(source, shown, width, height, kExactSize, kInterpolation, 0, 0);
    const int left = (client.left + client.right) / 2 - static_cast<int>(width) / 2;
    const int top = (client.top + client.bottom) / 2 - static_cast<int>(height) / 2;
    shownRect = RECT{left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
    layoutRect = client;
  }
  shownHighlight = source && shown && HasArea(highlight) ? ToClient(highlight) : RECT{};
}

BOOL CPreviewWnd::HitTest(const POINT* point, const RECT* rect) const {
  // Layout isn't run from here, so after SetImage the answer is FALSE until the window has been
  // erased or painted.
  if (!point || !rect || !HasArea(shownRect) || !source || !shown) return FALSE;
  const RECT placed = ToClient(*rect);
  return PtInRect(&placed, *point);
}

void CPreviewWnd::Paint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(m_hWnd, &ps);
  Layout();
  if (shown) {
    RECT target = shownRect;
    KIMBitBlt(dc, &target, shown, nullptr, kBlitMode, SRCCOPY, 0);
  }
  if (HasArea(shownHighlight)) DrawFocusRect(dc, &shownHighlight);
  EndPaint(m_hWnd, &ps);
}

void CPreviewWnd::EraseBackground(HDC dc) {
  Layout();
  // The picture's area is left out of the fill, so it doesn't flash in the face colour before
  // Paint covers it.
  if (shown) ExcludeClipRect(dc, shownRect.left, shownRect.top, shownRect.right, shownRect.bottom);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  SelectClipRgn(dc, nullptr);
}

LRESULT CPreviewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: EraseBackground(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_LBUTTONDBLCLK: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Mouse positions are relative to the window that receives them, so the point is mapped
      // before the parent gets it.
      const HWND parent = ::GetParent(m_hWnd);
      ::MapWindowPoints(m_hWnd, parent, &point, 1);
      ::SendMessageW(parent, WM_LBUTTONDBLCLK, wParam, MAKELPARAM(point.x, point.y));
      return 0;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace kmo
