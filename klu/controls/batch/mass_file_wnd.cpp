// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/batch/mass_file_wnd.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_batch.h"
#include "platform/win/resource.h"

namespace {


// Dialog units of the parent dialog in pixels; the units themselves without a dialog.
RECT Units(HWND dialog, int x, int y) {
  // MapDialogRect scales right by the horizontal and bottom by the vertical unit, so callers read
  // right for x and bottom for y. With base units of 6 by 13 pixels, x = 4 becomes 4 * 6 / 4 = 6.
  RECT r{0, 0, x, y};
  if (dialog) MapDialogRect(dialog, &r);
  return r;
}

CDialog* ParentDialog(const CWnd& wnd) {
  // The class check is what makes the cast valid. Any other parent gives null, which callers treat
  // as having no dialog.
  CWnd* parent = wnd.GetParent();
  return parent && parent->IsKindOf(RUNTIME_CLASS(CDialog)) ? static_cast<CDialog*>(parent) : nullptr;
}

}  // namespace

CMassFileWnd::CMassFileWnd() : CMassFileWnd(Look{L"KDA_WND_MASSFILE", 30497, CExtBitmapView::kBatchVariant}) {}

CMassFileWnd::CMassFileWnd(const Look& look)
    : className(look.className), removeCaption(look.removeCaption), view(look.view) {}

BOOL CMassFileWnd::Create(CWnd* dialog, const RECT& rect, BOOL visible) {
  if (!RegisterControlClass(className, CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE))) return FALSE;
  const DWORD shown = visible ? WS_VISIBLE : 0;
  if (!CreateEx(0, className, L"MassFile", WS_CHILD | shown | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, dialog ? dialog->m_hWnd : nullptr, nullptr))
    return FALSE;
  RECT viewRect{}, buttonRect{};
  // Needs the window created above, because the layout reads its client area and its parent.
  GetLayout(&viewRect, &buttonRect);
  view.Create(L"MassFileView", WS_CHILD | shown | WS_BORDER, viewRect, this, static_cast<UINT>(-1));
  CString caption;
  caption.LoadStringW(AfxGetResourceHandle(), removeCaption);
  removeButton.Create(caption.GetString(), WS_CHILD | shown, buttonRect, this, kMassFileRemoveId);
  // A control created in code does not take over the dialog's font, so it is set explicitly.
  removeButton.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  return TRUE;
}

void GetMassFileLayout(const CWnd& strip, RECT* viewRect, RECT* buttonRect) {
  RECT client{};
  strip.GetClientRect(&client);
  *viewRect = client;
  *buttonRect = client;
  // Without a parent dialog there are no units to scale by, and both rectangles stay the whole
  // client area.
  const CDialog* dialog = ParentDialog(strip);
  if (!dialog) return;
  const HWND units = dialog->m_hWnd;
  viewRect->left = client.left + Units(units, 4, 0).right;
  viewRect->top = client.top + Units(units, 0, 7).bottom;
  // The list ends 26 units above the bottom edge. The button takes the units from 21 down to 7,
  // which leaves a gap of 5 between them.
  viewRect->bottom = client.bottom - Units(units, 0, 26).bottom;
  buttonRect->left = client.left + Units(units, 4, 0).right;
  buttonRect->bottom = client.bottom - Units(units, 0, 7).bottom;
  buttonRect->top = buttonRect->bottom - Units(units, 0, 14).bottom;
}

void PlaceMassFileChildren(const CWnd& strip, HWND list, HWND button) {
  RECT listRect{}, buttonRect{};
  GetMassFileLayout(strip, &listRect, &buttonRect);
  HDWP batch = BeginDeferWindowPos(2);
  const UINT flags = SWP_NOACTIVATE | SWP_NOZORDER;
  // Both moves are collected and applied together. Each call may return a different batch handle,
  // so the result must replace the old one.
  batch = DeferWindowPos(batch, list, nullptr, listRect.left, listRect.top, listRect.right - listRect.left,
                         listRect.bottom - listRect.top, flags);
  batch = DeferWindowPos(batch, button, nullptr, buttonRect.left, buttonRect.top, buttonRect.right - buttonRect.left,
                         buttonRect.bottom - buttonRect.top, flags);
  EndDeferWindowPos(batch);
}

void CMassFileWnd::GetLayout(RECT* viewRect, RECT* buttonRect) const { GetMassFileLayout(*this, viewRect, buttonRect); }

// Removal is not silent, so the view can report its new current item. Once the list is empty the
// parent dialog closes as cancelled; without a dialog the empty strip stays.
void CMassFileWnd::OnRemove() {
  view.RemoveCurrentItem(FALSE);
  if (view.GetItemCount() != 0) return;
  if (CDialog* dialog = ParentDialog(*this)) dialog->EndDialog(IDCANCEL);
}

LRESULT CMassFileWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBitmapViewMessage) {
    // Passes the view's message one level up with its parameters unchanged. The parent's answer is
    // not returned: the result still comes from the base class below.
    if (CWnd* parent = GetParent()) parent->SendMessage(message, wParam, lParam);
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kMassFileRemoveId) {
    OnRemove();
    return 0;
  }
  const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
  // WM_SIZE can arrive while the strip is being created, before its children exist, hence the
  // handle checks. Create gives them their first positions itself.
  if (message == WM_SIZE && view.m_hWnd && removeButton.m_hWnd) PlaceMassFileChildren(*this, view.m_hWnd, removeButton.m_hWnd);
  return result;
}
