// SPDX-License-Identifier: GPL-3.0-or-later
// The question when a photo's target format cannot hold the image unchanged: convert it to a
// depth the format can hold, or choose another format with its options. A box keeps the answer
// for the rest of the caller's run.
#pragma once

#include <string>

#include "platform/ui/afx/afxdlg.h"

class CDlgSaveOriginal : public CDialog {
 public:
  static constexpr UINT kTemplate = 3034;
  static constexpr int kMessageId = 22673, kChoiceGroup = 20182, kOptionsId = 20183, kRememberId = 20181;

  // `path` fills the message's placeholder; without one the message stays as the template has it.
  CDlgSaveOriginal(const std::wstring& path, CWnd* parent);

  // The first choice (0) converts the image; the second (1) opens the format's options.
  BOOL IsConvertChosen() const { return m_nChoice == 0; }

  std::wstring m_strPath;
  int m_nChoice = 0;
  int m_bRemember = 0;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
