// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/tool_bar_host.h"

#include "kba/registry.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/utils/control_window.h"
#include "klu/utils/language_loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"

namespace {

// Hosts a vertical tool bar in a child window and keeps the window's computed width in step with
// the button size and the column count. Create reads the column count from the registry, makes the
// bar and computes the width last; SetColumns and WM_DESTROY write the count back. WM_SIZE fits
// the bar into the host less its margin. Commands, notifications and command-state requests pass
// through to the frame, whose window must exist for that.
constexpr wchar_t kClassName[] = L"KDA_WND_TOOLBARHOST";
constexpr UINT kContextMenu = 2016;
constexpr wchar_t kColumnsValue[] = L"EditorToolsTwoColumns";

// Each edge is a strip one pixel thick, as a RECT excludes its right and bottom. The dark strips
// are painted last, so the top right and bottom left corner pixels end up dark.
void FrameEdge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  const HBRUSH light = ::CreateSolidBrush(topLeft), dark = ::CreateSolidBrush(bottomRight);
  const RECT top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
  const RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
  ::FillRect(dc, &top, light);
  ::FillRect(dc, &left, light);
  ::FillRect(dc, &bottom, dark);
  ::FillRect(dc, &right, dark);
  ::DeleteObject(light);
  ::DeleteObject(dark);
}

}  // namespace

CToolBarHost::CToolBarHost() { UpdateSizes(FALSE); }

void CToolBarHost::UpdateSizes(BOOL large) {
  CThemeManager::GetToolButtonSize(large, &iconSize, &buttonSize);
  // With 24-pixel buttons and a margin of 2, one column gives 24 + 4 = 28 and two give 2 * 26 =
  // 52, which leaves 48 for the bar.
  width = toolBar.bTwoColumns ? 2 * (margin + buttonSize) : buttonSize + 2 * margin;
}

BOOL CToolBarHost::Create(CWnd* frame, const RECT& rect) {
  if (!RegisterControlClass(kClassName, CS_BYTEALIGNWINDOW | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  frame_ = frame;
  if (!CreateEx(0, kClassName, L"ToolBarHost", WS_CHILD | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, frame->GetSafeHwnd(), nullptr)) {
    return FALSE;
  }
  toolBar.SetTwoColumns(KbaLoadRegIntW(registryKey.GetString(), kColumnsValue, 0, 0, 0, 0) != 0, FALSE);
  toolBar.bUseScheme = themed;
  toolBar.SetIconSize(largeIcons ? 1 : 0);
  toolBar.nLayoutIndex = kToolsLayout;
  toolBar.bHorizontal = FALSE;
  const RECT place{0, 0, buttonSize, 500};
  if (!toolBar.Create(this, &place)) return FALSE;
  toolBar.SetRegistryKey(registryKey);
  theToolBarLayouts.ApplyTo(&toolBar);
  // The constructor computed the width before the stored column count was read, so it is computed
  // again.
  UpdateSizes(largeIcons);
  return TRUE;
}

// Before Create only the sizes and the flag change; Create passes the flag on to the bar.
void CToolBarHost::SetLargeIcons(BOOL large) {
  UpdateSizes(large);
  if (large == largeIcons) return;
  largeIcons = large;
  if (toolBar.GetSafeHwnd() != nullptr) toolBar.SetIconSize(large ? 1 : 0);
}

// The bar changes first, since UpdateSizes and StoreColumns both read the count from it.
void CToolBarHost::SetColumns(int two) {
  toolBar.SetTwoColumns(two != 0, TRUE);
  UpdateSizes(largeIcons);
  StoreColumns();
}

void CToolBarHost::StoreColumns() const {
  KbaSaveRegIntW(registryKey.GetString(), kColumnsValue, toolBar.bTwoColumns ? 1 : 0, 0);
}

void CToolBarHost::Refresh() {
  theToolBarLayouts.RefitBar(&toolBar);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CToolBarHost::EraseBackground(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  theThemeManager.DrawRebarBackground(dc, m_hWnd, client, themed);
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(themed);
  FrameEdge(dc, client, scheme.clrHighlight, scheme.clrShadow);
}

BOOL CToolBarHost::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (frame_ != nullptr && frame_->GetSafeHwnd() != nullptr) return frame_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CToolBarHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // An empty size leaves the bar as it was. The bar's width comes from the computed width and
      // not from the message; a height of 500 gives it 496.
      if (LOWORD(lParam) != 0 && HIWORD(lParam) != 0 && toolBar.GetSafeHwnd() != nullptr) {
        ::SetWindowPos(toolBar.GetSafeHwnd(), nullptr, margin, margin, width - 2 * margin,
                       HIWORD(lParam) - 2 * margin, SWP_NOACTIVATE | SWP_NOZORDER);
      }
      break;
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      // A nonzero answer tells Windows that the background is already erased.
      return 1;
    case WM_DESTROY:
      StoreColumns();
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
      if (frame_ != nullptr && frame_->GetSafeHwnd() != nullptr) {
        // The frame's answer is returned, since some notifications carry their reply in the
        // result.
        return ::SendMessageW(frame_->GetSafeHwnd(), message, wParam, lParam);
      }
      break;
    case WM_CONTEXTMENU: {
      const HMENU popup = LoadLanguagePopupMenu(kContextMenu);
      if (popup == nullptr || frame_ == nullptr) break;
      UpdateMenuCommands(popup, frame_->GetSafeHwnd());
      // With TPM_RETURNCMD the choice comes back as the result, 0 for a dismissed menu, and is
      // sent to the frame below.
      const UINT command = ExtTrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                             GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), 0, m_hWnd, nullptr, TRUE);
      ::DestroyMenu(popup);
      // A chosen item leaves the focus with the column, the menu's owner; the frame hands it to
      // the view, where the keys and the wheel belong.
      ::SetFocus(frame_->GetSafeHwnd());
      if (command != 0) ::SendMessageW(frame_->GetSafeHwnd(), WM_COMMAND, command, 0);
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
