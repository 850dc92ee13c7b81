// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded web-browser window of the dialogs that show pages. This desktop build carries no
// web engine, so the window is never made: Create fails and the dialogs go on without a page.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class SimpleBrowser : public CWnd {
 public:
  // Option flags.
  static constexpr int kNoBorder = 0x1;
  static constexpr int kNoDialogMode = 0x10;
  static constexpr int kNoScrollBars = 0x20;

  explicit SimpleBrowser(int options = 0) : m_nOptions(options) {}

  int GetOptions() const { return m_nOptions; }

  // Makes the browser window; FALSE when no window can show pages.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Shows the page at the address or path; nothing without a window.
  void Navigate(const wchar_t* address, DWORD flags = 0);

 private:
  int m_nOptions;
};
