// SPDX-License-Identifier: GPL-3.0-or-later
// The notification-area icon of a background mode: its icon, tip and menu of the language
// module, an animation through a list of icons, and its clicks: a right click opens the menu
// (its first items enabled or greyed by the owner's states), a double click runs the default
// item; the chosen command goes to the target window as WM_COMMAND. The icon's messages reach
// a hidden window of its own. The desktop has no notification area for the window layer, so
// nothing shows there; the icon keeps its state and answers its messages all the same.
#pragma once

#include <string>

#include "platform/ui/user.h"

class CSystemTray {
 public:
  static constexpr UINT_PTR kAnimationTimer = 1;

  CSystemTray() = default;
  ~CSystemTray();
  CSystemTray(const CSystemTray&) = delete;
  CSystemTray& operator=(const CSystemTray&) = delete;

  // The icon with its tip, icon resource and menu resource `id`, whose commands go to `target`;
  // `callbackMessage` is the message of its clicks. FALSE when the hidden window cannot be made.
  BOOL Create(HWND target, UINT callbackMessage, const std::wstring& tip, UINT iconId, UINT id);
  BOOL IsCreated() const { return window_ != nullptr; }
  // The item at the position runs on a double click.
  void SetMenuDefaultItem(UINT position) { defaultItem_ = position; }
  // The first items of the menu are enabled or greyed by these states (owned by the caller).
  void SetMenuStates(const int* states, int count);
  void SetIcon(UINT iconId);
  void ShowIcon() { visible_ = true; }
  void RemoveIcon() { visible_ = false; }
  BOOL IsVisible() const { return visible_; }
  UINT IconId() const { return iconId_; }
  // The icons first to last shown in turn every `ms`, without end.
  void SetIconList(UINT first, UINT last);
  void Animate(UINT ms);
  void StopAnimation();
  BOOL IsAnimating() const { return animating_; }
  // The click messages: WM_RBUTTONUP opens the menu, WM_LBUTTONDBLCLK runs the default item.
  LRESULT OnTrayNotification(WPARAM wParam, LPARAM lParam);
  HWND Window() const { return window_; }

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HMENU LoadPopup(HMENU& menu) const;

  HWND window_ = nullptr;
  HWND target_ = nullptr;
  UINT callbackMessage_ = 0;
  std::wstring tip_;
  UINT iconId_ = 0, menuId_ = 0, defaultItem_ = 0;
  UINT firstIcon_ = 0, lastIcon_ = 0, shownIcon_ = 0;
  HICON icon_ = nullptr;
  const int* states_ = nullptr;
  int stateCount_ = 0;
  bool visible_ = false;
  bool animating_ = false;
};
