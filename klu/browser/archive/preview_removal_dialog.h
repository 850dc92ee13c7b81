// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that deletes the large previews the offline archive keeps for chosen media: a check
// list of the archive's media, all checked at first, with buttons that check and uncheck every
// entry.
#pragma once

#include "kba/archive.h"
#include "klu/controls/ext_check_list_box.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"

class CRemovePreviewDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3020;
  static constexpr int kCheckAllId = 20157;
  static constexpr int kMediaId = 20158;
  static constexpr int kUncheckAllId = 20159;

  CRemovePreviewDialog(CWnd* parent, IKdaArchive* archive);

  BOOL OnInitDialog() override;
  // With an entry checked: closes, then removes the previews of the checked media (all in one
  // call when every entry is checked). With none checked the dialog stays open.
  void OnOK() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  kp::ComPtr<IKdaArchive> m_archive;
  CExtCheckListBox m_lstMedia;
};
