// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/edit_balloon.h"

#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// Keeps one tooltip window per EditBalloon and drives it by hand through tracking messages. Show
// creates the window and registers the edit as its single tool, then sends title, text, position
// and activation in that order; later calls reuse both window and tool. Hide only deactivates the
// tip, while Destroy drops the handle so that another Show starts afresh.
constexpr int kMaxTipWidth = 400;

// The tooltip finds a tool by hwnd and uId, so each message must carry the same pair.
TTTOOLINFOW ToolOf(HWND edit, LPWSTR text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_TRACK | TTF_IDISHWND;
  tool.hwnd = edit;
  tool.uId = reinterpret_cast<UINT_PTR>(edit);
  tool.lpszText = text;
  return tool;
}

}  // namespace

bool EditBalloon::Show(HWND edit, const std::wstring& title, const std::wstring& text, POINT point) {
  if (!tip_) {
    tip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                           0, 0, edit, nullptr, nullptr, nullptr);
    if (!tip_) return false;
    edit_ = edit;
    TTTOOLINFOW tool = ToolOf(edit, const_cast<LPWSTR>(L""));
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  }
  SendMessageW(tip_, TTM_SETTITLEW, TTI_NONE, reinterpret_cast<LPARAM>(title.c_str()));
  std::wstring shown = text;
  TTTOOLINFOW tool = ToolOf(edit_, shown.data());
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  shown_ = true;
  return true;
}

void EditBalloon::Hide() {
  if (!tip_ || !shown_) return;
  shown_ = false;
  TTTOOLINFOW tool = ToolOf(edit_, nullptr);
  SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void EditBalloon::Destroy() {
  // An owned popup can go with its owner, so the handle may be dead already.
  if (tip_ && IsWindow(tip_)) DestroyWindow(tip_);
  tip_ = nullptr;
  shown_ = false;
}

}  // namespace kp::ui
