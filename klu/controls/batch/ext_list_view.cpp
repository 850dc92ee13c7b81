// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/batch/ext_list_view.h"

#include <algorithm>

#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Runs the shared mechanics of a self-drawn item column: layout, hit testing, painting, scrolling,
// pressing and tooltips. Item positions are computed from firstVisible, page and columns, so a
// resize or a scroll is followed by new tooltips and a release of the hidden items. RecalcLayout
// brings the page, the first item and the scroll bar in line with itemCount and the client height.
// Paint lets the derived class prepare the visible range, then draws it item by item into a memory
// buffer.
constexpr wchar_t kClassName[] = L"KLU_WND_EXTLISTVIEW";

}  // namespace

CExtListView::CExtListView() : scrollBar(new CScrollBar) {}

// The window goes first, while the scroll bar object still exists. The derived part is already
// destroyed here, so virtual calls made during this step reach only this class's own versions.
CExtListView::~CExtListView() {
  DestroyWindow();
  delete scrollBar;
}

BOOL CExtListView::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!RegisterControlClass(kClassName, CS_DBLCLKS)) return FALSE;
  return CreateEx(0, kClassName, text, style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// Rows count from firstVisible, so the result changes with each scroll. With spacing 3 and size
// 50, the third visible item gets top 3 + 2 * 53 = 109 and bottom 3 * 53 = 159.
RECT CExtListView::GetItemRect(int index) const {
  const int row = (index - firstVisible) / columns;
  const int column = (index - firstVisible) % columns;
  RECT rect{};
  rect.top = vSpacing + row * (vSpacing + itemHeight);
  if (fixedWidth) {
    rect.left = hSpacing + column * (itemWidth + hSpacing);
    rect.right = (column + 1) * (itemWidth + hSpacing);
    rect.bottom = (row + 1) * (vSpacing + itemHeight);
  } else {
    RECT client{};
    if (m_hWnd) GetClientRect(&client);
    rect.left = hSpacing;
    rect.right = client.right - hSpacing - (scrollBarShown ? kScrollBarWidth : 0);
    rect.bottom = rect.top + itemHeight;
  }
  return rect;
}

int CExtListView::GetVisibleEnd() const { return std::min(firstVisible + (page + 1) * columns, itemCount); }

int CExtListView::HitTest(POINT client) const {
  // Closes the gap between rows: spacing 3 gives 2, so an item ending at 53 reaches to 55 and the
  // next, starting at 56, begins at 54. Where they overlap, the lower index wins.
  const int grow = hSpacing / 2 + 1;
  for (int i = firstVisible; i < GetVisibleEnd(); ++i) {
    RECT rect = GetItemRect(i);
    InflateRect(&rect, grow, grow);
    if (PtInRect(&rect, client)) return i;
  }
  return -1;
}

BOOL CExtListView::PreTranslateMessage(MSG* msg) {
  if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && tooltip.m_hWnd) {
    tooltip.RelayEvent(msg);
    tooltip.Activate(TRUE);
  }
  return CWnd::PreTranslateMessage(msg);
}

void CExtListView::ComputePage(int usableHeight) {
  columns = 1;
  // Counts whole rows only: 200 pixels with rows of 53 give 3.
  page = usableHeight / (vSpacing + itemHeight);
  scrollRange = itemCount;
}

