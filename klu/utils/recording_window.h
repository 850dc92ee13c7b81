// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in of a module window whose module is not built yet: a child window that keeps
// every path it was asked to open, in order, and shows its heading (the module's name) with those
// paths, so that
// the shell around it can be used and checked before the module exists.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/afx/afxwnd.h"

class CRecordingWindow : public CWnd {
 public:
  // The heading is the language module's text of that id.
  explicit CRecordingWindow(UINT headingId);

  // A visible child of the parent with the id; FALSE when the window cannot be made.
  BOOL CreateIn(CWnd* parent, UINT id);
  // Keeps the path (an empty one too) and repaints.
  void Record(const wchar_t* path);
  const std::vector<std::wstring>& Recorded() const { return recorded_; }
  const std::wstring& Heading() const { return heading_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);

  std::wstring heading_;
  std::vector<std::wstring> recorded_;
};
