// SPDX-License-Identifier: GPL-3.0-or-later
// A frame for the folder tree's window programs: the navigator window fills the frame's client
// area and shows its own folder tree in the given navigator mode.
#pragma once

#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/user.h"

class ShellTreeFrame {
 public:
  ShellTreeFrame(ScriptedFrame& frame, const wchar_t* title, POINT place, SIZE size, int mode) : frame_(frame) {
    window_program::CreateFrameWindow(frame, title, place, size);
    RECT client{};
    frame.GetClientRect(&client);
    host.CreateIn(&frame, 1);
    ::MoveWindow(host.GetSafeHwnd(), 0, 0, client.right, client.bottom, TRUE);
    host.Init();
    host.SetMode(mode, 0);
  }
  ~ShellTreeFrame() {
    host.DestroyWindow();
    frame_.DestroyWindow();
  }
  ShellTreeFrame(const ShellTreeFrame&) = delete;
  ShellTreeFrame& operator=(const ShellTreeFrame&) = delete;

  CKluNavigator host;
  CKluNavigatorShell& tree = host.Shell();

 private:
  ScriptedFrame& frame_;
};
