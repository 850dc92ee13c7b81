// SPDX-License-Identifier: GPL-3.0-or-later
// How the viewer's bars pass on what their tool bars send: commands of the tool bars' controls,
// their notifications and value changes go to the window the bars work for, which also answers
// the tool bars' update requests.
#pragma once

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/user.h"

namespace viewer_bars {

// Rating and colour label changes that the tool bars pass to their owner.
constexpr UINT kRatingChangedMessage = 0x808D;
constexpr UINT kLabelChangedMessage = 0x808E;

inline bool IsToolBarMessage(UINT message, LPARAM lParam) {
  return (message == WM_COMMAND && lParam != 0) || message == WM_NOTIFY || message == kRatingChangedMessage ||
         message == kLabelChangedMessage;
}

// Sends a tool bar's message on to the target window; false when it is not one to pass on or
// there is no target.
inline bool PassOn(CWnd* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const HWND window = target != nullptr ? target->GetSafeHwnd() : nullptr;
  if (window == nullptr || !IsToolBarMessage(message, lParam)) return false;
  *result = ::SendMessageW(window, message, wParam, lParam);
  return true;
}

// The window that answers the update requests reaching the bar: the target, unless it is the
// bar itself or has no window (null then).
inline CWnd* UpdateTarget(CWnd* target, const CWnd* bar) {
  return target != nullptr && target != bar && target->GetSafeHwnd() != nullptr ? target : nullptr;
}

}  // namespace viewer_bars
