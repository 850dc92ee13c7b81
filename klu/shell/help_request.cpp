// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/help_request.h"

#include <atomic>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/dialog.h"

namespace {

// Holds one process-wide function that opens help topics, and shows a warning box instead while
// none is installed.
constexpr UINT kNoHelpText = 30694;

std::atomic<HelpTopicOpener> g_opener{nullptr};

}  // namespace

void SetHelpTopicOpener(HelpTopicOpener opener) { g_opener.store(opener); }

HelpTopicOpener GetHelpTopicOpener() { return g_opener.load(); }

void OpenHelpTopic(CWnd* caller, UINT command, HWND owner) {
  // Loaded once into a local, so another thread setting it to null between the test and the call
  // has no effect.
  if (const HelpTopicOpener opener = g_opener.load()) {
    opener(caller, command, owner);
    return;
  }
  ShowNoHelpNotice(owner);
}

void ShowNoHelpNotice(HWND owner) {
  if (owner == nullptr) {
    if (CWnd* main = AfxGetMainWnd()) owner = main->GetSafeHwnd();
  }
  AppMessageBoxId(owner, kNoHelpText, MB_OK | MB_ICONWARNING, -1);
}
