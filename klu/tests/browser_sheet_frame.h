// SPDX-License-Identifier: GPL-3.0-or-later
// A real-window program's frame whose browser fills its client area as the frame is resized,
// with the browser's filter or search sheet as it stands while it is open.
#pragma once

#include <string>
#include <utility>

#include "klu/browser/browser_frame.h"
#include "klu/dialogs/search/search_sheet.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/tests/scripted_frame.h"

class BrowserSheetFrame : public ScriptedFrame {
 public:
  explicit BrowserSheetFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;

  // The filter or search sheet while it is the active window; null otherwise.
  HWND Sheet() const { return FilePage() != nullptr ? ::GetActiveWindow() : nullptr; }
  // The open sheet's first page (folders and file name); null without one.
  HWND FilePage() const { return SheetPageWith(::GetActiveWindow(), CSearchFilePage::kPatternId); }
  // The file-name pattern of the open sheet; empty without one.
  std::wstring Pattern() const {
    wchar_t text[MAX_PATH] = {};
    if (FilePage() != nullptr) ::GetDlgItemTextW(FilePage(), CSearchFilePage::kPatternId, text, MAX_PATH);
    return text;
  }
  // The selection in the open sheet's pattern, its start and end; nothing without a sheet.
  std::pair<DWORD, DWORD> PatternSelection() const {
    DWORD start = 0, end = 0;
    if (FilePage() != nullptr) {
      ::SendDlgItemMessageW(FilePage(), CSearchFilePage::kPatternId, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                            reinterpret_cast<LPARAM>(&end));
    }
    return {start, end};
  }
  // Whether the open sheet's pattern is selected whole, as the sheet offers it.
  bool PatternWhollySelected() const {
    return PatternSelection() == std::pair<DWORD, DWORD>{0, static_cast<DWORD>(Pattern().size())};
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && browser.GetSafeHwnd() != nullptr) {
      browser.SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return ScriptedFrame::WindowProc(message, wParam, lParam);
  }
};
