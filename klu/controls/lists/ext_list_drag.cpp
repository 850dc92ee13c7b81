// SPDX-License-Identifier: GPL-3.0-or-later
// Reordering items by dragging them inside the list (the translucent row image, the insertion
// mark, scrolling near the edges, the move on release) and the filter of files dropped on it.
#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "kba/kim_drawing.h"
#include "kba/media_formats.h"
#include "kba/shell_links.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/cursor.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT_PTR kDragTimerId = 1;
constexpr UINT kDragTimerMs = 120;
constexpr BYTE kDragImageAlpha = 180;
constexpr COLORREF kMarkColour = RGB(220, 51, 0);
// A dropped list is read up to this many names; longer lists are cut there.
constexpr int kMaxDroppedNames = 65536;
constexpr size_t kMaxPathCharacters = 259;

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void FillTriangle(HDC dc, POINT a, POINT b, POINT c) {
  const POINT points[] = {a, b, c};
  Polygon(dc, points, 3);
}

// Calls `visit` for each name of a dropped list (names ended by a zero, the list by an empty
// name), at most kMaxDroppedNames of them; stops when `visit` answers false.
template <typename Visit>
void ForEachDroppedName(const wchar_t* files, Visit visit) {
  if (!files) return;
  for (int count = 0; *files && count < kMaxDroppedNames; ++count) {
    const size_t length = std::wcslen(files);
    if (!visit(files, length)) return;
    files += length + 1;
  }
}

bool EndsWithExtensionIn(const wchar_t* path, const CString& list) {
  const wchar_t* slash = std::wcsrchr(path, L'/');
  const wchar_t* dot = std::wcsrchr(slash ? slash : path, L'.');
  if (!dot) return false;
  std::wstring needle = std::wstring(dot) + L";";
  std::wstring haystack = static_cast<const wchar_t*>(list);
  for (wchar_t& c : needle) c = static_cast<wchar_t>(std::towlower(c));
  for (wchar_t& c : haystack) c = static_cast<wchar_t>(std::towlower(c));
  return haystack.find(needle) != std::wstring::npos;
}

}  // namespace

// ---- The drag window ----