void CExtListView::ShowScrollBar(BOOL show) {
  scrollBarShown = show;
  if (scrollBar->m_hWnd) scrollBar->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CExtListView::RecalcLayout() {
  if (!m_hWnd || !scrollBar->m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  scrollBar->MoveWindow(client.right - kScrollBarWidth, 0, kScrollBarWidth, client.bottom);
  ComputePage(client.bottom);
  if (scrollBarShown && page >= itemCount) ShowScrollBar(FALSE);
  else if (!scrollBarShown && page < itemCount) ShowScrollBar(TRUE);
  ComputePage(client.bottom);
  // Keeps the last page filled when the view grows or the list shrinks: 10 items with a page of 3
  // allow 7 at most, and a list shorter than a page gives 0.
  firstVisible = std::min(firstVisible, std::max(itemCount - page, 0));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = itemCount - 1;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = firstVisible;
  scrollBar->SetScrollInfo(&info);
}

void CExtListView::ReleaseHiddenItems() {
  ReleaseItems(0, std::min(firstVisible, itemCount));
  // The start is not limited to itemCount: with page 3 and 2 items this asks for 4 to 2, which an
  // override must take as an empty range.
  ReleaseItems(firstVisible + (page + 1) * columns, itemCount);
}

void CExtListView::RebuildToolTips() {
  if (!m_hWnd || !itemToolTips) return;
  // Tools hold fixed rectangles and texts of the items in view, so the whole control is built anew
  // rather than adjusted.
  if (tooltip.m_hWnd) tooltip.DestroyWindow();
  if (!tooltip.Create(this, TTS_ALWAYSTIP)) return;
  for (int i = firstVisible; i < GetVisibleEnd(); ++i) {
    const CString text = GetItemText(i);
    const RECT rect = GetItemRect(i);
    tooltip.AddTool(this, text.GetString(), &rect, static_cast<UINT_PTR>(i + 1));
  }
}

void CExtListView::RedrawItem(int index, BOOL selected, BOOL removeMark) {
  // Also filters out -1, which OnLButtonDown passes when nothing was current before.
  if (!m_hWnd || index < firstVisible || index >= GetVisibleEnd()) return;
  const HDC dc = ::GetDC(m_hWnd);
  DrawItem(dc, index, selected, removeMark);
  ::ReleaseDC(m_hWnd, dc);
}

void CExtListView::RepaintNow() {
  if (!m_hWnd) return;
  Invalidate(FALSE);
  UpdateWindow();
}

void CExtListView::Paint() {
  PAINTSTRUCT ps{};
  const HDC target = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  GetClientRect(&client);
  if (toolTipsPending) {
    toolTipsPending = FALSE;
    // WM_CREATE makes the bar visible while scrollBarShown is still FALSE, and RecalcLayout hides
    // it only on a change of that flag. The first paint therefore hides it here if all items fit.
    if (!scrollBarShown) ShowScrollBar(FALSE);
    RebuildToolTips();
  }
  {
    // The inner scope ends the buffer before EndPaint gives back the target it was built on.
    ScopedMemDCBuffer buffer(target, client);
    const HDC dc = buffer.dc();
    RECT area = client;
    if (scrollBarShown) area.right -= kScrollBarWidth;
    ::FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
    const int end = GetVisibleEnd();
    PrepareItems(firstVisible, end);
    for (int i = firstVisible; i < end; ++i) DrawItem(dc, i, i == current ? TRUE : FALSE, FALSE);
    OnItemsDrawn();
  }
  ::EndPaint(m_hWnd, &ps);
}

void CExtListView::OnVScroll(UINT code, int thumb) {
  const int rowHeight = vSpacing + itemHeight;
  const int before = firstVisible;
  int position = scrollBar->m_hWnd ? scrollBar->GetScrollPos() : firstVisible;
  switch (code) {
    case SB_LINEUP:
      if (firstVisible <= 0) return;
      firstVisible = std::max(firstVisible - columns, 0);
      break;
    case SB_LINEDOWN:
      if (firstVisible >= itemCount - columns * page) return;
      firstVisible += columns;
      break;
    case SB_PAGEUP:
      firstVisible = std::max(firstVisible - page * columns, 0);
      break;
    case SB_PAGEDOWN:
      // Works in scroll bar positions: with range 10, page 3 and position 6, the step to 9 is cut
      // to 7.
      position = std::max(std::min(scrollRange - page, position + page), 0);
      firstVisible = columns * position;
      break;
    case SB_THUMBTRACK:
      // Moves by the distance between the thumb and the last stored position, so each tracking
      // message adds only its own part.
      firstVisible = std::clamp(firstVisible + columns * (thumb - position), 0, std::max(itemCount - page, 0));
      break;
    default:
      CWnd::WindowProc(WM_VSCROLL, MAKEWPARAM(code, thumb), 0);
      return;
  }
  if (scrollBar->m_hWnd) scrollBar->SetScrollPos(firstVisible / columns);
  // A move from item 2 to 5 shifts the picture by -3 rows, that is upwards. Painting comes next,
  // and hidden items are released only after it.
  ScrollWindowEx(m_hWnd, 0, (before - firstVisible) / columns * rowHeight, nullptr, nullptr, nullptr, nullptr, 0);
  RepaintNow();
  RebuildToolTips();
  ReleaseHiddenItems();
  CWnd::WindowProc(WM_VSCROLL, MAKEWPARAM(code, thumb), 0);
}

void CExtListView::OnLButtonDown(POINT client) {
  ::SetCapture(m_hWnd);
  const int hit = itemCount > 0 ? HitTest(client) : -1;
  if (hit < 0) return;
  const int old = current;
  current = hit;
  if (old != hit) RedrawItem(old, FALSE, TRUE);
  RedrawItem(hit, TRUE, FALSE);
  pressed = TRUE;
}

void CExtListView::OnMouseMove(POINT client) {
  // Leaving the item for empty space counts too, since HitTest then gives -1. Clearing pressed
  // afterwards limits this to one drag per press.
  if (!pressed || HitTest(client) == current) return;
  ReleaseCapture();
  OnBeginDrag(current);
  pressed = FALSE;
}

LRESULT CExtListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result != -1) scrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, RECT{0, 0, 0, 0}, this, static_cast<UINT>(-1));
      return result;
    }
    case WM_SIZE:
      // A size with a zero side, as when minimized, leaves the layout and the loaded items alone.
      if (LOWORD(lParam) && HIWORD(lParam)) {
        RecalcLayout();
        ReleaseHiddenItems();
        RebuildToolTips();
      }
      break;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the background itself, so erasing it first would only cause flicker.
      return TRUE;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(at);
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      pressed = FALSE;
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(at);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
