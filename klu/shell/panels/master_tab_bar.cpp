// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/master_tab_bar.h"

#include <algorithm>
#include <cmath>

#include "klu/utils/language_cursor.h"
#include "klu/shell/panels/panel_view.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_batch.h"

namespace {

// Hosts a set of panels in one window, arranged by the tree under m_root, and lets the user move
// splitters and drag panels to new places. The panel list owns the views while the tree just
// places them, and LayoutPanels turns the tree into window positions after a change. A mouse press
// starts either a splitter drag or a pending panel drag; enough movement makes the panel float,
// and releasing the button, Escape or loss of the capture ends in Drop and EndTracking. The drag
// flags, the dragged view and its starting position are shared by all these steps, so their order
// matters.
constexpr wchar_t kPanelClass[] = L"KLU_WND_EXTPANEL";
constexpr double kDragDistance = 5.0;
constexpr int kPreviewType = 3;
constexpr int kBrowseType = 5;
// The language module's cursors for a floating panel and for splitters between stacked and
// side-by-side panels.
constexpr UINT kDragCursor = 21569;
constexpr UINT kStackedSplitterCursor = 22609;
constexpr UINT kSideBySideSplitterCursor = 22610;

// The macros keep the sign, which matters while the mouse is captured: a point left of or above
// the window has negative coordinates, and a low word of 0xFFFB is x = -5.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void SetLanguageCursor(UINT id, LPCWSTR fallback) { ::SetCursor(LoadLanguageCursor(id, fallback)); }

CMasterTabBar::FocusReturn& FocusReturnHook() {
  // One hook serves all tab bars; it is null until SetFocusReturn is called.
  static CMasterTabBar::FocusReturn hook = nullptr;
  return hook;
}

}  // namespace

CMasterTabBar::CMasterTabBar() : m_root(this, nullptr, FALSE, CTabPanel::kContainer) { m_root.SetRoot(); }

CMasterTabBar::~CMasterTabBar() {
  m_spots.clear();
  // The tree is emptied before the views are deleted, so no leaf is left pointing at a deleted
  // view. After DestroyPanels the list is empty and the loop does nothing.
  m_root.RemoveAllChildren();
  for (CPanelView* view : m_panels) delete view;
}

BOOL CMasterTabBar::Create(CWnd* parent, int module) {
  m_nModule = module;
  return CreateEx(0, kPanelClass, L"MasterTabBar", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                  parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr);
}

BOOL CMasterTabBar::CanClose() {
  // Stops at the first panel that refuses, so the ones after it are not asked. A bar without
  // panels can close.
  return std::all_of(m_panels.begin(), m_panels.end(), [](CPanelView* view) { return view->CanClose(); });
}

void CMasterTabBar::SetFocusReturn(FocusReturn hook) { FocusReturnHook() = hook; }

CMasterTabBar::FocusReturn CMasterTabBar::GetFocusReturn() { return FocusReturnHook(); }

void CMasterTabBar::FocusSinglePanel() {
  if (CPanelView* view = GetSinglePanelView()) view->FocusContent();
}

HWND CMasterTabBar::GetSinglePanelWindow() {
  CPanelView* view = GetSinglePanelView();
  return view != nullptr ? view->GetContent() : nullptr;
}

void CMasterTabBar::ForwardOptionsApplied() {
  if (CPanelView* view = GetSinglePanelView()) view->SendMessage(kOptionsAppliedMessage, 0, 0);
}

void CMasterTabBar::BroadcastRepaint() {
  for (CPanelView* view : m_panels) {
    if (view->GetSafeHwnd() == nullptr) continue;
    if (view->GetPanelType() == kPreviewType && m_nModule == kManager) {
      // In the Manager the message goes to the windows below the preview panel, at any depth, and
      // not to the panel window itself.
      view->SendMessageToDescendants(kRepaintAllMessage, 0, 0, TRUE, FALSE);
    } else {
      view->SendMessage(kRepaintAllMessage, 0, 0);
    }
  }
}

