// SPDX-License-Identifier: GPL-3.0-or-later
// The driver of a menu: the modal loop of a context menu, the keyboard hook shared by every
// master, the keys of a menu bar, and the choice that becomes a command of the owner.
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
// The context menu whose TrackPopup loop is running; while it or g_active is set, TrackPopup
// refuses to start another.
CExtMenuMaster* g_modal = nullptr;
CExtMenuMaster* g_module_bar = nullptr;
CExtMenuMaster* g_main_menu = nullptr;
HHOOK g_hook = nullptr;
HHOOK g_press_hook = nullptr;
int g_hook_count = 0;

// While some other window holds the mouse capture, as during a drag, the hook leaves the keys
// alone. An open popup captures the mouse itself, hence the exception for its class name, which
// must match the one the popup registers.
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
  const UINT vk = static_cast<UINT>(wParam);
  // The active master is asked alone: if it declines, the key goes on without the two bars below
  // being tried.
  if (g_active) {
    if (g_active->OnKey(vk, lParam)) return 1;
  } else if ((g_module_bar && g_module_bar->OnKey(vk, lParam)) || (g_main_menu && g_main_menu->OnKey(vk, lParam))) {
    return 1;
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

bool IsButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCXBUTTONDOWN: return true;
    default: return false;
  }
}

// A press taken from the queue ends a bar's keyboard mode unless it is on the bar: the keys
// after it belong to the window pressed.
LRESULT MenuPressHookProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* const msg = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && g_active && msg && IsButtonPress(msg->message)) {
    g_active->OnPressElsewhere(msg->hwnd);
  }
  return CallNextHookEx(g_press_hook, code, wParam, lParam);
}

bool ShiftOrControlHeld() { return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0; }

// The first reference installs both hooks, for the calling thread alone, and ReleaseHook removes
// them with the last; the calls must balance.
void HoldHook() {
  if (g_hook_count++ != 0) return;
  g_hook = SetWindowsHookExW(WH_KEYBOARD, MenuKeyboardHookProc, nullptr, GetCurrentThreadId());
  g_press_hook = SetWindowsHookExW(WH_GETMESSAGE, MenuPressHookProc, nullptr, GetCurrentThreadId());
}

void ReleaseHook() {
  if (--g_hook_count != 0) return;
  for (HHOOK* hook : {&g_hook, &g_press_hook}) {
    if (*hook) UnhookWindowsHookEx(*hook);
    *hook = nullptr;
  }
}

}  // namespace

CExtMenuMaster* CExtMenuMaster::ActiveMaster() { return g_active; }
CExtMenuMaster* CExtMenuMaster::ModalMaster() { return g_modal; }
void CExtMenuMaster::SetModuleBarMaster(CExtMenuMaster* master) { g_module_bar = master; }
void CExtMenuMaster::SetMainMenuMaster(CExtMenuMaster* master) { g_main_menu = master; }
CExtMenuMaster* CExtMenuMaster::ModuleBarMaster() { return g_module_bar; }
CExtMenuMaster* CExtMenuMaster::MainMenuMaster() { return g_main_menu; }

CExtMenuMaster::CExtMenuMaster() = default;

// A master counts once however often this is called, so the destructor has a single reference to
// give back.
void CExtMenuMaster::TakeHookReference() {
  if (bCountsInHook) return;
  HoldHook();
  bCountsInHook = TRUE;
}

void CExtMenuMaster::MakeActive() { g_active = this; }

// With a popup open the press is left to OnMouseOutside, which the popup calls for points outside
// it.
void CExtMenuMaster::OnPressElsewhere(HWND window) {
  if (bKeyboardMode && !pPopup && window != hWndBar) CancelMenu();
}

void CExtMenuMaster::LeaveKeyboardMode() {
  bKeyboardMode = FALSE;
  if (g_active == this) g_active = nullptr;
  SetHotBarItem(-1);
}

CExtMenuMaster::~CExtMenuMaster() {
  // The levels point back to this master and use its menu, so they go before the rest.
  pPopup.reset();
  if (g_active == this) g_active = nullptr;
  if (g_modal == this) g_modal = nullptr;
  if (g_module_bar == this) g_module_bar = nullptr;
  if (g_main_menu == this) g_main_menu = nullptr;
  // A context menu's handle belongs to the caller of TrackPopup; a bar loaded its own.
  if (!bPopupMode && hMenu) DestroyMenu(hMenu);
  if (bCountsInHook) ReleaseHook();
}

