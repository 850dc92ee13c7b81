// SPDX-License-Identifier: GPL-3.0-or-later
// What a gallery run reports to: the progress display's window, status line, bar and log.
#pragma once

#include "platform/win/types.h"

class JSEngine;

class CVirtHtmlProgressDlg {
 public:
  virtual ~CVirtHtmlProgressDlg() = default;
  // The display's window (owner of message boxes); null when there is none.
  virtual HWND GetWindow() = 0;
  // TRUE once the display is gone.
  virtual BOOL IsClosed() = 0;
  virtual void Begin(JSEngine* engine, HWND owner, BOOL showLog) = 0;
  virtual void Finish() = 0;
  virtual void Close() = 0;
  virtual void AddLog(const wchar_t* text) = 0;
  virtual void SetStatus(const wchar_t* text) = 0;
  virtual void SetRange(int low, int high) = 0;
  // Range and position, ignored once the script has taken over the bar.
  virtual void SetProgressEx(int position, int low, int high) = 0;
  // The script takes over the bar: range 0 to count, position 0.
  virtual void InitProgress(int count) = 0;
  virtual void SetProgress(int position) = 0;
};
