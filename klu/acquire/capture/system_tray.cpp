// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/system_tray.h"

#include "klu/acquire/capture/plain_window_class.h"
#include "klu/controls/menus/ext_menu.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"

namespace {

// Serves a tray icon's menu and animation through a hidden window that receives the callback
// message and the timer. Create must come first: it stores the object in the window's user data,
// where the static WindowProc finds it, and messages before that get default handling. Chosen
// commands go to target_ as WM_COMMAND. SetIcon and the timer share icon_, and each destroys the
// icon it replaces.
constexpr wchar_t kWindowClass[] = L"KeloSystemTrayWindow";

}  // namespace

CSystemTray::~CSystemTray() {
  // Messages sent during destruction still reach WindowProc, so the window goes while the members
  // are alive.
  if (window_) ::DestroyWindow(window_);
  if (icon_) ::DestroyIcon(icon_);
}

BOOL CSystemTray::Create(HWND target, UINT callbackMessage, const std::wstring& tip, UINT iconId, UINT id) {
  window_ = ::CreateWindowExW(0, PlainWindowClass(kWindowClass, WindowProc), L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                              nullptr, nullptr);
  if (!window_) return FALSE;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  target_ = target;
  callbackMessage_ = callbackMessage;
  tip_ = tip;
  menuId_ = id;
  SetIcon(iconId);
  visible_ = true;
  return TRUE;
}

void CSystemTray::SetMenuStates(const int* states, int count) {
  // Only the pointer is kept: the array must outlive its use here and hold count values. Changes
  // to it show at the next right click.
  states_ = states;
  stateCount_ = count;
}

void CSystemTray::SetIcon(UINT iconId) {
  iconId_ = iconId;
  const HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(iconId));
  if (icon_) ::DestroyIcon(icon_);
  icon_ = icon;
}

void CSystemTray::SetIconList(UINT first, UINT last) {
  firstIcon_ = first;
  lastIcon_ = last;
}

void CSystemTray::Animate(UINT ms) {
  // A first icon of 0 means that no icon list was set.
  if (!window_ || firstIcon_ == 0) return;
  shownIcon_ = firstIcon_;
  animating_ = true;
  ::SetTimer(window_, kAnimationTimer, ms, nullptr);
}

void CSystemTray::StopAnimation() {
  if (!animating_) return;
  animating_ = false;
  ::KillTimer(window_, kAnimationTimer);
  // The animation never changes iconId_, so this brings back the icon shown before it.
  SetIcon(iconId_);
}

HMENU CSystemTray::LoadPopup(HMENU& menu) const {
  // The caller must destroy menu; the returned popup is part of it.
  menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId_));
  return menu ? ::GetSubMenu(menu, 0) : nullptr;
}

LRESULT CSystemTray::OnTrayNotification(WPARAM /*wParam*/, LPARAM lParam) {
  HMENU menu = nullptr;
  const HMENU popup = LoadPopup(menu);
  if (!popup) return 0;
  UINT command = 0;
  if (lParam == WM_RBUTTONUP) {
    for (int i = 0; i < stateCount_; ++i)
      ::EnableMenuItem(popup, static_cast<UINT>(i), MF_BYPOSITION | (states_[i] ? MF_ENABLED : MF_GRAYED));
    ::SetMenuDefaultItem(popup, defaultItem_, TRUE);
    POINT at{};
    ::GetCursorPos(&at);
    command = ExtTrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, target_, nullptr, TRUE);
  } else if (lParam == WM_LBUTTONDBLCLK) {
    command = ::GetMenuItemID(popup, static_cast<int>(defaultItem_));
  }
  ::DestroyMenu(menu);
  // GetMenuItemID gives -1 for an item that opens a submenu or does not exist; 0 means no choice.
  if (command != 0 && command != static_cast<UINT>(-1)) ::SendMessageW(target_, WM_COMMAND, command, 0);
  return 0;
}

LRESULT CSystemTray::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* const tray = reinterpret_cast<CSystemTray*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!tray) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == tray->callbackMessage_) return tray->OnTrayNotification(wParam, lParam);
  if (message == WM_TIMER && wParam == kAnimationTimer) {
    const HICON icon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(tray->shownIcon_));
    if (tray->icon_) ::DestroyIcon(tray->icon_);
    tray->icon_ = icon;
    // Wraps after the last icon: a list from 10 to 12 runs 10, 11, 12, 10.
    tray->shownIcon_ = tray->shownIcon_ >= tray->lastIcon_ ? tray->firstIcon_ : tray->shownIcon_ + 1;
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}