UINT CExtMenuMaster::TrackPopup(HWND owner, const RECT& anchor, HMENU menu, UINT flags, BOOL useScheme) {
  // Refused while another menu is open or a bar has the keys; the caller sees 0, the same as for
  // no choice.
  if (g_modal || g_active) return 0;
  bPopupMode = TRUE;
  bReturnCmd = (flags & TPM_RETURNCMD) != 0;
  hWndBar = hWndOwner = owner;
  TakeHookReference();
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
  // The loop ends when something empties pPopup: a choice, Escape, a press outside or EndMenu,
  // which all go through ClosePopups.
  while (pPopup) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      // WM_QUIT is put back so that the outer message loop sees it and ends too.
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

// TRUE means that a level was really closed, which OpenBarItem uses to tell a fresh drop-down from
// a change between two. bPopupOpen and nHotBarItem are left to the callers.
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
  nHotBarItem = -1;
  bPopupOpen = bKeyboardMode = FALSE;
  if (!bPopupMode) RedrawBar();
}

void CExtMenuMaster::EndMenu(BOOL active) {
  // OnKey refuses keys while this is FALSE.
  bActive = active;
  if (active) return;
  if (!bPopupMode) {
    CancelMenu();
    return;
  }
  CloseMenus();
  bAltDown = FALSE;
  if (g_modal == this) g_modal = nullptr;
  if (g_active == this) g_active = nullptr;
}

// Follows the open levels down to the deepest. An item with a sub-menu holds 0, the same answer as
// for no highlight.
UINT CExtMenuMaster::GetHotCommand() const {
  const CExtMenuPopup* level = pPopup.get();
  if (!level) return 0;
  while (level->Child()) level = level->Child();
  const int hot = level->HotItem();
  return hot >= 0 ? level->Item(hot).nCommand : 0;
}

