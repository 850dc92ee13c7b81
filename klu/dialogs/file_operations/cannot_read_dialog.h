// SPDX-License-Identifier: GPL-3.0-or-later
// The question a copy or move asks when a file it should transfer is gone or cannot be read:
// try again, skip it, skip it and every further one, or cancel the operation.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class CFileOperationCannotReadDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3094;
  static constexpr UINT kMessageText = 30505;
  static constexpr int kMessageId = 20821, kRetryId = 20826, kSkipId = 20819, kSkipAllId = 20820;

  // DoModal answers the button pressed (kRetryId, kSkipId, kSkipAllId) or IDCANCEL.
  CFileOperationCannotReadDlg(const std::wstring& source, CWnd* owner);

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::wstring m_strMessage;
};
