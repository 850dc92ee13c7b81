// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/adv_header_ctrl.h"

#include "platform/ui/header.h"
#include "platform/ui/list_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/notify.h"
#include "platform/ui/user.h"

void CAdvHeaderCtrl::AttachToList(HWND list) {
  if (m_hWnd || !list) return;
  if (const auto window = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0))) SubclassWindow(window);
}

BOOL CAdvHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* notify = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && notify && notify->code == HDN_ENDTRACKW) PostListResize();
  return CHeaderCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// The notice is reflected here both by the list and by the list's parent, to which the list
// passes it on: one resize waiting is enough.
void CAdvHeaderCtrl::PostListResize() const {
  const HWND list = ::GetParent(m_hWnd);
  MSG waiting{};
  if (::PeekMessageW(&waiting, list, WM_SIZE, WM_SIZE, PM_NOREMOVE)) return;
  RECT client{};
  ::GetClientRect(list, &client);
  ::PostMessageW(list, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}
