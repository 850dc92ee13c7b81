// SPDX-License-Identifier: GPL-3.0-or-later
// A progress display without a window for runs no one watches: it keeps the log, to explain a
// failure, and ignores the rest.
#pragma once

#include <string>

#include "klu/publish/html/html_progress_sink.h"

namespace script_test {

class LogSink : public CVirtHtmlProgressDlg {
 public:
  HWND GetWindow() override { return nullptr; }
  BOOL IsClosed() override { return TRUE; }
  void Begin(JSEngine*, HWND, BOOL) override {}
  void Finish() override {}
  void Close() override {}
  void AddLog(const wchar_t* text) override { log += text; }
  void SetStatus(const wchar_t*) override {}
  void SetRange(int, int) override {}
  void SetProgressEx(int, int, int) override {}
  void InitProgress(int) override {}
  void SetProgress(int) override {}

  std::wstring log;
};

}  // namespace script_test
