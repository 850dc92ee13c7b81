// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/panels/panel_group_header.h"

#include "kba/registry.h"
#include "klu/controls/panels/panel_container.h"
#include "klu/controls/panels/panel_list.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Draws the caption bar of an item group through a memory buffer and flips bExpanded on a left
// button press. Toggle then works outwards: the bar repaints, the container lays out its items,
// and the panel list restacks the panels from the container's new height, so that order matters.
// The expanded state is written to the registry as the window is destroyed.
IMPLEMENT_DYNCREATE(CPanelGroupHeader, CWnd)

namespace {

constexpr wchar_t kClassName[] = L"KLUThemeGroupHeader";

}  // namespace

CPanelGroupHeader::CPanelGroupHeader() {
  RegisterControlClass(kClassName, CS_BYTEALIGNWINDOW | CS_HREDRAW | CS_VREDRAW);
}

// Destroying the window here, while the object is still a CPanelGroupHeader, lets WM_DESTROY reach
// the override below, which saves the expanded state.
CPanelGroupHeader::~CPanelGroupHeader() { DestroyWindow(); }

BOOL CPanelGroupHeader::Create(CWnd* parent, const wchar_t* caption, const RECT& rect) {
  return CreateEx(0, kClassName, caption, WS_CHILD, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  parent ? parent->m_hWnd : nullptr, nullptr);
}

void CPanelGroupHeader::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  PaintParentBackground(m_hWnd, buffer.dc());
  CString caption;
  GetWindowText(caption);
  theThemeManager.DrawGroupHeader(buffer.dc(), caption.GetString(), client, bCanCollapse, bExpanded, bUseScheme);
}

void CPanelGroupHeader::Toggle() {
  if (!bCanCollapse) return;
  bExpanded = !bExpanded;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // Without a container the bar still flips and repaints, but nothing else is laid out.
  if (!pContainer) return;
  pContainer->RecalcLayout();
  ::RedrawWindow(pContainer->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The container's height changed.
  if (pContainer->pPanelCtrl) pContainer->pPanelCtrl->LayoutPanels();
}

LRESULT CPanelGroupHeader::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    // Paint covers the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_LBUTTONDOWN: Toggle(); return 0;
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE: return 0;
    case WM_DESTROY:
      // A header without a key does not store its state.
      if (!strRegKey.IsEmpty()) KbaSaveRegBOOLW(strRegKey.GetString(), L"bExpanded", bExpanded, 0);
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
