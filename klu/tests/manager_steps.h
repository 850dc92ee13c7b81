// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted steps of a real-window program that starts the application in its own process
// and works its Manager's browsers: the steps run while the messages go through the
// application's windows first, as its own message pump does, so the browser's hot keys answer.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/workspaces/workspaces.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"

class ManagerSteps : public ScriptedFrame {
 public:
  using ScriptedFrame::ScriptedFrame;

  // Runs the steps over the main window until they end and answers the failures; a loop that
  // ends before the steps have is one.
  std::vector<std::string> RunWithin(HWND main) {
    // The quit message an earlier run's main window left ends no loop of this one.
    for (MSG left{}; ::PeekMessageW(&left, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);) {
    }
    StartTicks(100);
    window_program::RunMessageLoop(main);
    if (!Finished()) failures_.push_back("the steps did not run to their end");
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

// Resets the Manager to its default layout with one browser; answers that browser, null for none.
inline CKluBrowser* OnlyBrowser(HWND main) {
  ::SendMessageW(main, WM_COMMAND, workspaces::kResetCommand, 0);
  theModuleTabSet.SetActiveSplitMode(0);
  return theModuleTabSet.GetActiveBrowser();
}

// The Manager's only browser, as OnlyBrowser makes it, opening the folder at `path`.
inline CKluBrowser* OnlyBrowserOn(HWND main, const std::wstring& path) {
  CKluBrowser* browser = OnlyBrowser(main);
  if (browser != nullptr) browser->BrowseToPath(path.c_str());
  return browser;
}

// Runs the script over the application's main window, its last step giving the windows
// `drawTicks` ticks to be drawn before the photograph (none for 0); then closes the windows the
// program made itself (`closeOwn`), the steps' window, the main window and the application.
// Answers the failures.
inline std::vector<std::string> RunAndClose(CKluApp& app, HWND main, ManagerSteps& steps, std::vector<ScriptStep> script,
                                            int drawTicks = 0, const std::function<void()>& closeOwn = {}) {
  if (drawTicks > 0) {
    script.push_back({"the windows have time to be drawn", [] {},
                      [drawTicks, ticks = 0]() mutable { return ++ticks >= drawTicks; }});
  }
  steps.SetSteps(std::move(script));
  std::vector<std::string> failures = steps.RunWithin(main);
  if (closeOwn) closeOwn();
  steps.DestroyWindow();
  ::SendMessageW(main, WM_CLOSE, 0, 0);
  app.ExitInstance();
  return failures;
}
