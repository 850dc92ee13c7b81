// SPDX-License-Identifier: GPL-3.0-or-later
// Chooses another name for a file whose name is taken in the target folder of a copy or move:
// the next free name ("x (2).jpg", or "x (3).jpg" after an "x (2).jpg") is proposed and can be
// changed. The name is not checked here: a taken one leads to the question again.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class CFileOperationRename : public CDialog {
 public:
  static constexpr UINT kTemplate = 3097;
  static constexpr int kNameId = 20813, kOldNameId = 20814;

  CFileOperationRename(CWnd* owner, const std::wstring& target);

  BOOL OnInitDialog() override;
  void OnOK() override;

  const std::wstring& ProposedName() const { return m_strProposedName; }
  // After OK: the target's folder followed by the chosen name.
  const std::wstring& ResultPath() const { return m_strResultPath; }

 private:
  std::wstring m_strOldName, m_strProposedName, m_strResultPath, m_strTargetPath;
};
