// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of a gallery run: a status line, a bar, Cancel while the script runs and
// Close after it, and optionally the run's log with a button that copies it.
#pragma once

#include <string>

#include "klu/publish/html/html_progress_sink.h"
#include "platform/ui/afx/afxdlg.h"

// Appends the text to a log list box, a line per entry ("\r\n" and a lone "\r" break lines as
// "\n" does; a text ending in a break adds an empty entry), clearing the last entry's
// selection and showing the new last entry.
void AppendLogLines(HWND log, const wchar_t* text);
// The log's entries joined, each followed by "\r\n".
std::wstring LogLines(HWND log);

class CHtmlProgressDlg : public CDialog, public CVirtHtmlProgressDlg {
 public:
  static constexpr UINT kTemplate = 3198;
  static constexpr int kLogId = 3201, kCopyId = 3200, kStatusId = 3203, kCloseId = 3199, kBarId = 3202;

  CHtmlProgressDlg();

  HWND GetWindow() override { return m_hWnd; }
  BOOL IsClosed() override;
  void Begin(JSEngine* engine, HWND owner, BOOL showLog) override;
  void Finish() override;
  void Close() override;
  void AddLog(const wchar_t* text) override;
  void SetStatus(const wchar_t* text) override;
  void SetRange(int low, int high) override;
  void SetProgressEx(int position, int low, int high) override;
  void InitProgress(int count) override;
  void SetProgress(int position) override;

  // The log's entries joined, each followed by a line break.
  std::wstring LogText() const;

  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  HWND Item(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }
  void Show(int id, bool visible) const;
  void CloseWindow();

  JSEngine* m_engine = nullptr;
  HWND m_owner = nullptr;
  int m_showLog = 0;
  int m_scriptOwnsBar = 0;
};
