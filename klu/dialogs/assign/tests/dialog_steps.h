// SPDX-License-Identifier: GPL-3.0-or-later
// Working modal windows from a test on the headless host: steps run on the host's idle moments
// one after the other (a step that opens a modal window finds the next one waiting in it), the
// message of the active window, and a button of the active window pressed.
#pragma once

#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

inline void Steps(std::vector<std::function<void()>> steps) {
  if (steps.empty()) return;
  kp::ui::null_host::WhenIdle([steps] {
    Steps(std::vector<std::function<void()>>(steps.begin() + 1, steps.end()));
    steps.front()();
  });
}

// The text of the active window's longest child: a message box's or warning's message.
inline std::wstring ActiveMessage() {
  std::wstring text;
  const HWND box = ::GetActiveWindow();
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t line[1024] = {};
    ::GetWindowTextW(child, line, 1024);
    if (wcslen(line) > text.size()) text = line;
  }
  return text;
}

inline std::wstring ActiveCaption() {
  wchar_t caption[256] = {};
  ::GetWindowTextW(::GetActiveWindow(), caption, 256);
  return caption;
}

// The button's click as the active window hears it.
inline void ClickInActive(int id) {
  ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}
