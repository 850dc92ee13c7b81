// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted steps of a real-window program that starts the application in its own process
// and works its Manager's browsers: the steps run while the messages go through the
// application's windows first, as its own message pump does, so the browser's hot keys answer.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"

class ManagerSteps : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;

  std::vector<std::string> RunWithin(HWND main) {
    StartTicks(100);
    window_program::RunMessageLoop(main);
    return failures_;
  }

  // The folder the browser shows; empty without a browser or a folder.
  static std::wstring FolderOf(const CKluBrowser* browser) {
    wchar_t text[MAX_PATH] = {};
    return browser != nullptr && browser->GetCurrentFolderText(text, MAX_PATH) ? text : L"";
  }
};

// Starts the application as a user who has seen the timeline's first-use notice (a modal
// notice would hold up the steps); answers its main window.
inline HWND StartedMainWindow(CKluApp& app) {
  if (!app.InitInstance()) throw std::runtime_error("the application did not start");
  GetCoordinator()->SetShowTimelineIndexingMessage(FALSE);
  return app.GetFrame()->GetSafeHwnd();
}
