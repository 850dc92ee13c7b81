// SPDX-License-Identifier: GPL-3.0-or-later
// The driver of a menu: the modal loop of a context menu, the keyboard hook shared by every
// master, and the choice that becomes a command of the owner.
#include <cwctype>

#include "klu/controls/menus/ext_menu.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/mouse_input.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"
#include "platform/win/text.h"

namespace {

// Process-wide state of the user-interface thread.
CExtMenuMaster* g_active = nullptr;
CExtMenuMaster* g_modal = nullptr;
HHOOK g_hook = nullptr;
int g_hook_count = 0;

bool CaptureIsElsewhere() {
  const HWND capture = GetCapture();
  if (!capture) return false;
  wchar_t name[64]{};
  GetClassNameW(capture, name, 64);
  return lstrcmpiW(name, L"KLU_WND_EXTMENUPOPUP") != 0;
}

LRESULT MenuKeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // Keys are looked at when they are taken from the queue (HC_ACTION), not when peeked at.
  if (code != HC_ACTION || CaptureIsElsewhere()) return CallNextHookEx(g_hook, code, wParam, lParam);
  if (g_active && g_active->OnKey(static_cast<UINT>(wParam), lParam)) return 1;
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

void HoldHook() {
  if (g_hook_count++ == 0) g_hook = SetWindowsHookExW(WH_KEYBOARD, MenuKeyboardHookProc, nullptr, GetCurrentThreadId());
}

void ReleaseHook() {
  if (--g_hook_count == 0 && g_hook) {
    UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
}

}  // namespace

CExtMenuMaster* CExtMenuMaster::ActiveMaster() { return g_active; }
CExtMenuMaster* CExtMenuMaster::ModalMaster() { return g_modal; }

CExtMenuMaster::CExtMenuMaster() = default;

CExtMenuMaster::~CExtMenuMaster() {
  pPopup.reset();
  if (g_active == this) g_active = nullptr;
  if (g_modal == this) g_modal = nullptr;
  if (bCountsInHook) ReleaseHook();
}

UINT CExtMenuMaster::TrackPopup(HWND owner, const RECT& anchor, HMENU menu, UINT flags, BOOL useScheme) {
  if (g_modal || g_active) return 0;
  bPopupMode = TRUE;
  bReturnCmd = (flags & TPM_RETURNCMD) != 0;
  hWndBar = hWndOwner = owner;
  HoldHook();
  bCountsInHook = TRUE;
  hMenu = menu;
  RECT local = anchor;
  MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&local), 2);
  if (owner && (GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)) std::swap(local.left, local.right);
  auto first = std::make_unique<CExtMenuPopup>();
  if (!first->Create(owner, this, &local, menu, FALSE, (flags & TPM_RIGHTALIGN) != 0, (flags & TPM_NONOTIFY) != 0,
                     useScheme, TRUE)) {
    return 0;
  }
  pPopup = std::move(first);
  g_active = g_modal = this;
  bPopupOpen = TRUE;
  MSG msg{};
  while (pPopup) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      g_active = g_modal = nullptr;
      return 0;
    }
    CWinThread* thread = AfxGetApp();
    if (!thread || !thread->PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  g_modal = nullptr;
  return bReturnCmd ? nResult : 0;
}

BOOL CExtMenuMaster::ClosePopups() {
  if (!pPopup || pPopup->IsUpdating()) return FALSE;
  pPopup.reset();
  if (hWndBar && !bPopupMode) InvalidateRect(hWndBar, nullptr, FALSE);
  if (g_active == this) g_active = nullptr;
  // A context menu's loop looks for its level after each message: one that closed between
  // messages (from a timer, a hook or an idle step) wakes it with an empty one.
  if (bPopupMode) PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
  return TRUE;
}

void CExtMenuMaster::CloseMenus() {
  if (!pPopup) return;
  ClosePopups();
  bPopupOpen = FALSE;
}

void CExtMenuMaster::EndMenu(BOOL active) {
  bActive = active;
  if (active) return;
  CloseMenus();
  bAltDown = FALSE;
  if (g_modal == this) g_modal = nullptr;
  if (g_active == this) g_active = nullptr;
}

UINT CExtMenuMaster::GetHotCommand() const {
  const CExtMenuPopup* level = pPopup.get();
  if (!level) return 0;
  while (level->Child()) level = level->Child();
  const int hot = level->HotItem();
  return hot >= 0 ? level->Item(hot).nCommand : 0;
}

void CExtMenuMaster::OnItemChosen(UINT command, const std::wstring& /*text*/) {
  CloseMenus();
  if (hWndOwner) SetFocus(hWndOwner);
  if (bReturnCmd) {
    nResult = command;
  } else if (hWndOwner) {
    PostMessageW(hWndOwner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  }
}

// A press outside every level closes the menu and reaches the window under the pointer.
void CExtMenuMaster::OnMouseOutside(UINT message, POINT screen) {
  if (message == WM_MOUSEMOVE) {
    if (pPopup) pPopup->ForwardMouseMove(screen);
    return;
  }
  if (!pPopup || pPopup->ContainsPoint(screen)) return;
  CloseMenus();
  g_modal = nullptr;
  const bool left = message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN;
  mouse_event(MOUSEEVENTF_ABSOLUTE | (left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN), 0, 0, 0, 0);
}

// Keys of a context menu: the levels first; Escape at the first level and Alt end the menu.
BOOL CExtMenuMaster::OnKey(UINT vk, LPARAM flags) {
  if (!bActive || !hWndBar || !IsWindow(hWndBar) || !IsWindowVisible(hWndBar)) return FALSE;
  const bool released = (flags & (1u << 31)) != 0;
  const bool alt = (flags & (1 << 29)) != 0;
  if (vk == VK_MENU) {
    if (released) {
      bAltDown = FALSE;
      return FALSE;
    }
    bAltDown = alt ? TRUE : FALSE;
    if (alt && pPopup) {
      CloseMenus();
      return TRUE;
    }
  } else if (released) {
    if (vk == VK_SNAPSHOT) bAltDown = FALSE;
    return FALSE;
  } else {
    bAltDown = FALSE;
  }
  if (pPopup && pPopup->HandleKey(vk)) return TRUE;
  if (vk == VK_ESCAPE && pPopup) {
    ClosePopups();
    bPopupOpen = FALSE;
    return TRUE;
  }
  return FALSE;
}

UINT ExtTrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int /*nReserved*/, HWND hWndOwner, const RECT* anchor,
                       BOOL bUseScheme) {
  const RECT at = anchor ? *anchor : RECT{x, y, x, y};
  CExtMenuMaster master;
  return master.TrackPopup(hWndOwner, at, hMenu, uFlags, bUseScheme);
}