void CExtMenuMaster::OnItemChosen(UINT command, const std::wstring& text) {
  // In a bar the expander sends nothing to the owner: its text names the sub-menu to show whole.
  if (command == kMenuExpanderCommand && !bPopupMode) {
    ExpandMenu(text);
    return;
  }
  // This can destroy the level that called, and text may live in it, so text is not read below.
  CloseMenus();
  if (hWndOwner) SetFocus(hWndOwner);
  if (bReturnCmd) {
    nResult = command;
  } else if (hWndOwner) {
    // Posted, not sent, so the handler runs after the hook or mouse handler that led here has
    // returned.
    PostMessageW(hWndOwner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  }
}

// A press outside every level closes the menu and reaches the window under the pointer; over
// a bar, moves and left presses are the bar's own.
void CExtMenuMaster::OnMouseOutside(UINT message, POINT screen) {
  if (!bPopupMode && hWndBar) {
    // An open level has the mouse captured, so the bar's window does not get these messages
    // itself.
    POINT client = screen;
    ScreenToClient(hWndBar, &client);
    RECT bar{};
    GetClientRect(hWndBar, &bar);
    if (message == WM_MOUSEMOVE && PtInRect(&bar, client)) {
      OnBarMouseMove(client);
      return;
    }
    if (message == WM_LBUTTONDOWN && BarItemAt(client) >= 0) {
      OnBarLButtonDown(client);
      return;
    }
  }
  if (message == WM_MOUSEMOVE) {
    if (pPopup) pPopup->ForwardMouseMove(screen);
    return;
  }
  if (!pPopup || pPopup->ContainsPoint(screen)) return;
  CloseMenus();
  g_modal = nullptr;
  const bool left = message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN;
  // The capture swallowed the real press, so it is repeated now that the levels are gone. The
  // pointer is not moved, and the user's own release completes the click.
  mouse_event(MOUSEEVENTF_ABSOLUTE | (left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN), 0, 0, 0, 0);
}

// Keys of a context menu and of a bar; TRUE swallows the key.
BOOL CExtMenuMaster::OnKey(UINT vk, LPARAM flags) {
  if (!bActive || !hWndBar || !IsWindow(hWndBar) || !IsWindowVisible(hWndBar)) return FALSE;
  // Bit 31 is set when the key goes up, bit 29 while Alt is held.
  const bool released = (flags & (1u << 31)) != 0;
  const bool alt = (flags & (1 << 29)) != 0;
  if (vk == VK_MENU) {
    if (released) {
      // bAltDown still set means that no other key came between press and release. If the Alt
      // press closed a popup, its release is swallowed here and does nothing more.
      if (!pPopup && bAltDown) {
        if (bAltAfterPopup) {
          bAltAfterPopup = FALSE;
          return TRUE;
        }
        if (bKeyboardMode) LeaveKeyboardMode();
        bAltDown = FALSE;
        return TRUE;
      }
      bAltDown = FALSE;
      return FALSE;
    }
    bAltDown = alt ? TRUE : FALSE;
    if (alt && pPopup) {
      CloseMenus();
      bAltAfterPopup = TRUE;
      return TRUE;
    }
  } else if (released) {
    // Print Screen sends a release and no press, so the branch below would miss it.
    if (vk == VK_SNAPSHOT) bAltDown = FALSE;
    return FALSE;
  } else {
    // After Alt+F, say, the release of Alt no longer counts as a tap of its own.
    bAltDown = FALSE;
  }
  if (vk == VK_TAB && bKeyboardMode) {
    SetHotBarItem(NeighbourBarItem(GetKeyState(VK_SHIFT) < 0 ? -1 : 1));
    return TRUE;
  }
  // A mnemonic with Alt, or alone in keyboard mode; an Alt key no bar item takes is left to
  // the hot keys.
  if (vk != VK_MENU && ((alt && !pPopup && !ShiftOrControlHeld()) || bKeyboardMode)) {
    const int item = BarItemWithMnemonic(vk);
    if (item >= 0) {
      OpenBarItemFromKey(item);
      return TRUE;
    }
  }
  // The levels see the key before the bar does. Escape, Left and Right come back as FALSE when no
  // level can use them and are then handled below.
  if (pPopup && pPopup->HandleKey(vk)) return TRUE;
  if (vk == VK_ESCAPE) {
    if (bKeyboardMode && !pPopup) {
      LeaveKeyboardMode();
      return TRUE;
    }
    if (pPopup) {
      ClosePopups();
      bPopupOpen = FALSE;
      if (!bPopupMode) {
        // The first Escape closes the drop-down and leaves its item highlighted in keyboard mode;
        // a second one leaves the bar. ClosePopups cleared the active master, so it is set again.
        bKeyboardMode = TRUE;
        MakeActive();
        RedrawBar();
      }
      return TRUE;
    }
  }
  if (vk == VK_RETURN && !pPopup && bKeyboardMode && nHotBarItem >= 0) {
    OpenBarItemFromKey(nHotBarItem);
    return TRUE;
  }
  if (!bKeyboardMode && !pPopup) return FALSE;
  if (vk == VK_RIGHT || vk == VK_LEFT) {
    if (nHotBarItem < 0) return bKeyboardMode;
    const int next = NeighbourBarItem(vk == VK_RIGHT ? 1 : -1);
    if (pPopup) {
      OpenBarItemFromKey(next);
    } else {
      SetHotBarItem(next);
    }
    return TRUE;
  }
  if ((vk == VK_UP || vk == VK_DOWN) && bKeyboardMode) {
    if (nHotBarItem >= 0) OpenBarItemFromKey(nHotBarItem);
    return TRUE;
  }
  // Keyboard mode swallows what is left, so that it does not reach the focused window.
  return bKeyboardMode;
}

// Blocks until the menu closes. Without an anchor an empty rectangle at x, y is used, so the menu
// hangs from that point. The local master gives back its hook reference on return and leaves hMenu
// to the caller.
UINT ExtTrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int /*nReserved*/, HWND hWndOwner, const RECT* anchor,
                       BOOL bUseScheme) {
  const RECT at = anchor ? *anchor : RECT{x, y, x, y};
  CExtMenuMaster master;
  return master.TrackPopup(hWndOwner, at, hMenu, uFlags, bUseScheme);
}
