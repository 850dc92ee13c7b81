// SPDX-License-Identifier: GPL-3.0-or-later
// The question before a read-only file is changed: Yes or No, with a box that applies the
// answer to every further read-only file of the command. The caller gives the message.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class COverwriteReadonlyFileDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3047;
  static constexpr int kMessageId = 22684, kApplyToAllId = 20305, kYesId = 20307, kNoId = 20306;

  // readCheckOnNo: the box counts on No too; disableCheck: the box is not offered.
  COverwriteReadonlyFileDlg(CWnd* parent, BOOL readCheckOnNo, BOOL disableCheck);

  std::wstring m_strMessage;
  BOOL m_bApplyToAll = FALSE;

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadBox();

  BOOL m_bReadCheckOnNo, m_bDisableCheck;
};