LRESULT CExtListDragWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
  PAINTSTRUCT ps{};
  const HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (image) {
    RECT rect{0, 0, KIMWidth(image), KIMHeight(image)};
    KIMBitBlt(dc, &rect, image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
  }
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

// ---- Item drag ----

void CExtListCtrl::BeginDrag(int index) {
  if (!CanStartDrag()) return;
  const RECT r = GetItemRect(index);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;
  dragging = TRUE;
  dragTimer = ::SetTimer(m_hWnd, kDragTimerId, kDragTimerMs, nullptr);
  dragImage = KIMCreateImage(width, height, 24);
  if (dragImage) {
    const kp::gdi::BitmapDC dc(KIMGetBitmap(dragImage));
    if (dc.Get()) {
      SetWindowOrgEx(dc.Get(), r.left, r.top, nullptr);
      drawingIntoImage = TRUE;
      PaintItem(dc.Get(), index, FALSE, TRUE);
      drawingIntoImage = FALSE;
    }
  }
  dragImageRect = RECT{0, 0, width, height};
  dragWnd.image = dragImage;
  if (dragWnd.CreateEx(0, L"ExtListCtrl", L"", WS_POPUP, 0, 0, width, height, m_hWnd, nullptr)) {
    dragWnd.ShowWindow(SW_SHOWNOACTIVATE);
    SetWindowTransparency(dragWnd.m_hWnd, TRUE, kDragImageAlpha);
    RedrawWnd(&dragWnd);
  }
}

void CExtListCtrl::CancelDrag() {
  if (dragTimer && ::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, dragTimer);
  dragTimer = 0;
  if (::IsWindow(dragWnd.m_hWnd)) dragWnd.DestroyWindow();
  dragWnd.image = 0;
  if (dragImage) KIMDeleteImage(dragImage);
  dragImage = 0;
  dragging = FALSE;
  scrollUp = scrollDown = FALSE;
}

void CExtListCtrl::OnDragMove(POINT point) {
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  const int width = dragImageRect.right, height = dragImageRect.bottom;
  if (::IsWindow(dragWnd.m_hWnd)) {
    ::SetWindowPos(dragWnd.m_hWnd, nullptr, screen.x - width / 2, screen.y - height, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const RECT area = GetListRect();
  if (point.y > area.bottom - std::min(rowHeight, 20)) {
    scrollDown = TRUE;
    scrollUp = FALSE;
  } else if (point.y < area.top + rowHeight / 2) {
    scrollUp = TRUE;
    scrollDown = FALSE;
  } else {
    scrollUp = scrollDown = FALSE;
  }
  const int d = HitTest(point, TRUE);
  bool allowed = false;
  int after = 1;
  if (Inside(area, point) && d != -1) {
    const RECT r = GetItemRect(d);
    if (viewMode == kExtListRows) after = point.y >= r.top + (r.bottom - r.top) / 2;
    if (viewMode == kExtListGrid) after = point.x >= r.left + (r.right - r.left) / 2;
    if (after) {
      allowed = d + 1 != current && d != current && CanDropBefore(d == GetItemCount() - 1 ? -1 : d + 1);
    } else {
      allowed = d != current && d != current + 1 && CanDropBefore(d);
    }
  }
  if (!allowed) {
    ::SetCursor(LoadCursorW(nullptr, IDC_NO));
    RedrawWnd(this);
    markIndex = drawnMarkIndex = -1;
    return;
  }
  ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  markIndex = d;
  markAfter = after;
  if (d != drawnMarkIndex || after != drawnMarkAfter) {
    RedrawWnd(this);
    DrawInsertMark(d);
    drawnMarkIndex = d;
    drawnMarkAfter = after;
  }
}

void CExtListCtrl::OnDragTimer() {
  if (scrollUp) ::PostMessageW(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
  if (scrollDown) ::PostMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
}

void CExtListCtrl::DrawInsertMark(int index) {
  const HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  const HBRUSH brush = CreateSolidBrush(kMarkColour);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const RECT r = GetItemRect(index);
  if (viewMode == kExtListGrid) {
    const int g = hGap;
    const int x = markAfter ? r.right + g / 2 - (g % 2 ? 0 : 1) : r.left - g / 2 - 1;
    const RECT bar{x, r.top, x + 3, r.bottom};
    FillRect(dc, &bar, brush);
    FillTriangle(dc, {x - 3, r.top}, {x + 6, r.top}, {x + 1, r.top + 5});
    FillTriangle(dc, {x - 4, r.bottom}, {x + 6, r.bottom}, {x + 1, r.bottom - 6});
  } else {
    const int y = markAfter ? r.bottom : r.top;
    const RECT bar{r.left, y - 2, r.right, y + 1};
    FillRect(dc, &bar, brush);
    FillTriangle(dc, {r.left, y - 6}, {r.left, y + 4}, {r.left + 5, y - 1});
    FillTriangle(dc, {r.right, y - 6}, {r.right, y + 4}, {r.right - 6, y - 1});
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  ::ReleaseDC(m_hWnd, dc);
}

void CExtListCtrl::DropItems() {
  const int c = current, m = markIndex, count = GetItemCount();
  dragSource = c;
  int f = 0;
  if (markAfter) {
    dropIndex = m + 1 == count ? -1 : m + 1;
    f = m >= c ? m : m + 1;
  } else {
    dropIndex = m;
    f = m >= c ? m - 1 : m;
  }
  if (multiSelect) return MoveSelectedItems(dropIndex);
  if (QueryMoveItem(c, dropIndex)) {
    MoveItem(c, dropIndex);
    SetCurrent(f, TRUE, FALSE, FALSE);
  }
}

// Moves every selected row before the drop row in index order, each as the parent allows,
// and makes the moved current row current again.
void CExtListCtrl::MoveSelectedItems(int drop) {
  std::vector<int> selected;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (rows[i]->selected) selected.push_back(i);
  }
  const auto at = std::find(selected.begin(), selected.end(), current);
  const size_t t = at == selected.end() ? 0 : static_cast<size_t>(at - selected.begin());
  int b = drop, e = current;
  bool placed = false;
  for (size_t j = 0; j < selected.size(); ++j) {
    const int s = selected[j];
    if (!QueryMoveItem(s, b)) continue;
    ExtListItem* item = rows[s];
    rows.erase(rows.begin() + s);
    if (b == -1) {
      rows.push_back(item);
    } else {
      rows.insert(rows.begin() + (b > s ? b - 1 : b), item);
    }
    if (j == t && !placed) {
      e = b == -1 ? GetItemCount() - 1 : b <= s ? b : b - 1;
      placed = true;
    } else if (placed && (s < b || b == -1)) {
      --e;
    }
    if (s >= b && b != -1) ++b;
    for (size_t k = j; k < selected.size(); ++k) {
      if (selected[k] < b || b == -1) --selected[k];
    }
  }
  SetCurrent(e, TRUE, FALSE, FALSE);
}

void CExtListCtrl::OnLButtonUp(UINT /*flags*/, POINT point) {
  if (dragging) {
    if (markIndex != -1) DropItems();
    Notify(kExtListEndUpdate, 0);
    RedrawWnd(this);
    markIndex = drawnMarkIndex = -1;
    ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    UpdateToolTips();
  }
  if (deferredClick) {
    const int row = HitTest(point, FALSE);
    SetOnlySelected(row);
    const int previous = std::exchange(current, row);
    Notify(kExtListCurrentChanged, previous);
    RedrawWnd(this);
  }
  if (dragging) CancelDrag();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  mouseDown = deferredClick = FALSE;
}

// ---- Dropped files ----

// Whether a dropped name passes the list's filter; `resolved` receives the name to report
// (the link's target when links are resolved). Names that are not absolute local paths, and
// names too long for a path, are never taken.
BOOL CExtListCtrl::PathPassesFilter(const wchar_t* path, wchar_t* resolved) const {
  const size_t length = std::wcslen(path);
  if (length == 0 || length > kMaxPathCharacters || path[0] != L'/') return FALSE;
  std::wmemcpy(resolved, path, length + 1);
  if (resolveLinks) KdaFolderResolveLinkW(m_hWnd, resolved);
  if (fileDropClass == -1) return extensionList.IsEmpty() || EndsWithExtensionIn(resolved, extensionList);
  return KdaGetImageTypeExW(resolved, FALSE, nullptr, FALSE, nullptr) == fileDropClass;
}

DWORD CExtListCtrl::CanAcceptFiles(const wchar_t* files, POINT /*point*/) {
  if (!fileDrop || !files) return 0;
  if (fileDropClass == -1 && extensionList.IsEmpty()) return DROPEFFECT_COPY | DROPEFFECT_SCROLL;
  bool any = false;
  ForEachDroppedName(files, [&](const wchar_t* name, size_t) {
    wchar_t resolved[MAX_PATH]{};
    any = PathPassesFilter(name, resolved);
    return !any;
  });
  return any ? DROPEFFECT_COPY | DROPEFFECT_SCROLL : 0;
}

BOOL CExtListCtrl::OnDropFiles(const wchar_t* files, DWORD /*effect*/, POINT /*point*/) {
  BeginUpdate();
  ForEachDroppedName(files, [&](const wchar_t* name, size_t) {
    wchar_t resolved[MAX_PATH]{};
    if (PathPassesFilter(name, resolved)) NotifyText(resolved);
    return true;
  });
  EndUpdate();
  return TRUE;
}
