// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_scrollbar.h"

#include <algorithm>
#include <cstdlib>

#include "klu/controls/theme/theme_manager.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

constexpr wchar_t kClassName[] = L"KLUThemeScrollBar";
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatMs = 50;
constexpr int kRepeatDelayTicks = 6;  // the sixth tick, about 300 ms after the press
constexpr UINT kInfoSize = 28;        // the Windows byte size of SCROLLINFO

void RegisterBarClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(nullptr, kClassName, &wc)) return;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

// ---- Scroll information ----

CThemeScrollbarBase::CThemeScrollbarBase() { scrollInfo.cbSize = kInfoSize; }

BOOL CThemeScrollbarBase::IsScrollable() const {
  const SCROLLINFO& s = scrollInfo;
  const bool any = s.nPage != 0 || s.nMin != 0 || s.nMax != 0 || s.nPos != 0;
  return any && static_cast<int>(s.nPage) <= s.nMax ? TRUE : FALSE;
}

int CThemeScrollbarBase::SetBarInfo(const SCROLLINFO* info, BOOL bRedraw) {
  if (!info) return scrollInfo.nPos;
  SCROLLINFO& s = scrollInfo;
  UINT mask = info->fMask;
  SCROLLINFO work = *info;
  bool changed = false;
  if ((mask & SIF_RANGE) && (work.nMin != s.nMin || std::max(work.nMin, work.nMax) != s.nMax)) {
    s.nMin = work.nMin;
    s.nMax = work.nMax;
    if (!(mask & SIF_PAGE)) work.nPage = s.nPage;
    if (!(mask & SIF_POS)) work.nPos = s.nPos;
    mask |= SIF_PAGE | SIF_POS;
    changed = true;
  }
  if (mask & SIF_PAGE) {
    const UINT page = static_cast<UINT>(std::clamp<long long>(work.nPage, 0, std::llabs(static_cast<long long>(s.nMax) - s.nMin) + 1));
    if (page != s.nPage) {
      s.nPage = page;
      if (!(mask & SIF_POS)) work.nPos = s.nPos;
      mask |= SIF_POS;
      changed = true;
    }
  }
  bool moved = false;
  if (mask & SIF_POS) {
    const int position = std::min(std::max(work.nPos, s.nMin), s.nMax - static_cast<int>(s.nPage) + 1);
    if (position != s.nPos) {
      s.nPos = position;
      moved = true;
    }
  }
  if ((moved || changed || bRedraw) && m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
  return s.nPos;
}

BOOL CThemeScrollbarBase::GetBarInfo(SCROLLINFO* info, UINT mask) const {
  if (!info) return FALSE;
  info->cbSize = kInfoSize;
  info->fMask = mask;
  if (mask & SIF_RANGE) {
    info->nMin = scrollInfo.nMin;
    info->nMax = scrollInfo.nMax;
  }
  if (mask & SIF_PAGE) info->nPage = scrollInfo.nPage;
  if (mask & SIF_POS) info->nPos = scrollInfo.nPos;
  if (mask & SIF_TRACKPOS) info->nTrackPos = scrollInfo.nTrackPos;
  return TRUE;
}

// ---- The bar ----

CThemeScrollBar::CThemeScrollBar() { RegisterBarClass(); }

BOOL CThemeScrollBar::Create(CWnd* parent, const RECT& rect, UINT id, BOOL isVertical) {
  vertical = isVertical ? 1 : 0;
  return CWnd::Create(kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

BOOL CThemeScrollBar::CreateBar() {
  useScheme = 1;
  const HWND parent = ::GetAncestor(target, GA_PARENT);
  const RECT& r = barRect;
  if (parent == nullptr || parent == ::GetDesktopWindow()) {
    if (!CreateEx(WS_EX_NOACTIVATE, kClassName, L"", WS_POPUP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  ::GetDesktopWindow(), nullptr)) {
      return FALSE;
    }
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    return TRUE;
  }
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top, r.right - r.left,
                  r.bottom - r.top, parent, nullptr);
}

CThemeScrollBar::Layout CThemeScrollBar::ComputeLayout() const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const int a = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  const int start = vertical ? c.top : c.left, end = vertical ? c.bottom : c.right;
  const auto span = [&](int from, int to) {
    return vertical ? RECT{c.left, from, c.right, to} : RECT{from, c.top, to, c.bottom};
  };
  Layout l{};
  l.firstArrow = span(start, std::min(start + a, end));
  l.secondArrow = span(std::max(end - a, start), end);
  l.trackStart = start + a;
  l.trackLength = std::max(0, end - start - 2 * a);
  const float range = static_cast<float>(scrollInfo.nMax - scrollInfo.nMin + 1);
  int thumb = static_cast<int>(static_cast<float>(scrollInfo.nPage) / range * static_cast<float>(l.trackLength) + 0.5f);
  l.deficit = 0;
  if (thumb < minThumbLength) {
    l.deficit = thumb - minThumbLength;
    thumb = minThumbLength;
  }
  const int offset = static_cast<int>(static_cast<float>((l.trackLength + l.deficit) * scrollInfo.nPos) / range + 0.5f);
  const int thumb_start = l.trackStart + offset;
  l.thumb = span(thumb_start, thumb_start + thumb);
  l.trackBefore = span(start, thumb_start);
  l.trackAfter = span(thumb_start + thumb, end);
  thumbDeficit = l.deficit;
  return l;
}

int CThemeScrollBar::HitTest(POINT p) const {
  const Layout l = ComputeLayout();
  if (PtInRect(&l.thumb, p)) return kThumb;
  if (PtInRect(&l.firstArrow, p)) return kFirstArrow;
  if (PtInRect(&l.secondArrow, p)) return kSecondArrow;
  if (PtInRect(&l.trackBefore, p)) return kTrackBefore;
  if (PtInRect(&l.trackAfter, p)) return kTrackAfter;
  return kNothing;
}

void CThemeScrollBar::FillPaintInfo(ScrollBarPaintInfo& info, const Layout& l, bool active) const {
  const bool disabled = !::IsWindowEnabled(m_hWnd) || !active;
  const bool v = vertical != 0;
  const int lookup = tracking ? pressedPart : hotPart;
  const auto arrow = [&](int part, int off, int pressed, int hot, int hover, int normal) {
    if (disabled) return off;
    if (tracking && pressedPart == part && hotPart == part) return pressed;
    if (hovering && lookup == part) return hot;
    return hovering ? hover : normal;
  };
  info.window = m_hWnd;
  info.vertical = vertical;
  info.thumb = l.thumb;
  info.firstArrow = l.firstArrow;
  info.secondArrow = l.secondArrow;
  info.trackBefore = l.trackBefore;
  info.trackAfter = l.trackAfter;
  info.thumbState = disabled ? 4 : (tracking && pressedPart == kThumb) ? 3 : hovering ? (hotPart == kThumb ? 2 : 5) : 1;
  info.firstArrowState = arrow(kFirstArrow, v ? 4 : 12, v ? 3 : 11, v ? 2 : 10, v ? 17 : 19, v ? 1 : 9);
  info.secondArrowState = arrow(kSecondArrow, v ? 8 : 16, v ? 7 : 15, v ? 6 : 14, v ? 18 : 20, v ? 5 : 13);
  info.trackBeforeState = disabled ? 4 : 1;
  info.trackAfterState = disabled ? 4 : 1;
  info.active = active ? 1 : 0;
}

// Paints into a bitmap of the client size and copies it in one step. An inactive bar forgets
// its scroll information and is drawn disabled.
void CThemeScrollBar::Paint(HDC dc) {
  const bool active = IsScrollable() != FALSE;
  if (!active) {
    scrollInfo = SCROLLINFO{};
    scrollInfo.cbSize = kInfoSize;
  }
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const HDC memory = CreateCompatibleDC(dc);
  const HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<int>(1, c.right), std::max<int>(1, c.bottom));
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  ScrollBarPaintInfo info{};
  info.dc = memory;
  FillPaintInfo(info, ComputeLayout(), active);
  theThemeManager.DrawScrollBar(info, useScheme);
  BitBlt(dc, 0, 0, c.right, c.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void CThemeScrollBar::Repaint() {
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// WM_HSCROLL or WM_VSCROLL to the target; the bar's handle only when the target is its parent.
void CThemeScrollBar::Send(int code, int position) {
  if (!target) return;
  const HWND self = ::GetParent(m_hWnd) == target ? m_hWnd : nullptr;
  const WPARAM wparam = MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(code == SB_THUMBTRACK ? position : 0));
  ::SendMessageW(target, vertical ? WM_VSCROLL : WM_HSCROLL, wparam, reinterpret_cast<LPARAM>(self));
}

void CThemeScrollBar::PartCommand(int part) {
  switch (part) {
    case kFirstArrow: Send(SB_LINEUP); break;
    case kSecondArrow: Send(SB_LINEDOWN); break;
    case kTrackBefore: Send(SB_PAGEUP); break;
    case kTrackAfter: Send(SB_PAGEDOWN); break;
    default: break;
  }
}

void CThemeScrollBar::OnButtonDown(POINT point) {
  if (!IsScrollable()) return;
  const int hit = HitTest(point);
  tracking = 1;
  pressedPart = hit;
  pressPoint = point;
  captureBefore = ::GetCapture() != m_hWnd ? ::GetCapture() : nullptr;
  ::SetCapture(m_hWnd);
  const Layout l = ComputeLayout();
  Repaint();
  if (hit == kThumb) {
    thumbOffset = (vertical ? l.thumb.top : l.thumb.left) - l.trackStart;
    return;
  }
  if (hit == kNothing) return;
  PartCommand(hit);
  repeatCount = 0;
  repeatTimer = ::SetTimer(m_hWnd, kRepeatTimer, kRepeatMs, nullptr);
}

void CThemeScrollBar::OnRepeat() {
  ++repeatCount;
  if (repeatCount >= kRepeatDelayTicks && pressedPart == hotPart) PartCommand(pressedPart);
}

void CThemeScrollBar::OnMouseMove(POINT point) {
  if (!hovering) {
    TRACKMOUSEEVENT request{sizeof request, TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&request);
    hovering = 1;
    Repaint();
    return;
  }
  const int hit = HitTest(point);
  if (hit != hotPart) {
    hotPart = hit;
    Repaint();
  }
  if (!tracking || pressedPart != kThumb) return;
  const Layout l = ComputeLayout();
  const float range = static_cast<float>(scrollInfo.nMax - scrollInfo.nMin + 1);
  const int moved = vertical ? point.y - pressPoint.y : point.x - pressPoint.x;
  const int usable = l.trackLength + l.deficit;
  int p = usable > 0 ? static_cast<int>(range * static_cast<float>(thumbOffset + moved) / static_cast<float>(usable) + 0.5f) : 0;
  p = std::clamp(p, 0, std::max(0, static_cast<int>(range) - static_cast<int>(scrollInfo.nPage)));
  scrollInfo.nTrackPos = p;
  if (synchronise && target) {
    SCROLLINFO position{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, p, 0};
    ::SetScrollInfo(target, vertical ? SB_VERT : SB_HORZ, &position, TRUE);
  }
  Send(SB_THUMBTRACK, p);
  Repaint();
}

void CThemeScrollBar::OnButtonUp() {
  if (!tracking) return;
  if (repeatTimer) ::KillTimer(m_hWnd, repeatTimer);
  repeatTimer = 0;
  tracking = 0;
  pressedPart = 0;
  if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
    if (captureBefore && ::IsWindow(captureBefore)) ::SetCapture(captureBefore);
  }
  captureBefore = nullptr;
  Send(SB_ENDSCROLL);
  Repaint();
}

LRESULT CThemeScrollBar::OnBarMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  const int before = scrollInfo.nPos;
  const auto moved = [&] { return scrollInfo.nPos != before ? before : 0; };
  switch (message) {
    case SBM_SETPOS: {
      SCROLLINFO info{kInfoSize, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      SetBarInfo(&info, static_cast<BOOL>(lParam));
      return moved();
    }
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      SCROLLINFO info{kInfoSize, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      SetBarInfo(&info, message == SBM_SETRANGEREDRAW);
      return moved();
    }
    case SBM_GETPOS: return scrollInfo.nPos;
    case SBM_GETRANGE:
      if (wParam && lParam) {
        *reinterpret_cast<int*>(wParam) = scrollInfo.nMin;
        *reinterpret_cast<int*>(lParam) = scrollInfo.nMax;
      }
      return 0;
    case SBM_SETSCROLLINFO: return SetBarInfo(reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (!info) return FALSE;
      *info = scrollInfo;
      info->cbSize = kInfoSize;
      info->fMask = SIF_ALL;
      return TRUE;
    }
    case SBM_GETSCROLLBARINFO:
      SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
      return 0;
    case SBM_ENABLE_ARROWS:
      arrowFlags = static_cast<int>(wParam);
      ::EnableWindow(m_hWnd, wParam != ESB_DISABLE_BOTH);
      Repaint();
      return TRUE;
    default:
      *handled = false;
      return 0;
  }
}

LRESULT CThemeScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT answer = OnBarMessage(message, wParam, lParam, &handled);
  if (handled) return answer;
  switch (message) {
    case WM_CREATE:
      if (!target) target = ::GetParent(m_hWnd);
      break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      const HDC dc = BeginPaint(m_hWnd, &ps);
      if (dc) Paint(dc);
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(PointOf(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_LBUTTONUP: OnButtonUp(); break;
    case WM_TIMER:
      if (wParam == kRepeatTimer) {
        OnRepeat();
        return 0;
      }
      break;
    case WM_MOUSELEAVE:
      hotPart = 0;
      hovering = 0;
      Repaint();
      return 0;
    case WM_CAPTURECHANGED:
      if (tracking && reinterpret_cast<HWND>(lParam) != m_hWnd) OnButtonUp();
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: return target ? ::SendMessageW(target, message, wParam, lParam) : 0;
    default: break;
  }
  return CThemeScrollbarBase::WindowProc(message, wParam, lParam);
}