CPanelView* CMasterTabBar::FindPanelViewOfType(int type) const {
  const auto found =
      std::find_if(m_panels.begin(), m_panels.end(), [type](CPanelView* view) { return view->GetPanelType() == type; });
  return found == m_panels.end() ? nullptr : *found;
}

void CMasterTabBar::LayoutPanels() {
  if (m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // An empty client area, as before the first sizing, is not passed to the tree.
  if (::IsRectEmpty(&client)) return;
  m_root.Layout(client.left, client.top, client.right - client.left, client.bottom - client.top);
  std::vector<PanelViewRect> rects;
  m_root.CollectViewRects(&rects);
  // The rectangles are all computed first and then applied as one batch, so that neighbouring
  // panels move together.
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(rects.size()));
  for (const PanelViewRect& item : rects) {
    // A failed DeferWindowPos returns null and the batch is lost; the remaining windows are then
    // skipped and EndDeferWindowPos is not called.
    if (!::IsWindow(item.hwnd) || batch == nullptr) continue;
    batch = ::DeferWindowPos(batch, item.hwnd, nullptr, item.rect.left, item.rect.top, item.rect.right - item.rect.left,
                             item.rect.bottom - item.rect.top, SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (batch != nullptr) ::EndDeferWindowPos(batch);
}

void CMasterTabBar::DockPanelView(CPanelView* view, const PanelDockInfo& info) {
  const int columns = m_root.ChildCount();
  CTabPanel* column = info.iRow >= 0 && info.iRow < columns ? m_root.Child(info.iRow) : nullptr;
  // With three columns, row 2 and position 1 insert into the third column. Row 2 with position -1,
  // or a column of a flexible kind, makes a new column at index 2. Row 5 has no column, so -1 is
  // passed, as in InsertPanelAsColumn.
  if (column != nullptr && info.iPos != -1 && !CTabPanel::IsFlexibleKind(column->Kind())) {
    column->InsertIntoGroup(view, info.iPos, &info);
  } else {
    m_root.InsertAsNewGroup(view, column != nullptr ? info.iRow : -1, &info);
  }
  LayoutPanels();
}

CTabPanel* CMasterTabBar::InsertPanelAsColumn(CPanelView* view) { return m_root.InsertAsNewGroup(view, -1, nullptr); }

void CMasterTabBar::CancelDrag() {
  // Drop(-1) puts a floating panel back at its starting position. A press that has not become a
  // drag has moved nothing and just needs its state cleared.
  if (m_bDragging) Drop(-1);
  EndTracking();
}

void CMasterTabBar::RemovePanelView(CPanelView* view) {
  const auto found = std::find(m_panels.begin(), m_panels.end(), view);
  // The last panel is not removed, and a view that is not in the list, null included, is ignored.
  if (m_panels.size() <= 1 || found == m_panels.end()) return;
  // A panel closed while it floats first goes back into the tree, so that it leaves it whole.
  if (view == m_pDragged) CancelDrag();
  OnPanelViewRemoving(view, static_cast<int>(found - m_panels.begin()));
  m_panels.erase(found);
  if (CTabPanel* leaf = m_root.FindPanelOfView(view); leaf != nullptr && leaf->Parent() != nullptr) {
    leaf->Parent()->RemoveChild(leaf);
  }
  // The view is out of the list and the tree by now but still exists, so the hook may use it;
  // DestroyPanel has to come after.
  OnPanelViewRemoved(view);
  view->DestroyPanel();
  LayoutPanels();
}

void CMasterTabBar::DestroyPanels() {
  // A floating view's window is a child of the drag window, so it is brought back before the tree
  // is emptied.
  if (m_pDragged != nullptr) CancelDrag();
  m_root.RemoveAllChildren();
  while (!m_panels.empty()) {
    CPanelView* view = m_panels.back();
    // Taken out of the list before it is destroyed, so that calls back into the bar meanwhile do
    // not find it.
    m_panels.pop_back();
    view->DestroyPanel();
  }
}

void CMasterTabBar::CloseAllPanelViews() {
  DestroyPanels();
  DestroyWindow();
}

// ---- Splitters and panel dragging ----

void CMasterTabBar::OnButtonDown(POINT point) {
  // Splitters are tested before captions. The hit test fills the members that OnMouseMove uses
  // until the button is released.
  if (m_root.HitTestSplitter(point, &m_bSplitterStacked, &m_pSplitterContainer, &m_nSplitterIndex)) {
    m_bSplitterDrag = TRUE;
    ::SetCapture(m_hWnd);
    ::SetFocus(m_hWnd);
    return;
  }
  CTabPanel* leaf = nullptr;
  if (!m_root.HitTestCaption(point, &leaf)) return;
  CPanelView* view = leaf->View();
  // Browser panels cannot be dragged; a press on their caption just gives them the focus.
  if (view->GetPanelType() == kBrowseType) {
    view->FocusContent();
    return;
  }
  m_pPressLeaf = leaf;
  m_pDragged = view;
  // Recorded while the panel is still in the tree; Drop uses it when the panel lands on no spot.
  m_root.GetDockInfo(view, &m_startInfo);
  m_bDragPending = TRUE;
  m_ptPress = point;
  SetLanguageCursor(kDragCursor, IDC_SIZEALL);
  ::SetCapture(m_hWnd);
  ::SetFocus(m_hWnd);
}

void CMasterTabBar::OnMouseMove(POINT point) {
  if (m_bSplitterDrag) {
    m_pSplitterContainer->MoveSplitter(m_nSplitterIndex, point);
    LayoutPanels();
    return;
  }
  // A move of 3 and 4 pixels is a distance of 5.0 and does not start a drag; 4 and 4, about 5.7,
  // does. StartFloating sets m_bDragging, so the same move goes on to place the drag window.
  if (m_bDragPending && std::hypot(point.x - m_ptPress.x, point.y - m_ptPress.y) > kDragDistance) StartFloating();
  if (m_bDragging) TrackFloating(point);
}

void CMasterTabBar::StartFloating() {
  m_bDragPending = FALSE;
  m_bDragging = TRUE;
  const HWND view = m_pDragged->GetSafeHwnd();
  RECT rect{};
  ::GetWindowRect(view, &rect);
  ::ShowWindow(view, SW_HIDE);
  CTabPanel* group = m_pPressLeaf->Parent();
  // A panel alone in its column takes the column with it; it comes back as a column of its own.
  if (group->ChildCount() == 1 && group->Parent() == &m_root) m_startInfo.iPos = -1;
  group->RemoveChild(m_pPressLeaf);
  m_pPressLeaf = nullptr;
  LayoutPanels();
  m_dragWnd.CreateDragWindow(this, rect);
  ::SetParent(view, m_dragWnd.GetSafeHwnd());
  ::SetWindowPos(view, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(view, SW_SHOWNOACTIVATE);
  m_spotInfo.clear();
  // Collected after the panel has left and the rest is laid out, so that the spots' rows and
  // positions refer to the tree Drop will insert into. m_spots is built in the same order, and one
  // index serves both lists.
  m_root.CollectDockSpots(&m_spotInfo);
  m_spots.clear();
  for (const PanelDockSpot& spot : m_spotInfo) {
    POINT point{spot.x, spot.y};
    ::ClientToScreen(m_hWnd, &point);
    auto window = std::make_unique<CDockSpotWnd>();
    window->CreateDockSpot(this, point, spot.nKind);
    m_spots.push_back(std::move(window));
  }
  m_nHotSpot = -1;
  SetLanguageCursor(kDragCursor, IDC_SIZEALL);
  ::SetFocus(m_hWnd);
}

void CMasterTabBar::TrackFloating(POINT point) {
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  m_dragWnd.MoveTo(screen.x, screen.y);
  if (!::IsWindowVisible(m_dragWnd.GetSafeHwnd())) ::ShowWindow(m_dragWnd.GetSafeHwnd(), SW_SHOWNOACTIVATE);
  m_nHotSpot = -1;
  for (size_t i = 0; i < m_spots.size(); ++i) {
    RECT rect{};
    ::GetWindowRect(m_spots[i]->GetSafeHwnd(), &rect);
    // There is no early exit: where spots overlap, the last one in the list wins.
    if (::PtInRect(&rect, screen)) m_nHotSpot = static_cast<int>(i);
  }
  for (size_t i = 0; i < m_spots.size(); ++i) m_spots[i]->SetHover(static_cast<int>(i) == m_nHotSpot, &m_dragWnd);
  m_dragWnd.SetOverSpot(m_nHotSpot >= 0);
}

// A spot replaces the row and position, while the size fractions stay those from before the drag.
// An index of -1 keeps the whole starting position.
void CMasterTabBar::Drop(int spot) {
  CPanelView* view = m_pDragged;
  const HWND window = view->GetSafeHwnd();
  ::ShowWindow(window, SW_HIDE);
  ::SetParent(window, m_hWnd);
  PanelDockInfo info = m_startInfo;
  if (spot >= 0 && spot < static_cast<int>(m_spotInfo.size())) {
    info.iRow = m_spotInfo[static_cast<size_t>(spot)].iRow;
    info.iPos = m_spotInfo[static_cast<size_t>(spot)].iPos;
  }
  DockPanelView(view, info);
  m_spots.clear();
  // Destroying a window destroys its children too, so the panel's window must already have been
  // given back to the bar above.
  m_dragWnd.DestroyWindow();
  LayoutPanels();
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  m_spotInfo.clear();
  m_bDragging = FALSE;
  m_pDragged = nullptr;
  m_nHotSpot = -1;
}

void CMasterTabBar::EndTracking() {
  m_bSplitterDrag = FALSE;
  m_pSplitterContainer = nullptr;
  m_bDragPending = FALSE;
  m_pPressLeaf = nullptr;
  if (!m_bDragging) m_pDragged = nullptr;
  // ReleaseCapture sends WM_CAPTURECHANGED to this window at once. All three drag flags are clear
  // by now, so the handler does not cancel a second time.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (FocusReturn hook = GetFocusReturn()) {
    hook();
  } else {
    FocusSinglePanel();
  }
}

void CMasterTabBar::OnButtonUp() {
  // The hot spot is -1 when the cursor is over no spot, which sends the panel back to where it
  // came from.
  if (m_bDragging) Drop(m_nHotSpot);
  EndTracking();
}

BOOL CMasterTabBar::OnSetCursor() {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  BOOL stacked = m_bSplitterStacked;
  CTabPanel* container = nullptr;
  int index = 0;
  // During a splitter drag the hit test is skipped and the direction stored at the press decides
  // the cursor. FALSE lets the message go on to the base class.
  if (!m_bSplitterDrag && !m_root.HitTestSplitter(point, &stacked, &container, &index)) return FALSE;
  if (stacked) {
    SetLanguageCursor(kStackedSplitterCursor, IDC_SIZENS);
  } else {
    SetLanguageCursor(kSideBySideSplitterCursor, IDC_SIZEWE);
  }
  return TRUE;
}

LRESULT CMasterTabBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      LayoutPanels();
      return result;
    }
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_LBUTTONDOWN:
      OnButtonDown(PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      break;
    case WM_LBUTTONUP:
      OnButtonUp();
      return 0;
    case WM_KEYDOWN:
      // The key arrives here because the bar takes the focus when the press begins and again when
      // the panel floats.
      if (wParam == VK_ESCAPE && m_bDragging) {
        CancelDrag();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: a floating panel goes back where it was, so that it
      // never stays stranded in the drag window.
      if (m_bDragging || m_bDragPending || m_bSplitterDrag) CancelDrag();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
