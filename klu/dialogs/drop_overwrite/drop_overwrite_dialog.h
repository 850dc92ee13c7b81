// SPDX-License-Identifier: GPL-3.0-or-later
// The question asked while the contents of dropped files are written into a folder and a file
// of that name is already there: replace it, replace it and every further one, skip it, or
// stop writing the rest.
#pragma once

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/types.h"

class CFileDropOverwriteDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3092;
  static constexpr int kQuestionId = 20784;
  static constexpr int kSkipId = 20785;
  static constexpr int kReplaceAllId = 20786;
  // What DoModal answers besides IDOK (replace this file) and IDCANCEL (stop).
  static constexpr int kReplaceAll = 100;
  static constexpr int kSkip = 101;

  CFileDropOverwriteDialog(CWnd* parent, const wchar_t* fileName);

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  wchar_t m_szFileName[MAX_PATH] = {};
};
