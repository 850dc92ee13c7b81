// SPDX-License-Identifier: GPL-3.0-or-later
// What the properties window programs share: a click through the X server, and a script run on
// a thread timer's ticks while a modal dialog shows.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

inline constexpr UINT kScriptTickMs = 250;
inline constexpr int kScriptPatience = 8;
inline constexpr int kScreenshotMinColours = 16;

// A left click at a screen point, the pointer first moved there.
inline void Click(POINT at) {
  kp::ui::qt_host::FakeMouse(at, 0, false);
  kp::ui::qt_host::FakeMouse(at, 1, true);
  kp::ui::qt_host::FakeMouse(at, 1, false);
}

// Runs the script on the ticks of a thread timer from Start on. When the script ends, the steps
// that showed no effect are added to the failures, and a dialog still open ends with IDABORT.
class DialogScript {
 public:
  DialogScript(StepScript& script, std::vector<std::string>& failures) : script_(script), failures_(failures) {}

  void Start(CDialog& dialog) {
    dialog_ = &dialog;
    current_ = this;
    ::SetTimer(nullptr, 0, kScriptTickMs, &OnTick);
  }

 private:
  static void OnTick(HWND, UINT, UINT_PTR timer, DWORD) {
    DialogScript& self = *current_;
    if (self.script_.Tick()) return;
    ::KillTimer(nullptr, timer);
    const std::vector<std::string> unfinished = self.script_.Unfinished();
    self.failures_.insert(self.failures_.end(), unfinished.begin(), unfinished.end());
    if (self.dialog_->m_hWnd) self.dialog_->EndDialog(IDABORT);
  }

  static inline DialogScript* current_ = nullptr;
  StepScript& script_;
  std::vector<std::string>& failures_;
  CDialog* dialog_ = nullptr;
};
