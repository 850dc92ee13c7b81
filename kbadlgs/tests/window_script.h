// SPDX-License-Identifier: GPL-3.0-or-later
// What the dialogs library's window programs share: the pace of their scripts, the keys they
// send, a left click through the X server, and a step script run on a thread timer that ends
// the dialog with IDABORT when the script stops before its last step.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

// A script step every kTickMs, kPatience ticks for each answer; a photograph shows at least
// kMinColours colours.
constexpr UINT kTickMs = 250;
constexpr int kPatience = 8;
constexpr int kMinColours = 16;
// The keys the scripts press, as X key symbols.
constexpr unsigned kReturnKeysym = 0xFF0D, kEscapeKeysym = 0xFF1B, kTabKeysym = 0xFF09, kEndKeysym = 0xFF57,
                   kDownKeysym = 0xFF54, kControlKeysym = 0xFFE3;

inline void ClickThroughServer(POINT at) {
  kp::ui::qt_host::FakeMouse(at, 0, false);
  kp::ui::qt_host::FakeMouse(at, 1, true);
  kp::ui::qt_host::FakeMouse(at, 1, false);
}

// One script at a time: its steps run on a timer of `tickMs` from Start until it stops; the
// steps left undone go to `failures`.
class DialogScriptTimer {
 public:
  static void Start(StepScript& script, CDialog& dialog, std::vector<std::string>& failures, UINT tickMs) {
    script_ = &script;
    dialog_ = &dialog;
    failures_ = &failures;
    ::SetTimer(nullptr, 0, tickMs, &Tick);
  }
  // The dialog is gone: the timer no longer ends it.
  static void Forget() { dialog_ = nullptr; }

 private:
  static void Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    if (script_->Tick()) return;
    ::KillTimer(nullptr, timer);
    const std::vector<std::string> unfinished = script_->Unfinished();
    failures_->insert(failures_->end(), unfinished.begin(), unfinished.end());
    if (dialog_ && dialog_->m_hWnd) dialog_->EndDialog(IDABORT);
  }

  static inline StepScript* script_ = nullptr;
  static inline CDialog* dialog_ = nullptr;
  static inline std::vector<std::string>* failures_ = nullptr;
};
