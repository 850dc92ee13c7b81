// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/tracking_balloon.h"

// Drives a tool-tip control holding a single tracking tool, which appears and vanishes on command
// and not by hovering. Every message names the tool by owner_ and id 0, so Create must store
// owner_ before building it here. Show sets text and position before activating, and does nothing
// until Create has succeeded.
TOOLINFOW CTrackingBalloon::Tool() const {
  TOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = owner_;
  tool.uId = 0;
  return tool;
}

bool CTrackingBalloon::Create(CWnd* owner, int maxWidth) {
  // A second call fails and leaves the existing tip alone.
  if (tip_.m_hWnd != nullptr || !owner || !tip_.Create(owner, TTS_BALLOON)) return false;
  owner_ = owner->m_hWnd;
  TOOLINFOW tool = Tool();
  tool.uFlags = TTF_TRACK;
  ::GetClientRect(owner_, &tool.rect);
  tool.lpszText = const_cast<wchar_t*>(L"");
  tip_.SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  tip_.SendMessage(TTM_SETMAXTIPWIDTH, 0, maxWidth);
  return true;
}

void CTrackingBalloon::Show(HWND control, const std::wstring& text) {
  if (tip_.m_hWnd == nullptr) return;
  if (text.empty()) return Hide();
  TOOLINFOW tool = Tool();
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  tip_.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  const HWND over = control != nullptr ? control : owner_;
  RECT r{};
  ::GetClientRect(over, &r);
  POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(over, &centre);
  // The position is in screen coordinates: a client area 200 by 20 gives the point 100, 10, which
  // ClientToScreen then moves.
  tip_.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(centre.x, centre.y));
  tip_.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  justShown_ = true;
}

void CTrackingBalloon::RequestHide() {
  // Uses up the mark that Show left; the next request without a new Show hides the tip.
  if (justShown_) {
    justShown_ = false;
    return;
  }
  Hide();
}

void CTrackingBalloon::Hide() {
  if (tip_.m_hWnd == nullptr) return;
  TOOLINFOW tool = Tool();
  tip_.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  justShown_ = false;
}
