// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs of the real browser share: the shell's objects and the command
// table as the application starts them, and the browser made inside the program's frame.
#pragma once

#include <stdexcept>

#include "klu/browser/browser_frame.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"

namespace window_program {

// The commands' texts, hot keys and visibility, and the shell's objects with the session's media
// context, from construction to destruction.
class BrowserShell {
 public:
  explicit BrowserShell(tagKdaContext* media) {
    CCommandTable::Initialize();
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = media});
    SetAppMediaContext(media);
  }
  ~BrowserShell() {
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    CCommandTable::Shutdown(false);
  }
  BrowserShell(const BrowserShell&) = delete;
  BrowserShell& operator=(const BrowserShell&) = delete;

 private:
  CKluCoordinator coordinator_;
};

// Makes the frame at the place and the browser filling its client area in the thumbnails view;
// throws when either cannot be made.
inline void CreateBrowserFrame(CWnd& frame, CKluBrowser& browser, POINT place, SIZE size) {
  CreateFrameWindow(frame, L"Kelvo Lumiva 13 x64", place, size);
  if (!browser.CreateIn(&frame, 1)) throw std::runtime_error("the browser could not be made");
  RECT client{};
  frame.GetClientRect(&client);
  browser.SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
  browser.SetListMode(4);
}

}  // namespace window_program
