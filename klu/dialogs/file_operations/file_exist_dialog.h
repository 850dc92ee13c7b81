// SPDX-License-Identifier: GPL-3.0-or-later
// The question when the output file of a batch step exists: overwrite it or save under a free
// name, and what to do with the next existing files of the batch. Both choices are remembered
// for the next time the question comes up.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class CDlgFileExist : public CDialog {
 public:
  static constexpr UINT kTemplate = 3032;
  static constexpr int kMessageId = 20180, kNewNameId = 20179, kActionGroup = 20178, kRenameId = 20177,
                       kDefaultActionId = 20176;
  // The answers for the following files: ask again, skip, overwrite, save under a new name.
  enum DefaultAction { kAskAgain = 0, kSkipAll = 1, kOverwriteAll = 2, kRenameAll = 3 };

  explicit CDlgFileExist(CWnd* parent);

  // The existing file's path and the name (name and extension) it would be saved under instead.
  void SetTexts(const std::wstring& path, const std::wstring& newName);
  int GetDefaultAction() const { return m_nDefaultAction; }
  BOOL IsRenameChosen() const { return m_nAction == 1; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  std::wstring m_strPath, m_strNewName;
  int m_nAction = 0, m_nDefaultAction = kAskAgain;
};
