// SPDX-License-Identifier: GPL-3.0-or-later
// The question when a step of a batch failed for a file: Retry (the caller tries the file again),
// Ignore (it skips the file and goes on) or Cancel (it stops the batch).
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class CDlgFailMass : public CDialog {
 public:
  static constexpr UINT kTemplate = 3033;
  static constexpr int kMessageId = 22679, kRetryId = 4, kIgnoreId = 5;

  // `path` fills the message's placeholder.
  CDlgFailMass(const std::wstring& path, CWnd* parent);

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring m_strPath;
};
